#include "RotaCrystal.h"

#include "errors/modErros.h"

namespace rotaCrystal {

void exibir(const QString &, const std::function<QString(const QString &)> &)
{
    // The report engine is not part of this build yet: the component cannot be created.
    modErros::RaiseOwn(modErros::CannotCreateComponent);
}

void liberarMotor() {}

} // namespace rotaCrystal
