#pragma once

#include "pages/ExportResult.h"

#include <QStringList>

namespace pages
{
class PageSource;
}

namespace exports
{

// The pages' text as UTF-8: the lines as they print (printer codes gone, printing over a
// line resolved), a form feed between pages. Never over one of the source's files.
pages::ExportResult writeText(const pages::PageSource &source, const QString &path,
                              const pages::Progress &progress = {});

} // namespace exports
