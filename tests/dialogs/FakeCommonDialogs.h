#pragma once

#include "platform/CommonDialogs.h"

#include <QList>

#include <functional>

// Stands in for the system's dialogs: keeps every record it is handed and answers as the
// test says (by default the user cancels).
class FakeCommonDialogs final : public platform::CommonDialogService
{
public:
    using FileAnswer = std::function<bool(platform::OPENFILENAME &)>;
    using FolderAnswer = std::function<platform::ItemIdList *(platform::BROWSEINFO &)>;

    struct Sent {
        std::int32_t hwnd;
        std::uint32_t msg;
        std::intptr_t wParam;
        QString lParam;
    };

    QList<platform::OPENFILENAME> received; // as handed in, before the answer
    QStringList kinds;                      // "open" or "save", one per call
    QList<platform::BROWSEINFO> browsed;
    QList<Sent> sent;
    FileAnswer answer;
    FolderAnswer browse;
    std::uint32_t error = 0;

    bool getOpenFileName(platform::OPENFILENAME &ofn) override { return file(ofn, u"open"_qs); }
    bool getSaveFileName(platform::OPENFILENAME &ofn) override { return file(ofn, u"save"_qs); }
    std::uint32_t extendedError() override { return error; }
    platform::ItemIdList *browseForFolder(platform::BROWSEINFO &info) override
    {
        browsed << info;
        return browse ? browse(info) : nullptr;
    }
    std::intptr_t sendMessage(std::int32_t hwnd, std::uint32_t msg, std::intptr_t wParam,
                              const QString &lParam) override
    {
        sent << Sent{hwnd, msg, wParam, lParam};
        return 0;
    }

private:
    bool file(platform::OPENFILENAME &ofn, const QString &kind)
    {
        received << ofn;
        kinds << kind;
        return answer ? answer(ofn) : false;
    }
};
