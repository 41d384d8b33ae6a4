#pragma once

#include "report/engine/formula/Value.h"

#include <QString>

namespace engine::formula_detail
{

enum class TokenKind {
    End,
    Number,
    Text,
    DateLiteral,
    Field,
    FormulaRef,
    Parameter,
    Identifier,
    LeftParen,
    RightParen,
    Comma,
    LeftBracket,
    RightBracket,
    Colon,
    Plus,
    Minus,
    Star,
    Slash,
    Ampersand,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
};

struct Token {
    TokenKind kind = TokenKind::End;
    int position = 0;
    int length = 0;
    QString text;  // identifier, text contents, table or formula/parameter name
    QString field; // field name of a {Tabela.Campo}
    Value value;   // number, text or date literal
};

// Splits formula text into tokens on demand; raises FormulaSyntax on a malformed token.
class Lexer final
{
public:
    Lexer(const QString &name, const QString &text);

    Token next();
    [[noreturn]] void fail(int position, const QString &what) const;

private:
    void skipBlanksAndComments();
    Token readNumber();
    Token readText();
    Token readBraced();
    Token readDate();
    Token readIdentifier();

    QString m_name;
    QString m_text;
    int m_pos = 0;
};

// Raises FormulaSyntax naming the formula and the position.
[[noreturn]] void raiseSyntax(const QString &name, const QString &text, int position,
                              const QString &what);

} // namespace engine::formula_detail
