#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <variant>
#include <vector>

namespace engine::formula_detail
{

struct ValueList;

// The evaluator's own value: a plain variant, so evaluating a node allocates nothing beyond
// what a text needs. A list (Split, [a, b]) is held by pointer, which keeps the variant as
// cheap to destroy as before lists: the Program owns a list of constants, the Evaluator a list
// it builds, and no list outlives its evaluation (Formula::evaluate refuses one as a result).
using Value =
    std::variant<std::monostate, double, QString, bool, QDate, QDateTime, QTime, const ValueList *>;

enum class ValueType { Null, Number, Text, Boolean, Date, DateTime, Time, Array, Unknown };

struct ValueList {
    std::vector<Value> items;
    ValueList *next = nullptr; // the Evaluator keeps the lists it builds in a chain
};

inline const std::vector<Value> &listItems(const Value &value)
{
    return std::get<const ValueList *>(value)->items;
}

inline ValueType typeOf(const Value &value)
{
    return static_cast<ValueType>(value.index());
}

inline bool isNull(const Value &value)
{
    return value.index() == 0;
}

// Portuguese name of a type, for messages ("número", "texto"...).
QString typeName(ValueType type);

// Values coming from the context: integers of every width become numbers, invalid or null
// variants become null. Returns false for a type a formula cannot use.
bool fromVariant(const QVariant &variant, Value &out);
QVariant toVariant(const Value &value);

// The text a value shows by default and with a format (see engine::formatValue).
QString formatText(const Value &value, const QString &format = QString());
// "#,##0" with that many decimals, without reading a pattern.
QString formatNumberWithDecimals(double value, int decimals);

// Half away from zero at `decimals` places (negative: tens, hundreds...). A value a hair below
// the half because of binary representation (2.675) still rounds up.
double roundHalfAwayFromZero(double value, int decimals);
double truncateTo(double value, int decimals);

} // namespace engine::formula_detail
