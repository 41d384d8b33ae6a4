#pragma once

#include <QDir>
#include <QString>

// Writes a Windows-form example path ("C:\Dados\x") in the platform's own separators,
// so the same cases read the same on every system.
inline QString nativePath(QString windowsForm)
{
    return windowsForm.replace(QLatin1Char('\\'), QDir::separator());
}
