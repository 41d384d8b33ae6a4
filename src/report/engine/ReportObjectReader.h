#pragma once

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

} // namespace engine
