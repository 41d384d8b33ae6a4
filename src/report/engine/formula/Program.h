#pragma once

#include "report/engine/formula/Formula.h"
#include "report/engine/formula/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::formula_detail
{

enum class NodeKind : std::uint8_t {
    Constant,
    Field,      // index into Program::fields
    FormulaRef, // index into Program::formulaNames
    Parameter,  // index into Program::parameterNames
    Special,    // index is a Special
    Chain,      // operands children[first..first+count), operators ops[opsFirst..]
    Negate,
    Not,
    If,      // condition, then [, else]
    Call,    // function, arguments as children
    Summary, // index into Program::summaries, argument is the child
    Unknown, // a function or name the language does not know: an evaluation error
    FieldAt, // Previous, Next and their IsNull forms (function); index into Program::fields
    Array,   // [a, b, c]: the items as children (a list of constants is a Constant)
    Index,   // list or text, then the 1-based index
    In,      // value, then a list or a Range
    Range,   // low, high: the "a to b" of 'in' and 'case'
    Select,  // subject, Case nodes [, default result]; index 1 when there is a default
    Case,    // result, then the items (values or Ranges) that choose it
};

enum class Op : std::uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Mod,
    Concat,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    And,
    Or
};

enum class Special : std::uint8_t {
    PageNumber,
    TotalPageCount,
    RecordNumber,
    GroupNumber,
    PrintDate,
    PrintTime
};

enum class Function : std::uint8_t {
    ToText,
    Left,
    Right,
    Mid,
    Len,
    UpperCase,
    LowerCase,
    Trim,
    Replace,
    Round,
    Abs,
    Truncate,
    Date,
    Year,
    Month,
    Day,
    DateAdd,
    DateDiff,
    CurrentDate,
    IsNull,
    IIf,
    InStr,
    InStrRev,
    ProperCase,
    Space,
    ReplicateString,
    Split,
    Join,
    ToNumber,
    Val,
    Remainder,
    Int,
    Sqr,
    Power,
    MonthName,
    WeekdayName,
    DayOfWeek,
    DateSerial,
    TimeSerial,
    Hour,
    Minute,
    Second,
    Previous,
    Next,
    PreviousIsNull,
    NextIsNull,
    ToWords,
    GroupName,
};

QString specialName(Special special);
QString operatorText(Op op);

struct Node {
    NodeKind kind = NodeKind::Constant;
    Op op = Op::Add;
    Function function = Function::ToText;
    ValueType staticType = ValueType::Unknown; // what the node yields when known at parse time
    int position = 0;                          // offset in the text, for messages
    int first = 0;                             // first child in Program::children
    int count = 0;                             // number of children
    int opsFirst = 0;                          // first operator in Program::ops (chains)
    int index = 0; // see NodeKind; for an If, 1 when it was written as IIf
    Value constant;
    QString name; // Unknown: the name as written
};

struct Program {
    QString name;
    QString text;
    std::vector<Node> nodes;
    std::vector<int> children;
    std::vector<Op> ops;
    std::vector<int> opPositions; // where each chain operator stands in the text
    int root = -1;
    int height = 0;

    std::vector<SummaryRef> summaries;
    std::vector<int> summaryArguments; // node of each summary's argument
    std::vector<FieldRef> fields;
    QStringList formulaNames;
    QStringList parameterNames;
    QStringList specialNames;
    bool usesPageFields = false;
    std::vector<std::unique_ptr<ValueList>> lists; // what lists of constants point to

    int child(const Node &node, int i) const { return children[std::size_t(node.first + i)]; }
};

// "na posição 12" for a one-line formula, "na linha 2, coluna 5" otherwise.
QString describePosition(const QString &text, int offset);

} // namespace engine::formula_detail
