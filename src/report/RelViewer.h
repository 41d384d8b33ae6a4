#pragma once

#include <QWidget>

#include <memory>

namespace engine
{
class LaidOutReport;
class Report;
} // namespace engine
namespace viewer
{
class PageViewer;
}

// The preview window's viewer: takes a report as its source, lays it out and shows its
// pages in the page viewer.
class RelViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit RelViewer(QWidget *parent = nullptr);

    void setReportSource(std::shared_ptr<engine::Report> report);
    std::shared_ptr<engine::Report> ReportSource() const { return m_report; }

    // Asks for the parameters that have no value, lays the report out and shows it.
    // False when the user cancelled the parameters or the layout: nothing is shown.
    bool ViewReport();

    // New place and size, in twips of the window's client area.
    void Move(double left, double top, double width, double height);

    viewer::PageViewer *pageViewer() const { return m_viewer; }

private:
    std::shared_ptr<engine::Report> m_report;
    viewer::PageViewer *m_viewer = nullptr;
    std::weak_ptr<engine::LaidOutReport> m_laid; // the pages in view
};
