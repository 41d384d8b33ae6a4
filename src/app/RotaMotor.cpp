#include "RotaMotor.h"

#include "report/MotorRelHelper.h"
#include "report/modMotorRel.h"

namespace rotaMotor
{

void exibir(const QString &path, const std::function<QString(const QString &)> &reportTitle)
{
    MotorRelHelper helper;
    if (!helper.OpenReport(path))
        return; // the engine could not find the file and has said so
    const QString title = reportTitle(path);
    helper.PreviewReport(title);
    // The preview window holds the report from here on.
}

void liberarMotor()
{
    modMotorRel::ReleaseMotorRelApp();
}

} // namespace rotaMotor
