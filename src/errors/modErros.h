#pragma once

#include "ErrObject.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace modErros
{

// Numbers the runtime gives its own failures.
enum RuntimeError : std::int32_t {
    InvalidCall = 5,
    OutOfMemory = 7,
    TypeMismatch = 13,
    FileNotFound = 53,
    PathFileAccess = 75,
    ObjectNotSet = 91,
    CannotCreateComponent = 429,
};

void DefinirNomeAplicacao(const QString &nome);
QString NomeAplicacao();

QString MontarOrigem(const QString &modulo, const QString &rotina);
void MostrarErro(const QString &modulo, const QString &rotina,
                 const QString &textoExtra = QString(), bool erroApi = false);
void TratarErro(bool mostrar, const QString &modulo, const QString &rotina);
// The pass-on ending on its own: raises Err again with this routine's link in the chain.
[[noreturn]] void Repassar(const QString &modulo, const QString &rotina);
void GuardarErro();
void RestaurarErro();

// The Portuguese text of one of the runtime's own error numbers.
QString runtimeDescription(std::int32_t number);

// Raises an error that arose in the system's own code: the application name is its source.
[[noreturn]] void RaiseOwn(std::int32_t number, const QString &description = QString());

// The standard message text as MostrarErro builds it (without showing it); the chain is
// stored into Err.Source as a side effect, exactly as MostrarErro does.
QString MontarMensagem(const QString &modulo, const QString &rotina, const QString &textoExtra,
                       bool erroApi);

// Makes the exception being handled the current Err. Must be called inside a catch block.
void CaptureCurrentException();

// The three handler endings. Each runs the routine's body; on a failure:
//   PassOn  adds the routine's link to the chain and raises again;
//   Show    shows the standard error message and returns normally;
//   Swallow returns the routine's empty result.
template <typename Body>
auto PassOn(const QString &modulo, const QString &rotina, Body &&body) -> decltype(body())
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        CaptureCurrentException();
    }
    Repassar(modulo, rotina);
}

template <typename Body> void Show(const QString &modulo, const QString &rotina, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return;
    } catch (...) {
        CaptureCurrentException();
    }
    MostrarErro(modulo, rotina);
}

template <typename Body, typename Result = std::invoke_result_t<Body>>
Result Swallow(Body &&body, Result empty = Result())
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        CaptureCurrentException();
    }
    return empty;
}

// Runs a step whose failure is ignored (the next step runs anyway).
template <typename Body> void Ignore(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        CaptureCurrentException();
    }
}

} // namespace modErros
