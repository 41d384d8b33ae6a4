#pragma once

#include "CommonDialogs.h"

#include <QHash>
#include <QPointer>

class QFileDialog;
class QLabel;

namespace platform
{

// The common dialogs shown as Qt's file dialogs, configured from the records and writing
// back what the Windows calls would.
class QtCommonDialogService final : public CommonDialogService
{
public:
    bool getOpenFileName(OPENFILENAME &ofn) override { return runFileDialog(ofn, false); }
    bool getSaveFileName(OPENFILENAME &ofn) override { return runFileDialog(ofn, true); }
    std::uint32_t extendedError() override { return m_error; }
    ItemIdList *browseForFolder(BROWSEINFO &info) override;
    std::intptr_t sendMessage(std::int32_t hwnd, std::uint32_t msg, std::intptr_t wParam,
                              const QString &lParam) override;

    // The Qt name filters of a Windows filter text ("Texto\0*.txt;*.lst\0...").
    static QStringList nameFilters(const QString &filterText);
    // Writes the chosen paths into the record as the Windows call leaves them.
    static void writeChoice(OPENFILENAME &ofn, const QStringList &paths, bool multiple);

private:
    bool runFileDialog(OPENFILENAME &ofn, bool save);

    struct Browser {
        QPointer<QFileDialog> dialog;
        QPointer<QLabel> status;
    };
    QHash<std::int32_t, Browser> m_browsers;
    std::uint32_t m_error = 0;
};

} // namespace platform
