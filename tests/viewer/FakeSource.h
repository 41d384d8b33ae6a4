/*
 * Gives viewer tests a page source that draws each page as a column of text lines and records how
 * the viewer uses it. page() notes each fetched index and the mouse pointer at that moment, then
 * runs the test's m_onPage hook. For m_failingPage it raises an error through modErros::RaiseOwn
 * before building anything. Tests set the public fields directly and read m_fetched and m_pointers
 * afterwards. grow() and refresh() change the page count and emit the signal the viewer follows.
 * showViewer() wraps a source in a shown, active 800 by 600 PageViewer.
 */
#pragma once

#include "errors/modErros.h"
#include "pages/PageSource.h"
#include "platform/MousePointer.h"
#include "viewer/PageViewer.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <functional>

// Pages of text lines: "Página N" on top, then any lines a test puts on a page.
class FakeSource final : public pages::PageSource
{
public:
    // Sizes are in points: the zoom test expects 595 points to span 595 × dpi/72 pixels at 100%.
    explicit FakeSource(int count, QSizeF size = QSizeF(595, 842)) : m_count(count), m_size(size) {}

    int pageCount() const override { return m_count; }
    bool isComplete() const override { return m_complete; }
    QSizeF pageSize(int) const override { return m_size; }
    QString pageText(int index) const override { return lines(index).join(QLatin1Char('\n')); }
    QList<pages::GroupEntry> groups() const override { return m_groups; }
    bool canRefresh() const override { return m_canRefresh; }

    pages::Page page(int index) const override
    {
        // Recorded before the failure check, so a page that fails still counts as fetched, as
        // failingPageIsShownBlank expects.
        m_fetched.insert(index);
        m_pointers.append(platform::mousePointer());
        if (m_onPage)
            m_onPage(index);
        if (index == m_failingPage)
            modErros::RaiseOwn(modErros::PathFileAccess, QStringLiteral("Falha de leitura"));
        pages::Page page;
        page.size = m_size;
        const QStringList text = lines(index);
        // Each line is a box 18 high, placed in steps of 20 from y 50, so the third line (row 2)
        // sits at y 90.
        for (int row = 0; row < text.size(); ++row) {
            pages::DrawItem item;
            item.rect = QRectF(50, 50 + row * 20, 400, 18);
            item.text = text.at(row);
            item.font = QFont(QStringLiteral("DejaVu Sans"));
            item.font.setPointSizeF(12);
            item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            page.items.push_back(item);
        }
        page.text = pageText(index);
        return page;
    }

    void refresh() override
    {
        m_pointerDuringRefresh = platform::mousePointer();
        ++m_refreshes;
        // m_countAfterRefresh defaults to 0, so a refresh empties the source unless the test set
        // it. reset() is emitted only after the count has changed.
        m_count = m_countAfterRefresh;
        emit reset();
    }

    void grow(int count)
    {
        m_count = count;
        // Only the count changes. m_complete stays as the test left it.
        emit pageCountChanged(count);
    }

    QStringList lines(int index) const
    {
        // Index 0 gives "Página 1", followed by whatever m_extra holds for 0.
        return QStringList{QStringLiteral("Página %1").arg(index + 1)} + m_extra.value(index);
    }

    QHash<int, QStringList> m_extra;
    QList<pages::GroupEntry> m_groups;
    bool m_complete = true;
    bool m_canRefresh = false;
    int m_countAfterRefresh = 0;
    int m_refreshes = 0;
    int m_failingPage = -1;
    std::function<void(int)> m_onPage; // runs as each page is given out
    platform::MousePointer m_pointerDuringRefresh = platform::MousePointer::Default;
    // These are mutable because page() is const and still has to record each call.
    mutable QSet<int> m_fetched;
    mutable QList<platform::MousePointer> m_pointers;

private:
    int m_count;
    QSizeF m_size;
};

// A viewer over the source, shown and active (null when the window never became active).
// `setUp` runs before the viewer is shown.
inline std::unique_ptr<viewer::PageViewer>
showViewer(const std::shared_ptr<FakeSource> &source,
           const std::function<void(viewer::PageViewer &)> &setUp = {})
{
    auto viewer = std::make_unique<viewer::PageViewer>();
    viewer->resize(800, 600);
    viewer->setSource(source);
    if (setUp)
        setUp(*viewer);
    viewer->show();
    viewer->activateWindow();
    // Returns null rather than a viewer that never got focus, so later key events cannot silently
    // go nowhere.
    if (!QTest::qWaitForWindowActive(viewer.get()))
        return nullptr;
    return viewer;
}
