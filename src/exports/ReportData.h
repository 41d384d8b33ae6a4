#pragma once

#include "DataRows.h"

#include <memory>

namespace engine
{
class Report;
}

namespace exports
{

// A report's data as a spreadsheet wants it: one row per record the report prints, the
// group values first, then each field of the details sections from left to right. A
// column's title is the text of a page or group header standing above the field, else the
// field's name.
std::unique_ptr<DataRows> reportData(const engine::Report &report);

} // namespace exports
