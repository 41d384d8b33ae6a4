/*
 * Shows a PageSource's pages as one scrolling column whose geometry comes from PageLayout, at the
 * scale the zoom mode gives. Pages are fetched lazily into a cache, and search hits are found per
 * page and kept until the searched text changes. Painting goes into an offscreen frame image, and
 * only the exposed rectangle is copied to the screen. Code that moves the scroll bars sets
 * m_scrolling, so followScroll picks the current page only from scrolls the user made. Changes of
 * current page are announced through currentPageChanged.
 */
#include "PageArea.h"

#include "TextSearch.h"
#include "errors/modErros.h"
#include "pages/PageExport.h"
#include "pages/PagePainter.h"
#include "pages/PageSource.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{
// Each page is inserted with QCache's default cost of 1, so this counts pages.
constexpr int kCachedPages = 48;
// Keeps a fit mode in a tiny viewport from giving a zero or negative scale.
constexpr double kMinFitScale = 0.05;
const QColor kHitColor(255, 220, 0, 110);
const QColor kCurrentHitColor(255, 120, 0, 170);
} // namespace

PageArea::PageArea(QWidget *parent) : QAbstractScrollArea(parent), m_pages(kCachedPages)
{
    setObjectName(QStringLiteral("pageArea"));
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so fitting the width cannot make it come and go in a loop.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Dark);
    // Scroll bar moves feed followScroll, which ignores those made by code.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
}

void PageArea::setSource(pages::PageSource *source)
{
    m_source = source;
    m_current = 0;
    reload();
    scrollProgrammatically(0, 0);
    // Announced even when the current page was already 0, which setCurrent alone would not do.
    emit currentPageChanged(m_current);
}

void PageArea::reload()
{
    // The caches are emptied first, since their pages and hits belong to the old content.
    m_pages.clear();
    m_hits.clear();
    m_layout.clear();
    takeNewPages();
    // For example, current page 10 with 5 pages left becomes 4; with no pages it becomes 0.
    setCurrent(std::clamp(m_current, 0, std::max(0, pageCount() - 1)));
    viewport()->update();
}

void PageArea::takeNewPages()
{
    if (!m_source)
        return;
    const int count = m_source->pageCount();
    // Starts after the pages already laid out, so their sizes are not asked for again.
    for (int index = m_layout.count(); index < count; ++index)
        m_layout.append(m_source->pageSize(index));
    layOut();
    viewport()->update();
}

double PageArea::pixelsPerPoint() const
{
    const double perPoint = logicalDpiY() / 72.0;
    const QSizeF largest = m_layout.largestPointSize();
    // Percent mode is the factor times logical dpi/72: 1.5 at 96 dpi gives 2.0. An empty layout
    // also falls back to this.
    if (m_mode == ZoomMode::Percent || largest.isEmpty())
        return m_factor * perPoint;
    const double room = 2.0 * PageLayout::kGap;
    // Fit width is the viewport width less the gaps on both sides, over the widest page: (824 −
    // 24) / 595 ≈ 1.34.
    double scale = (viewport()->width() - room) / largest.width();
    // Fit page also limits the scale so the tallest page's height fits.
    if (m_mode == ZoomMode::FitPage)
        scale = std::min(scale, (viewport()->height() - room) / largest.height());
    return std::max(scale, kMinFitScale);
}

double PageArea::zoomFactor() const
{
    // Undoes the dpi conversion, so a fit mode reports the percentage it ended up at.
    return pixelsPerPoint() * 72.0 / logicalDpiY();
}

void PageArea::setZoom(ZoomMode mode, double factor)
{
    m_mode = mode;
    // Outside Percent the factor is ignored and the last percentage is kept.
    if (mode == ZoomMode::Percent)
        m_factor = clampZoom(factor);
    layOut();
    emit zoomChanged();
}

void PageArea::zoomAround(double factor, const QPoint &anchor)
{
    m_mode = ZoomMode::Percent;
    m_factor = clampZoom(factor);
    layOut(anchor);
    followScroll(); // the pointer, not the top of the view, chose what stays in view
    emit zoomChanged();
}

void PageArea::layOut(const std::optional<QPoint> &anchor)
{
    const double scale = pixelsPerPoint();
    // With the same scale only the scroll bars need the new viewport size, and the view stays put.
    if (scale == m_layout.scale()) {
        updateScrollBars();
        return;
    }
    // The spot to keep, as a share of the page it lies on: under the anchor, or at the top
    // of the view (and the same share across the whole column).
    const QPoint at = anchor.value_or(QPoint(0, 0));
    const int y = verticalScrollBar()->value() + at.y();
    const int page = m_layout.pageAt(y);
    double down = 0;
    double across = 0;
    if (page >= 0) {
        const QRect rect = m_layout.pageRect(page);
        // For example, y 1000 on a page with top 900 and height 400 gives 0.25. After scaling,
        // that spot is put back at a quarter of the page's new height.
        down = double(y - rect.top()) / rect.height();
        if (anchor)
            across = double(at.x() - columnLeft() - rect.left()) / rect.width();
    }
    if (!anchor) {
        // The content's width when it is wider than the view, and at least 1 so the share is never
        // a division by zero.
        const int width = std::max(1, horizontalScrollBar()->maximum() + viewport()->width());
        across = double(horizontalScrollBar()->value()) / width;
    }

    m_layout.setScale(scale);
    updateScrollBars();
    // page is -1 only when there are no pages, and then nothing is scrolled.
    if (page >= 0) {
        const QRect rect = m_layout.pageRect(page);
        const int newY = rect.top() + int(std::lround(down * rect.height())) - at.y();
        const int newX = anchor ? rect.left() + int(std::lround(across * rect.width())) - at.x()
                                : int(across * m_layout.contentWidth());
        scrollProgrammatically(newX, newY);
    }
    viewport()->update();
}

void PageArea::updateScrollBars()
{
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(20, view.height() / 20));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    // Growing ranges leave the values, and so the view, where they are.
    const bool wasScrolling = std::exchange(m_scrolling, true);
    // Shrinking ranges clamp the values, and the flag keeps that from being read as a user scroll.
    // For example, content 5000 high in an 800 view gives a range of 0–4200.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight() - view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, m_layout.contentWidth() - view.width()));
    m_scrolling = wasScrolling;
}

void PageArea::scrollProgrammatically(int x, int y)
{
    // Saves and restores the flag, so a call nested inside another code move does not clear it
    // early.
    const bool wasScrolling = std::exchange(m_scrolling, true);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    m_scrolling = wasScrolling;
}

void PageArea::setCurrent(int index)
{
    // Emits only on a real change.
    if (index == m_current)
        return;
    m_current = index;
    emit currentPageChanged(index);
}

void PageArea::setCurrentPage(int index)
{
    if (pageCount() == 0)
        return;
    // For example, 99 with 10 pages becomes 9.
    index = std::clamp(index, 0, pageCount() - 1);
    // Puts the page's top a gap below the top of the view. setCurrent follows, because
    // followScroll ignores this scroll.
    scrollProgrammatically(horizontalScrollBar()->value(),
                           m_layout.pageRect(index).top() - PageLayout::kGap);
    setCurrent(index);
}

void PageArea::followScroll()
{
    if (m_scrolling || pageCount() == 0)
        return;
    const QScrollBar *bar = verticalScrollBar();
    // When the view can scroll and sits at the bottom, the last page is current even if it is too
    // short to reach a third of the way down. Otherwise the page a third down the view is current.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        setCurrent(pageCount() - 1);
    else
        setCurrent(m_layout.pageAt(bar->value() + viewport()->height() / 3));
}

void PageArea::showOnPage(int index, const QRectF &pointRect)
{
    if (index < 0 || index >= pageCount())
        return;
    const QRect page = m_layout.pageRect(index);
    const double scale = m_layout.scale();
    // Converts the point rectangle to column pixels at the current scale.
    const QRect target =
        QRectF(page.left() + pointRect.left() * scale, page.top() + pointRect.top() * scale,
               pointRect.width() * scale, pointRect.height() * scale)
            .toAlignedRect();
    const QSize view = viewport()->size();
    int y = verticalScrollBar()->value();
    // Each axis scrolls only if the target is not fully in view, and then brings it a third of the
    // way in. The scroll bar clamps a value past its range.
    if (target.top() < y || target.bottom() > y + view.height())
        y = target.top() - view.height() / 3;
    int x = horizontalScrollBar()->value();
    if (target.left() < x || target.right() > x + view.width())
        x = target.left() - view.width() / 3;
    scrollProgrammatically(x, y);
    setCurrent(index);
}

int PageArea::columnLeft() const
{
    const int spare = viewport()->width() - m_layout.contentWidth();
    // For example, a 1000-pixel viewport and an 824-pixel column give 88; a wider column starts at
    // minus the horizontal scroll.
    return spare > 0 ? spare / 2 : -horizontalScrollBar()->value();
}

QRect PageArea::pageRectInViewport(int index) const
{
    return m_layout.pageRect(index).translated(columnLeft(), -verticalScrollBar()->value());
}

pages::Page PageArea::failurePage(int index, const QString &why) const
{
    pages::Page page;
    // modErros::Swallow is given 595×842 as its fallback. A size under 144 points on either side
    // is replaced by 595×842 too, leaving room for the note's 36-point margins.
    page.size = modErros::Swallow([&] { return m_source->pageSize(index); }, QSizeF(595, 842));
    if (page.size.width() < 144 || page.size.height() < 144)
        page.size = QSizeF(595, 842);
    pages::DrawItem note;
    note.rect = QRectF(36, 36, page.size.width() - 72, 60);
    note.text = QStringLiteral("Esta página não pôde ser montada. %1").arg(why);
    note.font = QFont(QStringLiteral("DejaVu Sans"));
    note.font.setPointSizeF(10);
    note.alignment = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    note.color = QColor(0x8B, 0x1A, 0x1A);
    page.items.push_back(note);
    // The note's text is the page text, so a search can find it.
    page.text = note.text;
    return page;
}

const pages::Page *PageArea::cachedPage(int index) const
{
    // The cache is mutable so const callers can fill it. QCache owns inserted pages and may evict
    // older ones, so a returned pointer is only used right away.
    if (pages::Page *page = m_pages.object(index))
        return page;
    auto *page = new pages::Page;
    // Painting must never raise: a page the source cannot give says why instead.
    try {
        *page = m_source->page(index);
    } catch (...) {
        // The captured error's description is written on the failure page, which is then cached
        // like any other page.
        modErros::CaptureCurrentException();
        *page = failurePage(index, Err.Description);
    }
    m_pages.insert(index, page);
    return page;
}

pages::Page PageArea::page(int index) const
{
    if (!m_source || index < 0 || index >= pageCount())
        return {};
    // Returns a copy, so the caller's page outlives eviction from the cache.
    return *cachedPage(index);
}

void PageArea::setHighlight(const QString &text, int hitPage, int hitIndex)
{
    // Hits are kept when only the current hit moves, and found again when the text changes.
    if (text != m_searched)
        m_hits.clear();
    m_searched = text;
    m_hitPage = hitPage;
    m_hitIndex = hitIndex;
    viewport()->update();
}

QList<TextHit> PageArea::hitsOn(int index) const
{
    if (m_searched.isEmpty() || !m_source || index < 0 || index >= pageCount())
        return {};
    auto found = m_hits.constFind(index);
    // Hits are found once per page and text, on first request.
    if (found == m_hits.cend())
        found = m_hits.insert(index, findOnPage(*cachedPage(index), m_searched));
    return *found;
}

void PageArea::paintPage(QPainter &painter, int index, const QRect &target)
{
    // A shadow 2 pixels down and right, then the white sheet over it.
    painter.fillRect(target.translated(2, 2), palette().color(QPalette::Shadow));
    painter.fillRect(target, Qt::white);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    const QSizeF points = m_layout.pointSize(index);
    // From here drawing is in points; 800 pixels over a 595-point width scales by about 1.34. Hit
    // rectangles are in points too.
    painter.scale(target.width() / points.width(), target.height() / points.height());
    pages::paintPage(painter, *cachedPage(index));
    const QList<TextHit> hits = hitsOn(index);
    for (int hit = 0; hit < hits.size(); ++hit) {
        const bool current = index == m_hitPage && hit == m_hitIndex;
        for (const QRectF &rect : hits.at(hit).rects) {
            painter.fillRect(rect, current ? kCurrentHitColor : kHitColor);
            if (current) { // outlined too, so it stands out where colours are hard to tell apart
                // Width 0 is a cosmetic pen, one pixel thick at any scale.
                painter.setPen(QPen(kCurrentHitColor.darker(), 0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
        }
    }
    painter.restore();
}

void PageArea::paintEvent(QPaintEvent *event)
{
    const QRect exposed = event->rect();
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize frameSize = viewport()->size() * ratio;
    // Reallocated only when the viewport's size in device pixels changes.
    if (m_frame.size() != frameSize) {
        m_frame = QImage(frameSize, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
        pages::setImageToPointUnits(m_frame); // page fonts are given in points
    }
    QPainter painter(&m_frame);
    painter.setClipRect(exposed);
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    if (m_source && pageCount() > 0) {
        const int top = verticalScrollBar()->value();
        // Starts at the page under the exposed top and stops at the first page below the exposed
        // area, so only pages in view are fetched.
        for (int index = m_layout.pageAt(top + exposed.top()); index < pageCount(); ++index) {
            const QRect target = pageRectInViewport(index);
            if (target.top() > exposed.bottom())
                break;
            // Widened by 2 to take in the shadow.
            if (target.adjusted(0, 0, 2, 2).intersects(exposed))
                paintPage(painter, index, target);
        }
    }
    painter.end();

    QPainter screen(viewport());
    // The frame is in device pixels: with ratio 2, an exposed 100×50 area comes from 200×100 of
    // the frame.
    screen.drawImage(QRectF(exposed), m_frame,
                     QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
}

void PageArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fit mode's scale depends on the viewport, and so do the scroll ranges.
    layOut();
}

void PageArea::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy); // repaint only the uncovered strip
}

void PageArea::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Small wheel deltas add up: three of 40 make one step of 120. The remainder is kept, so −150
    // gives a step of −1 and keeps −30.
    m_wheelDelta += event->angleDelta().y();
    const int steps = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        emit zoomStepRequested(steps, event->position().toPoint());
    event->accept();
}

} // namespace viewer
