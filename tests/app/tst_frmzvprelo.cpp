/*
 * Exercises the report-viewer window frmZVPrelo under Qt Test: its fixed layout, how a path
 * reaches its text box (command line, typing, the "..." dialog, drag and drop), and how the view
 * command sends ".rpt" files to the report engine and other files to the text-report component.
 * Each test installs scoped factories and fakes as locals, so components, message boxes, the open
 * dialog and modal display are replaced for that test only. initTestCase builds a temporary folder
 * of sample files and makes it the current folder, which the relative "ab" needs; cleanupTestCase
 * puts the old folder back. RecordingFolha writes every component call into a FolhaLog so tests
 * can check the order and the window state during display.
 */
#include "about/frmSobre.h"
#include "app/Componentes.h"
#include "app/Fabricante.h"
#include "app/PictureButton.h"
#include "app/Versao.h"
#include "app/ZVApplication.h"
#include "app/frmZVPrelo.h"
#include "dialogs/FakeCommonDialogs.h"
#include "errors/modErros.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/ModalShow.h"
#include "platform/MousePointer.h"
#include "platform/WindowHandle.h"
#include "report/modMotorRel.h"
#include "support/AppIdentity.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace
{

// Expected window title; it is also the message box caption, the end of the title the view command
// builds, and the start of the About text's first line.
const QString kTitle = u"ZV Vadared ev Erudadaza"_s;

// What the text-report component was asked to do, in order.
struct FolhaLog {
    // One entry per call on a RecordingFolha, as "Name=value" or "Exibir(n32,n16)"; a complete
    // text-route view leaves exactly three entries.
    QStringList calls;
    // Sampled inside Exibir, and only when the recorder holds a window; it starts true, so the
    // false that textRouteCallsInOrder expects proves the window disabled its button during the
    // call.
    bool buttonEnabledDuringCall = true;
    // Sampled inside Exibir; textRouteCallsInOrder expects Hourglass here and Default again once
    // the click returns.
    platform::MousePointer pointerDuringCall = platform::MousePointer::Default;
    // Makes Exibir raise error 53 with its own source "ZVFolha" after recording, so the error
    // chain shows the component's source ahead of the window's routines.
    bool failWithOwnSource = false;
};

// Replaces the text-report component: it shows nothing and only records into a FolhaLog owned by
// the test, which must outlive it.
class RecordingFolha final : public IZVFolha
{
public:
    // window may be null, in which case the button state is never sampled and keeps its default.
    RecordingFolha(FolhaLog &log, frmZVPrelo *window) : m_log(log), m_window(window) {}
    void setArquivoRelatorio(QString arquivo) override
    {
        m_log.calls << u"ArquivoRelatorio="_s + arquivo;
    }
    void setTitulo(QString titulo) override { m_log.calls << u"Titulo="_s + titulo; }
    // The window passes both numbers by reference; the tests expect them to arrive as 0 and 0.
    void Exibir(std::int32_t &n32, std::int16_t &n16) override
    {
        m_log.calls << u"Exibir(%1,%2)"_s.arg(n32).arg(n16);
        if (m_window)
            m_log.buttonEnabledDuringCall = m_window->cmdVisualizar->isEnabled();
        m_log.pointerDuringCall = platform::mousePointer();
        // Raising after recording keeps the failing call in the log.
        if (m_log.failWithOwnSource)
            Err.Raise(53, u"ZVFolha"_s, u"Arquivo não encontrado"_s);
    }

private:
    FolhaLog &m_log;
    // A QPointer, so if the window is destroyed first the check in Exibir reads null instead of a
    // dangling pointer.
    QPointer<frmZVPrelo> m_window;
};

} // namespace

class TestFrmZVPrelo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Current folder before initTestCase changed it; restored at the end so nothing keeps running
    // inside the temporary folder.
    QString m_previousCurrent;

    // Absolute path of name inside the temporary folder, whether or not the file exists;
    // "nada.txt" is never created, so its path is a missing file.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Creates or truncates path with one line of text; QVERIFY here returns only from this helper,
    // so a failed open marks the test failed but does not stop the caller.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("linha\n");
    }

private slots:
    void initTestCase()
    {
        useAppIdentity();
        QVERIFY(m_dir.isValid());
        // Three letter-case variants of the ".rpt" name let routeByExtension show the engine route
        // ignores case; the hidden and spaced names feed the command-line and routing edge cases.
        for (const QString &name :
             {u"vendas.rpt"_s, u"VENDAS.RPT"_s, u"Vendas.Rpt"_s, u"listagem.txt"_s,
              u"semextensao"_s, u".oculto.txt"_s, u"com espaco.txt"_s})
            touch(file(name));
        // A folder whose name ends in ".txt", so tests can show a folder counts as missing even
        // with a text extension.
        QVERIFY(QDir(m_dir.path()).mkpath(u"pasta.txt"_s));
        m_previousCurrent = QDir::currentPath();
        // The current folder must change before "ab" is touched so that the relative file lands in
        // the temporary folder, where routeByExtension and browse expect it.
        QDir::setCurrent(m_dir.path());
        touch(u"ab"_s); // shorter than four characters, relative to the current folder
    }

    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }

    // Checks the fixed-size window, drop acceptance on all three drop targets, the captions, the
    // F9 shortcut of the tools item and the tab order text box, "...", view button.
    void layout()
    {
        frmZVPrelo w;
        QCOMPARE(w.windowTitle(), kTitle);
        QCOMPARE(w.objectName(), u"frmZVPrelo"_s);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(w.acceptDrops() && w.fraPrelo->acceptDrops() && w.txtArquivo->acceptDrops());
        QCOMPARE(w.lblPrelo->text(), u"Indique qual arquivo será visualizado:"_s);
        QCOMPARE(w.cmdBrowse->text(), u"..."_s);
        QCOMPARE(w.cmdVisualizar->text(), u"&Visualizar Relatório"_s);
        QVERIFY(w.txtArquivo->text().isEmpty());
        QCOMPARE(w.mnuFerramentas[0]->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(w.mnuArquivo[0]->text(), u"Sai&r"_s);
        QCOMPARE(w.mnuAjuda[0]->text(), u"&Sobre..."_s);
        QVERIFY(!w.windowIcon().isNull());
        // The controls sit inside the frame and the view button beside it.
        QVERIFY(w.fraPrelo->geometry().right() < w.cmdVisualizar->geometry().left());
        QCOMPARE(w.txtArquivo->parentWidget(), w.fraPrelo);
        QCOMPARE(w.txtArquivo->nextInFocusChain(), w.cmdBrowse);
        QCOMPARE(w.cmdBrowse->nextInFocusChain(), w.cmdVisualizar);
    }

    // Each row gives the raw command line, the text expected in the box after Form_Load, whether
    // the component was asked to view, and the one expected message (empty means none). A missing
    // file, a folder or a hidden file leaves the box empty with no message; only the wildcard row
    // reaches the box and produces a message.
    void commandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<bool>("viewed");
        QTest::addColumn<QString>("message");

        const QString txt = file(u"listagem.txt"_s);
        QTest::newRow("quoted path") << u"  \""_s + txt + u"\"  "_s << txt << true << QString();
        QTest::newRow("path with a blank")
            << file(u"com espaco.txt"_s) << file(u"com espaco.txt"_s) << true << QString();
        QTest::newRow("quotes anywhere")
            << u"\""_s + txt.left(5) + u"\""_s + txt.mid(5) << txt << true << QString();
        QTest::newRow("empty") << u"   "_s << QString() << false << QString();
        QTest::newRow("missing") << file(u"nada.txt"_s) << QString() << false << QString();
        QTest::newRow("folder") << file(u"pasta.txt"_s) << QString() << false << QString();
        // Unlike the typed hidden file in routeByExtension, which is viewed, a hidden file given
        // on the command line is dropped silently.
        QTest::newRow("hidden file") << file(u".oculto.txt"_s) << QString() << false << QString();
        const QString pattern = file(u"list*.t?t"_s);
        QTest::newRow("wildcard pattern")
            << pattern << pattern << false << u"O arquivo '"_s + pattern + u"' não existe."_s;
    }

    // ScopedCommandLine supplies the arguments Form_Load reads; Form_Load itself shows the window,
    // and on every row the mouse pointer must end up as Default.
    void commandLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, expectedText);
        QFETCH(bool, viewed);
        QFETCH(QString, message);

        FolhaLog log;
        // The recorder gets no window pointer here because only whether a view happened matters.
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        platform::ScopedMessageBoxFake boxes;
        platform::ScopedCommandLine args(commandLine);
        frmZVPrelo w;
        w.Form_Load();
        QVERIFY(w.isVisible());
        QCOMPARE(w.txtArquivo->text(), expectedText);
        // Any recorded call counts as viewed; the number of calls is checked elsewhere.
        QCOMPARE(!log.calls.isEmpty(), viewed);
        QCOMPARE(boxes.messages().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(boxes.messages().first().text, message);
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
    }

    // With the box empty the click does nothing: no message, no component call, and the button
    // stays enabled.
    void emptyTextDoesNothing()
    {
        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.cmdVisualizar_Click();
        QVERIFY(boxes.messages().isEmpty());
        QVERIFY(log.calls.isEmpty());
        QVERIFY(w.cmdVisualizar->isEnabled());
    }

    // The window is shown and made active so focus can be checked after the message; the pointer
    // is set to Hourglass first to prove the click restores Default even on the missing-file path.
    void missingFileMessage()
    {
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString path = file(u"pasta.txt"_s); // a folder counts as missing
        w.txtArquivo->setText(path);
        platform::setMousePointer(platform::MousePointer::Hourglass);
        w.cmdVisualizar_Click();
        QCOMPARE(boxes.messages().size(), 1);
        const platform::ShownMessage &shown = boxes.messages().first();
        QCOMPARE(shown.text, u"O arquivo '"_s + path + u"' não existe."_s);
        QCOMPARE(shown.icon, platform::MsgIcon::Exclamation);
        // Comparing the integer pins the enumerator's numeric value, not just its name.
        QCOMPARE(int(shown.icon), 48);
        QCOMPARE(shown.caption, kTitle);
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
        // Focus and selection are applied through the event loop, so pending events run before
        // checking that the box has focus with the whole path selected.
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), w.txtArquivo);
        QCOMPARE(w.txtArquivo->selectedText(), path);
        QVERIFY(w.cmdVisualizar->isEnabled());
    }

    // engineRoute true means the path must go to the report engine; only names ending in ".rpt",
    // in any letter case, do, while "ab", a name without extension and a hidden ".txt" take the
    // text route.
    void routeByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("engineRoute");
        QTest::newRow("rpt") << file(u"vendas.rpt"_s) << true;
        QTest::newRow("RPT") << file(u"VENDAS.RPT"_s) << true;
        QTest::newRow("Rpt") << file(u"Vendas.Rpt"_s) << true;
        QTest::newRow("txt") << file(u"listagem.txt"_s) << false;
        QTest::newRow("no extension") << file(u"semextensao"_s) << false;
        QTest::newRow("shorter than four") << u"ab"_s << false;
        QTest::newRow("hidden file typed") << file(u".oculto.txt"_s) << false;
    }

    // No engine is faked here; the test takes one message whose text names
    // frmZVPrelo.ExibirRelMotor(), with no component call, as the sign the engine route ran, and
    // exactly three component calls as the sign of the text route.
    void routeByExtension()
    {
        QFETCH(QString, path);
        QFETCH(bool, engineRoute);

        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.txtArquivo->setText(path);
        w.cmdVisualizar_Click();
        if (engineRoute) {
            QVERIFY(log.calls.isEmpty());
            QCOMPARE(boxes.messages().size(), 1);
            QVERIFY(boxes.messages().first().text.contains(u"frmZVPrelo.ExibirRelMotor()"_s));
        } else {
            QCOMPARE(log.calls.size(), 3);
            QVERIFY(boxes.messages().isEmpty());
        }
        QVERIFY(w.cmdVisualizar->isEnabled());
    }

    // The window is built before the factory so the recorder can hold its pointer; the expected
    // order is file, then title, then Exibir, and for /tmp/x/listagem.txt the title is "Relatório:
    // '/tmp/x/listagem.txt' - " followed by kTitle.
    void textRouteCallsInOrder()
    {
        FolhaLog log;
        frmZVPrelo w;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, &w); });
        const QString path = file(u"listagem.txt"_s);
        w.txtArquivo->setText(path);
        w.cmdVisualizar_Click();
        QCOMPARE(log.calls, (QStringList{u"ArquivoRelatorio="_s + path,
                                         u"Titulo=Relatório: '"_s + path + u"' - "_s + kTitle,
                                         u"Exibir(0,0)"_s}));
        // During Exibir the button was disabled and the pointer was Hourglass; the next two checks
        // show both restored after the click.
        QVERIFY(!log.buttonEnabledDuringCall);
        QCOMPARE(log.pointerDuringCall, platform::MousePointer::Hourglass);
        QVERIFY(w.cmdVisualizar->isEnabled());
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
    }

    // The expected lines start at the message's third line. A null component gives error 429 with
    // the window's routine as origin; a component raising with its own source puts "ZVFolha"
    // first, then the window's routines as "<-" lines, innermost first.
    void routeFailureShowsTheChain_data()
    {
        QTest::addColumn<bool>("componentMissing");
        QTest::addColumn<QStringList>("detailLines");
        QTest::newRow("component cannot be created")
            << true
            << QStringList{u"Erro número: 429"_s,
                           u"Descrição: 'O componente não pode criar o objeto'"_s,
                           u"Origem: frmZVPrelo.ExibirRelZVFolha()"_s,
                           u"         <- frmZVPrelo.cmdVisualizar_Click()"_s};
        QTest::newRow("component raises with its own source")
            << false
            << QStringList{u"Erro número: 53"_s, u"Descrição: 'Arquivo não encontrado'"_s,
                           u"Origem: ZVFolha"_s, u"         <- frmZVPrelo.ExibirRelZVFolha()"_s,
                           u"         <- frmZVPrelo.cmdVisualizar_Click()"_s};
    }

    void routeFailureShowsTheChain()
    {
        QFETCH(bool, componentMissing);
        QFETCH(QStringList, detailLines);

        FolhaLog log;
        // Set on both rows but only used on the second; the first row never creates a recorder.
        log.failWithOwnSource = true;
        frmZVPrelo w;
        componentes::ScopedFolhaFactory folha([&]() -> std::unique_ptr<IZVFolha> {
            if (componentMissing)
                return nullptr;
            return std::make_unique<RecordingFolha>(log, &w);
        });
        platform::ScopedMessageBoxFake boxes;
        w.txtArquivo->setText(file(u"listagem.txt"_s));
        w.cmdVisualizar_Click();
        QCOMPARE(boxes.messages().size(), 1);
        const platform::ShownMessage &shown = boxes.messages().first();
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        // The message is split on CRLF and mid(2) drops the first two lines, which the test does
        // not check.
        QCOMPARE(shown.text.split(u"\r\n"_s).mid(2), detailLines);
        QVERIFY(w.cmdVisualizar->isEnabled());
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
    }

    // Releasing first drops any engine instance an earlier test left held, so the null factory is
    // actually consulted; the expected chain runs four routines deep, from GetMotorRelApp through
    // OpenReport and ExibirRelMotor to the click handler.
    void engineRouteChainWhenTheEngineIsMissing()
    {
        modMotorRel::ReleaseMotorRelApp();
        modMotorRel::ScopedApplicationFactory noEngine([] { return nullptr; });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.txtArquivo->setText(file(u"VENDAS.RPT"_s));
        w.cmdVisualizar_Click();
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().text.split(u"\r\n"_s).mid(2),
                 (QStringList{u"Erro número: 429"_s,
                              u"Descrição: 'O componente não pode criar o objeto'"_s,
                              u"Origem: modMotorRel.GetMotorRelApp()"_s,
                              u"         <- MotorRelHelper.OpenReport()"_s,
                              u"         <- frmZVPrelo.ExibirRelMotor()"_s,
                              u"         <- frmZVPrelo.cmdVisualizar_Click()"_s}));
        QVERIFY(w.cmdVisualizar->isEnabled());
    }

    // An engine instance is obtained first so its release is observable; triggering "Sair" must
    // both hide the window and release it.
    void unloadReleasesTheEngine()
    {
        modMotorRel::GetMotorRelApp();
        QVERIFY(modMotorRel::HasMotorRelApp());
        frmZVPrelo w;
        w.show();
        w.mnuArquivo[0]->trigger(); // "Sair"
        QVERIFY(!w.isVisible());
        QVERIFY(!modMotorRel::HasMotorRelApp());
    }

    // The window is heap-allocated with WA_DeleteOnClose so that closing it with Esc can be
    // observed as the QPointer turning null.
    void keys()
    {
        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        int tools = 0;
        QString toolsCommand;
        struct RecordingTools final : IZVFerramentas {
            int &count;
            QString &command;
            RecordingTools(int &c, QString &t) : count(c), command(t) {}
            void Executar(QObject *&objeto, QString comando) override
            {
                // The object arrives null by reference; QVERIFY here returns only from Executar,
                // but a failure still fails the test.
                QVERIFY(objeto == nullptr);
                ++count;
                command = comando;
            }
        };
        componentes::ScopedFerramentasFactory ferramentas(
            [&] { return std::make_unique<RecordingTools>(tools, toolsCommand); });

        auto *w = new frmZVPrelo;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmZVPrelo> guard(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtArquivo->setFocus();

        // Enter in the text box presses the default button.
        w->txtArquivo->setText(file(u"listagem.txt"_s));
        QTest::keyClick(w->txtArquivo, Qt::Key_Return);
        QCOMPARE(log.calls.size(), 3);

        // F9 anywhere reaches the tools command, once per press, a fresh instance each time.
        QTest::keyClick(w, Qt::Key_F9);
        QTest::keyClick(w->txtArquivo, Qt::Key_F9);
        // One F9 to the window and one to the text box give a count of two, so each press runs the
        // command once and neither is swallowed by the box.
        QCOMPARE(tools, 2);
        QCOMPARE(toolsCommand, u"MENU_FERRAMENTAS"_s);

        // Esc in the text box closes the window.
        QTest::keyClick(w->txtArquivo, Qt::Key_Escape);
        // QTRY_VERIFY because deletion on close is deferred to the event loop.
        QTRY_VERIFY(guard.isNull());
    }

    // Keys typed into an open menu belong to the menu, not to the window's key preview.
    void keysInsideAnOpenMenu()
    {
        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        int tools = 0;
        struct CountingTools final : IZVFerramentas {
            int &count;
            explicit CountingTools(int &c) : count(c) {}
            void Executar(QObject *&, QString) override { ++count; }
        };
        componentes::ScopedFerramentasFactory ferramentas(
            [&] { return std::make_unique<CountingTools>(tools); });

        frmZVPrelo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtArquivo->setText(file(u"listagem.txt"_s));
        w.txtArquivo->setFocus();

        // Esc closes only the open "&Arquivo" menu.
        QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
        // QTRY is needed because the popup opens through the event loop; Alt+A must open the first
        // menu.
        QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuMenuBar[0]);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!w.mnuMenuBar[0]->isVisible());
        QVERIFY(w.isVisible());

        // Enter on the highlighted "C&alculadora..." runs that item and closes the menu.
        QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), w.mnuMenuBar[1]);
        // Highlighting the tools item makes the Enter below trigger it instead of the window's
        // default button.
        w.mnuMenuBar[1]->setActiveAction(w.mnuFerramentas[0]);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QTRY_COMPARE(tools, 1);
        QTRY_VERIFY(!w.mnuMenuBar[1]->isVisible());
        QVERIFY(log.calls.isEmpty()); // the view command did not run
        QVERIFY(w.isVisible());
    }

    // failure is the error code the fake dialog reports; a nonzero code must produce one message
    // and keep the typed text, while cancel with code 0 keeps it silently.
    void browse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // empty: the user cancels
        QTest::addColumn<uint>("failure");
        QTest::addColumn<QString>("result");

        const QString typed = file(u"vendas.rpt"_s);
        QTest::newRow("choose a file")
            << typed << file(u"listagem.txt"_s) << 0u << file(u"listagem.txt"_s);
        QTest::newRow("cancel keeps the text") << typed << QString() << 0u << typed;
        QTest::newRow("dialog failure keeps the text") << typed << QString() << 0x3002u << typed;
        // file("ab") is the same file touch created through the relative path, since the current
        // folder is the temporary folder.
        QTest::newRow("from an empty box") << QString() << file(u"ab"_s) << 0u << file(u"ab"_s);
    }

    // "..." fills the text box from the open dialog; nothing is viewed.
    void browse()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(uint, failure);
        QFETCH(QString, result);
        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        FakeCommonDialogs dialogs;
        dialogs.error = failure;
        // The answer is set only when a file is chosen; without it the fake ends as a cancel or a
        // failure depending on error.
        if (!chosen.isEmpty())
            dialogs.answer = [&](platform::OPENFILENAME &ofn) {
                ofn.lpstrFile = chosen + QChar(u'\0');
                // Fills the structure as the dialog would: for "/tmp/x/listagem.txt" the last '/'
                // is at index 6, so nFileOffset is 7 and the title is "listagem.txt"; both strings
                // end with a NUL.
                ofn.nFileOffset = std::uint16_t(chosen.lastIndexOf(u'/') + 1);
                ofn.lpstrFileTitle = chosen.mid(ofn.nFileOffset) + QChar(u'\0');
                return true;
            };
        platform::ScopedCommonDialogs scope(dialogs);
        platform::ScopedMessageBoxFake boxes;

        frmZVPrelo w;
        w.txtArquivo->setText(typed);
        QTest::mouseClick(w.cmdBrowse, Qt::LeftButton);
        QCOMPARE(w.txtArquivo->text(), result);
        QVERIFY(log.calls.isEmpty());
        QCOMPARE(boxes.messages().size(), failure ? 1 : 0);

        // Checks the request: exactly one open dialog, owned by the window's handle, with the
        // shown title, NUL-separated filter pairs, index 0 and these flags.
        QCOMPARE(dialogs.kinds, QStringList{u"open"_s});
        const platform::OPENFILENAME &ofn = dialogs.received.first();
        QCOMPARE(ofn.hwndOwner, platform::windowHandle(&w));
        QCOMPARE(ofn.lpstrTitle, u"Escolha o arquivo que você deseja visualizar"_s);
        QCOMPARE(ofn.lpstrFilter, u"Arquivos de relatório (*.rpt; *.txt)\0*.rpt;*.txt\0"
                                  "Todos os arquivos\0*.*\0"_s);
        QCOMPARE(ofn.nFilterIndex, 0u);
        QCOMPARE(ofn.Flags, 4108u);
        // Initial folder is the typed path up to and including its last '/', initial file the
        // rest; for "/tmp/x/vendas.rpt" that is "/tmp/x/" and "vendas.rpt", and for an empty box
        // lastIndexOf gives -1, so both are empty.
        const qsizetype split = typed.lastIndexOf(u'/') + 1;
        QCOMPARE(ofn.lpstrInitialDir, typed.left(split));
        QCOMPARE(ofn.lpstrFile.section(QChar(u'\0'), 0, 0), typed.mid(split));
    }

    // The file dialog that "..." opens speaks Portuguese like the rest of the program.
    void qtDialogsInPortuguese()
    {
        // instalarTraducoesQt reports whether the Qt translations were installed; one QFileDialog
        // string is enough to show they are in use.
        QVERIFY(ZVApplication::instalarTraducoesQt());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Procurar em:"_s);
    }

    // A plain QSettings finds the settings where users of earlier versions have them.
    void identityKeepsTheSettingsWhereTheyWere()
    {
        // The test clears the organization and application names, so the guard reinstates the
        // identity even when a check returns early.
        const auto restore = qScopeGuard([] { useAppIdentity(); });
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
        ZVApplication::definirIdentidade();
        QCOMPARE(QCoreApplication::organizationName(), u"Zarvela"_s);
        QCOMPARE(QCoreApplication::applicationName(), u"ZVPrelo"_s);
        // QVERIFY2 prints the actual settings path when the suffix does not match.
        QVERIFY2(QSettings().fileName().endsWith(u"/Zarvela/ZVPrelo.conf"_s),
                 qPrintable(QSettings().fileName()));
    }

    // The program's message boxes are windows; the platform layer alone only writes them to
    // standard error.
    void messageBoxesAreWindows()
    {
        // Installing an empty presenter on exit leaves later tests without the window presenter.
        const auto uninstall = qScopeGuard([] { platform::setMessageBoxPresenter({}); });
        ZVApplication::instalarCaixasDeMensagem();
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The zero-delay timer runs once the event loop turns, which happens while the box is
        // open; it reads the visible QMessageBox and accepts it so MsgBox can return instead of
        // blocking the test.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                if (!box || !box->isVisible())
                    continue;
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                box->accept();
            }
        });
        platform::MsgBox(u"O arquivo não existe."_s, platform::MsgIcon::Exclamation);
        QCOMPARE(text, u"O arquivo não existe."_s);
        QCOMPARE(title, kTitle);
        // The Exclamation icon must map to QMessageBox::Warning.
        QCOMPARE(icon, QMessageBox::Warning);
    }

    void toolsMissingShowsTheError()
    {
        // A tools factory that returns null must end in one message whose last origin line names
        // mnuFerramentas_Click.
        componentes::ScopedFerramentasFactory ferramentas([] { return nullptr; });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.mnuFerramentas[0]->trigger();
        QCOMPARE(boxes.messages().size(), 1);
        QVERIFY(
            boxes.messages().first().text.endsWith(u"Origem: frmZVPrelo.mnuFerramentas_Click()"_s));
    }

    // The About command shows the project's version, the one the build was made with.
    void aboutShowsTheProjectVersion()
    {
        // The build version must have three parts; the first line pads the second to two digits
        // and the third to four, so "1.5.7" becomes "1.05.0007", and toInt drops any leading zeros
        // first.
        const QStringList parts = QString::fromUtf8(ZV_PROJECT_VERSION).split(u'.');
        QCOMPARE(parts.size(), 3);
        const QString expected = kTitle + u" - Versão %1.%2.%3"_s.arg(parts[0].toInt())
                                              .arg(parts[1].toInt(), 2, 10, QLatin1Char('0'))
                                              .arg(parts[2].toInt(), 4, 10, QLatin1Char('0'));
        // The modal display does nothing, so the About window is created but neither shown nor
        // blocking; cmdOK_Click closes it so the next test starts with no instance.
        platform::ScopedModalShowFake notShown([](QDialog &) {});
        frmZVPrelo w;
        w.mnuAjuda[0]->trigger();
        frmSobre *sobre = frmSobre::existingInstance();
        QVERIFY(sobre);
        QCOMPARE(sobre->lblTexto[0]->text(), expected);
        sobre->cmdOK_Click();
    }

    // "Aj&uda" > "&Sobre..." shows the About window with line 4 as mail and line 5 as web link.
    void aboutShowsTheWindowWithLinks()
    {
        QPointer<frmSobre> shown;
        // Shows the dialog modelessly and keeps a guarded pointer to it, so the test can inspect
        // the window while it is open.
        platform::ScopedModalShowFake modeless([&](QDialog &dialog) {
            shown = qobject_cast<frmSobre *>(&dialog);
            dialog.show();
        });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.mnuAjuda[0]->trigger();
        QVERIFY(boxes.messages().isEmpty());
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown.data(), frmSobre::existingInstance());
        QCOMPARE(shown->parentWidget(), &w);
        QVERIFY(!shown->imgSobre->pixmap().isNull()); // the main window's icon

        const QStringList lines =
            frmZVPrelo::textoSobre(versao::kMaior, versao::kMenor, versao::kRevisao)
                .split(u"\r\n"_s);
        const QColor blue(0, 0, 255);
        // textoSobre yields seven lines, so value() returns empty for labels 7 and 8, which must
        // therefore be empty; only labels 4 and 5 are blue and carry link text.
        for (int i = 0; i < 9; ++i) {
            const QByteArray line = QByteArray::number(i);
            QVERIFY2(shown->lblTexto[i]->text() == lines.value(i), line);
            const bool link = i == 4 || i == 5;
            QVERIFY2((shown->lblTexto[i]->palette().color(QPalette::WindowText) == blue) == link,
                     line);
            QVERIFY2(shown->linkText(i).isEmpty() == !link, line);
        }
        QVERIFY(shown->lblTexto[1]->text().isEmpty() && shown->lblTexto[6]->text().isEmpty());
        // The mail line gets a "mailto:" prefix while the site is used as it stands.
        QCOMPARE(shown->linkText(4), u"mailto:"_s + fabricante::kEmail);
        QCOMPARE(shown->linkText(5), fabricante::kSite);
        shown->cmdOK_Click();
        QVERIFY(!frmSobre::existingInstance());
    }

    void aboutFailureShowsTheChain()
    {
        // Raising from the display step must still report a two-routine chain; the About instance
        // already exists then, so it is closed at the end.
        platform::ScopedModalShowFake failing(
            [](QDialog &) { modErros::RaiseOwn(modErros::ObjectNotSet); });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.mnuAjuda[0]->trigger();
        QCOMPARE(boxes.messages().size(), 1);
        QVERIFY(boxes.messages().first().text.endsWith(
            u"Origem: frmSobre.Sobre()\r\n         <- frmZVPrelo.mnuAjuda_Click()"_s));
        frmSobre::existingInstance()->cmdOK_Click();
    }

    // The widths are minimums: a minor of 123 keeps three digits, 0 becomes "00" and revision 13
    // becomes "0013".
    void aboutText_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("zero minor") << 0 << 13 << kTitle + u" - Versão 1.00.0013"_s;
        QTest::newRow("padding") << 5 << 7 << kTitle + u" - Versão 1.05.0007"_s;
        QTest::newRow("wide minor") << 123 << 7 << kTitle + u" - Versão 1.123.0007"_s;
    }

    void aboutText()
    {
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, firstLine);
        const QStringList lines = frmZVPrelo::textoSobre(1, minor, revision).split(u"\r\n"_s);
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], firstLine);
        QVERIFY(lines[1].isEmpty() && lines[6].isEmpty());
        QCOMPARE(lines[2], u"Zarvela Informática S/S Ltda"_s);
        QCOMPARE(lines[3], u"Tel: "_s + fabricante::kTelefone);
        QCOMPARE(lines[4], fabricante::kEmail);
        QVERIFY(lines[5].startsWith(u"https://"_s));
        QCOMPARE(lines[5], fabricante::kSite);
    }

    // Three files put only the first in the box; a dropped folder is accepted into the box, unlike
    // a typed one which counts as missing; text without URLs leaves "antes" in place.
    void drops_data()
    {
        QTest::addColumn<int>("target");  // 0 window, 1 frame, 2 text box
        QTest::addColumn<int>("content"); // 0 three files, 1 a folder, 2 text only
        QTest::addColumn<QString>("expected");
        const QString first = file(u"listagem.txt"_s);
        QTest::newRow("three files on the frame") << 1 << 0 << first;
        QTest::newRow("three files on the window") << 0 << 0 << first;
        QTest::newRow("three files on the text box") << 2 << 0 << first;
        QTest::newRow("a folder") << 2 << 1 << file(u"pasta.txt"_s);
        QTest::newRow("text only leaves the box alone") << 2 << 2 << u"antes"_s;
    }

    void drops()
    {
        QFETCH(int, target);
        QFETCH(int, content);
        QFETCH(QString, expected);
        FolhaLog log;
        componentes::ScopedFolhaFactory folha(
            [&] { return std::make_unique<RecordingFolha>(log, nullptr); });
        frmZVPrelo w;
        w.show();
        w.txtArquivo->setText(u"antes"_s);
        QMimeData data;
        if (content == 0)
            data.setUrls({QUrl::fromLocalFile(file(u"listagem.txt"_s)),
                          QUrl::fromLocalFile(file(u"vendas.rpt"_s)),
                          QUrl::fromLocalFile(file(u"semextensao"_s))});
        else if (content == 1)
            data.setUrls({QUrl::fromLocalFile(file(u"pasta.txt"_s))});
        else
            data.setText(u"um texto qualquer"_s);
        // target picks the window, the frame or the text box, as listed in drops_data.
        QWidget *widget = target == 0   ? static_cast<QWidget *>(&w)
                          : target == 1 ? static_cast<QWidget *>(w.fraPrelo)
                                        : w.txtArquivo;
        const QPoint at(3, 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        // A real drag delivers a drop only after the enter event is accepted, so acceptance is
        // checked before sending the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        QCOMPARE(w.txtArquivo->text(), expected);
        QVERIFY(log.calls.isEmpty()); // a drop never starts viewing
    }

    // Both Backtab from "..." and a mouse click must select the whole text; QTRY because the
    // selection may be applied after the focus event.
    void textSelectedOnFocus()
    {
        frmZVPrelo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtArquivo->setText(u"C:\\Rel\\vendas.rpt"_s);
        w.cmdBrowse->setFocus();
        QTest::keyClick(w.cmdBrowse, Qt::Key_Backtab);
        QTRY_COMPARE(w.txtArquivo->selectedText(), w.txtArquivo->text());
        w.cmdBrowse->setFocus();
        QTest::mouseClick(w.txtArquivo, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(w.txtArquivo->selectedText(), w.txtArquivo->text());
    }
};

// QTEST_MAIN supplies a main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestFrmZVPrelo)
#include "tst_frmzvprelo.moc"
