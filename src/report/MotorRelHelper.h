#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QPrinter;

namespace engine
{
class DatabaseTable;
class Report;
} // namespace engine

// What the direct print reads of a printer: its driver, device and port.
struct Impressora {
    QString DriverName;
    QString DeviceName;
    QString Port;

    static Impressora fromPrinter(const QPrinter &printer);
};

// One report file opened through the engine: preparation, preview and direct print.
// Index arguments are any-type values: a number (or a text that reads as one) is a
// position, anything else a name; objects travel as std::shared_ptr in the QVariant.
class MotorRelHelper final
{
public:
    QString FileName;
    std::shared_ptr<engine::Report> Report;

    std::shared_ptr<engine::Report> OpenReport(const QString &fileName);
    void ChangeTablesLocation(QString dbLocation, bool changeSubreports = true);
    std::shared_ptr<engine::DatabaseTable> GetReportTable(const QVariant &tableIndex);
    std::shared_ptr<engine::DatabaseTable> GetSubreportTable(const QVariant &subreport,
                                                             const QVariant &tableIndex);
    void SetParameter(const QVariant &parameterIndex, const QVariant &parameterValue);
    void SetFormula(const QVariant &formulaIndex, const QString &formulaText);
    void SetTableDataSource(const QVariant &table, const QVariant &dataSource);
    void SetSubreportTableDataSource(const QVariant &subreport, const QVariant &tableIndex,
                                     const QVariant &dataSource);
    bool GetSubreportsNames(QStringList &subreportsNames);
    void PreviewReport(const QString &title);
    void PrintReportWithoutPreview(Impressora printer, bool promptUser = false);

    // A position as the wrapper reads it: true when the value counts as a number, with the
    // whole number (halves to even) in `position`.
    static bool asPosition(const QVariant &value, int &position);

private:
    std::shared_ptr<engine::DatabaseTable> GetTable(const std::shared_ptr<engine::Report> &report,
                                                    const QVariant &tableIndex);
    void SetTablesLocation(std::shared_ptr<engine::Report> report, QString location);
    const std::shared_ptr<engine::Report> &requireReport() const;
};

Q_DECLARE_METATYPE(std::shared_ptr<engine::Report>)
Q_DECLARE_METATYPE(std::shared_ptr<engine::DatabaseTable>)
