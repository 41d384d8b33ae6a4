#pragma once

#include <QString>

#include <functional>

// The report-engine side of the main window, kept apart so the window does not include
// the engine's headers.
namespace rotaMotor
{

// Opens the report and previews it under the title the window builds.
void exibir(const QString &path, const std::function<QString(const QString &)> &reportTitle);

// Releases the engine's application object (the window's unload).
void liberarMotor();

} // namespace rotaMotor
