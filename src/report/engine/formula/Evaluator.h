#pragma once

#include "report/engine/formula/Program.h"

namespace engine::formula_detail
{

// No text value grows past this: a formula that doubles a text in a few nested calls would
// otherwise take all memory and run for minutes.
inline constexpr qsizetype kMaxTextLength = 1 << 20;

// Walks a parsed tree for one record. Recursion is bounded: the parser limits a tree's depth
// and a per-thread count stops formulas that reach each other without end.
class Evaluator final
{
public:
    Evaluator(const Program &program, const Formula &formula, FormulaContext &context)
        : m_program(program), m_formula(formula), m_context(context)
    {
    }
    ~Evaluator()
    {
        if (m_lists) [[unlikely]]
            releaseLists();
    }
    Evaluator(const Evaluator &) = delete;
    Evaluator &operator=(const Evaluator &) = delete;

    Value evaluate(int node);

    FormulaContext &context() { return m_context; }
    // Keeps a list built while evaluating for as long as the evaluation lasts.
    const ValueList *keep(std::unique_ptr<ValueList> list);
    const Program &program() const { return m_program; }
    [[noreturn]] void fail(int position, const QString &what) const;
    [[noreturn]] void wrongType(int position, const QString &what, const Value &value) const;

private:
    Value evaluateChain(const Node &node);
    Value evaluateLogical(const Node &node);
    Value evaluateIf(const Node &node);
    Value evaluateCall(const Node &node);
    Value evaluateSpecial(const Node &node);
    Value evaluateFieldAt(const Node &node);
    // Lists, 'in' and 'select' (Membership.cpp).
    Value evaluateArray(const Node &node);
    Value evaluateIndex(const Node &node);
    Value evaluateIn(const Node &node);
    Value evaluateSelect(const Node &node);
    bool matches(const Value &value, int item);
    void releaseLists();
    // Converts a value the context gave for a reference node.
    Value fromContext(const QVariant &variant, const Node &node) const;
    QString describe(const Node &node) const;
    bool condition(const Value &value, int position, const QString &what) const;

    Value arithmetic(Op op, const Value &left, const Value &right, int position) const;
    bool compare(Op op, const Value &left, const Value &right, int position) const;

    const Program &m_program;
    const Formula &m_formula;
    FormulaContext &m_context;
    ValueList *m_lists = nullptr; // owned: built during this evaluation, newest first
};

// Built-in functions; arguments already evaluated.
Value callFunction(Evaluator &evaluator, const Node &node, const Value *args, int count);

} // namespace engine::formula_detail
