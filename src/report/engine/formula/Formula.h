#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace engine
{

// Values: an invalid/null QVariant is null; numbers are double; texts QString; dates QDate;
// date-times QDateTime; booleans bool. (A QTime from the context is accepted as a time of day.)

enum class SummaryFunction { Sum, Count, Average, Minimum, Maximum };

class Formula;

// What a formula reads while it is evaluated. The layout implements it for the current record.
class FormulaContext
{
public:
    virtual ~FormulaContext() = default;
    // {Tabela.Campo}
    virtual QVariant fieldValue(const QString &table, const QString &field) = 0;
    // {Tabela.Campo} in the record `offset` places away in the report's record order (-1 the
    // previous, 1 the next), for Previous and Next: null past either end, and where records
    // have no order yet.
    virtual QVariant fieldValueAt(const QString &table, const QString &field, int offset)
    {
        return offset == 0 ? fieldValue(table, field) : QVariant();
    }
    // The value of the current record's group at `level` (1 the outermost) as text, for
    // GroupName(n); null where there is no such group or no record.
    virtual QVariant groupName(int level)
    {
        Q_UNUSED(level)
        return {};
    }
    // {@Nome}; the context evaluates it and guards cycles (see FormulaCycleGuard).
    virtual QVariant formulaValue(const QString &name) = 0;
    // {?Nome}
    virtual QVariant parameterValue(const QString &name) = 0;
    // Value of summary number `index` of `formula` (see Formula::summaries()) for the current
    // record.
    virtual QVariant summaryValue(const Formula &formula, int index) = 0;
    // PageNumber, TotalPageCount, RecordNumber, GroupNumber, PrintDate, PrintTime (always asked
    // with this spelling). A null PrintDate/PrintTime falls back to currentDate()/the clock.
    virtual QVariant specialValue(const QString &name)
    {
        Q_UNUSED(name);
        return {};
    }
    virtual QDate currentDate() { return QDate::currentDate(); }
};

struct FieldRef {
    QString table;
    QString field;
    friend bool operator==(const FieldRef &, const FieldRef &) = default;
};

struct SummaryRef {
    SummaryFunction function;
    std::optional<FieldRef> groupBy; // empty = whole report (or by groupFormula)
    QString argumentText = {};       // source text of the summarised expression, e.g. "{V.Valor}"
    std::optional<QString> groupFormula = {}; // a group on the formula field {@name}
};

namespace formula_detail
{
struct Program;
}

// A parsed formula. Copies share the parsed tree, so passing it around is cheap.
class Formula
{
public:
    Formula(); // empty formula, evaluates to null

    // `name` is how messages name the formula, e.g. "@Total" for the formula field Total.
    // An empty text (or only comments) gives a formula that evaluates to null.
    static Formula parse(const QString &name, const QString &text); // raises FormulaSyntax
    QVariant evaluate(FormulaContext &context) const;               // raises FormulaEvaluation
    // parse() lets a function or name the language does not know through (evaluating it
    // fails); a report checks every formula with this when it is opened, so one in a branch
    // no record takes is found too. Raises FormulaSyntax naming the formula and the first one.
    void checkNames() const;

    const QString &name() const;
    const QString &text() const;
    bool isEmpty() const;

    const std::vector<SummaryRef> &summaries() const;
    // Evaluates the argument expression of summary `index` for the current record (used by the
    // layout's pre-pass).
    QVariant evaluateSummaryArgument(int index, FormulaContext &context) const;

    const std::vector<FieldRef> &fields() const; // every {T.F} used, once each, in order
    QStringList formulaNames() const;            // every {@F} used, without the "@"
    QStringList parameterNames() const;          // every {?P} used, without the "?"
    bool usesSpecialFields() const;              // PageNumber, TotalPageCount etc.
    // True when the value depends on the page (PageNumber, TotalPageCount): such formulas can
    // only be evaluated once pages are known.
    bool usesPageFields() const;
    QStringList specialNames() const; // the special names used, in their canonical spelling

private:
    std::shared_ptr<const formula_detail::Program> m_program;
};

// Text formatting shared with the layout (Brazilian style): numbers "1.234,56", currency
// "R$ 1.234,56", dates "dd/MM/yyyy". `format` is a number pattern ("#,##0.00", "0",
// "R$ #,##0.00"...), "moeda"/"currency", a date pattern ("dd/MM/yyyy", "HH:mm"...) or,
// for booleans, "textoVerdadeiro;textoFalso". Null gives an empty text.
// True for the numeric types a value can hold (booleans count, as the classic engine counts
// them); texts, dates and null do not.
bool isNumericVariant(const QVariant &value);
// The number a numeric value holds (see isNumericVariant), read without QVariant's general
// conversion for the kinds records hold.
double numericValue(const QVariant &value);

QString formatValue(const QVariant &value, const QString &format = QString());

} // namespace engine
