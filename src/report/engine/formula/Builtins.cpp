#include "report/engine/formula/Builtins.h"

namespace engine::formula_detail
{

namespace
{

// Names are matched case-insensitively; a few classic aliases are accepted.
constexpr FunctionInfo kFunctions[] = {
    {"ToText", Function::ToText, 1, 2, ValueType::Text},
    {"CStr", Function::ToText, 1, 2, ValueType::Text},
    {"Left", Function::Left, 2, 2, ValueType::Text},
    {"Right", Function::Right, 2, 2, ValueType::Text},
    {"Mid", Function::Mid, 2, 3, ValueType::Text},
    {"Len", Function::Len, 1, 1, ValueType::Number},
    {"Length", Function::Len, 1, 1, ValueType::Number},
    {"UpperCase", Function::UpperCase, 1, 1, ValueType::Text},
    {"UCase", Function::UpperCase, 1, 1, ValueType::Text},
    {"LowerCase", Function::LowerCase, 1, 1, ValueType::Text},
    {"LCase", Function::LowerCase, 1, 1, ValueType::Text},
    {"Trim", Function::Trim, 1, 1, ValueType::Text},
    {"Replace", Function::Replace, 3, 3, ValueType::Text},
    {"Round", Function::Round, 1, 2, ValueType::Number},
    {"Abs", Function::Abs, 1, 1, ValueType::Number},
    {"Truncate", Function::Truncate, 1, 2, ValueType::Number},
    {"Date", Function::Date, 1, 3, ValueType::Date},
    {"Year", Function::Year, 1, 1, ValueType::Number},
    {"Month", Function::Month, 1, 1, ValueType::Number},
    {"Day", Function::Day, 1, 1, ValueType::Number},
    {"DateAdd", Function::DateAdd, 3, 3, ValueType::Unknown},
    {"DateDiff", Function::DateDiff, 3, 3, ValueType::Number},
    {"CurrentDate", Function::CurrentDate, 0, 0, ValueType::Date},
    {"IsNull", Function::IsNull, 1, 1, ValueType::Boolean},
    {"IIf", Function::IIf, 3, 3, ValueType::Unknown},
    {"InStr", Function::InStr, 2, 3, ValueType::Number},
    {"InStrRev", Function::InStrRev, 2, 3, ValueType::Number},
    {"ProperCase", Function::ProperCase, 1, 1, ValueType::Text},
    {"Space", Function::Space, 1, 1, ValueType::Text},
    {"ReplicateString", Function::ReplicateString, 2, 2, ValueType::Text},
    {"Split", Function::Split, 2, 2, ValueType::Array},
    {"Join", Function::Join, 2, 2, ValueType::Text},
    {"ToNumber", Function::ToNumber, 1, 1, ValueType::Number},
    {"Val", Function::Val, 1, 1, ValueType::Number},
    {"Remainder", Function::Remainder, 2, 2, ValueType::Number},
    {"Int", Function::Int, 1, 1, ValueType::Number},
    {"Sqr", Function::Sqr, 1, 1, ValueType::Number},
    {"Power", Function::Power, 2, 2, ValueType::Number},
    {"MonthName", Function::MonthName, 1, 2, ValueType::Text},
    {"WeekdayName", Function::WeekdayName, 1, 2, ValueType::Text},
    {"DayOfWeek", Function::DayOfWeek, 1, 1, ValueType::Number},
    {"DateSerial", Function::DateSerial, 3, 3, ValueType::Date},
    {"TimeSerial", Function::TimeSerial, 3, 3, ValueType::Time},
    {"Hour", Function::Hour, 1, 1, ValueType::Number},
    {"Minute", Function::Minute, 1, 1, ValueType::Number},
    {"Second", Function::Second, 1, 1, ValueType::Number},
    {"Previous", Function::Previous, 1, 1, ValueType::Unknown},
    {"Next", Function::Next, 1, 1, ValueType::Unknown},
    {"PreviousIsNull", Function::PreviousIsNull, 1, 1, ValueType::Boolean},
    {"NextIsNull", Function::NextIsNull, 1, 1, ValueType::Boolean},
    {"ToWords", Function::ToWords, 1, 1, ValueType::Text},
    {"GroupName", Function::GroupName, 1, 1, ValueType::Text},
};

constexpr bool argumentsFit()
{
    for (const FunctionInfo &info : kFunctions) {
        if (info.maxArgs > kMaxArguments)
            return false;
    }
    return true;
}
static_assert(argumentsFit(), "a function takes more arguments than a call can hold");

constexpr SummaryInfo kSummaries[] = {
    {"Sum", SummaryFunction::Sum, ValueType::Number},
    {"Count", SummaryFunction::Count, ValueType::Number},
    {"Average", SummaryFunction::Average, ValueType::Number},
    {"Minimum", SummaryFunction::Minimum, ValueType::Unknown},
    {"Maximum", SummaryFunction::Maximum, ValueType::Unknown},
};

constexpr const char *kSpecials[] = {"PageNumber",  "TotalPageCount", "RecordNumber",
                                     "GroupNumber", "PrintDate",      "PrintTime"};

bool sameName(const QString &text, const char *name)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

const FunctionInfo *findFunction(const QString &name)
{
    for (const FunctionInfo &info : kFunctions) {
        if (sameName(name, info.name))
            return &info;
    }
    return nullptr;
}

const SummaryInfo *findSummary(const QString &name)
{
    for (const SummaryInfo &info : kSummaries) {
        if (sameName(name, info.name))
            return &info;
    }
    return nullptr;
}

std::optional<Special> findSpecial(const QString &name)
{
    for (std::size_t i = 0; i < std::size(kSpecials); ++i) {
        if (sameName(name, kSpecials[i]))
            return Special(i);
    }
    return std::nullopt;
}

QString specialName(Special special)
{
    return QLatin1String(kSpecials[std::size_t(special)]);
}

} // namespace engine::formula_detail
