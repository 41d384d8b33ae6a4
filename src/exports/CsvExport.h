#pragma once

#include "DataRows.h"

#include "pages/ExportResult.h"

namespace exports
{

// A CSV that a Brazilian spreadsheet opens as it stands: UTF-8 with a byte order mark, ';'
// between fields, decimal commas, dates dd/MM/yyyy, fields quoted by RFC 4180 rules, CR LF
// line ends. The file appears only when complete and never over one of `inputs`;
// pagesWritten is the number of data rows.
pages::ExportResult writeCsv(const DataRows &data, const QString &path,
                             const pages::Progress &progress = {}, const QStringList &inputs = {});

// One field as the file holds it.
QString csvField(const QString &text);

} // namespace exports
