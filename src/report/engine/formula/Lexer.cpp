/*
 * Lexer turns formula text into tokens, one per call to next(), and keeps only a read position.
 * Each read function consumes one kind of token and records where it starts and how long it is, so
 * the parser can quote the source and point at errors. A malformed token goes through fail() to
 * raiseSyntax(), which names the formula and gives a 1-based place in the text. Blanks and //
 * comments to the end of the line are skipped between tokens.
 */
#include "report/engine/formula/Lexer.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Program.h"

namespace engine::formula_detail
{

QString describePosition(const QString &text, int offset)
{
    // The offset is clamped to the text, so the end position of an End token, which equals the
    // text's size, is still described.
    const int clamped = qBound(0, offset, int(text.size()));
    if (!text.contains(u'\n'))
        return QStringLiteral("na posição %1").arg(clamped + 1);
    // lineStart is the index just after the last newline before the offset.
    const int lineStart = int(text.lastIndexOf(u'\n', clamped - 1)) + 1;
    const int line = int(QStringView(text).left(lineStart).count(u'\n')) + 1;
    return QStringLiteral("na linha %1, coluna %2").arg(line).arg(clamped - lineStart + 1);
}

void raiseSyntax(const QString &name, const QString &text, int position, const QString &what)
{
    // A formula without a name is described without quoting a name.
    const QString formula =
        name.isEmpty() ? QStringLiteral("na fórmula") : QStringLiteral("na fórmula '%1'").arg(name);
    raise(FormulaSyntax, QStringLiteral("Erro de sintaxe %1 %2: %3")
                             .arg(formula, describePosition(text, position), what));
}

Lexer::Lexer(const QString &name, const QString &text) : m_name(name), m_text(text) {}

void Lexer::fail(int position, const QString &what) const
{
    raiseSyntax(m_name, m_text, position, what);
}

void Lexer::skipBlanksAndComments()
{
    const int size = int(m_text.size());
    while (m_pos < size) {
        const QChar c = m_text.at(m_pos);
        // A newline counts as a space, so after a comment the loop goes on with the next line.
        if (c.isSpace()) {
            ++m_pos;
        } else if (c == u'/' && m_pos + 1 < size && m_text.at(m_pos + 1) == u'/') {
            while (m_pos < size && m_text.at(m_pos) != u'\n')
                ++m_pos;
        } else {
            break;
        }
    }
}

Token Lexer::next()
{
    skipBlanksAndComments();
    Token token;
    // At the end of the text, the End token has its position at the text's size and a length of
    // zero.
    token.position = m_pos;
    if (m_pos >= m_text.size())
        return token;

    const QChar c = m_text.at(m_pos);
    // after is a null QChar at the last character, so the two-character checks below fail there
    // and nothing reads past the end.
    const QChar after = m_pos + 1 < m_text.size() ? m_text.at(m_pos + 1) : QChar();
    // A leading dot followed by a digit starts a number, so ".5" is read as 0.5, while a lone "."
    // falls through to the unexpected-character error.
    if (c.isDigit() || (c == u'.' && after.isDigit()))
        return readNumber();
    // Either quote opens a text, which the same quote must close.
    if (c == u'"' || c == u'\'')
        return readText();
    if (c == u'{')
        return readBraced();
    if (c == u'#')
        return readDate();
    // Keywords are read as plain identifiers here; the parser tells them apart from names.
    if (c.isLetter() || c == u'_')
        return readIdentifier();

    auto single = [&](TokenKind kind, int length = 1) {
        token.kind = kind;
        token.length = length;
        m_pos += length;
        return token;
    };
    switch (c.unicode()) {
    case '(': return single(TokenKind::LeftParen);
    case ')': return single(TokenKind::RightParen);
    case ',': return single(TokenKind::Comma);
    case '[': return single(TokenKind::LeftBracket);
    case ']': return single(TokenKind::RightBracket);
    case ':': return single(TokenKind::Colon);
    case '+': return single(TokenKind::Plus);
    case '-': return single(TokenKind::Minus);
    case '*': return single(TokenKind::Star);
    case '/': return single(TokenKind::Slash);
    case '&': return single(TokenKind::Ampersand);
    case '=': return single(TokenKind::Equal);
    case '<':
        if (after == u'>')
            return single(TokenKind::NotEqual, 2);
        if (after == u'=')
            return single(TokenKind::LessEqual, 2);
        return single(TokenKind::Less);
    case '>':
        if (after == u'=')
            return single(TokenKind::GreaterEqual, 2);
        return single(TokenKind::Greater);
    default: break;
    }
    // Any other character, such as '!' or '$', ends the parse with an error at its position.
    fail(m_pos, QStringLiteral("caractere inesperado '%1'").arg(c));
}

Token Lexer::readNumber()
{
    Token token;
    token.kind = TokenKind::Number;
    token.position = m_pos;
    const int size = int(m_text.size());
    // Digits are read, then at most one dot and the digits after it, so "1." is read as 1.
    while (m_pos < size && m_text.at(m_pos).isDigit())
        ++m_pos;
    if (m_pos < size && m_text.at(m_pos) == u'.') {
        ++m_pos;
        while (m_pos < size && m_text.at(m_pos).isDigit())
            ++m_pos;
    }
    token.length = m_pos - token.position;
    // A letter or a second dot directly after the number is refused, and the message quotes one
    // character past it: "12abc" reports "12a", and "1.2.3" reports "1.2.".
    if (m_pos < size && (m_text.at(m_pos).isLetter() || m_text.at(m_pos) == u'.'))
        fail(token.position, QStringLiteral("número inválido '%1'")
                                 .arg(m_text.mid(token.position, token.length + 1)));
    bool ok = false;
    const double number = QStringView(m_text).mid(token.position, token.length).toDouble(&ok);
    if (!ok)
        fail(token.position,
             QStringLiteral("número inválido '%1'").arg(m_text.mid(token.position, token.length)));
    token.value = number;
    return token;
}

Token Lexer::readText()
{
    Token token;
    token.kind = TokenKind::Text;
    token.position = m_pos;
    // The opening quote is remembered so that only the same character closes the text: "it's"
    // needs no escaping.
    const QChar quote = m_text.at(m_pos++);
    QString contents;
    const int size = int(m_text.size());
    for (;;) {
        if (m_pos >= size)
            fail(token.position, QStringLiteral("texto sem as aspas de fechamento"));
        const QChar c = m_text.at(m_pos++);
        if (c == quote) {
            // A doubled quote inside the text stands for one quote, so 'it''s' reads as it's.
            if (m_pos < size && m_text.at(m_pos) == quote) {
                contents += quote;
                ++m_pos;
                continue;
            }
            break;
        }
        contents += c;
    }
    token.length = m_pos - token.position;
    // Both text and value carry the contents, without the quotes and with doubled quotes undone.
    token.text = contents;
    token.value = contents;
    return token;
}

Token Lexer::readBraced()
{
    Token token;
    token.position = m_pos;
    // The first '}' closes the braces. A '{' found before it is refused, so braces never nest.
    const qsizetype close = m_text.indexOf(u'}', m_pos + 1);
    const qsizetype nestedOpen = m_text.indexOf(u'{', m_pos + 1);
    if (close < 0 || (nestedOpen >= 0 && nestedOpen < close))
        fail(token.position, QStringLiteral("'{' sem o '}' correspondente"));
    const QString inside = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
    m_pos = int(close) + 1;
    token.length = m_pos - token.position;

    // After the prefix the name is trimmed again, so "{ @ Total }" names the formula "Total". A
    // bare "{@}" is refused.
    if (inside.startsWith(u'@') || inside.startsWith(u'?')) {
        token.kind = inside.startsWith(u'@') ? TokenKind::FormulaRef : TokenKind::Parameter;
        token.text = inside.mid(1).trimmed();
        if (token.text.isEmpty())
            fail(token.position, token.kind == TokenKind::FormulaRef
                                     ? QStringLiteral("nome de fórmula vazio em {@...}")
                                     : QStringLiteral("nome de parâmetro vazio em {?...}"));
        return token;
    }
    // The text is split at the first dot, so "{ Orders . Total }" gives table "Orders" and field
    // "Total", and "{A.B.C}" gives table "A" and field "B.C".
    const qsizetype dot = inside.indexOf(u'.');
    token.kind = TokenKind::Field;
    token.text = dot < 0 ? QString() : inside.left(dot).trimmed();
    token.field = dot < 0 ? QString() : inside.mid(dot + 1).trimmed();
    // A missing dot leaves both parts empty, so "{Total}" is refused here, as is "{Orders.}".
    if (token.text.isEmpty() || token.field.isEmpty())
        fail(token.position,
             QStringLiteral("esperava {Tabela.Campo}, {@Fórmula} ou {?Parâmetro}, encontrou '{%1}'")
                 .arg(inside));
    return token;
}

Token Lexer::readDate()
{
    Token token;
    token.kind = TokenKind::DateLiteral;
    token.position = m_pos;
    const qsizetype close = m_text.indexOf(u'#', m_pos + 1);
    if (close < 0)
        fail(token.position, QStringLiteral("data sem o '#' de fechamento"));
    const QString inside = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
    m_pos = int(close) + 1;
    token.length = m_pos - token.position;

    // Date-only forms are tried first and give a QDate. Only when none of them fits are the forms
    // with a time tried, and those give a QDateTime.
    for (const auto *format : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(inside, QLatin1String(format));
        if (date.isValid()) {
            token.value = date;
            return token;
        }
    }
    // ISO year-first forms with a space or a 'T' before the time, and day-first forms with a
    // space, are accepted; seconds are optional except with the 'T'.
    for (const auto *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                               "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime dateTime = QDateTime::fromString(inside, QLatin1String(format));
        if (dateTime.isValid()) {
            token.value = dateTime;
            return token;
        }
    }
    fail(token.position,
         QStringLiteral("data inválida '#%1#' (use #aaaa-mm-dd# ou #dd/mm/aaaa#)").arg(inside));
}

Token Lexer::readIdentifier()
{
    Token token;
    token.kind = TokenKind::Identifier;
    token.position = m_pos;
    const int size = int(m_text.size());
    // Letters, digits and underscores continue a name, so "Total_2" is one identifier.
    while (m_pos < size && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
        ++m_pos;
    token.length = m_pos - token.position;
    // The spelling is kept as written; case-insensitive matching of keywords and names is done by
    // the parser.
    token.text = m_text.mid(token.position, token.length);
    return token;
}

} // namespace engine::formula_detail
