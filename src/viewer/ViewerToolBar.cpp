/*
 * Builds the viewer's toolbar around two editable boxes and turns what the user does in them into
 * pageRequested and zoomRequested signals. The page box shows "index+1 de count" and keeps the
 * last shown index, count and growth flag. Whenever an entry is taken or editing ends it redraws
 * from those values, so a wrong entry gives way to the page in view. The zoom box holds two fit
 * items followed by one item per zoom step, each carrying its factor as item data. showZoom
 * selects an item or writes a percentage, and typed text is read either as a fit item's name or as
 * a percentage.
 */
#include "ViewerToolBar.h"

#include "ViewerActions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{

// Row positions of the two fit items, which the constructor adds before the percentage steps; the
// signal handlers and showZoom rely on this order.
constexpr int kFitWidthItem = 0;
constexpr int kFitPageItem = 1;

QString percentText(double factor)
{
    // Rounds to whole percent: 1.25 gives "125%" and 0.333 gives "33%".
    return QStringLiteral("%1%").arg(std::lround(factor * 100));
}

} // namespace

ViewerToolBar::ViewerToolBar(const ViewerActions &actions, QWidget *parent)
    : QToolBar(parent), m_pageBox(new QLineEdit(this)), m_zoomBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("viewerToolBar"));
    setWindowTitle(QStringLiteral("Visualizador"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    addAction(actions.firstPage);
    addAction(actions.previousPage);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAccessibleName(QStringLiteral("Página"));
    m_pageBox->setToolTip(
        QStringLiteral("Página atual: digite o número da página e tecle Enter (Ctrl+G)"));
    m_pageBox->setAlignment(Qt::AlignCenter);
    // Wide enough for a five-digit page of a five-digit count, plus room for the frame.
    m_pageBox->setMaximumWidth(
        m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000 de 00000")) + 16);
    addWidget(m_pageBox);
    addAction(actions.nextPage);
    addAction(actions.lastPage);
    addSeparator();

    addAction(actions.zoomOut);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomBox->setToolTip(
        QStringLiteral("Zoom: ajustar à largura, página inteira ou porcentagem (50% a 400%)"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->addItem(QStringLiteral("Ajustar à largura"));
    m_zoomBox->addItem(QStringLiteral("Página inteira"));
    for (double step : zoomSteps())
        m_zoomBox->addItem(percentText(step), step);
    m_zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addWidget(m_zoomBox);
    addAction(actions.zoomIn);
    addAction(actions.fitWidth);
    addAction(actions.fitPage);
    addSeparator();
    addAction(actions.find);
    addAction(actions.print);
    addAction(actions.exportPdf);
    addAction(actions.refresh);
    addAction(actions.groups);
    // Named like their actions for screen readers, whatever the style shows.
    for (QAction *action : this->actions()) {
        if (QWidget *button = widgetForAction(action);
            button && !action->isSeparator() && button != m_pageBox && button != m_zoomBox)
            button->setAccessibleName(action->text());
    }

    connect(m_pageBox, &QLineEdit::returnPressed, this, &ViewerToolBar::takeTypedPage);
    // Leaving the box without Enter drops the typed text; focus is gone by then, so showPage
    // rewrites the current page.
    connect(m_pageBox, &QLineEdit::editingFinished, this,
            [this] { showPage(m_index, m_count, m_more); });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int item) {
        if (item == kFitWidthItem)
            emit zoomRequested(ZoomMode::FitWidth, 1.0);
        else if (item == kFitPageItem)
            emit zoomRequested(ZoomMode::FitPage, 1.0);
        else
            emit zoomRequested(ZoomMode::Percent, m_zoomBox->itemData(item).toDouble());
    });
    // Insertion is off, so Enter adds no item to the list; the typed text is read here instead.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { takeZoomText(m_zoomBox->lineEdit()->text()); });
}

int ViewerToolBar::typedPageNumber(const QString &text)
{
    // Reads up to nine leading digits after optional blanks, so "12 de 40" gives 12 and nine
    // digits always fit in an int. Text that starts with anything else gives 0.
    static const QRegularExpression firstNumber(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = firstNumber.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void ViewerToolBar::takeTypedPage()
{
    const int number = typedPageNumber(m_pageBox->text());
    // Numbers past the end go to the last page: 99 typed with 20 pages requests index 19. Nothing
    // is requested while no pages are known.
    if (number > 0 && m_count > 0)
        emit pageRequested(std::clamp(number, 1, m_count) - 1);
    showPage(m_index, m_count, m_more); // a wrong entry gives way to the page in view
    m_pageBox->selectAll();
}

void ViewerToolBar::takeZoomText(const QString &text)
{
    // MatchFixedString compares whole item texts without regard to case, so typing a fit item's
    // name in any case picks that mode.
    const int fit = m_zoomBox->findText(text.trimmed(), Qt::MatchFixedString);
    if (fit == kFitWidthItem || fit == kFitPageItem) {
        emit zoomRequested(fit == kFitWidthItem ? ZoomMode::FitWidth : ZoomMode::FitPage, 1.0);
        return;
    }
    QString digits = text;
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    // Read with Brazilian Portuguese number rules, so a comma is the decimal mark: "87,5%" gives
    // 87.5, then 0.875 after division by 100, which is already inside the zoom range.
    const double percent =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(digits.trimmed(), &ok);
    if (ok && percent > 0)
        emit zoomRequested(ZoomMode::Percent, clampZoom(percent / 100.0));
    else
        m_zoomBox->setCurrentIndex(m_zoomBox->currentIndex()); // a wrong entry gives way again
}

void ViewerToolBar::editPage()
{
    m_pageBox->setFocus(Qt::ShortcutFocusReason);
    m_pageBox->selectAll();
}

void ViewerToolBar::showPage(int index, int count, bool more)
{
    m_index = index;
    m_count = count;
    m_more = more;
    // For example, index 0 of 20 while pages are still being laid out reads "1 de 20…"; with no
    // pages the box is empty.
    const QString text = count > 0 ? QStringLiteral("%1 de %2%3")
                                         .arg(index + 1)
                                         .arg(count)
                                         .arg(more ? QStringLiteral("…") : QString())
                                   : QString();
    // While the user is typing, a page change does not overwrite the entry. The modified flag is
    // cleared anyway, so the next update does overwrite it.
    if (!m_pageBox->hasFocus() || !m_pageBox->isModified())
        m_pageBox->setText(text);
    m_pageBox->setModified(false);
}

void ViewerToolBar::showZoom(ZoomMode mode, double factor)
{
    switch (mode) {
    case ZoomMode::FitWidth: m_zoomBox->setCurrentIndex(kFitWidthItem); break;
    case ZoomMode::FitPage: m_zoomBox->setCurrentIndex(kFitPageItem); break;
    case ZoomMode::Percent: {
        // findData looks for an exact factor, so only a step's own value selects an item. Any
        // other factor, such as one computed for a fit mode, shows only as edit text.
        const int item = m_zoomBox->findData(factor);
        if (item >= 0)
            m_zoomBox->setCurrentIndex(item);
        else
            m_zoomBox->setEditText(percentText(factor));
        break;
    }
    }
}

} // namespace viewer
