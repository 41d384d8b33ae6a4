#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run render(const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void textReportToPdfAndPng()
    {
        QByteArray text;
        for (int page = 0; page < 3; ++page) {
            for (int line = 0; line < 66; ++line)
                text += "Relatório de vendas - página " + QByteArray::number(page + 1) + "\r\n";
            text += '\f';
        }
        const QString input = m_dir.filePath(u"listagem.txt"_s);
        write(input, text);
        const QString pdf = m_dir.filePath(u"saida.pdf"_s);
        const QString pngs = m_dir.filePath(u"png"_s);
        const Run run = render({input, u"-o"_s, pdf, u"--png"_s, pngs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.trimmed().split(u'\n').last(), u"3"_s);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(QDir(pngs).entryList({u"*.png"_s}).size(), 3);
    }

    // Every sample opens from where it lies in the checkout, not only from the build folder.
    void examplesRenderFromTheirFolder_data()
    {
        QTest::addColumn<QString>("example");
        const QDir examples(QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR));
        const QStringList files = examples.entryList({u"*.rpt"_s, u"*.txt"_s}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 5);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << examples.filePath(name);
    }

    void examplesRenderFromTheirFolder()
    {
        QFETCH(QString, example);
        const QString pdf = m_dir.filePath(QFileInfo(example).fileName() + u".pdf"_s);
        const Run run = render({example, u"-o"_s, pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.trimmed().split(u'\n').last().toInt() > 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void failuresLeaveNoOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing file") << u"nada.txt"_s << QByteArray() << u"não existe"_s;
        QTest::newRow("malformed report") << u"quebrado.rpt"_s << QByteArray("{ \"titulo\": ")
                                          << u"linha"_s;
        QTest::newRow("other engine's binary report")
            << u"antigo.RPT"_s << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')
            << u"formato"_s;
        QTest::newRow("binary text file") << u"imagem.txt"_s << QByteArray("GIF89a\0\0\0\x01", 10)
                                          << u"bin"_s;
    }

    void failuresLeaveNoOutput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, messagePart);
        const QString input = m_dir.filePath(name);
        if (!content.isNull())
            write(input, content);
        const QString pdf = m_dir.filePath(name + u".pdf"_s);
        const Run run = render({input, u"-o"_s, pdf});
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0); // one line
        QVERIFY2(run.err.contains(messagePart, Qt::CaseInsensitive), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }

    void usageErrors()
    {
        QVERIFY(render({}).exitCode != 0);
        QVERIFY(render({u"a.txt"_s}).exitCode != 0);
        QVERIFY(render({u"a.txt"_s, u"-o"_s, u"x.pdf"_s, u"--param"_s, u"semigual"_s}).exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
