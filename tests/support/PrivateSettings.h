#pragma once

#include <QSettings>
#include <QTemporaryDir>

// Settings of one test run alone: tests run side by side, and each clears and writes the
// viewer's settings, so a shared file (the build's config folder, or ~/.qttest of
// QStandardPaths' test mode) lets one test read what another just wrote.
class PrivateSettings
{
public:
    PrivateSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }
    bool isValid() const { return m_folder.isValid(); }

private:
    QTemporaryDir m_folder;
};
