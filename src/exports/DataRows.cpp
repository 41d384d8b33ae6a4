/*
 * Gives the in-memory table its single pass over the rows and turns single values into the text
 * that a Brazilian spreadsheet reads.
 */
#include "DataRows.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace exports
{

bool DataTable::forEachRow(const std::function<bool(const QVariantList &)> &visit) const
{
    for (const QVariantList &row : rows) {
        if (!visit(row))
            return false;
    }
    return true;
}

QString brazilianText(const QVariant &value, DataColumn::Type type)
{
    // Invalid and null values both become an empty field.
    if (!value.isValid() || value.isNull())
        return QString();
    // The locale is built once, on first use; with grouping off, 1234.5 prints as 1234,5 rather
    // than 1.234,5.
    static const QLocale brazil = [] {
        QLocale locale(QLocale::Portuguese, QLocale::Brazil);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::QDateTime: return value.toDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
    case QMetaType::Bool: return value.toBool() ? u"Sim"_s : u"Não"_s;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Currency always gets two decimals, so 3 gives 3,00; other numbers use the fewest digits
        // that read back as the same value, so 0.1 gives 0,1.
        if (type == DataColumn::Type::Currency)
            return brazil.toString(value.toDouble(), 'f', 2);
        return brazil.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

} // namespace exports
