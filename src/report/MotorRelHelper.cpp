/*
 * Wraps the report engine for callers that name tables, parameters, formulas and subreports by
 * position or by name, passed as QVariant. The helper keeps the opened Report and its FileName.
 * OpenReport must succeed first, because methods that go through requireReport raise ObjectNotSet
 * without a report. Most public methods run their body through modErros::PassOn with this module's
 * name and their own. asPosition decides whether an index is a position, accepting numbers and
 * numeric text.
 */
#include "MotorRelHelper.h"

#include "frmMotorRelViewer.h"
#include "modMotorRel.h"

#include "report/engine/Application.h"
#include "report/engine/DatabaseTable.h"
#include "report/engine/EngineError.h"
#include "report/engine/Report.h"
#include "report/engine/ReportObject.h"
#include "report/engine/Section.h"
#include "report/engine/formula/Formula.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

const QString kModulo = u"MotorRelHelper"_s;

bool isDateZero(const QVariant &value)
{
    // A date is compared by day, and a date-time exactly, with this zero value. Other variant
    // types never count as zero.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate() == zero.date();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime() == zero;
    return false;
}

template <typename T> std::shared_ptr<T> objectIn(const QVariant &value)
{
    // A variant without a convertible shared_ptr, such as a name or a number, gives null, so
    // callers fall back to a lookup.
    if (value.canConvert<std::shared_ptr<T>>())
        return value.value<std::shared_ptr<T>>();
    return nullptr;
}

} // namespace

Impressora Impressora::fromPrinter(const QPrinter &printer)
{
    const QPrinterInfo info(printer);
    // Only the make and model and the printer name are filled in; the port stays empty.
    return {info.makeAndModel(), printer.printerName(), QString()};
}

bool MotorRelHelper::asPosition(const QVariant &value, int &position)
{
    double number = 0;
    // Numeric variants are taken directly. Any type other than a number or text means the index is
    // a name.
    if (engine::isNumericVariant(value)) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        number = text.toDouble(&ok);
        // Text that fails in the C locale is retried with Brazilian Portuguese, so "2.5" and "2,5"
        // both give 2.5.
        if (!ok)
            number = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
        if (!ok)
            return false;
    } else {
        return false;
    }
    // A non-finite number or one beyond the int range raises an error rather than returning false,
    // so "1e20" is never looked up as a name.
    if (!std::isfinite(number) || std::fabs(number) > 2147483647.0)
        modErros::RaiseOwn(6, u"Estouro"_s);
    // With the default rounding mode, 2.5 gives position 2 and 3.5 gives 4.
    position = static_cast<int>(std::nearbyint(number)); // halves to the even neighbour
    return true;
}

const std::shared_ptr<engine::Report> &MotorRelHelper::requireReport() const
{
    if (!Report)
        modErros::RaiseOwn(modErros::ObjectNotSet);
    return Report;
}

std::shared_ptr<engine::Report> MotorRelHelper::OpenReport(const QString &fileName)
{
    // FileName is stored before opening, so the error message names the file even when opening
    // fails.
    FileName = fileName;
    try {
        const std::shared_ptr<engine::Application> app = modMotorRel::GetMotorRelApp();
        Report = app->OpenReport(FileName);
        return Report;
    } catch (...) {
        modErros::CaptureCurrentException();
    }
    // A missing report file gets a critical message box and a null result. Every other failure
    // goes on to modErros::Repassar.
    if (Err.Number == engine::ReportNotFound) {
        platform::MsgBox(u"Não foi possível encontrar o arquivo de relatório '"_s + FileName +
                             u"'.\r\nNão é possível prosseguir com a impressão."_s,
                         platform::MsgIcon::Critical);
        return nullptr;
    }
    modErros::Repassar(kModulo, u"OpenReport()"_s);
}

std::shared_ptr<engine::DatabaseTable>
MotorRelHelper::GetTable(const std::shared_ptr<engine::Report> &report, const QVariant &tableIndex)
{
    return modErros::PassOn(kModulo, u"GetTable()"_s,
                            [&]() -> std::shared_ptr<engine::DatabaseTable> {
                                if (!report)
                                    modErros::RaiseOwn(modErros::ObjectNotSet);
                                int position = 0;
                                // A position goes to the engine's Item. Otherwise the text is
                                // compared with each table's Name, and no match returns null.
                                if (asPosition(tableIndex, position))
                                    return report->Database().Tables().Item(position);
                                const QString name = tableIndex.toString();
                                for (const auto &table : report->Database().Tables()) {
                                    if (table->Name() == name)
                                        return table;
                                }
                                return nullptr;
                            });
}

void MotorRelHelper::SetTablesLocation(std::shared_ptr<engine::Report> report, QString location)
{
    modErros::PassOn(kModulo, u"SetTablesLocation()"_s, [&] {
        if (!report)
            modErros::RaiseOwn(modErros::ObjectNotSet);
        for (const auto &table : report->Database().Tables()) {
            // Only tables of DatabaseTableType get the new location; tables of other types are
            // left unchanged.
            if (table->Type() == engine::DatabaseTable::DatabaseTableType)
                table->setLocation(location);
        }
    });
}

void MotorRelHelper::ChangeTablesLocation(QString dbLocation, bool changeSubreports)
{
    modErros::PassOn(kModulo, u"ChangeTablesLocation()"_s, [&] {
        const auto &report = requireReport();
        SetTablesLocation(report, dbLocation);
        // Only subreport objects in the main report's sections are visited, and each opened
        // subreport gets the same location.
        if (!changeSubreports)
            return;
        for (const auto &section : report->Sections()) {
            for (const auto &object : section->ReportObjects()) {
                if (object->Kind() == engine::ReportObject::Subreport)
                    SetTablesLocation(object->OpenSubreport(), dbLocation);
            }
        }
    });
}

std::shared_ptr<engine::DatabaseTable> MotorRelHelper::GetReportTable(const QVariant &tableIndex)
{
    return modErros::PassOn(kModulo, u"GetReportTable()"_s,
                            [&] { return GetTable(requireReport(), tableIndex); });
}

std::shared_ptr<engine::DatabaseTable> MotorRelHelper::GetSubreportTable(const QVariant &subreport,
                                                                         const QVariant &tableIndex)
{
    return modErros::PassOn(kModulo, u"GetSubreportTable()"_s, [&] {
        std::shared_ptr<engine::Report> sub = objectIn<engine::Report>(subreport);
        // The subreport may be an opened Report object. Otherwise its text is the name opened from
        // the main report.
        if (!sub)
            sub = requireReport()->OpenSubreport(subreport.toString());
        return GetTable(sub, tableIndex);
    });
}

void MotorRelHelper::SetTableDataSource(const QVariant &table, const QVariant &dataSource)
{
    modErros::PassOn(kModulo, u"SetTableDataSource()"_s, [&] {
        std::shared_ptr<engine::DatabaseTable> target = objectIn<engine::DatabaseTable>(table);
        // A value that is not a table object is used as a position or name in the main report.
        // Failing that lookup raises ObjectNotSet.
        if (!target)
            target = GetReportTable(table);
        if (!target)
            modErros::RaiseOwn(modErros::ObjectNotSet);
        target->SetDataSource(dataSource, 3);
    });
}

void MotorRelHelper::SetSubreportTableDataSource(const QVariant &subreport,
                                                 const QVariant &tableIndex,
                                                 const QVariant &dataSource)
{
    modErros::PassOn(kModulo, u"SetSubreportTableDataSource()"_s, [&] {
        const std::shared_ptr<engine::DatabaseTable> table =
            GetSubreportTable(subreport, tableIndex);
        // Wrapping the table object makes SetTableDataSource use it directly instead of looking it
        // up in the main report.
        SetTableDataSource(QVariant::fromValue(table), dataSource);
    });
}

void MotorRelHelper::SetParameter(const QVariant &parameterIndex, const QVariant &parameterValue)
{
    modErros::PassOn(kModulo, u"SetParameter()"_s, [&] {
        const auto &report = requireReport();
        int position = 0;
        // A position or a name selects the parameter, as for tables; a missing one raises
        // ObjectNotSet.
        const auto definition =
            asPosition(parameterIndex, position)
                ? report->ParameterFields().Item(position)
                : report->ParameterFields().GetItemByName(parameterIndex.toString());
        if (!definition)
            modErros::RaiseOwn(modErros::ObjectNotSet);
        // The zero date is sent as an empty QVariant, clearing the current value.
        definition->SetCurrentValue(isDateZero(parameterValue) ? QVariant() : parameterValue);
    });
}

void MotorRelHelper::SetFormula(const QVariant &formulaIndex, const QString &formulaText)
{
    modErros::PassOn(kModulo, u"SetFormula()"_s, [&] {
        const auto &report = requireReport();
        int position = 0;
        // Formulas are selected like parameters, and the text is set as given.
        const auto definition =
            asPosition(formulaIndex, position)
                ? report->FormulaFields().Item(position)
                : report->FormulaFields().GetItemByName(formulaIndex.toString());
        if (!definition)
            modErros::RaiseOwn(modErros::ObjectNotSet);
        definition->setText(formulaText);
    });
}

bool MotorRelHelper::GetSubreportsNames(QStringList &subreportsNames)
{
    return modErros::PassOn(kModulo, u"GetSubreportsNames()"_s, [&] {
        // Cleared first, so the list holds only this report's subreport names. The result is true
        // when at least one was found.
        subreportsNames.clear();
        const auto &report = requireReport();
        for (const auto &section : report->Sections()) {
            for (const auto &object : section->ReportObjects()) {
                if (object->Kind() == engine::ReportObject::Subreport)
                    subreportsNames.append(object->SubreportName());
            }
        }
        return !subreportsNames.isEmpty();
    });
}

void MotorRelHelper::PreviewReport(const QString &title)
{
    modErros::PassOn(kModulo, u"PreviewReport()"_s, [&] {
        // Unlike the other report methods this does not call requireReport; the current Report
        // goes to the new viewer as is.
        auto *window = new frmMotorRelViewer;
        QString titulo = title;
        window->PreviewReport(Report, titulo);
    });
}

void MotorRelHelper::PrintReportWithoutPreview(Impressora printer, bool promptUser)
{
    modErros::PassOn(kModulo, u"PrintReportWithoutPreview()"_s, [&] {
        const auto &report = requireReport();
        // The printer is selected before PrintOut, and promptUser is passed on to PrintOut.
        report->SelectPrinter(printer.DriverName, printer.DeviceName, printer.Port);
        report->PrintOut(promptUser);
    });
}
