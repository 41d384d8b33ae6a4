/*
 * Draws a one-pixel horizontal line at design twips, filled with a palette role, and lets the
 * About window stretch it to the right.
 */
#include "LineControl.h"

#include "platform/Twips.h"

#include <QPainter>

LineControl::LineControl(int x1, int x2, int y, QPalette::ColorRole colour, QWidget *parent)
    : QWidget(parent), m_colour(colour),
      m_designWidth(platform::twipsToPixelsX(x2) - platform::twipsToPixelsX(x1))
{
    setGeometry(platform::twipsToPixelsX(x1), platform::twipsToPixelsY(y), m_designWidth, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window beneath gets the mouse
}

void LineControl::lengthen(int pixels)
{
    // Measured from the design width, so calling it twice with 10 gives design plus 10, not plus
    // 20.
    resize(m_designWidth + pixels, 1);
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), palette().color(m_colour));
}
