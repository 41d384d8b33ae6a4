/*
 * Tests modMotorRel: the engine application object it shares, made through a replaceable factory
 * and released on demand, and its printer prompt routed through impressao's print dialog. It also
 * tests the error raised when the factory gives nothing, and debug_rel_DumpDados, which writes a
 * RowSet as fixed-width text, reports through a message box and opens the file through the shell.
 * init releases any application left by the case before, so each case starts with none. Scoped
 * fakes record the shell and message box calls, and m_dir holds the dump files.
 */
#include "report/PrinterChoice.h"
#include "report/modMotorRel.h"

#include "report/engine/Application.h"
#include "report/engine/RowSet.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "support/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::RowSet;

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the empty-dump case checks that the file
    // exists as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestModMotorRel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        useAppIdentity();
        modMotorRel::ReleaseMotorRelApp();
    }

    void applicationObjectIsShared()
    {
        int created = 0;
        // The counter shows when the factory is actually called.
        modMotorRel::ScopedApplicationFactory factory([&] {
            ++created;
            return std::make_shared<engine::Application>();
        });
        const auto first = modMotorRel::GetMotorRelApp();
        const auto second = modMotorRel::GetMotorRelApp();
        // The second request reuses the first object: one creation for two calls.
        QCOMPARE(created, 1);
        QCOMPARE(first, second);
        modMotorRel::ReleaseMotorRelApp();
        QVERIFY(!modMotorRel::HasMotorRelApp());
        // After release, the next request builds a fresh object, and the count reaches 2.
        QVERIFY(modMotorRel::GetMotorRelApp() != first);
        QCOMPARE(created, 2);
    }

    // The engine opens no window: the application object this module makes asks for the
    // printer through the report layer's print dialog.
    void applicationAsksForThePrinterThroughOurDialog()
    {
        int asked = 0;
        impressao::ScopedPrinterPrompt prompt([&](QPrinter &) {
            ++asked;
            // Answering false stands for a cancelled dialog, which the engine's prompt must pass
            // back unchanged.
            return false;
        });
        const engine::PrinterPrompt &ask = modMotorRel::GetMotorRelApp()->printerPrompt();
        QVERIFY(ask);
        QPrinter printer;
        QVERIFY(!ask(printer));
        QCOMPARE(asked, 1);
    }

    void engineThatCannotBeCreated()
    {
        // A factory that gives nullptr must make GetMotorRelApp raise.
        modMotorRel::ScopedApplicationFactory factory([] { return nullptr; });
        try {
            modMotorRel::GetMotorRelApp();
            QFAIL("must raise");
        } catch (...) {
            // Turns the caught exception into the global Err that the next checks read.
            modErros::CaptureCurrentException();
        }
        QCOMPARE(Err.Number, 429);
        QCOMPARE(Err.Source, u"modMotorRel.GetMotorRelApp()"_s);
    }

    void dumpWritesFixedColumns()
    {
        auto rows = std::make_shared<RowSet>();
        rows->addColumn(u"Codigo"_s, RowSet::Long);
        rows->addColumn(u"NomeDoClienteMuitoLongo"_s, RowSet::String);
        rows->addRow({1, u"Ana"_s});
        rows->addRow({22, u"Um nome que passa de vinte caracteres"_s});

        QString path = m_dir.filePath(u"dump com espaço.txt"_s);
        QStringList opened;
        platform::ScopedShellFake shell([&](const QString &p) {
            opened << p;
            return true;
        });
        platform::ScopedMessageBoxFake boxes;
        modMotorRel::debug_rel_DumpDados(rows, path);

        // Five blanks head the row-number column, then each column takes 20 characters, cut or
        // padded: "NomeDoClienteMuitoLongo" becomes "NomeDoClienteMuitoLo". Types are tagged, as
        // "(lng)" for Long, and lines end in CRLF.
        const QByteArray expected = "     Codigo (lng)        NomeDoClienteMuitoLo\r\n"
                                    "1    1                   Ana                 \r\n"
                                    "2    22                  Um nome que passa de\r\n";
        QCOMPARE(readAll(path), expected);
        for (const QByteArray &line : expected.split('\n'))
            QVERIFY(line.isEmpty() || line.size() == 45 + 1);
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().text, u"Dump finished!"_s);
        QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Information);
        // The path with its blanks reaches the shell as a single argument.
        QCOMPARE(opened, QStringList{path}); // one argument, blanks and all
    }

    void dumpOfNoRowsIsEmpty()
    {
        auto rows = std::make_shared<RowSet>();
        rows->addColumn(u"A"_s, RowSet::Integer);
        QString path = m_dir.filePath(u"vazio.txt"_s);
        platform::ScopedShellFake shell([](const QString &) { return true; });
        platform::ScopedMessageBoxFake boxes;
        modMotorRel::debug_rel_DumpDados(rows, path);
        QVERIFY(QFile::exists(path));
        // With no rows, the file is made but holds nothing, not even the header line.
        QVERIFY(readAll(path).isEmpty());
    }

    void dumpRowNumberRunsIntoFirstColumn()
    {
        auto rows = std::make_shared<RowSet>();
        rows->addColumn(u"X"_s, RowSet::String);
        // Row 123456 has six digits, one more than the row-number column holds.
        for (int i = 0; i < 123456; ++i)
            rows->addRow({i == 123455 ? u"ab"_s : QString()});
        QString path = m_dir.filePath(u"muitos.txt"_s);
        platform::ScopedShellFake shell([](const QString &) { return true; });
        platform::ScopedMessageBoxFake boxes;
        modMotorRel::debug_rel_DumpDados(rows, path);
        const QList<QByteArray> lines = readAll(path).split('\n');
        // The column still starts at offset 5, so only "12345" shows before "ab"; size - 2 skips
        // the empty piece after the last newline.
        QCOMPARE(lines[lines.size() - 2], QByteArray("12345ab                  \r"));
    }

    void dumpFailures_data()
    {
        QTest::addColumn<QString>("path"); // relative to the test folder, or absolute
        QTest::addColumn<QStringList>("messageStarts");
        QTest::addColumn<bool>("editorAsked");
        // A missing folder fails before the editor: one error message only.
        QTest::newRow("path cannot be written")
            << u"nao/existe/dump.txt"_s << QStringList{u"Por favor"_s} << false;
        // The dump succeeds and is reported, then the refused editor gives a second message.
        QTest::newRow("editor cannot be started")
            << u"ok.txt"_s << QStringList{u"Dump finished!"_s, u"Por favor"_s} << true;
        // Every line fits the write buffer; only the final flush meets the full disk.
        QTest::newRow("disk full") << u"/dev/full"_s << QStringList{u"Por favor"_s} << false;
    }

    void dumpFailures()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, messageStarts);
        QFETCH(bool, editorAsked);
        auto rows = std::make_shared<RowSet>();
        rows->addColumn(u"A"_s, RowSet::Integer);
        for (int i = 0; i < 10; ++i)
            rows->addRow({i});
        // Relative paths go into the test folder, and /dev/full is used as it stands.
        if (QDir::isRelativePath(path))
            path = m_dir.filePath(path);
        const bool existedBefore = QFile::exists(path);
        int editorCalls = 0;
        platform::ScopedShellFake shell([&](const QString &) {
            ++editorCalls;
            return false;
        });
        platform::ScopedMessageBoxFake boxes;
        modMotorRel::debug_rel_DumpDados(rows, path);
        QCOMPARE(boxes.messages().size(), messageStarts.size());
        for (int i = 0; i < messageStarts.size(); ++i)
            QVERIFY(boxes.messages()[i].text.startsWith(messageStarts[i]));
        // Each failure message names debug_rel_DumpDados as its source at the end.
        QVERIFY(
            boxes.messages().last().text.endsWith(u"Origem: modMotorRel.debug_rel_DumpDados()"_s));
        QCOMPARE(editorCalls, editorAsked ? 1 : 0);
        // The file is left afterwards only where it already existed (/dev/full) or the write
        // succeeded (the editor case).
        QCOMPARE(QFile::exists(path), existedBefore || editorAsked);
    }
};

QTEST_MAIN(TestModMotorRel)
#include "tst_modmotorrel.moc"
