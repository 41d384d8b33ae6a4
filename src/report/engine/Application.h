#pragma once

#include <QString>

#include <memory>

namespace engine {

class Report;

// The engine's application object: opens report files.
class Application final
{
public:
    // Raises ReportNotFound for a file that does not exist, ReportUnreadable for a path that
    // exists but cannot be read (a folder, no permission), UnsupportedFormat for a file in
    // another engine's binary format and MalformedDefinition for a definition it cannot read.
    std::shared_ptr<Report> OpenReport(const QString &fileName, int openMethod = 0);
};

} // namespace engine
