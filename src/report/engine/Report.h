#pragma once

#include "Collection.h"
#include "Database.h"
#include "FormulaFieldDefinition.h"
#include "ParameterFieldDefinition.h"
#include "PrinterPrompt.h"
#include "ReportDefinition.h"
#include "Section.h"

#include "pages/ExportResult.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace engine
{

// An open report definition (main report or subreport). Held by std::shared_ptr: every
// window or helper that shows it keeps it open.
class Report final
{
public:
    Report();

    QString Name() const { return m_name; }
    QString FileName() const { return m_fileName; }

    engine::Database &Database() { return m_database; }
    const engine::Database &Database() const { return m_database; }
    Collection<Section> &Sections() { return m_sections; }
    const Collection<Section> &Sections() const { return m_sections; }
    Collection<FormulaFieldDefinition> &FormulaFields() { return m_formulas; }
    const Collection<FormulaFieldDefinition> &FormulaFields() const { return m_formulas; }
    Collection<ParameterFieldDefinition> &ParameterFields() { return m_parameters; }
    const Collection<ParameterFieldDefinition> &ParameterFields() const { return m_parameters; }

    // The embedded subreport of that name (names compared exactly); raises InvalidIndex.
    std::shared_ptr<Report> OpenSubreport(const QString &name) const;

    // Later print-outs go to the printer named `device` (the default printer when empty).
    void SelectPrinter(const QString &driver, const QString &device, const QString &port);
    QString printerName() const { return m_printerDevice; }
    // Lays the report out and prints it; asks the user for the printer when promptUser,
    // through the printer prompt (a cancel prints nothing). Raises PrintError when no printer
    // is available, the named one does not exist, there is no prompt to ask through, or the
    // printing fails.
    void PrintOut(bool promptUser = false);
    // Lays the report out and prints every page on a printer that is already set up; a
    // printer that cannot print comes back as a failed result, not raised.
    pages::ExportResult print(QPrinter &printer);
    void setPrinterPrompt(PrinterPrompt prompt) { m_printerPrompt = std::move(prompt); }

    // Definition, filled by the loader.
    QString m_name;
    QString m_fileName;
    QString m_folder; // relative locations are read from here
    QString m_title;
    PageSetup m_page;
    QString m_selection;
    std::vector<SortField> m_sorts;
    std::vector<GroupDefinition> m_groups;
    std::vector<TableLink> m_links;
    std::vector<std::shared_ptr<Report>> m_subreports;

private:
    engine::Database m_database;
    Collection<Section> m_sections;
    Collection<FormulaFieldDefinition> m_formulas;
    Collection<ParameterFieldDefinition> m_parameters;
    QString m_printerDriver;
    QString m_printerDevice;
    QString m_printerPort;
    PrinterPrompt m_printerPrompt;
};

} // namespace engine
