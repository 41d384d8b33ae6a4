#include "RotaCrystal.h"

#include "report/CrystalRdcHelper.h"
#include "report/modCrystalRdc.h"

namespace rotaCrystal {

void exibir(const QString &path, const std::function<QString(const QString &)> &reportTitle)
{
    CrystalRdcHelper helper;
    if (!helper.OpenReport(path))
        return; // the engine could not find the file and has said so
    const QString title = reportTitle(path);
    helper.PreviewReport(title);
    // The preview window holds the report from here on.
}

void liberarMotor()
{
    modCrystalRdc::ReleaseCrystalRdcApp();
}

} // namespace rotaCrystal
