#pragma once

#include <QWidget>

#include <memory>

class RelViewer;

namespace engine
{
class Report;
}

// A preview window: one report, shown in its own top-level window, modeless and without
// an owner. Deletes itself when closed, and lets go of the report with it. It first opens
// at its designed size; later ones open at the size the user last left one at.
class frmMotorRelViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit frmMotorRelViewer(QWidget *parent = nullptr);

    void PreviewReport(std::shared_ptr<engine::Report> &report, QString &title);

    RelViewer *relViewer = nullptr;
    std::shared_ptr<engine::Report> Report;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Resize();
    void readSettings();
    void writeSettings() const;
};
