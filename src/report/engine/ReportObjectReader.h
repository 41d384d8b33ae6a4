#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace engine
{

class JsonNode;
class Report;
class ReportObject;

// Reads one object of a section; `subreports` are the report's embedded subreports.
std::shared_ptr<ReportObject>
readReportObject(const JsonNode &node, const Report &report,
                 const std::vector<std::shared_ptr<Report>> &subreports);

// The summary function named by `key` (sum, count, average, …), as the layout names it (Sum,
// Count, Average, …); the key is required.
QString readSummaryFunction(const JsonNode &node, const char *key);

} // namespace engine
