#pragma once

#include "errors/modErros.h"

#include <QCoreApplication>
#include <QString>

// The program's identity as its start-up sets it: the names a plain QSettings keeps the
// windows' settings under, and the application name that ends an error chain. The test
// environment keeps those settings out of the user's own (XDG_CONFIG_HOME, or a test's own
// QSettings::setPath or QStandardPaths test mode).
inline void useAppIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvela"));
    QCoreApplication::setApplicationName(QStringLiteral("ZVPrelo"));
    modErros::DefinirNomeAplicacao(QStringLiteral("ZVPrelo"));
}
