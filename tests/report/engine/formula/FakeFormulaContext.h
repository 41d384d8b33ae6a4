#pragma once

#include "report/engine/EngineError.h"
#include "report/engine/formula/Formula.h"
#include "report/engine/formula/FormulaCycleGuard.h"

#include <QHash>

// A context over fixed values: fields as "Tabela.Campo", formulas parsed on demand, summaries
// by index, and a fixed date so results do not depend on the day the tests run.
class FakeFormulaContext final : public engine::FormulaContext
{
public:
    QHash<QString, QVariant> fields;
    QHash<QString, QString> formulas;
    QHash<QString, QVariant> parameters;
    QHash<QString, QVariant> specials;
    QList<QVariant> summaries;
    QList<int> summaryIndexes; // every index summaryValue() was asked for
    bool detectCycles = true;

    QVariant fieldValue(const QString &table, const QString &field) override
    {
        const QString key = table + u'.' + field;
        if (!fields.contains(key))
            engine::raise(engine::InvalidArgument,
                          QStringLiteral("Campo desconhecido: {%1}").arg(key));
        return fields.value(key);
    }

    // The report's records in order, for Previous and Next: `fields` stands for the one at
    // `current` (-1: records have no order).
    QList<QHash<QString, QVariant>> records;
    int current = -1;

    QVariant fieldValueAt(const QString &table, const QString &field, int offset) override
    {
        fieldValue(table, field); // an unknown field is refused in any record
        const int position = current < 0 ? -1 : current + offset;
        if (position < 0 || position >= records.size())
            return {};
        return records[position].value(table + u'.' + field);
    }

    QVariant formulaValue(const QString &name) override
    {
        const engine::Formula formula = engine::Formula::parse(u'@' + name, formulas.value(name));
        if (!detectCycles)
            return formula.evaluate(*this);
        const auto scope = m_guard.enter(name);
        return formula.evaluate(*this);
    }

    QVariant parameterValue(const QString &name) override { return parameters.value(name); }

    QVariant summaryValue(const engine::Formula &formula, int index) override
    {
        Q_UNUSED(formula);
        summaryIndexes.append(index);
        return summaries.value(index);
    }

    QVariant specialValue(const QString &name) override { return specials.value(name); }

    QDate currentDate() override { return QDate(2024, 3, 15); }

private:
    engine::FormulaCycleGuard m_guard;
};
