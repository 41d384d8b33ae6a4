#pragma once

#include "PageLayout.h"
#include "TextSearch.h"
#include "Zoom.h"
#include "pages/Page.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QImage>

#include <optional>

namespace pages
{
class PageSource;
}

namespace viewer
{

// The scrolling column of pages. Only the pages in view are fetched and painted, and
// only the strip that a scroll uncovers is painted again.
class PageArea final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PageArea(QWidget *parent = nullptr);

    // The source is not owned; null shows nothing.
    void setSource(pages::PageSource *source);
    // Takes in pages a growing source has added, keeping the view where it is.
    void takeNewPages();
    // Every page may have changed: lays out again, keeping the current page if it exists.
    void reload();

    int pageCount() const { return m_layout.count(); }
    int currentPage() const { return m_current; }
    void setCurrentPage(int index);

    ZoomMode zoomMode() const { return m_mode; }
    double zoomFactor() const; // the factor in effect, also in the fit modes
    void setZoom(ZoomMode mode, double factor = 1.0);
    // Zooms to a percentage keeping the spot under `anchor` (viewport pixels) where it is.
    void zoomAround(double factor, const QPoint &anchor);

    // The page as the source gives it, kept for a while; an empty page if it fails.
    pages::Page page(int index) const;

    // Highlights every occurrence of the text on the pages in view, the current hit
    // (the hitIndex-th on hitPage) more strongly. An empty text clears the highlight.
    void setHighlight(const QString &text, int hitPage, int hitIndex);
    QList<TextHit> hitsOn(int index) const;
    // Scrolls so that a rectangle of a page, in points, is in view.
    void showOnPage(int index, const QRectF &pointRect);

    // Where a page is drawn in the viewport, in pixels.
    QRect pageRectInViewport(int index) const;

signals:
    void currentPageChanged(int index);
    void zoomChanged();
    // Ctrl+wheel: steps up (or down) the zoom, around the pointer at `anchor`.
    void zoomStepRequested(int steps, const QPoint &anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double pixelsPerPoint() const;
    // Applies the zoom, keeping the page at the top of the view in place, or the spot under
    // the anchor when one is given.
    void layOut(const std::optional<QPoint> &anchor = std::nullopt);
    void updateScrollBars();
    void scrollProgrammatically(int x, int y);
    void setCurrent(int index);
    void followScroll();
    int columnLeft() const;
    const pages::Page *cachedPage(int index) const;
    pages::Page failurePage(int index, const QString &why) const;
    void paintPage(QPainter &painter, int index, const QRect &target);

    pages::PageSource *m_source = nullptr;
    PageLayout m_layout;
    ZoomMode m_mode = ZoomMode::FitWidth;
    double m_factor = 1.0;
    int m_current = 0;
    bool m_scrolling = false; // the view is being moved by code, not by the user
    int m_wheelDelta = 0;
    mutable QCache<int, pages::Page> m_pages;
    QString m_searched;
    int m_hitPage = -1;
    int m_hitIndex = -1;
    mutable QHash<int, QList<TextHit>> m_hits;
    QImage m_frame;
};

} // namespace viewer
