/*
 * Keeps the per-thread error record and the routines that fill it, chain it, show it and raise it
 * again. Raise stores the number, source and text in Err and throws a copy as ErrRaised.
 * CaptureCurrentException turns whatever was caught back into Err. Repassar then raises it again
 * with the routine's link added to Source, or MostrarErro formats the whole chain into a message
 * box. GuardarErro and RestaurarErro keep one saved record outside Err, in a plain global that all
 * threads share.
 */
#include "modErros.h"

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <new>

thread_local ErrObject Err;

void ErrObject::Raise(std::int32_t number, const QString &source, const QString &description,
                      const QString &helpFile, std::int32_t helpContext)
{
    Number = number;
    Source = source;
    // An empty description falls back to the runtime's own text for the number; for example, 53
    // gives the file-not-found text and an unknown number gives the application-defined text.
    Description = description.isEmpty() ? modErros::runtimeDescription(number) : description;
    HelpFile = helpFile;
    HelpContext = helpContext;
    // The thrown copy carries the whole record, and CaptureCurrentException copies it back into
    // Err on the catching side.
    throw ErrRaised(*this);
}

void ErrObject::Clear()
{
    *this = ErrObject();
}

namespace modErros
{

namespace
{

const QString kCrLf = QStringLiteral("\r\n");
const QString kChainIndent = QStringLiteral("         <- ");

QString g_nomeAplicacao;

struct SavedError {
    std::int32_t number = 0;
    QString description;
    QString source;
    QString helpFile;
    std::int32_t helpContext = 0;
};
SavedError g_saved;

QString numberText(std::int32_t number)
{
    // Negative numbers show as 8 upper-case hex digits followed by the decimal value; for example,
    // -1 gives "0xFFFFFFFF  (-1)". Other numbers stay plain decimal.
    if (number >= 0)
        return QString::number(number);
    const auto bits = static_cast<std::uint32_t>(number);
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral("  (") + QString::number(number) + QLatin1Char(')');
}

} // namespace

void DefinirNomeAplicacao(const QString &nome)
{
    g_nomeAplicacao = nome;
}

QString NomeAplicacao()
{
    return g_nomeAplicacao;
}

QString runtimeDescription(std::int32_t number)
{
    switch (number) {
    case InvalidCall: return QStringLiteral("Chamada de procedimento ou argumento inválido");
    case OutOfMemory: return QStringLiteral("Memória insuficiente");
    case TypeMismatch: return QStringLiteral("Tipos incompatíveis");
    case FileNotFound: return QStringLiteral("Arquivo não encontrado");
    case PathFileAccess: return QStringLiteral("Erro de acesso ao caminho/arquivo");
    case ObjectNotSet:
        return QStringLiteral("Variável de objeto ou variável de bloco With não definida");
    case CannotCreateComponent: return QStringLiteral("O componente não pode criar o objeto");
    default: return QStringLiteral("Erro definido pelo aplicativo ou pelo objeto");
    }
}

void RaiseOwn(std::int32_t number, const QString &description)
{
    Err.Raise(number, g_nomeAplicacao, description);
}

QString MontarOrigem(const QString &modulo, const QString &rotina)
{
    const QString link = modulo + QLatin1Char('.') + rotina;
    // A source equal to the application name, as RaiseOwn sets it, is replaced by this routine's
    // link rather than prefixed to it, so the chain starts with the first routine that handled the
    // error.
    if (Err.Source == g_nomeAplicacao)
        return link;
    // Each pass adds a new line indented with "<-", so Source reads from the oldest link down to
    // the newest, e.g. "A.f" then "<- B.g".
    return Err.Source + kCrLf + kChainIndent + link;
}

QString MontarMensagem(const QString &modulo, const QString &rotina, const QString &textoExtra,
                       bool erroApi)
{
    QString extra = textoExtra;
    QString details;
    if (erroApi) {
        // The runtime refreshes LastDllError after every system call; so do we.
        Err.LastDllError = platform::lastSystemError();
        const std::uint32_t code = Err.LastDllError;
        details = QStringLiteral("Erro de API número: ") + QString::number(code) + kCrLf +
                  QStringLiteral("Descrição: '") + platform::systemErrorText(code) +
                  QLatin1Char('\'') + kCrLf + QStringLiteral("Origem: ") + modulo +
                  QLatin1Char('.') + rotina;
    } else {
        Err.Source = MontarOrigem(modulo, rotina);
        details = QStringLiteral("Erro número: ") + numberText(Err.Number) + kCrLf +
                  QStringLiteral("Descrição: '") + Err.Description + QLatin1Char('\'') + kCrLf +
                  QStringLiteral("Origem: ") + Err.Source;
    }
    if (!extra.isEmpty())
        extra += kCrLf + kCrLf;
    return extra + QStringLiteral("Por favor, entre em contato com a Zarvela Informática") +
           QStringLiteral(" e informe o erro ocorrido.") + kCrLf + kCrLf + details;
}

void MostrarErro(const QString &modulo, const QString &rotina, const QString &textoExtra,
                 bool erroApi)
{
    const QString message = MontarMensagem(modulo, rotina, textoExtra, erroApi);
    platform::setMousePointer(platform::MousePointer::Default);
    platform::MsgBox(message, platform::MsgIcon::Critical);
}

void Repassar(const QString &modulo, const QString &rotina)
{
    // The fields are copied out first because Raise assigns into the same Err that its reference
    // arguments would otherwise point into.
    const std::int32_t number = Err.Number;
    const QString chain = MontarOrigem(modulo, rotina);
    const QString description = Err.Description;
    const QString helpFile = Err.HelpFile;
    const std::int32_t helpContext = Err.HelpContext;
    Err.Raise(number, chain, description, helpFile, helpContext);
}

void TratarErro(bool mostrar, const QString &modulo, const QString &rotina)
{
    if (mostrar) {
        MostrarErro(modulo, rotina);
        return;
    }
    Repassar(modulo, rotina);
}

void GuardarErro()
{
    // Only one record is kept, so a second call overwrites the first.
    g_saved = {Err.Number, Err.Description, Err.Source, Err.HelpFile, Err.HelpContext};
}

void RestaurarErro()
{
    Err.Number = g_saved.number;
    Err.Description = g_saved.description;
    Err.Source = g_saved.source;
    Err.HelpFile = g_saved.helpFile;
    Err.HelpContext = g_saved.helpContext;
    // The saved copy is emptied, so a second restore with no new save writes a zero record into
    // Err.
    g_saved = SavedError();
}

void CaptureCurrentException()
{
    const auto own = [](std::int32_t number) {
        Err.Number = number;
        Err.Source = g_nomeAplicacao;
        Err.Description = runtimeDescription(number);
        Err.HelpFile.clear();
        Err.HelpContext = 0;
    };
    try {
        // Rethrows the exception in flight so the handlers below can sort it by type. Without an
        // active exception, a bare throw calls std::terminate.
        throw;
    } catch (const ErrRaised &raised) {
        Err = raised.err();
    } catch (const std::bad_alloc &) {
        own(OutOfMemory);
    } catch (const std::bad_cast &) {
        own(TypeMismatch);
    } catch (const std::exception &) {
        // Any other failure, standard or not, becomes the invalid-call number with the application
        // as its source.
        own(InvalidCall);
    } catch (...) {
        own(InvalidCall);
    }
    Err.LastDllError = platform::lastSystemError();
}

} // namespace modErros
