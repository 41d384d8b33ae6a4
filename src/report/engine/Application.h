#pragma once

#include "PrinterPrompt.h"

#include <QString>

#include <memory>

namespace engine
{

class Report;

// The engine's application object: opens report files.
class Application final
{
public:
    // Raises ReportNotFound for a file that does not exist, ReportUnreadable for a path that
    // exists but cannot be read (a folder, no permission), UnsupportedFormat for a file in
    // another engine's binary format and MalformedDefinition for a definition it cannot read.
    std::shared_ptr<Report> OpenReport(const QString &fileName, int openMethod = 0);

    // How the reports this object opens ask for the printer when a print-out must ask.
    void setPrinterPrompt(PrinterPrompt prompt) { m_printerPrompt = std::move(prompt); }
    const PrinterPrompt &printerPrompt() const { return m_printerPrompt; }

private:
    PrinterPrompt m_printerPrompt;
};

} // namespace engine
