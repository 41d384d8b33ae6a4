/*
 * Paints a push button by hand: the style's bevel, then one of two stored icons centred above a
 * word-wrapped caption. setPictures stores both icons and repaints.
 */
#include "PictureButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(QWidget *parent) : QPushButton(parent) {}

void PictureButton::setPictures(const QIcon &enabled, const QIcon &disabled)
{
    m_enabled = enabled;
    m_disabled = disabled;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Text and icon are cleared so the bevel is drawn bare; the caption is drawn afterwards, below
    // the picture.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QSize pictureSize(32, 32);
    const QIcon &icon = isEnabled() ? m_enabled : m_disabled;
    const int textHeight = fontMetrics().height() * 2;
    // The picture and two caption lines are centred together vertically: height 92 and line height
    // 15 give textHeight 30 and top (92 - 32 - 30) / 2 = 15.
    const int top = (height() - pictureSize.height() - textHeight) / 2;
    const QRect pictureRect(QPoint((width() - pictureSize.width()) / 2, top), pictureSize);
    icon.paint(&painter, pictureRect);

    const QRect textRect(4, pictureRect.bottom() + 4, width() - 8, textHeight);
    style()->drawItemText(&painter, textRect,
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                          palette(), isEnabled(), caption, QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
