#include "MessageBox.h"

#include "MousePointer.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
ScopedMessageBoxFake *g_fake = nullptr;
}

QString applicationTitle()
{
    return QStringLiteral("ZV Vadared ev Erudadaza");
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
    if (g_fake) {
        ShownMessage shown{text, icon, caption};
        g_fake->m_messages.append(shown);
        if (g_fake->m_handler)
            g_fake->m_handler(shown);
        return;
    }
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Critical: qtIcon = QMessageBox::Critical; break;
    case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    case MsgIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case MsgIcon::None: break;
    }
    QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // An override cursor would keep the hourglass over the box.
    const ScopedCursorPause pause;
    box.exec();
}

} // namespace platform
