#include "frmZVPrelo.h"

#include "Componentes.h"
#include "Fabricante.h"
#include "PictureButton.h"
#include "RotaMotor.h"
#include "Versao.h"

#include "about/frmSobre.h"
#include "dialogs/CDialogosComuns.h"
#include "errors/modErros.h"
#include "files/modFiles.h"
#include "platform/EventPump.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Twips.h"
#include "platform/WindowHandle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::MousePointer;
using platform::twipsRect;

// The pictures live in this static library; make sure the linker keeps them.
static void initResources()
{
    Q_INIT_RESOURCE(app);
}

namespace
{
const QString kModulo = u"frmZVPrelo"_s;
constexpr int kEsc = 27;
} // namespace

frmZVPrelo::frmZVPrelo(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // Initialisation: before anything else runs.
    modErros::DefinirNomeAplicacao(u"ZVPrelo"_s);

    initResources();
    setObjectName(u"frmZVPrelo"_s);
    setWindowTitle(platform::applicationTitle());
    setWindowIcon(QIcon(u":/zvprelo/zvprelo.svg"_s));
    setAcceptDrops(true);
    createControls();
    createMenus();

    // Fixed single border: the client area has the size the layout gives, and no more.
    const QSize client = platform::twipsSize(9465, 2820);
    centralWidget()->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Key preview: every key reaches the window before the control that has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    installEventFilter(this);
}

frmZVPrelo::~frmZVPrelo() = default;

void frmZVPrelo::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"client"_s);
    setCentralWidget(client);

    fraPrelo = new QGroupBox(client);
    fraPrelo->setObjectName(u"fraPrelo"_s);
    fraPrelo->setGeometry(twipsRect(240, 480, 7110, 1485));
    fraPrelo->setAcceptDrops(true);

    lblPrelo = new QLabel(u"Indique qual arquivo será visualizado:"_s, fraPrelo);
    lblPrelo->setObjectName(u"lblPrelo"_s);
    lblPrelo->setGeometry(twipsRect(240, 450, 2655, 195));
    lblPrelo->adjustSize(); // sizes itself to its caption

    txtArquivo = new QLineEdit(fraPrelo);
    txtArquivo->setObjectName(u"txtArquivo"_s);
    txtArquivo->setGeometry(twipsRect(240, 765, 6225, 285));
    txtArquivo->setAcceptDrops(true);

    cmdBrowse = new QPushButton(u"..."_s, fraPrelo);
    cmdBrowse->setObjectName(u"cmdBrowse"_s);
    cmdBrowse->setGeometry(twipsRect(6540, 765, 330, 285));
    cmdBrowse->setAutoDefault(false);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmZVPrelo::cmdBrowse_Click);

    cmdVisualizar = new PictureButton(client);
    cmdVisualizar->setObjectName(u"cmdVisualizar"_s);
    cmdVisualizar->setText(u"&Visualizar Relatório"_s);
    cmdVisualizar->setGeometry(twipsRect(7530, 570, 1695, 1380));
    cmdVisualizar->setPictures(QIcon(u":/zvprelo/visualizar.svg"_s),
                               QIcon(u":/zvprelo/visualizar-desabilitado.svg"_s));
    cmdVisualizar->setDefault(true);
    connect(cmdVisualizar, &QPushButton::clicked, this, &frmZVPrelo::cmdVisualizar_Click);

    // Tab order: frame, label (takes no focus), text box, "...", view button.
    fraPrelo->setFocusPolicy(Qt::NoFocus);
    setTabOrder(txtArquivo, cmdBrowse);
    setTabOrder(cmdBrowse, cmdVisualizar);
    txtArquivo->setFocus();
}

void frmZVPrelo::createMenus()
{
    const std::array<QString, 3> tops{u"&Arquivo"_s, u"F&erramentas"_s, u"Aj&uda"_s};
    for (std::size_t i = 0; i < tops.size(); ++i) {
        mnuMenuBar[i] = menuBar()->addMenu(tops[i]);
        mnuMenuBar[i]->setObjectName(u"mnuMenuBar_%1"_s.arg(i));
    }
    mnuArquivo[0] = mnuMenuBar[0]->addAction(u"Sai&r"_s);
    mnuArquivo[0]->setObjectName(u"mnuArquivo_0"_s);
    connect(mnuArquivo[0], &QAction::triggered, this, [this] { mnuArquivo_Click(0); });

    mnuFerramentas[0] = mnuMenuBar[1]->addAction(u"C&alculadora..."_s);
    mnuFerramentas[0]->setObjectName(u"mnuFerramentas_0"_s);
    mnuFerramentas[0]->setShortcut(QKeySequence(Qt::Key_F9));
    mnuFerramentas[0]->setShortcutContext(Qt::WindowShortcut);
    connect(mnuFerramentas[0], &QAction::triggered, this, [this] { mnuFerramentas_Click(0); });

    mnuAjuda[0] = mnuMenuBar[2]->addAction(u"&Sobre..."_s);
    mnuAjuda[0]->setObjectName(u"mnuAjuda_0"_s);
    connect(mnuAjuda[0], &QAction::triggered, this, [this] { mnuAjuda_Click(0); });
}

void frmZVPrelo::Form_Load()
{
    // The handler's pointer reset is MostrarErro's own first step.
    modErros::Show(kModulo, u"Form_Load()"_s, [&] {
        platform::setMousePointer(MousePointer::Hourglass);
        show();
        platform::DoEvents();

        QString path = platform::Command().trimmed();
        path.remove(u'"');
        if (path.isEmpty() || platform::Dir(path).isEmpty()) {
            platform::setMousePointer(MousePointer::Default);
            return;
        }
        txtArquivo->setText(path);
        cmdVisualizar_Click();
        platform::setMousePointer(MousePointer::Default);
    });
}

void frmZVPrelo::cmdVisualizar_Click()
{
    const QString path = txtArquivo->text();
    try {
        cmdVisualizar->setFocus();
        if (path.isEmpty())
            return;
        if (!modFiles::ArquivoExiste(path)) {
            platform::setMousePointer(MousePointer::Default);
            platform::MsgBox(u"O arquivo '"_s + path + u"' não existe."_s,
                             platform::MsgIcon::Exclamation);
            txtArquivo->setFocus();
            txtArquivo_GotFocus(); // the focus may already be back there
            return;
        }
        platform::setMousePointer(MousePointer::Hourglass);
        cmdVisualizar->setEnabled(false);
        if (path.right(4).toLower() == u".rpt"_s)
            ExibirRelMotor(path);
        else
            ExibirRelZVFolha(path);
    } catch (...) {
        modErros::CaptureCurrentException();
        modErros::MostrarErro(kModulo, u"cmdVisualizar_Click()"_s);
    }
    // Every way out of viewing ends here: the pointer and the button come back.
    if (!cmdVisualizar->isEnabled()) {
        platform::setMousePointer(MousePointer::Default);
        cmdVisualizar->setEnabled(true);
    }
}

void frmZVPrelo::cmdBrowse_Click()
{
    modErros::Show(kModulo, u"cmdBrowse_Click()"_s, [this] {
        CDialogosComuns dialogos;
        dialogos.hWndOwner = platform::windowHandle(this);
        dialogos.TituloJanela = u"Escolha o arquivo que você deseja visualizar"_s;
        dialogos.AdicionarFiltro(u"Arquivos de relatório (*.rpt; *.txt)"_s, u"*.rpt;*.txt"_s, true,
                                 false);
        dialogos.AdicionarFiltro(u"Todos os arquivos"_s, u"*.*"_s, true, false);
        dialogos.setCaminhoCompleto(txtArquivo->text());
        if (dialogos.MostrarDialogo(0))
            txtArquivo->setText(dialogos.CaminhoCompleto());
    });
}

QString frmZVPrelo::ReportTitle(const QString &path)
{
    return modErros::PassOn(kModulo, u"ReportTitle()"_s,
                            [&] { return u"Relatório: '"_s + path + u"' - "_s + windowTitle(); });
}

void frmZVPrelo::ExibirRelMotor(const QString &path)
{
    modErros::PassOn(kModulo, u"ExibirRelMotor()"_s, [&] {
        rotaMotor::exibir(path, [this](const QString &p) { return ReportTitle(p); });
    });
}

void frmZVPrelo::ExibirRelZVFolha(const QString &path)
{
    modErros::PassOn(kModulo, u"ExibirRelZVFolha()"_s, [&] {
        std::unique_ptr<IZVFolha> folha = componentes::criarZVFolha();
        folha->setArquivoRelatorio(path);
        folha->setTitulo(ReportTitle(path));
        std::int16_t numero16 = 0;
        std::int32_t numero32 = 0;
        folha->Exibir(numero32, numero16);
    });
}

void frmZVPrelo::mnuArquivo_Click(int)
{
    close();
}

void frmZVPrelo::mnuFerramentas_Click(int)
{
    modErros::Show(kModulo, u"mnuFerramentas_Click()"_s, [] {
        std::unique_ptr<IZVFerramentas> ferramentas = componentes::criarZVFerramentas();
        QObject *nenhum = nullptr;
        ferramentas->Executar(nenhum, u"MENU_FERRAMENTAS"_s);
    });
}

void frmZVPrelo::mnuAjuda_Click(int)
{
    modErros::Show(kModulo, u"mnuAjuda_Click()"_s, [this] {
        // Line 5 (bit 32) is the web address, line 4 (bit 16) the e-mail address.
        frmSobre::instance().Sobre(textoSobre(versao::kMaior, versao::kMenor, versao::kRevisao), 32,
                                   16, *this);
    });
}

QString frmZVPrelo::textoSobre(int major, int minor, int revision)
{
    const QStringList linhas{
        platform::applicationTitle() + u" - Versão "_s + versao::texto(major, minor, revision),
        QString(),
        fabricante::kNome,
        u"Tel: "_s + fabricante::kTelefone,
        fabricante::kEmail,
        fabricante::kSite,
        QString(),
    };
    return linhas.join(u"\r\n"_s);
}

void frmZVPrelo::Form_KeyPress(int keyAscii)
{
    if (keyAscii == kEsc)
        close();
}

void frmZVPrelo::txtArquivo_GotFocus()
{
    modErros::Ignore([this] { txtArquivo->setSelection(0, txtArquivo->text().size()); });
}

void frmZVPrelo::OLEDragDrop(const QMimeData *data)
{
    modErros::PassOn(kModulo, u"OLEDragDrop()"_s, [&] {
        // Only a list of files counts; the first one dropped goes into the text box.
        if (!data || !data->hasUrls())
            return;
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile()) {
                txtArquivo->setText(QDir::toNativeSeparators(url.toLocalFile()));
                return;
            }
        }
    });
}

void frmZVPrelo::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction(); // nothing restricts what may be dragged over the window
}

void frmZVPrelo::dropEvent(QDropEvent *event)
{
    dropOn(this, event);
}

// The drop handlers of the window, the frame and the text box: each hands the data to the
// shared routine and shows its own failures.
bool frmZVPrelo::dropOn(QObject *target, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        const QString rotina = target == txtArquivo ? u"txtArquivo_OLEDragDrop()"_s
                               : target == fraPrelo ? u"fraPrelo_OLEDragDrop()"_s
                                                    : u"Form_OLEDragDrop()"_s;
        auto *drop = static_cast<QDropEvent *>(event);
        modErros::Show(kModulo, rotina, [&] { OLEDragDrop(drop->mimeData()); });
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

bool frmZVPrelo::eventFilter(QObject *watched, QEvent *event)
{
    // The text box would paste dropped text itself; the frame would ignore the drop.
    if ((watched == txtArquivo || watched == fraPrelo) && dropOn(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress && previewKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::FocusIn && watched == txtArquivo) {
        // After the mouse press that moved the focus has placed the cursor.
        QTimer::singleShot(0, this, [this] { txtArquivo_GotFocus(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// The window's key preview: Esc closes it, Enter presses the default button. True when the
// key was taken.
bool frmZVPrelo::previewKey(QObject *watched, const QKeyEvent *key)
{
    // An open menu or other popup handles its own keys (Esc closes it, Enter picks its item),
    // and so does the menu bar while the keyboard walks it.
    if (keyBelongsToMenu(watched))
        return false;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        Form_KeyPress(kEsc);
        return true;
    }
    // The default button: Enter presses it unless another button has the focus.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QAbstractButton *target = focused ? focused : cmdVisualizar;
        if (target->isEnabled())
            target->click();
        return true;
    }
    return false;
}

bool frmZVPrelo::keyBelongsToMenu(QObject *watched) const
{
    if (QApplication::activePopupWidget())
        return true;
    if (qobject_cast<QMenu *>(watched) || qobject_cast<QMenuBar *>(watched))
        return true;
    return menuBar()->activeAction() != nullptr;
}

void frmZVPrelo::closeEvent(QCloseEvent *event)
{
    rotaMotor::liberarMotor();
    event->accept();
}
