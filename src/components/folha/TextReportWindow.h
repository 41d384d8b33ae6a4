#pragma once

#include <QMainWindow>

#include <memory>

namespace viewer
{
class PageViewer;
}

namespace folha
{

class TextReportSource;

// The text-report window: the page viewer over one report's pages. It keeps the pages
// while it is open and deletes itself when closed.
class TextReportWindow final : public QMainWindow
{
    Q_OBJECT
public:
    TextReportWindow(std::shared_ptr<TextReportSource> source, const QString &title,
                     QWidget *parent = nullptr);
    ~TextReportWindow() override;

    viewer::PageViewer *pageViewer() const { return m_viewer; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    viewer::PageViewer *m_viewer = nullptr;
};

} // namespace folha
