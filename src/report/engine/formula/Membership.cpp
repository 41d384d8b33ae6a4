// Lists and the expressions that test a value against several: [a, b], x[i], 'in' and
// 'select'.
#include "report/engine/formula/Evaluator.h"

#include <cmath>

namespace engine::formula_detail
{

// The items are evaluated in order. The list is handed to keep(), so the returned Value can refer
// to it for as long as the evaluator keeps its lists.
Value Evaluator::evaluateArray(const Node &node)
{
    auto list = std::make_unique<ValueList>();
    list->items.reserve(std::size_t(node.count));
    for (int i = 0; i < node.count; ++i)
        list->items.push_back(evaluate(m_program.child(node, i)));
    return keep(std::move(list));
}

// The evaluator takes ownership and chains the lists through next, newest first, so releaseLists
// can free them all without a separate container.
const ValueList *Evaluator::keep(std::unique_ptr<ValueList> list)
{
    list->next = m_lists;
    m_lists = list.release();
    return m_lists;
}

// This frees every list kept since the last release. A Value made by evaluateArray must not be
// used after this.
void Evaluator::releaseLists()
{
    while (m_lists) {
        ValueList *next = m_lists->next;
        delete m_lists;
        m_lists = next;
    }
}

// Indexes are 1-based. A null target or a null index gives null before the index's type is
// checked.
Value Evaluator::evaluateIndex(const Node &node)
{
    const Value target = evaluate(m_program.child(node, 0));
    const int indexNode = m_program.child(node, 1);
    const Value index = evaluate(indexNode);
    if (isNull(target) || isNull(index))
        return {};
    if (typeOf(index) != ValueType::Number)
        wrongType(m_program.nodes[std::size_t(indexNode)].position,
                  QStringLiteral("o índice entre [ ] deve ser um número"), index);
    // The index is clamped before it is truncated, so the conversion to qsizetype stays in range.
    // 2.9 becomes 2 and position 1, and 0.5 becomes 0 and is refused as less than 1.
    const double at = std::trunc(qBound(-2.0e9, std::get<double>(index), 2.0e9));
    if (at < 1)
        fail(node.position, QStringLiteral("o índice entre [ ] deve ser 1 ou mais, recebeu %1")
                                .arg(formatText(index, QStringLiteral("0"))));
    const auto position = qsizetype(at) - 1;
    // Past the end is nothing there, as Mid past the end is an empty text.
    if (typeOf(target) == ValueType::Text) {
        const QString &text = std::get<QString>(target);
        return position < text.size() ? QString(text.at(position)) : QString();
    }
    if (typeOf(target) == ValueType::Array) {
        const std::vector<Value> &items = listItems(target);
        return std::size_t(position) < items.size() ? items[std::size_t(position)] : Value();
    }
    wrongType(node.position, QStringLiteral("só um texto ou uma lista aceita um índice entre [ ]"),
              target);
}

// Whether `value` is the item (equal to it, within it when it is a range, one of it when it is
// a list). A null matches nothing.
bool Evaluator::matches(const Value &value, int item)
{
    // A range compares against both bounds, inclusive, evaluating them on each call. Anything else
    // is compared directly, or item by item when it evaluates to a list.
    const Node &node = m_program.nodes[std::size_t(item)];
    if (node.kind == NodeKind::Range) {
        const int low = m_program.child(node, 0);
        const int high = m_program.child(node, 1);
        return compare(Op::GreaterEqual, value, evaluate(low),
                       m_program.nodes[std::size_t(low)].position) &&
               compare(Op::LessEqual, value, evaluate(high),
                       m_program.nodes[std::size_t(high)].position);
    }
    const Value candidate = evaluate(item);
    if (typeOf(candidate) != ValueType::Array)
        return compare(Op::Equal, value, candidate, node.position);
    for (const Value &member : listItems(candidate)) {
        if (compare(Op::Equal, value, member, node.position))
            return true;
    }
    return false;
}

// A range on the right is tested through matches(). Any other right side must evaluate to a list,
// and a null one makes the test false instead of null.
Value Evaluator::evaluateIn(const Node &node)
{
    const Value value = evaluate(m_program.child(node, 0));
    const int set = m_program.child(node, 1);
    if (m_program.nodes[std::size_t(set)].kind == NodeKind::Range)
        return matches(value, set);
    const Value list = evaluate(set);
    if (isNull(list))
        return false;
    if (typeOf(list) != ValueType::Array)
        wrongType(
            m_program.nodes[std::size_t(set)].position,
            QStringLiteral("'in' espera uma lista, como [1, 2], ou um intervalo, como 1 to 5"),
            list);
    for (const Value &member : listItems(list)) {
        if (compare(Op::Equal, value, member, node.position))
            return true;
    }
    return false;
}

// Children: 0 is the subject, then one Case per case, then the default when node.index is 1. With
// 4 children and a default there are 4 - 1 - 1 = 2 cases. In each Case, child 0 is the result and
// the rest are the values, and the first match wins.
Value Evaluator::evaluateSelect(const Node &node)
{
    const Value subject = evaluate(m_program.child(node, 0));
    const int cases = node.count - 1 - node.index;
    for (int i = 1; i <= cases; ++i) {
        const Node &label = m_program.nodes[std::size_t(m_program.child(node, i))];
        for (int j = 1; j < label.count; ++j) {
            if (matches(subject, m_program.child(label, j)))
                return evaluate(m_program.child(label, 0));
        }
    }
    if (node.index)
        return evaluate(m_program.child(node, node.count - 1));
    // With no match and no default, a select whose results are all text gives an empty text;
    // otherwise it gives null.
    if (node.staticType == ValueType::Text)
        return QString();
    return {};
}

} // namespace engine::formula_detail
