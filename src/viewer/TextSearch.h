#pragma once

#include "pages/Page.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace viewer
{

// Text as find compares it: letter case and accents dropped ("Ação" reads "acao"), each
// run of white space one blank. origin[i] is where folded character i came from.
struct FoldedText {
    QString text;
    QList<int> origin;
};
FoldedText foldForSearch(const QString &text);

// Whether a page's text holds the searched text, case and accents ignored.
bool textMatches(const QString &pageText, const QString &searched);

// One occurrence on a page: a rectangle, in points, for each text item it runs through.
struct TextHit {
    QList<QRectF> rects;
    QRectF bounds() const;
};

// Where the searched text occurs among the page's text items, in reading order. The items
// are read as one text, so an occurrence may run from one item into the next (on the same
// row or the next one).
QList<TextHit> findOnPage(const pages::Page &page, const QString &searched);

} // namespace viewer
