/*
 * parseProgram reads a formula by recursive descent into a Program. The Program holds a flat array
 * of nodes whose children are contiguous runs of a shared children vector, plus tables of the
 * fields, formula names, parameters, specials, summaries and constant lists it refers to. The
 * precedence levels run from or, and, not, comparison, in, & and + - to * / mod, then unary signs,
 * indexing and primaries. A run of operators at one level is folded by parseChain into a single
 * flat Chain node, with the operators stored in Program::ops. Nodes are added after their
 * children, static types are worked out as nodes are made, and a depth counter caps nesting at
 * kMaxNesting.
 */
#include "report/engine/formula/Parser.h"

#include "report/engine/formula/Builtins.h"
#include "report/engine/formula/Lexer.h"

#include <optional>

namespace engine::formula_detail
{

namespace
{

// These words cannot stand where a value is expected. true, false, if and select are checked
// before this list, and the others have meaning only inside their own constructs.
constexpr const char *kReserved[] = {"if",  "then", "else", "and",    "or",   "not",
                                     "mod", "in",   "to",   "select", "case", "default"};

// Keywords and names match without regard to case, so "IF", "If" and "if" are the same word.
bool sameName(const QString &text, const char *name)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A linear search returns the slot of an equal item or appends a new one. So {T.F} written twice
// in a formula shares one field slot.
template <typename T> int addUnique(std::vector<T> &list, const T &item)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item)
            return int(i);
    }
    list.push_back(item);
    return int(list.size() - 1);
}

int addUnique(QStringList &list, const QString &item)
{
    const qsizetype at = list.indexOf(item);
    if (at >= 0)
        return int(at);
    list.append(item);
    return int(list.size() - 1);
}

class Parser final
{
public:
    // The program keeps the source text, from which found() quotes tokens and parseSummary copies
    // its argument's text.
    Parser(const QString &name, const QString &text)
        : m_lexer(name, text), m_program(std::make_shared<Program>())
    {
        m_program->name = name;
        m_program->text = text;
    }

    std::shared_ptr<Program> run()
    {
        advance();
        if (m_token.kind == TokenKind::End)
            return m_program; // an empty formula is null
        m_program->root = parseExpression();
        // Tokens left after a complete expression are an error: "1 2" stops at '2'.
        if (m_token.kind != TokenKind::End)
            fail(QStringLiteral("esperava o fim da fórmula, encontrou %1").arg(found()));
        // The program's height is the largest height of any node, which is the depth of its
        // deepest tree.
        for (std::size_t i = 0; i < m_heights.size(); ++i)
            m_program->height = std::max(m_program->height, m_heights[i]);
        return m_program;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting final
    {
    public:
        explicit Nesting(Parser &parser) : m_parser(parser)
        {
            // The level is counted before the limit is checked, so kMaxNesting levels are allowed
            // and the next one fails.
            if (++m_parser.m_depth > kMaxNesting)
                m_parser.fail(QStringLiteral("expressão aninhada demais (o limite é %1 níveis)")
                                  .arg(kMaxNesting));
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

    void advance() { m_token = m_lexer.next(); }

    // Errors point at the current token, which is where parsing stopped.
    [[noreturn]] void fail(const QString &what) const { m_lexer.fail(m_token.position, what); }

    QString found() const
    {
        if (m_token.kind == TokenKind::End)
            return QStringLiteral("o fim da fórmula");
        // The token is quoted from the source as written, for example 'then' or ')'.
        return u'\'' + m_program->text.mid(m_token.position, m_token.length) + u'\'';
    }

    void expect(TokenKind kind, const QString &what)
    {
        if (m_token.kind != kind) {
            if (m_token.kind == TokenKind::End)
                fail(QStringLiteral("esperava %1").arg(what));
            fail(QStringLiteral("esperava %1, encontrou %2").arg(what, found()));
        }
        advance();
    }

    bool atKeyword(const char *keyword) const
    {
        // Only identifiers can be keywords, so a text literal "and" never acts as an operator.
        return m_token.kind == TokenKind::Identifier && sameName(m_token.text, keyword);
    }

    int addNode(Node node, const std::vector<int> &kids = {})
    {
        // The children are appended in one run, so a node's children are children[first .. first +
        // count - 1]. Its height is one more than its tallest child: "1+2" gives constants of
        // height 1 and a Chain of height 2.
        node.first = int(m_program->children.size());
        node.count = int(kids.size());
        int height = 1;
        for (int kid : kids) {
            m_program->children.push_back(kid);
            height = std::max(height, m_heights[std::size_t(kid)] + 1);
        }
        m_program->nodes.push_back(std::move(node));
        m_heights.push_back(height);
        // The index returned is the node's slot in nodes, and m_heights is kept parallel to nodes.
        return int(m_program->nodes.size() - 1);
    }

    ValueType typeOfNode(int index) const
    {
        return m_program->nodes[std::size_t(index)].staticType;
    }

    // One precedence level: operands joined by any of its operators, kept flat so a long
    // sum or concatenation does not make the tree deep.
    int parseChain(int (Parser::*operand)(), std::optional<Op> (Parser::*matchOp)() const)
    {
        // The start is taken before the first operand is read, so a Chain node points at the start
        // of its first operand.
        const int start = m_token.position;
        const int firstOperand = (this->*operand)();
        if (!(this->*matchOp)())
            return firstOperand;
        return parseChainRest(start, firstOperand, operand, matchOp);
    }

    // Out of line, so the levels a nested expression passes without an operator keep the small
    // frame of parseChain: nesting is limited by levels, and the stack must hold them all.
    [[gnu::noinline]] int parseChainRest(int start, int firstOperand, int (Parser::*operand)(),
                                         std::optional<Op> (Parser::*matchOp)() const)
    {
        // For "a + b * c - d", this chain pushes '+', its operand b * c pushes and pops its own
        // '*', and then this chain pushes '-'. The result is one Chain with operands a, b*c, d and
        // ops +, -.
        std::vector<int> operands{firstOperand};
        // Operands add the operators of their own chains as they are read, so this chain's
        // wait on a stack and are stored together at the end.
        const std::size_t pendingFrom = m_pendingOps.size();
        for (std::optional<Op> op = (this->*matchOp)(); op; op = (this->*matchOp)()) {
            m_pendingOps.push_back({*op, m_token.position});
            advance();
            operands.push_back((this->*operand)());
        }
        return addChain(start, operands, pendingFrom);
    }

    [[gnu::noinline]] int addChain(int start, const std::vector<int> &operands,
                                   std::size_t pendingFrom)
    {
        Node node;
        node.kind = NodeKind::Chain;
        node.position = start;
        // The first operator decides the static type. Operators of one level share a kind, so +
        // and - both give an arithmetic chain.
        node.op = m_pendingOps[pendingFrom].first;
        // opsFirst points at this chain's operators in Program::ops; there is one operator fewer
        // than there are operands.
        node.opsFirst = int(m_program->ops.size());
        for (std::size_t i = pendingFrom; i < m_pendingOps.size(); ++i) {
            m_program->ops.push_back(m_pendingOps[i].first);
            m_program->opPositions.push_back(m_pendingOps[i].second);
        }
        // This chain's operators are taken off the stack, leaving it as the enclosing chain had
        // it.
        m_pendingOps.resize(pendingFrom);
        bool allNumbers = true;
        for (int operand : operands)
            allNumbers = allNumbers && typeOfNode(operand) == ValueType::Number;
        switch (node.op) {
        case Op::Concat: node.staticType = ValueType::Text; break;
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        // An arithmetic chain is statically Number only when every operand is. A date plus a
        // number, or a field of unknown type, makes it Unknown.
        case Op::Mod: node.staticType = allNumbers ? ValueType::Number : ValueType::Unknown; break;
        // Comparison, and, and or chains are Boolean.
        default: node.staticType = ValueType::Boolean; break;
        }
        return addNode(std::move(node), operands);
    }

    std::optional<Op> orOp() const
    {
        return atKeyword("or") ? std::optional(Op::Or) : std::nullopt;
    }
    std::optional<Op> andOp() const
    {
        return atKeyword("and") ? std::optional(Op::And) : std::nullopt;
    }
    std::optional<Op> comparisonOp() const
    {
        switch (m_token.kind) {
        case TokenKind::Equal: return Op::Equal;
        case TokenKind::NotEqual: return Op::NotEqual;
        case TokenKind::Less: return Op::Less;
        case TokenKind::LessEqual: return Op::LessEqual;
        case TokenKind::Greater: return Op::Greater;
        case TokenKind::GreaterEqual: return Op::GreaterEqual;
        default: return std::nullopt;
        }
    }
    std::optional<Op> concatOp() const
    {
        return m_token.kind == TokenKind::Ampersand ? std::optional(Op::Concat) : std::nullopt;
    }
    std::optional<Op> additiveOp() const
    {
        if (m_token.kind == TokenKind::Plus)
            return Op::Add;
        if (m_token.kind == TokenKind::Minus)
            return Op::Subtract;
        return std::nullopt;
    }
    std::optional<Op> multiplicativeOp() const
    {
        if (m_token.kind == TokenKind::Star)
            return Op::Multiply;
        if (m_token.kind == TokenKind::Slash)
            return Op::Divide;
        if (atKeyword("mod"))
            return Op::Mod;
        return std::nullopt;
    }

    int parseExpression()
    {
        // parseExpression is the only place a nesting level is counted for parentheses, list
        // items, arguments, indexes and branches.
        Nesting nesting(*this);
        return parseOr();
    }
    // or binds loosest: "a and b or c" groups as (a and b) or c.
    int parseOr() { return parseChain(&Parser::parseAnd, &Parser::orOp); }
    int parseAnd() { return parseChain(&Parser::parseNot, &Parser::andOp); }
    int parseNot()
    {
        // not binds looser than a comparison, so "not a = b" is not (a = b). "not not x" counts a
        // level for each not.
        if (!atKeyword("not"))
            return parseComparison();
        Nesting nesting(*this);
        Node node;
        node.kind = NodeKind::Not;
        node.position = m_token.position;
        node.staticType = ValueType::Boolean;
        advance();
        return addNode(std::move(node), {parseNot()});
    }
    int parseComparison() { return parseChain(&Parser::parseMembership, &Parser::comparisonOp); }

    // x in [a, b], x in lista, x in a to b: between comparisons and '&'.
    int parseMembership()
    {
        const int value = parseConcat();
        // At most one 'in' is read per comparison operand, and its right side may be a range.
        if (!atKeyword("in"))
            return value;
        Node node;
        node.kind = NodeKind::In;
        node.position = m_token.position;
        node.staticType = ValueType::Boolean;
        advance();
        return addNode(std::move(node), {value, parseValueOrRange()});
    }

    int parseValueOrRange()
    {
        // The bounds are read at the & level, so in "x in 1 to 2 + 3" the upper bound is 2 + 3.
        const int low = parseConcat();
        if (!atKeyword("to"))
            return low;
        Node node;
        node.kind = NodeKind::Range;
        node.position = m_token.position;
        advance();
        return addNode(std::move(node), {low, parseConcat()});
    }
    int parseConcat() { return parseChain(&Parser::parseAdditive, &Parser::concatOp); }
    int parseAdditive() { return parseChain(&Parser::parseMultiplicative, &Parser::additiveOp); }
    int parseMultiplicative() { return parseChain(&Parser::parseUnary, &Parser::multiplicativeOp); }

    int parseUnary()
    {
        if (m_token.kind != TokenKind::Minus && m_token.kind != TokenKind::Plus)
            return parseIndexed();
        Nesting nesting(*this);
        const bool negate = m_token.kind == TokenKind::Minus;
        const int position = m_token.position;
        advance();
        const int operand = parseUnary();
        // A unary plus makes no node and returns its operand; "--x" gives two Negate nodes.
        if (!negate)
            return operand;
        Node node;
        node.kind = NodeKind::Negate;
        node.position = position;
        // Negation keeps Number only for a number operand; otherwise, such as for a field, the
        // type is Unknown.
        node.staticType =
            typeOfNode(operand) == ValueType::Number ? ValueType::Number : ValueType::Unknown;
        return addNode(std::move(node), {operand});
    }

    // A value followed by any number of [i].
    int parseIndexed()
    {
        int target = parsePrimary();
        // Each bracket adds a level that stays until the whole index run ends, so "x[1][2]" is two
        // levels deep while the second index is read. The depth is then restored.
        const int depth = m_depth;
        while (m_token.kind == TokenKind::LeftBracket) {
            if (++m_depth > kMaxNesting)
                fail(QStringLiteral("expressão aninhada demais (o limite é %1 níveis)")
                         .arg(kMaxNesting));
            Node node;
            node.kind = NodeKind::Index;
            node.position = m_token.position;
            advance();
            const int index = parseExpression();
            expect(TokenKind::RightBracket, QStringLiteral("']'"));
            target = addNode(std::move(node), {target, index});
        }
        m_depth = depth;
        return target;
    }

    [[gnu::noinline]] int parseArray()
    {
        Node node;
        node.kind = NodeKind::Array;
        node.position = m_token.position;
        node.staticType = ValueType::Array;
        advance();
        std::vector<int> items;
        // "[]" is allowed and becomes an empty constant list.
        if (m_token.kind != TokenKind::RightBracket) {
            for (;;) {
                items.push_back(parseExpression());
                if (m_token.kind != TokenKind::Comma)
                    break;
                advance();
            }
        }
        expect(TokenKind::RightBracket, QStringLiteral("',' ou ']'"));
        // A list of constants is built once, not for every record.
        auto list = std::make_unique<ValueList>();
        for (int item : items) {
            const Node &itemNode = m_program->nodes[std::size_t(item)];
            // A single item that is not a Constant keeps the list as an Array node, which is
            // evaluated again each time. "-1" parses as Negate, so [-1, 2] stays an Array node.
            if (itemNode.kind != NodeKind::Constant)
                return addNode(std::move(node), items);
            list->items.push_back(itemNode.constant);
        }
        node.kind = NodeKind::Constant;
        // The node points at a list owned by Program::lists, which lives as long as the program.
        node.constant = list.get();
        m_program->lists.push_back(std::move(list));
        return addNode(std::move(node));
    }

    // select x case 1, 2: r case 3 to 5: r default: r. Nodes are made after the parts are
    // read, so a select nested in a result keeps a small frame.
    [[gnu::noinline]] int parseSelect()
    {
        const int position = m_token.position;
        advance();
        std::vector<int> parts{parseExpression()};
        // A select needs at least one case; a default alone is refused.
        if (!atKeyword("case"))
            failExpected(QStringLiteral("'case'"));
        std::vector<int> items;
        while (atKeyword("case")) {
            const int casePosition = m_token.position;
            advance();
            // The values come first in the source, but the result must be child 0, so slot 0 holds
            // -1 until the result is read.
            items.assign(1, -1); // the result, read after the values
            for (;;) {
                // Each value may be a range, as in "case 1 to 5:".
                items.push_back(parseValueOrRange());
                if (m_token.kind != TokenKind::Comma)
                    break;
                advance();
            }
            expectColon(true);
            items.front() = parseExpression();
            parts.push_back(addSelectPart(NodeKind::Case, casePosition, items));
        }
        bool hasDefault = false;
        if (atKeyword("default")) {
            advance();
            expectColon(false);
            parts.push_back(parseExpression());
            hasDefault = true;
        }
        // The Select's children are the subject, each Case, and then the default, if there is one.
        return addSelectPart(NodeKind::Select, position, parts, hasDefault);
    }

    [[gnu::noinline]] void expectColon(bool afterValues)
    {
        expect(TokenKind::Colon,
               afterValues ? QStringLiteral("',' ou ':'") : QStringLiteral("':'"));
    }

    [[gnu::noinline, noreturn]] void failExpected(const QString &what) const
    {
        fail(m_token.kind == TokenKind::End
                 ? QStringLiteral("esperava %1").arg(what)
                 : QStringLiteral("esperava %1, encontrou %2").arg(what, found()));
    }

    // A Case (result, values) or the Select (subject, Cases [, default]).
    [[gnu::noinline]] int addSelectPart(NodeKind kind, int position, const std::vector<int> &parts,
                                        bool hasDefault = false)
    {
        Node node;
        node.kind = kind;
        node.position = position;
        if (kind == NodeKind::Select) {
            // The results' common type, as for if: a Case's type is its result's.
            std::optional<ValueType> type;
            // The loop starts after the subject and goes through each case and the default. Equal
            // result types keep that type, and any mismatch gives Unknown. There is always at
            // least one case, so type is set before it is read.
            for (std::size_t i = 1; i < parts.size(); ++i) {
                const ValueType result = typeOfNode(parts[i]);
                type = !type || *type == result ? result : ValueType::Unknown;
            }
            node.staticType = *type;
            node.index = hasDefault ? 1 : 0;
        } else {
            // A Case takes the type of its result, which is its first part.
            node.staticType = typeOfNode(parts.front());
        }
        return addNode(std::move(node), parts);
    }

    int parsePrimary()
    {
        Node node;
        node.position = m_token.position;
        switch (m_token.kind) {
        case TokenKind::Number:
        case TokenKind::Text:
        case TokenKind::DateLiteral:
            node.kind = NodeKind::Constant;
            node.constant = m_token.value;
            // The node's static type comes from the literal's value: Number, Text, or the type of
            // a date or date-time.
            node.staticType = typeOf(m_token.value);
            advance();
            return addNode(std::move(node));
        case TokenKind::Field:
            node.kind = NodeKind::Field;
            // Fields, formulas and parameters store a slot in the program's tables, not the name,
            // so repeated references share one slot.
            node.index = addUnique(m_program->fields, FieldRef{m_token.text, m_token.field});
            advance();
            return addNode(std::move(node));
        case TokenKind::FormulaRef:
            node.kind = NodeKind::FormulaRef;
            node.index = addUnique(m_program->formulaNames, m_token.text);
            advance();
            return addNode(std::move(node));
        case TokenKind::Parameter:
            node.kind = NodeKind::Parameter;
            node.index = addUnique(m_program->parameterNames, m_token.text);
            advance();
            return addNode(std::move(node));
        case TokenKind::LeftParen: {
            advance();
            const int inner = parseExpression();
            expect(TokenKind::RightParen, QStringLiteral("')'"));
            // Parentheses make no node: "(a)" gives the same tree as "a", and only
            // parseExpression's nesting level is counted.
            return inner;
        }
        case TokenKind::LeftBracket: return parseArray();
        case TokenKind::Identifier: return parseIdentifier();
        default: break;
        }
        if (m_token.kind == TokenKind::End)
            fail(QStringLiteral("esperava uma expressão"));
        fail(QStringLiteral("esperava uma expressão, encontrou %1").arg(found()));
    }

    int parseIf()
    {
        Node node;
        node.kind = NodeKind::If;
        node.position = m_token.position;
        advance();
        std::vector<int> parts{parseExpression()};
        if (!atKeyword("then"))
            fail(m_token.kind == TokenKind::End
                     ? QStringLiteral("esperava 'then'")
                     : QStringLiteral("esperava 'then', encontrou %1").arg(found()));
        advance();
        parts.push_back(parseExpression());
        // Without an else, the type is the then-branch's; an else of another type makes it
        // Unknown.
        node.staticType = typeOfNode(parts.back());
        if (atKeyword("else")) {
            advance();
            parts.push_back(parseExpression());
            if (typeOfNode(parts.back()) != node.staticType)
                node.staticType = ValueType::Unknown;
        }
        return addNode(std::move(node), parts);
    }

    // '(' arguments ')' after a function name; no parentheses means no arguments.
    std::vector<int> parseArguments()
    {
        std::vector<int> arguments;
        // "Today" and "Today()" both give an empty argument list.
        if (m_token.kind != TokenKind::LeftParen)
            return arguments;
        advance();
        if (m_token.kind == TokenKind::RightParen) {
            advance();
            return arguments;
        }
        for (;;) {
            arguments.push_back(parseExpression());
            if (m_token.kind != TokenKind::Comma)
                break;
            advance();
        }
        expect(TokenKind::RightParen, QStringLiteral("',' ou ')'"));
        return arguments;
    }

    int parseSummary(const SummaryInfo &info, const Token &nameToken)
    {
        // A summary inside a summary's first argument is refused through m_inSummary, which is set
        // only while that argument is read.
        if (m_inSummary)
            m_lexer.fail(nameToken.position,
                         QStringLiteral("um resumo (%1) não pode conter outro resumo")
                             .arg(QLatin1String(info.name)));
        if (m_token.kind != TokenKind::LeftParen)
            fail(QStringLiteral("esperava '(' depois de %1").arg(QLatin1String(info.name)));
        advance();
        const int argumentStart = m_token.position;
        m_inSummary = true;
        const int argument = parseExpression();
        m_inSummary = false;
        // The argument's source is kept trimmed: for "Sum( {T.V} * 2 , {T.G})" it is "{T.V} * 2".
        SummaryRef summary{
            info.function, std::nullopt,
            m_program->text.mid(argumentStart, m_token.position - argumentStart).trimmed()};
        if (m_token.kind == TokenKind::Comma) {
            advance();
            if (m_token.kind == TokenKind::FormulaRef) {
                summary.groupFormula = m_token.text;
                // The group formula or field is also added to the program's tables, so it is
                // listed with the other references.
                addUnique(m_program->formulaNames, m_token.text);
                advance();
            } else {
                if (m_token.kind != TokenKind::Field)
                    fail(QStringLiteral("o segundo argumento de %1 deve ser o campo do grupo, "
                                        "como {Tabela.Campo} ou {@Formula}")
                             .arg(QLatin1String(info.name)));
                summary.groupBy = FieldRef{m_token.text, m_token.field};
                addUnique(m_program->fields, *summary.groupBy);
                advance();
            }
        }
        expect(TokenKind::RightParen, QStringLiteral("')'"));

        Node node;
        node.kind = NodeKind::Summary;
        node.position = nameToken.position;
        node.staticType = info.type;
        // The node's index is its summary's slot, and summaryArguments grows in step, so both
        // vectors share that index.
        node.index = int(m_program->summaries.size());
        m_program->summaries.push_back(std::move(summary));
        m_program->summaryArguments.push_back(argument);
        return addNode(std::move(node), {argument});
    }

    int parseIdentifier()
    {
        const Token nameToken = m_token;
        const QString &word = nameToken.text;
        Node node;
        node.position = nameToken.position;
        if (sameName(word, "if"))
            return parseIf();
        if (sameName(word, "select"))
            return parseSelect();
        if (sameName(word, "true") || sameName(word, "false")) {
            advance();
            node.kind = NodeKind::Constant;
            node.constant = sameName(word, "true");
            node.staticType = ValueType::Boolean;
            return addNode(std::move(node));
        }
        // The reserved check comes before advance(), so the message quotes the keyword itself.
        for (const char *reserved : kReserved) {
            if (sameName(word, reserved))
                fail(QStringLiteral("esperava uma expressão, encontrou %1").arg(found()));
        }
        advance();
        if (const SummaryInfo *info = findSummary(word))
            return parseSummary(*info, nameToken);
        if (const std::optional<Special> special = findSpecial(word)) {
            // A special written with empty parentheses is accepted; any argument is refused at the
            // name.
            if (!parseArguments().empty())
                m_lexer.fail(nameToken.position,
                             QStringLiteral("%1 não recebe argumentos").arg(specialName(*special)));
            node.kind = NodeKind::Special;
            node.index = int(*special);
            // The static type and the page-field flag both depend on where a special falls in the
            // Special enumeration.
            node.staticType =
                *special >= Special::PrintDate ? ValueType::Unknown : ValueType::Number;
            addUnique(m_program->specialNames, specialName(*special));
            if (*special <= Special::TotalPageCount)
                m_program->usesPageFields = true;
            return addNode(std::move(node));
        }
        // Whether the name was followed by parentheses is noted before parseArguments consumes
        // them, and it is kept in the Unknown node's index.
        const bool called = m_token.kind == TokenKind::LeftParen;
        const std::vector<int> arguments = parseArguments();
        if (const FunctionInfo *info = findFunction(word))
            return addCall(*info, nameToken.position, arguments);
        // parse() lets an unknown name through; checkNames() refuses it when a report opens.
        node.kind = NodeKind::Unknown;
        node.name = word;
        node.index = called ? 1 : 0;
        return addNode(std::move(node), arguments);
    }

    // A built-in function's node, its arguments counted.
    [[gnu::noinline]] int addCall(const FunctionInfo &info, int position,
                                  const std::vector<int> &arguments)
    {
        const int count = int(arguments.size());
        // Date takes one or three arguments, so two is refused even when it lies between minArgs
        // and maxArgs.
        if (count < info.minArgs || count > info.maxArgs ||
            (info.function == Function::Date && count == 2)) {
            QString expected;
            if (info.function == Function::Date)
                expected = QStringLiteral("1 ou 3 argumentos");
            else if (info.minArgs == info.maxArgs)
                expected = info.minArgs == 1 ? QStringLiteral("1 argumento")
                                             : QStringLiteral("%1 argumentos").arg(info.minArgs);
            else
                expected =
                    QStringLiteral("de %1 a %2 argumentos").arg(info.minArgs).arg(info.maxArgs);
            m_lexer.fail(position, QStringLiteral("%1 espera %2, recebeu %3")
                                       .arg(QLatin1String(info.name), expected)
                                       .arg(count));
        }
        Node node;
        node.position = position;
        node.function = info.function;
        node.name = QLatin1String(info.name);
        node.staticType = info.type;
        switch (info.function) {
        case Function::IIf:
            // A branch is evaluated only when chosen, as in 'if'.
            node.kind = NodeKind::If;
            node.index = 1;
            // The type is worked out as for 'if': the common type of the two branches, otherwise
            // Unknown.
            node.staticType = typeOfNode(arguments[1]) == typeOfNode(arguments[2])
                                  ? typeOfNode(arguments[1])
                                  : ValueType::Unknown;
            return addNode(std::move(node), arguments);
        case Function::Previous:
        case Function::Next:
        case Function::PreviousIsNull:
        case Function::NextIsNull: {
            const Node &field = m_program->nodes[std::size_t(arguments[0])];
            // The argument must be a plain field reference, so an expression such as {T.F} + 1 is
            // refused.
            if (field.kind != NodeKind::Field)
                m_lexer.fail(field.position,
                             QStringLiteral("%1 espera um campo do banco de dados, como "
                                            "{Tabela.Campo}")
                                 .arg(QLatin1String(info.name)));
            node.kind = NodeKind::FieldAt;
            // The FieldAt node reuses the field's slot and has no children; node.function tells
            // which of the four it is. The Field node parsed for the argument stays in nodes
            // without a parent.
            node.index = field.index;
            return addNode(std::move(node));
        }
        default: node.kind = NodeKind::Call; return addNode(std::move(node), arguments);
        }
    }

    Lexer m_lexer;
    std::shared_ptr<Program> m_program;
    // The height of each node, by node index.
    std::vector<int> m_heights;
    Token m_token;
    // The current nesting level, checked against kMaxNesting.
    int m_depth = 0;
    bool m_inSummary = false;
    std::vector<std::pair<Op, int>> m_pendingOps; // operators of the chains being read, and where
};

} // namespace

std::shared_ptr<Program> parseProgram(const QString &name, const QString &text)
{
    // A new Parser is used for each call, so no state is carried from one formula to the next.
    return Parser(name, text).run();
}

} // namespace engine::formula_detail
