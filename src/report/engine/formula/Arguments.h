#pragma once

#include "report/engine/formula/Evaluator.h"

#include <QLocale>

#include <cmath>

namespace engine::formula_detail
{

// The arguments of one call, with checks that name the function and the argument.
class Arguments final
{
public:
    Arguments(Evaluator &evaluator, const Node &node, const Value *args, int count)
        : m_evaluator(evaluator), m_node(node), m_args(args), m_count(count)
    {
    }

    int count() const { return m_count; }
    const Value &operator[](int i) const { return m_args[i]; }
    ValueType type(int i) const { return typeOf(m_args[i]); }

    [[noreturn]] void fail(const QString &what) const
    {
        m_evaluator.fail(m_node.position, QStringLiteral("%1: %2").arg(m_node.name, what));
    }

    [[noreturn]] void wrong(int i, const QString &expected) const
    {
        m_evaluator.wrongType(
            position(i),
            QStringLiteral("%1 espera %2 no argumento %3").arg(m_node.name, expected).arg(i + 1),
            m_args[i]);
    }

    double number(int i) const
    {
        if (type(i) != ValueType::Number)
            wrong(i, QStringLiteral("um número"));
        return std::get<double>(m_args[i]);
    }

    // Counts and positions: the fraction is dropped; huge values are clamped, not overflowed.
    int whole(int i) const { return int(std::trunc(qBound(-2.0e9, number(i), 2.0e9))); }

    const QString &text(int i) const
    {
        if (type(i) != ValueType::Text)
            wrong(i, QStringLiteral("um texto"));
        return std::get<QString>(m_args[i]);
    }

    QDateTime dateTime(int i) const
    {
        if (type(i) == ValueType::Date)
            return QDateTime(std::get<QDate>(m_args[i]), QTime(0, 0));
        if (type(i) == ValueType::DateTime)
            return std::get<QDateTime>(m_args[i]);
        wrong(i, QStringLiteral("uma data"));
    }

    QDate date(int i) const
    {
        if (type(i) == ValueType::Date)
            return std::get<QDate>(m_args[i]);
        if (type(i) == ValueType::DateTime)
            return std::get<QDateTime>(m_args[i]).date();
        wrong(i, QStringLiteral("uma data"));
    }

    bool boolean(int i) const
    {
        if (type(i) != ValueType::Boolean)
            wrong(i, QStringLiteral("verdadeiro ou falso"));
        return std::get<bool>(m_args[i]);
    }

    // A time of day; a date counts as midnight.
    QTime time(int i) const
    {
        switch (type(i)) {
        case ValueType::Time: return std::get<QTime>(m_args[i]);
        case ValueType::DateTime: return std::get<QDateTime>(m_args[i]).time();
        case ValueType::Date: return QTime(0, 0);
        default: wrong(i, QStringLiteral("uma hora, data e hora ou data"));
        }
    }

    const std::vector<Value> &list(int i) const
    {
        if (type(i) != ValueType::Array)
            wrong(i, QStringLiteral("uma lista"));
        return listItems(m_args[i]);
    }

    Evaluator &evaluator() const { return m_evaluator; }

    [[noreturn]] void textTooLong() const
    {
        fail(QStringLiteral("o texto resultante passaria de %1 caracteres")
                 .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kMaxTextLength)));
    }

    int decimals(int i) const
    {
        if (i >= m_count)
            return 0;
        const int places = whole(i);
        if (places < -15 || places > 15)
            fail(QStringLiteral("o número de casas decimais deve estar entre -15 e 15"));
        return places;
    }

private:
    int position(int i) const
    {
        const Program &program = m_evaluator.program();
        return program.nodes[std::size_t(program.child(m_node, i))].position;
    }

    Evaluator &m_evaluator;
    const Node &m_node;
    const Value *m_args;
    int m_count;
};

} // namespace engine::formula_detail
