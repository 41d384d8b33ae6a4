#include "report/engine/formula/Arguments.h"
#include "report/engine/formula/Functions.h"

#include <optional>

namespace engine::formula_detail
{

namespace
{

bool isSeparator(QChar c)
{
    return c == u'.' || c == u',';
}

// Reads digits and separators as written in Brazil ("1.234,56") or plainly ("1234.56"). The
// decimal separator is the last of '.' and ',' when both appear; a lone ',' is decimal; a lone
// '.' is a thousands separator only in "1.234" (one to three digits before it, not starting
// with 0, and exactly three after), and decimal otherwise. Groups must come in threes.
std::optional<double> readDigits(QStringView run)
{
    const qsizetype lastDot = run.lastIndexOf(u'.');
    const qsizetype lastComma = run.lastIndexOf(u',');
    const qsizetype dots = run.count(u'.');
    const qsizetype commas = run.count(u',');
    qsizetype decimalAt = -1;
    if (dots && commas) {
        decimalAt = std::max(lastDot, lastComma);
    } else if (commas == 1) {
        decimalAt = lastComma;
    } else if (dots == 1) {
        const bool grouping =
            run.size() - lastDot - 1 == 3 && lastDot >= 1 && lastDot <= 3 && run.front() != u'0';
        decimalAt = grouping ? -1 : lastDot;
    }
    const QStringView integer = decimalAt < 0 ? run : run.left(decimalAt);
    const QStringView fraction = decimalAt < 0 ? QStringView() : run.mid(decimalAt + 1);
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (decimalAt >= 0 && fraction.isEmpty())
        return std::nullopt;
    for (QChar c : fraction) {
        if (!c.isDigit())
            return std::nullopt;
    }
    QString plain;
    plain.reserve(run.size() + 1);
    QChar grouping;
    qsizetype groupLength = 0;
    for (QChar c : integer) {
        if (c.isDigit()) {
            plain += c;
            ++groupLength;
            continue;
        }
        const bool fits = grouping.isNull() ? groupLength >= 1 && groupLength <= 3
                                            : c == grouping && groupLength == 3;
        if (!fits || (decimalAt >= 0 && c == run.at(decimalAt)))
            return std::nullopt;
        grouping = c;
        groupLength = 0;
    }
    if (!grouping.isNull() && groupLength != 3)
        return std::nullopt;
    if (!fraction.isEmpty())
        plain += u'.' + fraction.toString();
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok && !std::isinf(number)) // too large is still a number: the caller refuses it
        return std::nullopt;
    return number;
}

// The sign and the run of digits and separators at the start of `text` (after blanks).
struct NumberStart {
    bool negative = false;
    qsizetype end = 0; // where the run ends in text
    QStringView run;
};

NumberStart numberStart(QStringView text)
{
    NumberStart start;
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        start.negative = text.at(at) == u'-';
        ++at;
    }
    qsizetype end = at;
    while (end < text.size() && (text.at(end).isDigit() || isSeparator(text.at(end))))
        ++end;
    start.end = end;
    start.run = text.mid(at, end - at);
    return start;
}

std::optional<double> numberOrNothing(const Arguments &args)
{
    switch (args.type(0)) {
    case ValueType::Number: return std::get<double>(args[0]);
    case ValueType::Boolean: return std::get<bool>(args[0]) ? 1.0 : 0.0;
    case ValueType::Text: return std::nullopt;
    default: args.wrong(0, QStringLiteral("um texto, número ou booleano"));
    }
}

double finite(const Arguments &args, double number)
{
    if (!std::isfinite(number))
        args.fail(QStringLiteral("resultado numérico fora do intervalo"));
    return number;
}

// A text quoted in a message, cut when long.
QString quoted(const QString &text)
{
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown ? text : text.left(kShown) + u'…';
}

} // namespace

Value inStr(const Arguments &args)
{
    const bool from = args.count() == 3;
    const QString &text = args.text(from ? 1 : 0);
    const QString &find = args.text(from ? 2 : 1);
    const int start = from ? args.whole(0) : 1;
    if (start < 1)
        args.fail(QStringLiteral("a posição inicial deve ser 1 ou mais"));
    if (find.isEmpty() || start > text.size())
        return 0.0;
    return double(text.indexOf(find, start - 1) + 1);
}

// The last occurrence that lies wholly within the first `início` characters.
Value inStrRev(const Arguments &args)
{
    const QString &text = args.text(0);
    const QString &find = args.text(1);
    qsizetype end = text.size();
    if (args.count() == 3) {
        const int start = args.whole(2);
        if (start < 1)
            args.fail(QStringLiteral("a posição inicial deve ser 1 ou mais"));
        end = std::min(end, qsizetype(start));
    }
    if (find.isEmpty() || find.size() > end)
        return 0.0;
    return double(text.lastIndexOf(find, end - find.size()) + 1);
}

// Each word with a capital and the rest in small letters; a word starts at a letter after
// anything but a letter, a digit or an accent mark ("d'ávila" becomes "D'Ávila").
Value properCase(const Arguments &args)
{
    QString text = args.text(0).toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLetter()) {
            if (wordStart)
                text[i] = c.toUpper();
            wordStart = false;
        } else if (!c.isMark()) {
            wordStart = !c.isDigit();
        }
    }
    return text;
}

Value space(const Arguments &args)
{
    const int count = args.whole(0);
    if (count < 0)
        args.fail(QStringLiteral("o tamanho não pode ser negativo"));
    if (count > kMaxTextLength)
        args.textTooLong();
    return QString(count, u' ');
}

Value replicateString(const Arguments &args)
{
    const QString &text = args.text(0);
    const int times = args.whole(1);
    if (times < 0)
        args.fail(QStringLiteral("o número de repetições não pode ser negativo"));
    if (text.isEmpty() || times == 0)
        return QString();
    if (qint64(times) * text.size() > kMaxTextLength)
        args.textTooLong();
    return text.repeated(times);
}

// Split("a;b;;c", ";") has four items, the third empty; an empty text has none.
Value split(const Arguments &args)
{
    const QString &text = args.text(0);
    const QString &separator = args.text(1);
    auto list = std::make_unique<ValueList>();
    if (!text.isEmpty()) {
        if (separator.isEmpty()) {
            list->items.emplace_back(text);
        } else {
            for (const QString &piece : text.split(separator))
                list->items.emplace_back(piece);
        }
    }
    return args.evaluator().keep(std::move(list));
}

// The items as '&' writes them (null as nothing), with the separator between them.
Value join(const Arguments &args)
{
    const std::vector<Value> &items = args.list(0);
    const QString &separator = args.text(1);
    QString text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (typeOf(items[i]) == ValueType::Array)
            args.fail(QStringLiteral("o item %1 é uma lista, que não vira texto").arg(i + 1));
        if (i > 0)
            text += separator;
        text += formatText(items[i]);
        if (text.size() > kMaxTextLength)
            args.textTooLong();
    }
    return text;
}

// The whole text must be the number, blanks around it aside.
Value toNumber(const Arguments &args)
{
    if (const std::optional<double> number = numberOrNothing(args))
        return *number;
    const QString &text = args.text(0);
    const NumberStart start = numberStart(text);
    qsizetype rest = start.end;
    while (rest < text.size() && text.at(rest).isSpace())
        ++rest;
    std::optional<double> number;
    if (rest == text.size() && !start.run.isEmpty())
        number = readDigits(start.run);
    if (!number)
        args.fail(QStringLiteral("o texto '%1' não é um número (Val lê só o número do início)")
                      .arg(quoted(text)));
    return finite(args, start.negative ? -*number : *number);
}

// The number at the start of the text, whatever follows it; 0 when it has none.
Value val(const Arguments &args)
{
    if (const std::optional<double> number = numberOrNothing(args))
        return *number;
    const NumberStart start = numberStart(args.text(0));
    // No number has more characters than this: the rest of a long run cannot change the value.
    QStringView run = start.run.left(512);
    // Drop what follows the last separator until the rest reads: "1.234,56.7" is 1234,56.
    for (;;) {
        while (!run.isEmpty() && isSeparator(run.back()))
            run.chop(1);
        if (run.isEmpty())
            return 0.0;
        if (const std::optional<double> number = readDigits(run))
            return finite(args, start.negative ? -*number : *number);
        const qsizetype cut = std::max(run.lastIndexOf(u'.'), run.lastIndexOf(u','));
        run = run.left(std::max<qsizetype>(cut, 0));
    }
}

} // namespace engine::formula_detail
