#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace platform
{

// The icons of a modal message box, with the numbers the original flags carry.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// Title every box bears when its caller gives no caption.
QString applicationTitle();

// Shows a modal box with one OK button and returns when the user closes it.
void MsgBox(const QString &text, MsgIcon icon, const QString &caption = applicationTitle());

// What a test sees of a box instead of a window.
struct ShownMessage {
    QString text;
    MsgIcon icon = MsgIcon::None;
    QString caption;
};

// How a box is shown when no fake is in place. A program with windows installs the real
// box at start-up (QtMessageBox.h); without one the text goes to standard error, so code
// that also runs headless never needs the widgets.
using MessageBoxPresenter = std::function<void(const ShownMessage &)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// While alive, boxes are handed to the given function instead of being shown.
class ScopedMessageBoxFake
{
public:
    using Handler = std::function<void(const ShownMessage &)>;
    explicit ScopedMessageBoxFake(Handler handler = {});
    ~ScopedMessageBoxFake();
    ScopedMessageBoxFake(const ScopedMessageBoxFake &) = delete;
    ScopedMessageBoxFake &operator=(const ScopedMessageBoxFake &) = delete;

    const QList<ShownMessage> &messages() const { return m_messages; }

private:
    Handler m_handler;
    QList<ShownMessage> m_messages;
    ScopedMessageBoxFake *m_previous = nullptr;
    friend void MsgBox(const QString &, MsgIcon, const QString &);
};

} // namespace platform
