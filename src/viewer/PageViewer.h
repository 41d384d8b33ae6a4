#pragma once

#include "TextFinder.h"
#include "ViewerActions.h"
#include "Zoom.h"

#include <QWidget>

#include <functional>
#include <memory>

class QSplitter;

namespace exports
{
class DataRows;
}

namespace pages
{
class PageSource;
}

namespace viewer
{

class FindBar;
class GroupPane;
class PageArea;
class ViewerToolBar;

// Shows any source of pages: continuous scrolling, navigation, zoom, find, print,
// PDF export, a group outline and refresh, all from the toolbar and the keyboard.
class PageViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    void setSource(std::shared_ptr<pages::PageSource> source);
    std::shared_ptr<pages::PageSource> source() const { return m_source; }
    // The PDF's title and the name the export suggests.
    void setDocumentTitle(const QString &title) { m_title = title; }

    int pageCount() const;
    int currentPage() const; // from 0
    void setCurrentPage(int index);

    ZoomMode zoomMode() const;
    double zoomFactor() const;
    void setZoom(ZoomMode mode, double factor = 1.0);

    // Moves to the next (previous) occurrence and highlights it; false when the text is
    // nowhere, which the find bar reports.
    bool findNext(const QString &text);
    bool findPrevious(const QString &text);

    void print();
    void exportPdf();
    // Writes the PDF without asking; false (after telling the user) when it fails.
    bool exportPdfTo(const QString &path);
    // Writes the pages (or the report's data) in the format of `type`, one of exportTypes().
    bool exportTo(const QString &path, const QString &type);
    QStringList exportTypes() const;
    // A report's data rows, for the spreadsheet and CSV exports of its data; none for a
    // text report, which exports its lines instead.
    using DataRowsProvider = std::function<std::unique_ptr<exports::DataRows>()>;
    void setDataRowsProvider(DataRowsProvider provider) { m_dataRows = std::move(provider); }
    void refresh();

    const ViewerActions &actions() const { return m_actions; }
    PageArea *pageArea() const { return m_area; }

signals:
    void currentPageChanged(int index);

private:
    void createActions();
    void connectActions();
    void readSettings();
    void writeSettings() const;
    void takeGroups();
    // Printing and exports take every page: those still being laid out are waited for, with
    // progress; false when the user gave up waiting.
    bool waitForEveryPage();
    void updateGroupPane();
    void updateActions();
    void sourceReset();
    void sourceFailed(const QString &message);
    bool find(const QString &text, int direction);
    QString suggestedPdfPath() const;

    std::shared_ptr<pages::PageSource> m_source;
    DataRowsProvider m_dataRows;
    QString m_title;
    ViewerActions m_actions;
    PageArea *m_area = nullptr;
    GroupPane *m_groupPane = nullptr;
    QSplitter *m_splitter = nullptr;
    FindBar *m_findBar = nullptr;
    ViewerToolBar *m_toolBar = nullptr;
    TextFinder m_finder;
    bool m_hasGroups = false;
    bool m_groupsWanted = true; // the user's choice, kept between runs
    bool m_restoring = false;
};

} // namespace viewer
