#include "TextSearch.h"

#include "pages/TextMetrics.h"

namespace viewer
{

namespace
{

void findInItem(const pages::DrawItem &item, const QString &searched, QList<QRectF> &hits)
{
    if (!item.text.contains(searched, Qt::CaseInsensitive))
        return;
    const pages::TextMetrics metrics(item.font);
    const QStringList lines = item.text.split(QLatin1Char('\n'));
    const double lineHeight = metrics.lineHeight();
    const double blockHeight = lineHeight * double(lines.size());
    double top = item.rect.top();
    if (item.alignment & Qt::AlignBottom)
        top = item.rect.bottom() - blockHeight;
    else if (item.alignment & Qt::AlignVCenter)
        top = item.rect.center().y() - blockHeight / 2;

    for (int row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const double width = metrics.advance(line) * item.stretchX;
        double left = item.rect.left();
        if (item.alignment & Qt::AlignRight)
            left = item.rect.right() - width;
        else if (item.alignment & Qt::AlignHCenter)
            left = item.rect.center().x() - width / 2;
        const double y = top + lineHeight * row;
        for (qsizetype at = line.indexOf(searched, 0, Qt::CaseInsensitive); at >= 0;
             at = line.indexOf(searched, at + searched.size(), Qt::CaseInsensitive)) {
            const double x = left + metrics.advance(line.left(at)) * item.stretchX;
            const double w = metrics.advance(line.mid(at, searched.size())) * item.stretchX;
            hits.append(QRectF(x, y, w, lineHeight));
        }
    }
}

} // namespace

bool textMatches(const QString &pageText, const QString &searched)
{
    return !searched.isEmpty() && pageText.contains(searched, Qt::CaseInsensitive);
}

QList<QRectF> findOnPage(const pages::Page &page, const QString &searched)
{
    QList<QRectF> hits;
    if (searched.isEmpty())
        return hits;
    for (const pages::DrawItem &item : page.items)
        if (item.kind == pages::DrawItem::Kind::Text)
            findInItem(item, searched, hits);
    return hits;
}

} // namespace viewer
