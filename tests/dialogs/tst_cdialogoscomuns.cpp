/*
 * Tests CDialogosComuns, which fills an OPENFILENAME or BROWSEINFO record, hands it to the
 * common-dialog service and reads the answer back into its path properties. Most tests install
 * FakeCommonDialogs through ScopedCommonDialogs, so each record is captured and the answer is
 * scripted; with no answer set, the fake reports a cancel. MostrarDialogo's argument picks the
 * dialog: 0 is open, 1 is save, 2 is folder, and other kinds do nothing. Failures are checked
 * through a message-box fake and the global Err. The last two tests install no fake and drive Qt's
 * own QFileDialog from a zero-delay timer.
 */
#include "FakeCommonDialogs.h"

#include "dialogs/CDialogosComuns.h"
#include "dialogs/modDialogosComuns.h"
#include "errors/modErros.h"
#include "platform/MessageBox.h"
#include "platform/WindowHandle.h"
#include "support/PathHelper.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

// File and title buffers are NUL-padded, so expected buffers are built from this character.
constexpr QChar kNul = u'\0';

// One AdicionarFiltro call written as "description|pattern|keep|default"; "-" leaves the
// optional arguments out.
void addFilters(CDialogosComuns &dialogos, const QStringList &calls)
{
    // A two-field string calls the two-argument overload. Otherwise the third and fourth fields
    // turn into booleans, where "1" means true.
    for (const QString &call : calls) {
        const QStringList f = call.split(u'|');
        if (f.size() == 2)
            dialogos.AdicionarFiltro(f[0], f[1]);
        else
            dialogos.AdicionarFiltro(f[0], f[1], f[2] == u"1"_s, f[3] == u"1"_s);
    }
}

// The dialog's answer: the user confirms and the call leaves these values in the record.
FakeCommonDialogs::FileAnswer confirm(const QString &file, int offset, const QString &title)
{
    // Captures by value because the lambda runs after confirm returns. It overwrites the start of
    // the buffers the class sized, leaving their length and trailing padding as they were. For
    // "C:\R\vendas.rpt" an offset of 5 points at the name.
    return [=](platform::OPENFILENAME &ofn) {
        ofn.lpstrFile.replace(0, file.size(), file);
        ofn.nFileOffset = std::uint16_t(offset);
        ofn.lpstrFileTitle.replace(0, title.size(), title);
        return true;
    };
}

// The four observable path properties, compared with the defaulted ==, prove that a cancelled or
// ignored call changes nothing.
struct Snapshot {
    QString caminho, diretorio, nome;
    QStringList arquivos;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const CDialogosComuns &d)
{
    return {d.CaminhoCompleto(), d.Diretorio(), d.NomeArquivo(), d.Arquivos()};
}

} // namespace

class TestCDialogosComuns : public QObject
{
    Q_OBJECT

private slots:
    // Each kept filter becomes "description\0pattern\0", appended in call order. filterIndex is
    // the 1-based position of the default filter, or 0 when there is none.
    void filters_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<uint>("filterIndex");

        const QString rpt = u"Arquivos de relatório (*.rpt; *.txt)|*.rpt;*.txt"_s;
        const QString todos = u"Todos os arquivos|*.*"_s;
        const QString both = u"Arquivos de relatório (*.rpt; *.txt)\0*.rpt;*.txt\0"
                             "Todos os arquivos\0*.*\0"_s;
        // With no filters the record's filter is a null string, not just an empty one; filters()
        // checks this with isNull.
        QTest::newRow("none") << QStringList() << QString() << 0u;
        QTest::newRow("two kept, no default")
            << QStringList{rpt + u"|1|0"_s, todos + u"|1|0"_s} << both << 0u;
        // The two-argument call keeps the list and leaves the earlier default in place, so the
        // index stays at 1.
        QTest::newRow("two arguments keep and leave the default")
            << QStringList{rpt + u"|1|1"_s, todos} << both << 1u;
        // Adding a filter with keep off discards the ones before it.
        QTest::newRow("third without keep")
            << QStringList{rpt + u"|1|1"_s, todos + u"|1|0"_s, u"Texto|*.txt|0|0"_s}
            << u"Texto\0*.txt\0"_s << 0u;
        QTest::newRow("third without keep, as default")
            << QStringList{rpt + u"|1|0"_s, todos + u"|1|0"_s, u"Texto|*.txt|0|1"_s}
            << u"Texto\0*.txt\0"_s << 1u;
        // Three kept filters, the last marked default, give index 3.
        QTest::newRow("last default wins")
            << QStringList{rpt + u"|1|0"_s, todos + u"|1|1"_s, u"Texto|*.txt|1|1"_s}
            << both + u"Texto\0*.txt\0"_s << 3u;
    }

    void filters()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, filterText);
        QFETCH(uint, filterIndex);
        FakeCommonDialogs fake;
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        addFilters(dialogos, calls);
        // No answer is scripted, so the fake cancels and MostrarDialogo returns false; only the
        // captured record is checked.
        QVERIFY(!dialogos.MostrarDialogo(0));
        const platform::OPENFILENAME &ofn = fake.received.first();
        QCOMPARE(ofn.lpstrFilter, filterText);
        QCOMPARE(ofn.lpstrFilter.isNull(), filterText.isNull());
        QCOMPARE(ofn.nFilterIndex, filterIndex);
    }

    void record_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dialogKind");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<uint>("maxFile");
        QTest::addColumn<bool>("multipleAfter");

        // An empty TituloJanela falls back to "Abrir" or "Salvar". Multiple selection widens the
        // file buffer from 260 to 4096, and a save dialog turns multiple selection off.
        QTest::newRow("open") << 0 << false << QString() << u"open"_s << 4108u << u"Abrir"_s << 260u
                              << false;
        QTest::newRow("open, several files")
            << 0 << true << QString() << u"open"_s << 528908u << u"Abrir"_s << 4096u << true;
        QTest::newRow("save") << 1 << false << QString() << u"save"_s << 14u << u"Salvar"_s << 260u
                              << false;
        QTest::newRow("save clears several files")
            << 1 << true << QString() << u"save"_s << 14u << u"Salvar"_s << 260u << false;
        QTest::newRow("own title")
            << 0 << false << u"Escolha"_s << u"open"_s << 4108u << u"Escolha"_s << 260u << false;
    }

    void record()
    {
        QFETCH(int, kind);
        QFETCH(bool, multiple);
        QFETCH(QString, title);
        QFETCH(QString, dialogKind);
        QFETCH(uint, flags);
        QFETCH(QString, dialogTitle);
        QFETCH(uint, maxFile);
        QFETCH(bool, multipleAfter);
        FakeCommonDialogs fake;
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        dialogos.hWndOwner = 4242;
        dialogos.TituloJanela = title;
        dialogos.setPermitirArquivosMultiplos(multiple);
        // The full path is split: the name goes into the file buffer and the folder becomes
        // lpstrInitialDir.
        dialogos.setCaminhoCompleto(nativePath(u"C:\\Relatorios\\vendas.rpt"_s));
        QVERIFY(!dialogos.MostrarDialogo(kind));

        QCOMPARE(fake.kinds, QStringList{dialogKind});
        const platform::OPENFILENAME &ofn = fake.received.first();
        QCOMPARE(ofn.lStructSize, 76u);
        QCOMPARE(ofn.hwndOwner, 4242);
        QCOMPARE(ofn.Flags, flags);
        QCOMPARE(ofn.lpstrTitle, dialogTitle);
        QCOMPARE(ofn.nMaxFile, maxFile);
        QCOMPARE(uint(ofn.lpstrFile.size()), maxFile);
        QVERIFY(ofn.lpstrFile.startsWith(u"vendas.rpt\0"_s));
        QCOMPARE(ofn.lpstrFile.back(), kNul);
        if (maxFile == 4096) // blanks after the name's NUL, one NUL at the end
            QCOMPARE(ofn.lpstrFile.mid(11, 4084), QString(4084, u' '));
        else
            QCOMPARE(ofn.lpstrFile.mid(10), QString(250, kNul));
        // The file-title buffer goes out as 260 NULs for the dialog to fill.
        QCOMPARE(ofn.lpstrFileTitle, QString(260, kNul));
        QCOMPARE(ofn.nMaxFileTitle, 260u);
        QCOMPARE(ofn.lpstrInitialDir, nativePath(u"C:\\Relatorios\\"_s));
        QCOMPARE(dialogos.PermitirArquivosMultiplos(), multipleAfter);
    }

    void presetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bufferStart");
        // An empty name still leaves a NUL at the start of the buffer.
        QTest::newRow("empty") << QString() << QString(kNul);
        // Names longer than the buffer are cut to exactly 260 characters, with no room left for a
        // NUL.
        QTest::newRow("300 characters cut at 260") << QString(300, u'x') << QString(260, u'x');
        QTest::newRow("259 characters keep their NUL")
            << QString(259, u'y') << QString(259, u'y') + kNul;
    }

    void presetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, bufferStart);
        FakeCommonDialogs fake;
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        dialogos.setNomeArquivo(name);
        dialogos.MostrarDialogo(0);
        const QString &buffer = fake.received.first().lpstrFile;
        QCOMPARE(buffer.size(), 260);
        QVERIFY(buffer.startsWith(bufferStart));
    }

    void results_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("fileTitle");
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("arquivos");

        // With one file, the directory is the text before nFileOffset: 5 characters, "C:\R\".
        QTest::newRow("one file") << false << nativePath(u"C:\\R\\vendas.rpt\0"_s) << 5
                                  << u"vendas.rpt\0"_s << nativePath(u"C:\\R\\"_s)
                                  << u"vendas.rpt"_s << QStringList();
        // A multiple-selection answer is the folder, a NUL, each name followed by a NUL, and a
        // final NUL. The directory gets a separator appended, and NomeArquivo is the first name.
        QTest::newRow("two files")
            << true << nativePath(u"C:\\R\0a.rpt\0b.rpt\0\0"_s) << 5 << u"a.rpt\0"_s
            << nativePath(u"C:\\R\\"_s) << u"a.rpt"_s << QStringList{u"a.rpt"_s, u"b.rpt"_s};
        QTest::newRow("one file where several may be chosen")
            << true << nativePath(u"C:\\R\\a.rpt\0\0"_s) << 5 << u"a.rpt\0"_s
            << nativePath(u"C:\\R\\"_s) << u"a.rpt"_s << QStringList{u"a.rpt"_s};
        // "C:\" already ends in a separator, so the offset is 4 and the separator is not doubled.
        QTest::newRow("two files in a drive's root")
            << true << nativePath(u"C:\\\0a.rpt\0b.rpt\0\0"_s) << 4 << u"a.rpt\0"_s
            << nativePath(u"C:\\"_s) << u"a.rpt"_s << QStringList{u"a.rpt"_s, u"b.rpt"_s};
        // The offset counts characters, not bytes: "C:\" is 3, "Relatórios" is 10 and the
        // separator is 1, so 14.
        QTest::newRow("accented folder")
            << false << nativePath(u"C:\\Relatórios\\ação.rpt\0"_s) << 14 << u"ação.rpt\0"_s
            << nativePath(u"C:\\Relatórios\\"_s) << u"ação.rpt"_s << QStringList();
    }

    void results()
    {
        QFETCH(bool, multiple);
        QFETCH(QString, file);
        QFETCH(int, offset);
        QFETCH(QString, fileTitle);
        QFETCH(QString, diretorio);
        QFETCH(QString, nome);
        QFETCH(QStringList, arquivos);
        FakeCommonDialogs fake;
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        dialogos.setPermitirArquivosMultiplos(multiple);
        fake.answer = confirm(file, offset, fileTitle);
        QVERIFY(dialogos.MostrarDialogo(0));
        QCOMPARE(dialogos.Diretorio(), diretorio);
        QCOMPARE(dialogos.NomeArquivo(), nome);
        QCOMPARE(dialogos.CaminhoCompleto(), diretorio + nome);
        QCOMPARE(dialogos.Arquivos(), arquivos);

        // The list is a copy, and the next single-file dialog empties it.
        QStringList copy = dialogos.Arquivos();
        copy << u"outro"_s;
        QCOMPARE(dialogos.Arquivos(), arquivos);
        dialogos.setPermitirArquivosMultiplos(false);
        // Clearing the answer makes the next dialog a cancel.
        fake.answer = {};
        dialogos.MostrarDialogo(0);
        QVERIFY(dialogos.Arquivos().isEmpty());
    }

    void cancelAndFailure_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << 0u << QString();
        // A nonzero extended error turns the false result into a failure message showing the code
        // in uppercase hex. A zero error is a silent cancel.
        QTest::newRow("failure") << 0x3002u
                                 << u"Houve uma falha no diálogo.\r\nO número do erro é: 0x3002"_s;
        QTest::newRow("letters in the code")
            << 0xFFFFu << u"Houve uma falha no diálogo.\r\nO número do erro é: 0xFFFF"_s;
    }

    void cancelAndFailure()
    {
        QFETCH(uint, code);
        QFETCH(QString, message);
        FakeCommonDialogs fake;
        fake.error = code;
        platform::ScopedCommonDialogs scope(fake);
        platform::ScopedMessageBoxFake boxes;
        CDialogosComuns dialogos;
        dialogos.setCaminhoCompleto(nativePath(u"C:\\R\\vendas.rpt"_s));
        const Snapshot before = snapshot(dialogos);
        QVERIFY(!dialogos.MostrarDialogo(0));
        // On a cancel and on a failure alike, every path property keeps its value.
        QVERIFY(snapshot(dialogos) == before);
        if (message.isEmpty()) {
            QVERIFY(boxes.messages().isEmpty());
            return;
        }
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().text, message);
        QCOMPARE(boxes.messages().first().caption, u"CDialogosComuns"_s);
        QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Exclamation);
    }

    void otherKindsDoNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
    }

    // Unknown kinds reach neither service, and unlike a save dialog they leave multiple selection
    // on.
    void otherKindsDoNothing()
    {
        QFETCH(int, kind);
        FakeCommonDialogs fake;
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        dialogos.setPermitirArquivosMultiplos(true);
        dialogos.setCaminhoCompleto(nativePath(u"C:\\R\\vendas.rpt"_s));
        const Snapshot before = snapshot(dialogos);
        QVERIFY(!dialogos.MostrarDialogo(kind));
        QVERIFY(fake.received.isEmpty() && fake.browsed.isEmpty());
        QVERIFY(snapshot(dialogos) == before);
        QVERIFY(dialogos.PermitirArquivosMultiplos());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("nome");

        // CaminhoCompleto splits at the last separator, so a bare name has no folder and a path
        // ending in a separator has no name.
        QTest::newRow("full path") << u"CaminhoCompleto"_s << u"C:\\Relatorios\\vendas.rpt"_s
                                   << u"C:\\Relatorios\\"_s << u"vendas.rpt"_s;
        QTest::newRow("name only")
            << u"CaminhoCompleto"_s << u"vendas.rpt"_s << QString() << u"vendas.rpt"_s;
        QTest::newRow("folder only")
            << u"CaminhoCompleto"_s << u"C:\\Relatorios\\"_s << u"C:\\Relatorios\\"_s << QString();
        // setDiretorio appends a separator when one is missing; an empty folder becomes a lone
        // separator.
        QTest::newRow("folder without separator")
            << u"Diretorio"_s << u"C:\\Relatorios"_s << u"C:\\Relatorios\\"_s << QString();
        QTest::newRow("folder with separator")
            << u"Diretorio"_s << u"C:\\Relatorios\\"_s << u"C:\\Relatorios\\"_s << QString();
        QTest::newRow("empty folder") << u"Diretorio"_s << QString() << u"\\"_s << QString();
    }

    void paths()
    {
        QFETCH(QString, setter);
        QFETCH(QString, value);
        QFETCH(QString, diretorio);
        QFETCH(QString, nome);
        CDialogosComuns dialogos;
        if (setter == u"Diretorio"_s)
            dialogos.setDiretorio(nativePath(value));
        else
            dialogos.setCaminhoCompleto(nativePath(value));
        QCOMPARE(dialogos.Diretorio(), nativePath(diretorio));
        QCOMPARE(dialogos.NomeArquivo(), nome);
        QCOMPARE(dialogos.CaminhoCompleto(), nativePath(diretorio) + nome);
    }

    // A failure inside the dialog routine reaches the caller with both links.
    void failureChain()
    {
        FakeCommonDialogs fake;
        // The scripted answer raises inside the service call, so the error passes through both
        // class routines.
        fake.answer = [](platform::OPENFILENAME &) -> bool { modErros::RaiseOwn(5); };
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        try {
            dialogos.MostrarDialogo(1);
            QFAIL("the failure must reach the caller");
        } catch (...) {
            // Loads the exception in flight into Err for the checks below.
            modErros::CaptureCurrentException();
        }
        QCOMPARE(Err.Number, 5);
        // The chain lists the inner routine first, then each caller after an indented "<-".
        QCOMPARE(Err.Source, u"CDialogosComuns.MostrarDialogoAbrirSalvar()\r\n"
                             "         <- CDialogosComuns.MostrarDialogo()"_s);
    }

    void folderRecordAndResult_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chosen"); // empty: the user cancels
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("caminho");

        QTest::newRow("chosen") << QString() << u"C:\\Novo"_s << true << u"C:\\Novo\\vendas.rpt"_s;
        // The chosen folder replaces the directory and keeps the file name; a drive root already
        // ends in its separator.
        QTest::newRow("drive root gets no second separator")
            << u"Pasta"_s << u"C:\\"_s << true << u"C:\\vendas.rpt"_s;
        QTest::newRow("cancel") << QString() << QString() << false << u"C:\\R\\vendas.rpt"_s;
    }

    void folderRecordAndResult()
    {
        QFETCH(QString, title);
        QFETCH(QString, chosen);
        QFETCH(bool, result);
        QFETCH(QString, caminho);
        FakeCommonDialogs fake;
        // Returning nullptr is how the fake signals a cancel; otherwise it returns a new item
        // holding the chosen path.
        fake.browse = [&](platform::BROWSEINFO &) {
            return chosen.isEmpty() ? nullptr : new platform::ItemIdList{nativePath(chosen)};
        };
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        dialogos.hWndOwner = 77;
        dialogos.TituloJanela = title;
        dialogos.setCaminhoCompleto(nativePath(u"C:\\R\\vendas.rpt"_s));
        QCOMPARE(dialogos.MostrarDialogo(2), result);
        QCOMPARE(dialogos.CaminhoCompleto(), nativePath(caminho));

        const platform::BROWSEINFO &info = fake.browsed.first();
        QCOMPARE(info.hwndOwner, 77);
        // No root and no display-name buffer are passed.
        QVERIFY(!info.pidlRoot && !info.pszDisplayName);
        QCOMPARE(info.lpszTitle, title.isEmpty() ? u"Selecione a pasta desejada."_s : title);
        QCOMPARE(info.ulFlags, 5u);
        // lParam carries the instance's address, which is what lets the shared callback reach its
        // Diretorio.
        QVERIFY(info.lpfn == &modDialogosComuns::ProcurarPastaCallback);
        QCOMPARE(info.lParam, reinterpret_cast<std::intptr_t>(&dialogos));
    }

    // The browser's two messages: the selection at start, the status text on every move.
    void folderCallback_data()
    {
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("highlighted"); // empty: the path lookup fails
        QTest::addColumn<int>("sentCount");

        QTest::newRow("opens on the folder, shows the highlight")
            << u"C:\\Relatorios\\"_s << u"C:\\Relatorios\\2024"_s << 2;
        QTest::newRow("no folder, no selection") << QString() << u"C:\\Dados"_s << 1;
        QTest::newRow("failed lookup sends nothing") << QString() << QString() << 0;
    }

    void folderCallback()
    {
        QFETCH(QString, diretorio);
        QFETCH(QString, highlighted);
        QFETCH(int, sentCount);
        FakeCommonDialogs fake;
        QList<std::int32_t> answers;
        fake.browse = [&](platform::BROWSEINFO &info) -> platform::ItemIdList * {
            // The fake calls the callback as the browser would: start-up, then a highlight move
            // with the item's address, then an unrelated message 99.
            answers << info.lpfn(55, platform::BFFM_INITIALIZED, 0, info.lParam);
            const platform::ItemIdList item{nativePath(highlighted)};
            answers << info.lpfn(55, platform::BFFM_SELCHANGED,
                                 reinterpret_cast<std::intptr_t>(&item), info.lParam);
            answers << info.lpfn(55, 99, 0, info.lParam);
            return nullptr;
        };
        platform::ScopedCommonDialogs scope(fake);
        CDialogosComuns dialogos;
        if (!diretorio.isEmpty())
            dialogos.setDiretorio(nativePath(diretorio));
        QVERIFY(!dialogos.MostrarDialogo(2));
        // The callback answers 0 to every message, including the unknown one.
        QCOMPARE(answers, (QList<std::int32_t>{0, 0, 0}));

        QCOMPARE(fake.sent.size(), sentCount);
        int next = 0;
        if (!diretorio.isEmpty()) {
            QCOMPARE(fake.sent[next].hwnd, 55);
            // On start-up the callback sends the instance's folder as text with wParam -1; without
            // a folder this message is not sent.
            QCOMPARE(fake.sent[next].msg, 1126u);
            QCOMPARE(fake.sent[next].wParam, std::intptr_t(-1));
            QCOMPARE(fake.sent[next].lParam, nativePath(diretorio));
            ++next;
        }
        if (!highlighted.isEmpty()) {
            // On each highlight move it sends a 260-character buffer whose text before the first
            // NUL is the highlighted path. When the path lookup fails, nothing is sent.
            QCOMPARE(fake.sent[next].msg, 1124u);
            QCOMPARE(fake.sent[next].wParam, std::intptr_t(0));
            QCOMPARE(fake.sent[next].lParam.section(kNul, 0, 0), nativePath(highlighted));
            QCOMPARE(fake.sent[next].lParam.size(), 260);
        }
    }

    // Qt's own dialog, driven as a user would: the chosen file comes back through the record.
    void realFileDialog()
    {
        QTemporaryDir dir;
        const QString wanted = dir.filePath(u"relatório.txt"_s);
        // Each QFile temporary creates an empty file and closes it at the end of the statement.
        QFile(wanted).open(QIODevice::WriteOnly);
        QFile(dir.filePath(u"outro.rpt"_s)).open(QIODevice::WriteOnly);

        QWidget owner;
        CDialogosComuns dialogos;
        dialogos.hWndOwner = platform::windowHandle(&owner);
        dialogos.TituloJanela = u"Escolha"_s;
        dialogos.AdicionarFiltro(u"Arquivos de relatório (*.rpt; *.txt)"_s, u"*.rpt;*.txt"_s);
        dialogos.AdicionarFiltro(u"Todos os arquivos"_s, u"*.*"_s);
        dialogos.setCaminhoCompleto(QDir::toNativeSeparators(dir.filePath(u"outro.rpt"_s)));

        QString seenTitle, seenDirectory, seenFilter;
        QStringList seenSelection;
        // MostrarDialogo blocks in the modal dialog, so this zero-delay timer fires from inside
        // that dialog's event loop; if no file dialog is active it does nothing.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seenTitle = dialog->windowTitle();
            seenDirectory = dialog->directory().absolutePath();
            seenSelection = dialog->selectedFiles();
            seenFilter = dialog->selectedNameFilter();
            dialog->selectFile(wanted);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept
        });
        QVERIFY(dialogos.MostrarDialogo(0));
        QCOMPARE(seenTitle, u"Escolha"_s);
        QCOMPARE(seenDirectory, QDir(dir.path()).absolutePath());
        // The dialog opens in the preset path's folder with the preset file already selected.
        QCOMPARE(seenSelection, QStringList{dir.filePath(u"outro.rpt"_s)});
        // The first filter is preselected, and its text is compared by prefix only.
        QVERIFY(seenFilter.startsWith(u"Arquivos de relatório (*.rpt; *.txt)"_s));
        QCOMPARE(dialogos.CaminhoCompleto(), QDir::toNativeSeparators(wanted));
        QCOMPARE(dialogos.NomeArquivo(), u"relatório.txt"_s);
    }

    // Qt's folder browser opens on the instance's folder and shows the highlighted path.
    void realFolderBrowser()
    {
        QTemporaryDir dir;
        // The subfolder is the folder's only entry, so Home lands on it.
        QVERIFY(QDir(dir.path()).mkdir(u"2024"_s));
        const QString sub = QDir::toNativeSeparators(dir.filePath(u"2024"_s));
        CDialogosComuns dialogos;
        dialogos.setDiretorio(QDir::toNativeSeparators(dir.path()));

        QString seenTitle, seenDirectory, seenStatus;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seenTitle = dialog->windowTitle();
            seenDirectory = dialog->directory().absolutePath();
            // The folder's entries are read in the background; then the user moves the
            // highlight onto the only one with the keyboard.
            auto *list = dialog->findChild<QListView *>(u"listView"_s);
            // qWaitFor processes events until the view has rows or gives up; in either failure
            // case the lambda returns early and the comparisons below fail.
            if (!list ||
                !QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }))
                return;
            list->setFocus();
            // Moving the highlight makes the dialog update its status text through the callback.
            QTest::keyClick(list, Qt::Key_Home);
            if (auto *status = dialog->findChild<QLabel *>(u"statusText"_s))
                seenStatus = status->text();
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept
        });
        QVERIFY(dialogos.MostrarDialogo(2));
        QCOMPARE(seenTitle, u"Selecione a pasta desejada."_s);
        QCOMPARE(seenDirectory, QDir(dir.path()).absolutePath());
        QCOMPARE(seenStatus, sub);
        // The accepted folder is the highlighted subfolder, stored with a trailing separator.
        QCOMPARE(dialogos.Diretorio(), sub + QDir::separator());
    }
};

// These tests open real widgets, so a full application object is needed.
QTEST_MAIN(TestCDialogosComuns)
#include "tst_cdialogoscomuns.moc"
