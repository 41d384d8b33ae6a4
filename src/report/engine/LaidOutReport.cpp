#include "LaidOutReport.h"

#include "PageStore.h"
#include "Report.h"
#include "ReportLayout.h"

#include <QDir>
#include <QFileInfo>

namespace engine
{

LaidOutReport::LaidOutReport(std::shared_ptr<Report> report, QObject *parent,
                             const std::function<bool(int percent)> &progress)
    : pages::PageSource(parent), m_report(std::move(report))
{
    if (!m_report)
        raise(InvalidArgument, QStringLiteral("Nenhum relatório foi dado para visualizar."));
    build(*m_report, progress);
}

LaidOutReport::LaidOutReport(const Report &report, std::nullptr_t)
{
    build(report);
}

LaidOutReport::~LaidOutReport() = default;

std::unique_ptr<LaidOutReport> LaidOutReport::layOut(const Report &report)
{
    return std::unique_ptr<LaidOutReport>(new LaidOutReport(report, nullptr));
}

void LaidOutReport::build(const Report &report, const std::function<bool(int percent)> &progress)
{
    const QDateTime now = QDateTime::currentDateTime();
    ReportLayout::Result result = ReportLayout::layOut(report, now, progress);
    m_pages = std::move(result.pages);
    m_groups = std::move(result.groups);
    m_printTime = now;
}

QStringList LaidOutReport::inputFiles() const
{
    if (!m_report)
        return {};
    // The definition and every database file it reads; server locations match no file.
    QStringList files{m_report->FileName()};
    const QDir folder = QFileInfo(m_report->FileName()).dir();
    for (const auto &table : m_report->Database().Tables())
        files << folder.filePath(table->Location());
    return files;
}

int LaidOutReport::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

QSizeF LaidOutReport::pageSize(int index) const
{
    Q_UNUSED(index)
    return m_pages->pageSize();
}

pages::Page LaidOutReport::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_pages->page(index);
}

QString LaidOutReport::pageText(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_pages->pageText(index);
}

void LaidOutReport::refresh()
{
    if (!m_report)
        return;
    build(*m_report);
    emit reset();
    emit pageCountChanged(pageCount());
    emit finished();
}

} // namespace engine
