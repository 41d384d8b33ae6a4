/*
 * Builds the application object with its identity and version, turns any exception escaping an
 * event handler into an error message, and offers static installers for message boxes, Qt's
 * Portuguese translations and the component factories. The two adapters forward each interface
 * call to a concrete component they own.
 */
#include "ZVApplication.h"

#include "Componentes.h"
#include "Versao.h"

#include "components/ferramentas/ZVFerramentas.h"
#include "components/folha/ZVFolha.h"

#include "errors/modErros.h"
#include "platform/QtMessageBox.h"

#include <QLibraryInfo>
#include <QMetaEnum>
#include <QTranslator>
#include <QWidget>

using namespace Qt::StringLiterals;

ZVApplication::ZVApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    definirIdentidade();
    setApplicationVersion(versao::atual());
    // Desktops match the windows to the installed desktop entry (its icon and name) by this.
    setDesktopFileName(u"zvprelo"_s);
}

bool ZVApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Captured first, while still inside the catch block where the current exception is
        // available; the module shown is the receiver's window name when it has one, else the
        // receiver's class.
        modErros::CaptureCurrentException();
        const QWidget *window = receiver && receiver->isWidgetType()
                                    ? static_cast<QWidget *>(receiver)->window()
                                    : nullptr;
        const QString modulo =
            window && !window->objectName().isEmpty()
                ? window->objectName()
                : QString::fromLatin1(receiver ? receiver->metaObject()->className()
                                               : "QApplication");
        // The routine is the event type's enumerator name plus "()", such as "MouseButtonPress()";
        // a type with no name falls back to "Event()".
        const char *eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        modErros::MostrarErro(modulo,
                              QString::fromLatin1(eventName ? eventName : "Event") + u"()"_s);
        // False reports the event as unhandled and lets the loop go on instead of the exception
        // leaving notify.
        return false;
    }
}

namespace
{

// Each adapter owns its component by value, so the component lives as long as the unique_ptr the
// factory returns.
class Ferramentas final : public IZVFerramentas
{
public:
    void Executar(QObject *&objeto, QString comando) override
    {
        m_component.Executar(objeto, comando);
    }

private:
    ZVFerramentas m_component;
};

class Folha final : public IZVFolha
{
public:
    void setArquivoRelatorio(QString arquivo) override
    {
        m_component.setArquivoRelatorio(std::move(arquivo));
    }
    void setTitulo(QString titulo) override { m_component.setTitulo(std::move(titulo)); }
    void Exibir(std::int32_t &numero32, std::int16_t &numero16) override
    {
        m_component.Exibir(numero32, numero16);
    }

private:
    ZVFolha m_component;
};

} // namespace

bool ZVApplication::instalarTraducoesQt()
{
    // Static so the installed translator outlives this call; once loaded it is not empty, so later
    // calls return true without loading again.
    static QTranslator translator;
    if (!translator.isEmpty())
        return true;
    // The file is looked up only in Qt's own translations folder; when it is absent nothing is
    // installed.
    if (!translator.load(u"qtbase_pt_BR"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void ZVApplication::definirIdentidade()
{
    // Every window keeps its settings under these names with a plain QSettings; they are
    // where the settings users already have are found.
    setOrganizationName(u"Zarvela"_s);
    setApplicationName(u"ZVPrelo"_s);
}

void ZVApplication::instalarCaixasDeMensagem()
{
    platform::setMessageBoxPresenter(platform::showQtMessageBox);
}

void ZVApplication::instalarComponentes()
{
    componentes::definirFabricas([] { return std::make_unique<Folha>(); },
                                 [] { return std::make_unique<Ferramentas>(); });
}
