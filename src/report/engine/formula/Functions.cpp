#include "report/engine/formula/Evaluator.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace engine::formula_detail
{

namespace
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

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Seconds on the wall clock since the start of the Julian calendar: differences in hours,
// minutes and seconds count boundaries crossed, whatever the time zone does.
qint64 wallSeconds(const QDateTime &value)
{
    return value.date().toJulianDay() * 86400 + value.time().msecsSinceStartOfDay() / 1000;
}

QString toText(const Arguments &args)
{
    if (args.count() == 1 || isNull(args[1]))
        return formatText(args[0]);
    if (args.type(1) == ValueType::Text)
        return formatText(args[0], std::get<QString>(args[1]));
    const int places = args.decimals(1);
    if (places < 0)
        args.fail(QStringLiteral("o número de casas decimais não pode ser negativo"));
    if (args.type(0) != ValueType::Number && !isNull(args[0]))
        args.wrong(0, QStringLiteral("um número quando recebe o número de casas decimais"));
    if (isNull(args[0]))
        return QString();
    return formatNumberWithDecimals(std::get<double>(args[0]), places);
}

Value dateOf(const Arguments &args)
{
    if (args.count() == 3) {
        const QDate date(args.whole(0), args.whole(1), args.whole(2));
        if (!date.isValid())
            args.fail(QStringLiteral("data inválida (%1, %2, %3)")
                          .arg(formatText(args[0], QStringLiteral("0")),
                               formatText(args[1], QStringLiteral("0")),
                               formatText(args[2], QStringLiteral("0"))));
        return date;
    }
    switch (args.type(0)) {
    case ValueType::Date: return args[0];
    case ValueType::DateTime: return std::get<QDateTime>(args[0]).date();
    case ValueType::Text: {
        const QString text = std::get<QString>(args[0]).trimmed();
        for (const auto *format : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy"}) {
            const QDate date = QDate::fromString(text, QLatin1String(format));
            if (date.isValid())
                return date;
        }
        for (const auto *format :
             {"dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
            const QDateTime dateTime = QDateTime::fromString(text, QLatin1String(format));
            if (dateTime.isValid())
                return dateTime.date();
        }
        args.fail(QStringLiteral("o texto '%1' não é uma data").arg(text));
    }
    default: args.wrong(0, QStringLiteral("uma data, data e hora ou texto"));
    }
}

QString intervalOf(const Arguments &args)
{
    return args.text(0).trimmed().toLower();
}

[[noreturn]] void unknownInterval(const Arguments &args)
{
    args.fail(QStringLiteral("intervalo desconhecido '%1' (use \"yyyy\", \"q\", \"m\", \"d\", "
                             "\"ww\", \"h\", \"n\" ou \"s\")")
                  .arg(args.text(0)));
}

Value dateAdd(const Arguments &args)
{
    const QString interval = intervalOf(args);
    const qint64 amount = args.whole(1);
    const bool isDate = args.type(2) == ValueType::Date;
    QDateTime value = args.dateTime(2);
    bool timeMoved = false;
    if (interval == u"yyyy")
        value = value.addYears(int(amount));
    else if (interval == u"q")
        value = value.addMonths(int(qBound(qint64(INT_MIN), amount * 3, qint64(INT_MAX))));
    else if (interval == u"m")
        value = value.addMonths(int(amount));
    else if (interval == u"d" || interval == u"y" || interval == u"w")
        value = value.addDays(amount);
    else if (interval == u"ww")
        value = value.addDays(amount * 7);
    else if (interval == u"h" || interval == u"n" || interval == u"s") {
        const qint64 unit = interval == u"h" ? 3600 : (interval == u"n" ? 60 : 1);
        value = value.addSecs(amount * unit);
        timeMoved = true;
    } else {
        unknownInterval(args);
    }
    if (!value.isValid())
        args.fail(QStringLiteral("o resultado fica fora do intervalo de datas"));
    if (isDate && !timeMoved)
        return value.date();
    return value;
}

Value dateDiff(const Arguments &args)
{
    const QString interval = intervalOf(args);
    const QDateTime from = args.dateTime(1);
    const QDateTime to = args.dateTime(2);
    const QDate a = from.date();
    const QDate b = to.date();
    qint64 result = 0;
    if (interval == u"yyyy")
        result = b.year() - a.year();
    else if (interval == u"q")
        result = (b.year() - a.year()) * 4 + (b.month() - 1) / 3 - (a.month() - 1) / 3;
    else if (interval == u"m")
        result = (b.year() - a.year()) * 12 + b.month() - a.month();
    else if (interval == u"d" || interval == u"y")
        result = a.daysTo(b);
    else if (interval == u"w")
        result = a.daysTo(b) / 7;
    else if (interval == u"ww") // Sundays crossed: weeks start on Sunday (Julian day 6 mod 7)
        result = floorDiv(b.toJulianDay() + 1, 7) - floorDiv(a.toJulianDay() + 1, 7);
    else if (interval == u"h")
        result = floorDiv(wallSeconds(to), 3600) - floorDiv(wallSeconds(from), 3600);
    else if (interval == u"n")
        result = floorDiv(wallSeconds(to), 60) - floorDiv(wallSeconds(from), 60);
    else if (interval == u"s")
        result = wallSeconds(to) - wallSeconds(from);
    else
        unknownInterval(args);
    return double(result);
}

} // namespace

Value callFunction(Evaluator &evaluator, const Node &node, const Value *values, int count)
{
    const Arguments args(evaluator, node, values, count);
    switch (node.function) {
    case Function::IsNull: return isNull(args[0]);
    case Function::CurrentDate: return evaluator.context().currentDate();
    case Function::ToText: return toText(args);
    default: break;
    }
    for (int i = 0; i < count; ++i) {
        if (isNull(values[i]))
            return {};
    }

    switch (node.function) {
    case Function::Left:
    case Function::Right: {
        const int length = args.whole(1);
        if (length < 0)
            args.fail(QStringLiteral("o tamanho não pode ser negativo"));
        return node.function == Function::Left ? args.text(0).left(length)
                                               : args.text(0).right(length);
    }
    case Function::Mid: {
        const int start = args.whole(1);
        if (start < 1)
            args.fail(QStringLiteral("a posição inicial deve ser 1 ou mais"));
        const int length = count > 2 ? args.whole(2) : -1;
        if (count > 2 && length < 0)
            args.fail(QStringLiteral("o tamanho não pode ser negativo"));
        return args.text(0).mid(start - 1, length);
    }
    case Function::Len: return double(args.text(0).size());
    case Function::UpperCase: return args.text(0).toUpper();
    case Function::LowerCase: return args.text(0).toLower();
    case Function::Trim: return args.text(0).trimmed();
    case Function::Replace: {
        const QString &find = args.text(1);
        if (find.isEmpty())
            return args.text(0);
        const QString &text = args.text(0), &replacement = args.text(2);
        const qsizetype grown = text.count(find) * (replacement.size() - find.size());
        if (text.size() + grown > kMaxTextLength)
            args.fail(
                QStringLiteral("o texto resultante passaria de %1 caracteres")
                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kMaxTextLength)));
        return QString(text).replace(find, replacement);
    }
    case Function::Round: return roundHalfAwayFromZero(args.number(0), args.decimals(1));
    case Function::Abs: return std::abs(args.number(0));
    case Function::Truncate: return truncateTo(args.number(0), args.decimals(1));
    case Function::Date: return dateOf(args);
    case Function::Year: return double(args.date(0).year());
    case Function::Month: return double(args.date(0).month());
    case Function::Day: return double(args.date(0).day());
    case Function::DateAdd: return dateAdd(args);
    case Function::DateDiff: return dateDiff(args);
    case Function::IsNull:
    case Function::CurrentDate:
    case Function::ToText: break;
    }
    return {};
}

} // namespace engine::formula_detail
