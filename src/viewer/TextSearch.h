#pragma once

#include "pages/Page.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace viewer
{

// Whether a page's text holds the searched text (case is ignored).
bool textMatches(const QString &pageText, const QString &searched);

// Where the searched text occurs in the page's text items, in points, in item order.
// Occurrences that run across two items are not placed.
QList<QRectF> findOnPage(const pages::Page &page, const QString &searched);

} // namespace viewer
