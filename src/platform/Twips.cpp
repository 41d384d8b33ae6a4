/*
 * Converts twips to pixels with the primary screen's logical DPI, falling back to 96 when there is
 * no screen. Each conversion reads the DPI again.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform
{

namespace
{
double logicalDpi(bool horizontal)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return 96.0;
}
} // namespace

int twipsToPixelsX(int twips)
{
    // At 96 DPI, 1440 twips give 96 pixels and 15 twips give exactly 1. lround rounds halves away
    // from zero.
    return static_cast<int>(std::lround(twips * logicalDpi(true) / 1440.0));
}

int twipsToPixelsY(int twips)
{
    return static_cast<int>(std::lround(twips * logicalDpi(false) / 1440.0));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                 twipsToPixelsY(height));
}

QSize twipsSize(int width, int height)
{
    return QSize(twipsToPixelsX(width), twipsToPixelsY(height));
}

} // namespace platform
