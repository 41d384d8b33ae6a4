#pragma once

#include <QRect>
#include <QSize>

namespace platform
{

// Twips (1/1440 inch) to pixels at the screen's logical resolution.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

} // namespace platform
