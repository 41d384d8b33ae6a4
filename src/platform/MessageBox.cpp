/*
 * Sends each box to the newest live ScopedMessageBoxFake, which records it and then calls its
 * handler. Otherwise it goes to the presenter set at start-up, or else "caption: text" is written
 * to the program's own error stream. Fakes chain through m_previous, so they must be destroyed in
 * reverse order.
 */
#include "MessageBox.h"

#include "LibraryMessages.h"

#include <cstdio>

namespace platform
{

namespace
{
ScopedMessageBoxFake *g_fake = nullptr;
MessageBoxPresenter g_presenter;
} // namespace

QString applicationTitle()
{
    return QStringLiteral("ZV Vadared ev Erudadaza");
}

void setMessageBoxPresenter(MessageBoxPresenter presenter)
{
    g_presenter = std::move(presenter);
}

ScopedMessageBoxFake::ScopedMessageBoxFake(Handler handler)
    : m_handler(std::move(handler)), m_previous(g_fake)
{
    g_fake = this;
}

ScopedMessageBoxFake::~ScopedMessageBoxFake()
{
    g_fake = m_previous;
}

void MsgBox(const QString &text, MsgIcon icon, const QString &caption)
{
    const ShownMessage shown{text, icon, caption};
    if (g_fake) {
        g_fake->m_messages.append(shown);
        if (g_fake->m_handler)
            g_fake->m_handler(shown);
        return;
    }
    if (g_presenter) {
        g_presenter(shown);
        return;
    }
    // Windows-style "\r\n" breaks become "\n" so the error stream shows no stray carriage returns.
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(libraryMessages::ownErrorStream(), "%s: %s\n", qUtf8Printable(caption),
                 qUtf8Printable(lines));
    std::fflush(libraryMessages::ownErrorStream());
}

} // namespace platform
