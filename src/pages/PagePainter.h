#pragma once

#include "Page.h"

class QPainter;

namespace pages
{

// Paints a page with its top left at the painter's origin, one point being one unit of
// the painter's current transform. The screen, the printer and PDF export all use it.
void paintPage(QPainter &painter, const Page &page);

} // namespace pages
