/*
 * Implements the common open, save and folder-browse dialogs with QFileDialog. It reads the
 * Windows-style OPENFILENAME and BROWSEINFO records and writes results back into them in the
 * Windows layout. runFileDialog checks the record, configures the dialog, captures the selected
 * paths and hands them to writeChoice. browseForFolder registers its dialog in m_browsers under a
 * window handle while exec runs, so sendMessage can change its folder or status text. m_error
 * holds the last extended error and is reset at the start of each call.
 */
#include "QtCommonDialogs.h"

#include "WindowHandle.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace platform
{

namespace
{

constexpr QChar kNul = u'\0';

// The text before the first NUL.
QString beforeNul(const QString &text)
{
    // For "abc\0xyz" this returns "abc". Text without a NUL is returned whole.
    const qsizetype nul = text.indexOf(kNul);
    return nul < 0 ? text : text.left(nul);
}

// Writes `text` over the start of `buffer`, growing it when the text does not fit.
void writeOver(QString &buffer, const QString &text)
{
    // The buffer never shrinks, so characters after the written text stay. The NULs inside `text`
    // mark where readers stop.
    if (text.size() > buffer.size())
        buffer.resize(text.size());
    buffer.replace(0, text.size(), text);
}

} // namespace

QStringList QtCommonDialogService::nameFilters(const QString &filterText)
{
    QStringList filters;
    // For "Text\0*.txt\0All\0*.*\0\0" the parts alternate description and patterns, followed by
    // empties. The loop steps by two and needs both members of a pair.
    const QStringList parts = filterText.split(kNul);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break; // the list ends with an empty description
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // "*.*" is every file on Windows, also those without a dot.
            patterns << (p == u"*.*"_s ? u"*"_s : p);
        }
        // "Text" with "*.txt;*.lst" becomes "Text (*.txt *.lst)". Qt takes the patterns from
        // inside the parentheses.
        filters << parts[i] + u" ("_s + patterns.join(u' ') + u')';
    }
    return filters;
}

void QtCommonDialogService::writeChoice(OPENFILENAME &ofn, const QStringList &paths, bool multiple)
{
    const QChar separator = QDir::separator();
    QStringList native;
    for (const QString &path : paths)
        native << QDir::toNativeSeparators(path);
    QString buffer;
    // A single path is written whole, with nFileOffset just past its last separator. For
    // /dir/a.txt the offset is 5.
    if (native.size() == 1) {
        // One file, even in a multiple-selection dialog: its full path.
        buffer = native.first() + kNul;
        // A multiple-selection result is a list ending in two NULs, so the single path gets a
        // second one.
        if (multiple)
            buffer += kNul;
        ofn.nFileOffset = std::uint16_t(native.first().lastIndexOf(separator) + 1);
    } else {
        // Several files of one folder: the folder, then each name, and an empty name.
        QString folder = QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath());
        buffer = folder + kNul;
        for (const QString &path : native)
            buffer += path.mid(path.lastIndexOf(separator) + 1) + kNul;
        buffer += kNul;
        // For folder /dir and names a and b, the buffer is "/dir\0a\0b\0\0" and nFileOffset is 5,
        // the start of the first name.
        ofn.nFileOffset = std::uint16_t(folder.size() + 1);
    }
    writeOver(ofn.lpstrFile, buffer);
    const QString &first = native.first();
    // The title field always gets the first path's bare name, even when several were chosen.
    writeOver(ofn.lpstrFileTitle, first.mid(first.lastIndexOf(separator) + 1) + kNul);
}

bool QtCommonDialogService::runFileDialog(OPENFILENAME &ofn, bool save)
{
    m_error = 0;
    // Any record size other than the version-400 one fails with CDERR_STRUCTSIZE before anything
    // is shown.
    if (ofn.lStructSize != OPENFILENAME_SIZE_VERSION_400) {
        m_error = CDERR_STRUCTSIZE;
        return false;
    }
    QWidget *owner = windowFromHandle(ofn.hwndOwner);
    // An owner of 0 means a parentless dialog. A nonzero handle that maps to no live window is an
    // error.
    if (ofn.hwndOwner != 0 && !owner) {
        m_error = CDERR_DIALOGFAILURE;
        return false;
    }

    QFileDialog dialog(owner, ofn.lpstrTitle);
    dialog.setObjectName(u"CommonFileDialog"_s);
    // Multiple selection applies to open dialogs only; a save dialog ignores OFN_ALLOWMULTISELECT.
    const bool multiple = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.Flags & OFN_OVERWRITEPROMPT));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(multiple                          ? QFileDialog::ExistingFiles
                           : (ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    }
    const QStringList filters = nameFilters(ofn.lpstrFilter);
    if (!filters.isEmpty()) {
        // The descriptions already show their patterns; Qt's own copy would repeat them.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(filters);
        // nFilterIndex is one-based. With three filters, 2 selects index 1, while 0 or 4 fall back
        // to the first filter.
        const qsizetype index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size()
                                    ? qsizetype(ofn.nFilterIndex) - 1
                                    : 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!ofn.lpstrInitialDir.isEmpty())
        dialog.setDirectory(ofn.lpstrInitialDir);
    // The preset is the text before the first NUL, trimmed; when empty, nothing is preselected.
    const QString preset = beforeNul(ofn.lpstrFile).trimmed();
    if (!preset.isEmpty())
        dialog.selectFile(preset);

    QStringList chosen;
    // The paths come from filesSelected, emitted on acceptance. An accepted dialog that delivered
    // no paths still returns false.
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [&chosen](const QStringList &files) { chosen = files; });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (chosen.isEmpty())
        return false;
    writeChoice(ofn, chosen, multiple);
    return true;
}

ItemIdList *QtCommonDialogService::browseForFolder(BROWSEINFO &info)
{
    m_error = 0;
    // An unknown owner handle is not an error here; the dialog simply has no parent.
    QFileDialog dialog(windowFromHandle(info.hwndOwner), info.lpszTitle);
    dialog.setObjectName(u"FolderBrowser"_s);
    // Qt's own dialog: the status line and the callback's messages need its widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, info.ulFlags & BIF_RETURNONLYFSDIRS);
    Browser browser{&dialog, nullptr};
    if (info.ulFlags & BIF_STATUSTEXT) {
        auto *status = new QLabel(&dialog);
        status->setObjectName(u"statusText"_s);
        // The label joins the layout only when it is a grid, as a new row spanning every column.
        // Otherwise it still exists and sendMessage can still set its text.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
        browser.status = status;
    }
    // The dialog is registered before the callback's BFFM_INITIALIZED, so the callback can send
    // messages to it right away.
    const std::int32_t hwnd = windowHandle(&dialog);
    m_browsers.insert(hwnd, browser);
    if (info.lpfn) {
        info.lpfn(hwnd, BFFM_INITIALIZED, 0, info.lParam);
        // Each change of the current item reports BFFM_SELCHANGED with the address of a local
        // ItemIdList that lives only for that call.
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [&info, hwnd](const QString &path) {
                             const ItemIdList item{QDir::toNativeSeparators(path)};
                             info.lpfn(hwnd, BFFM_SELCHANGED,
                                       reinterpret_cast<std::intptr_t>(&item), info.lParam);
                         });
    }
    // What the dialog hands out when it is accepted, not what it shows afterwards.
    QStringList chosen;
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [&chosen](const QStringList &files) { chosen = files; });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Once it is removed, messages for this handle do nothing and return 0.
    m_browsers.remove(hwnd);
    if (!accepted || chosen.isEmpty())
        return nullptr;
    // The caller receives a newly allocated ItemIdList with the first chosen path in native
    // separators. Null means cancelled.
    return new ItemIdList{QDir::toNativeSeparators(chosen.first())};
}

std::intptr_t QtCommonDialogService::sendMessage(std::int32_t hwnd, std::uint32_t msg,
                                                 std::intptr_t wParam, const QString &lParam)
{
    // An unknown handle, or a dialog already destroyed (a null QPointer), gives no action.
    const Browser browser = m_browsers.value(hwnd);
    if (!browser.dialog)
        return 0;
    // Setting the selection needs a nonzero wParam, and setting the status text needs the label
    // made for BIF_STATUSTEXT. Every message returns 0.
    if (msg == BFFM_SETSELECTIONA && wParam != 0)
        browser.dialog->setDirectory(beforeNul(lParam));
    else if (msg == BFFM_SETSTATUSTEXTA && browser.status)
        browser.status->setText(beforeNul(lParam));
    return 0;
}

} // namespace platform
