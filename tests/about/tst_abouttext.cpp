/*
 * Table-driven tests for two aboutText helpers. kilobytes() formats a byte count as whole
 * kilobytes, with dots grouping the thousands. linkUrl() turns a link line into the URL to open,
 * or into an invalid URL when the line must open nothing. Each *_data slot lists rows that the
 * slot of the same name fetches and checks.
 */
#include "about/AboutText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAboutText : public QObject
{
    Q_OBJECT

private slots:
    void kilobytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0 KB"_s;
        QTest::newRow("under one kilobyte") << qint64(1023) << u"0 KB"_s;
        // 1048575 / 1024 is 1023.999, shown as 1.023: the fraction is cut off, not rounded.
        QTest::newRow("quotient is truncated") << qint64(1048575) << u"1.023 KB"_s;
        QTest::newRow("one megabyte") << qint64(1048576) << u"1.024 KB"_s;
        // 2.5 GB read as a 32-bit signed count would be negative.
        QTest::newRow("above 2 GB") << qint64(2684354560) << u"2.621.440 KB"_s;
        // 4194304 KB plus 5 KB gives 4194309, a byte count that needs more than 32 bits.
        QTest::newRow("above 4 GB") << qint64(4294967296) + 5 * 1024 << u"4.194.309 KB"_s;
        QTest::newRow("64 GB") << qint64(68719476736) << u"67.108.864 KB"_s;
    }

    void kilobytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(aboutText::kilobytes(bytes), text);
    }

    void linkUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url"); // empty: the link opens nothing
        QTest::newRow("web address")
            << u"https://www.zarvela.com.br"_s << u"https://www.zarvela.com.br"_s;
        QTest::newRow("plain http")
            << u"http://zarvela.com.br/suporte"_s << u"http://zarvela.com.br/suporte"_s;
        QTest::newRow("bare host") << u"www.zarvela.com.br"_s << u"http://www.zarvela.com.br"_s;
        QTest::newRow("mail") << u"mailto:suporte@zarvela.com.br"_s
                              << u"mailto:suporte@zarvela.com.br"_s;
        // A mailto: with nothing after it is still kept as it is.
        QTest::newRow("mail of an empty line") << u"mailto:"_s << u"mailto:"_s;
        QTest::newRow("local program") << u"/usr/bin/xterm"_s << QString();
        QTest::newRow("file URL") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("other scheme") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void linkUrl()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        const QUrl result = aboutText::linkUrl(link);
        // An empty expected URL means the result must be invalid; otherwise its text must match
        // exactly.
        QCOMPARE(result.isValid(), !url.isEmpty());
        if (!url.isEmpty())
            QCOMPARE(result.toString(), url);
    }
};

QTEST_GUILESS_MAIN(TestAboutText)
#include "tst_abouttext.moc"
