/*
 * Checks that ZVFolha::Exibir opens the report file as a separate, non-modal window that deletes
 * itself on close, and that it raises an error instead when the file can't be shown. The window is
 * found by scanning the application's top-level widgets after the call. The component is created
 * and destroyed per row. cleanup deletes any window a failed row left open, so the next row's
 * count starts at zero.
 */
#include "components/folha/FolhaError.h"
#include "components/folha/TextReportSource.h"
#include "components/folha/TextReportWindow.h"
#include "components/folha/ZVFolha.h"
#include "platform/MessageBox.h"
#include "support/AppIdentity.h"
#include "viewer/PageViewer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestZVFolha : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QByteArray &bytes)
    {
        // Static, so file names stay distinct across every row and function sharing m_dir, e.g.
        // rel1.txt, then rel2.txt.
        static int count = 0;
        const QString path = m_dir.filePath(QStringLiteral("rel%1.txt").arg(++count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a fixture");
        file.write(bytes);
        return path;
    }

    // Exibir hands back no window, so the tests find it by its type among the top-level widgets.
    static QList<folha::TextReportWindow *> windows()
    {
        QList<folha::TextReportWindow *> found;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<folha::TextReportWindow *>(widget))
                found << window;
        }
        return found;
    }

private slots:
    void initTestCase() { useAppIdentity(); }

    void cleanup()
    {
        // Without this, a window left by a failed row would break the next row's check that
        // exactly one window is open.
        for (folha::TextReportWindow *window : windows())
            delete window;
    }

    void exibirShowsTheReport_data()
    {
        QTest::addColumn<qint32>("first");
        QTest::addColumn<qint16>("second");
        QTest::newRow("zeros") << qint32(0) << qint16(0);
        QTest::newRow("other values are ignored") << qint32(-7) << qint16(12);
    }

    void exibirShowsTheReport()
    {
        QFETCH(qint32, first);
        QFETCH(qint16, second);
        platform::ScopedMessageBoxFake boxes;
        // The form feed splits the text into two pages; the checks below expect page 1
        // (zero-based) to read "Segunda", with the line break and form feed stripped.
        const QString path = write("Primeira\r\n\fSegunda\r\n");
        const QString title = QStringLiteral("Relatório: '%1' - ZV").arg(path);
        {
            ZVFolha component;
            component.setArquivoRelatorio(path);
            component.setTitulo(title);
            std::int32_t a = first;
            std::int16_t b = second;
            component.Exibir(a, b);
            // Both rows expect Exibir to leave the two arguments exactly as passed, whatever their
            // values.
            QCOMPARE(a, first);
            QCOMPARE(b, second);
        }
        const auto open = windows();
        QCOMPARE(open.size(), 1);
        folha::TextReportWindow *window = open.front();
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QVERIFY(!window->isModal());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->windowTitle(), title);
        auto source = window->pageViewer()->source();
        QVERIFY(source);
        QCOMPARE(source->pageCount(), 2);
        QCOMPARE(source->pageText(1), QStringLiteral("Segunda"));

        // WA_DeleteOnClose makes close() delete the window later through the event loop, so
        // QTRY_VERIFY keeps polling until the QPointer turns null.
        QPointer<folha::TextReportWindow> guard(window);
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    void exibirRaisesWithTheComponentSource_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << QByteArray() << false << int(folha::FileNotFound);
        // The explicit length 9 keeps the embedded zero bytes, which would otherwise end the
        // literal early.
        QTest::newRow("binary file") << QByteArray("\x7f"
                                                   "ELF\x02\x01\x01\x00\x00",
                                                   9)
                                     << true << int(folha::NotATextReport);
    }

    void exibirRaisesWithTheComponentSource()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        QFETCH(int, number);
        ZVFolha component;
        // The missing-file row points at a name in the temporary directory that is never written.
        component.setArquivoRelatorio(create ? write(bytes)
                                             : m_dir.filePath(QStringLiteral("x.lst")));
        component.setTitulo(QStringLiteral("t"));
        std::int32_t a = 0;
        std::int16_t b = 0;
        try {
            component.Exibir(a, b);
            QFAIL("no error was raised");
        } catch (const ErrRaised &raised) {
            QCOMPARE(raised.err().Source, QStringLiteral("ZVFolha"));
            QCOMPARE(raised.err().Number, number);
        }
        // When Exibir raises, no window may be left open.
        QVERIFY(windows().isEmpty());
    }
};

QTEST_MAIN(TestZVFolha)
#include "tst_zvfolha.moc"
