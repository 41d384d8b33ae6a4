#include "report/engine/formula/Arguments.h"
#include "report/engine/formula/Functions.h"

#include <climits>

namespace engine::formula_detail
{

namespace
{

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

QString intervalOf(const Arguments &args)
{
    return args.text(0).trimmed().toLower();
}

// Brazilian usage writes month and weekday names in small letters.
constexpr const char16_t *kMonths[] = {u"janeiro",  u"fevereiro", u"março",    u"abril",
                                       u"maio",     u"junho",     u"julho",    u"agosto",
                                       u"setembro", u"outubro",   u"novembro", u"dezembro"};
constexpr const char16_t *kMonthsShort[] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                            u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
// Sunday first, as DayOfWeek counts.
constexpr const char16_t *kWeekdays[] = {u"domingo",      u"segunda-feira", u"terça-feira",
                                         u"quarta-feira", u"quinta-feira",  u"sexta-feira",
                                         u"sábado"};
constexpr const char16_t *kWeekdaysShort[] = {u"dom", u"seg", u"ter", u"qua",
                                              u"qui", u"sex", u"sáb"};

QString nameFrom(const Arguments &args, const char16_t *const *full, const char16_t *const *brief,
                 int count, const QString &range)
{
    const int number = args.whole(0);
    if (number < 1 || number > count)
        args.fail(range);
    const bool abbreviated = args.count() > 1 && args.boolean(1);
    return QString::fromUtf16((abbreviated ? brief : full)[number - 1]);
}

[[noreturn]] void unknownInterval(const Arguments &args)
{
    args.fail(QStringLiteral("intervalo desconhecido '%1' (use \"yyyy\", \"q\", \"m\", \"d\", "
                             "\"ww\", \"h\", \"n\" ou \"s\")")
                  .arg(args.text(0)));
}

} // namespace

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

Value monthName(const Arguments &args)
{
    return nameFrom(args, kMonths, kMonthsShort, 12,
                    QStringLiteral("o mês deve estar entre 1 e 12"));
}

Value weekdayName(const Arguments &args)
{
    return nameFrom(args, kWeekdays, kWeekdaysShort, 7,
                    QStringLiteral("o dia da semana deve estar entre 1 (domingo) e 7 (sábado)"));
}

// Sunday is 1 and Saturday 7.
Value dayOfWeek(const Arguments &args)
{
    return double(args.date(0).dayOfWeek() % 7 + 1);
}

// Months and days past their end carry over: DateSerial(2024, 13, 1) is 01/01/2025 and
// DateSerial(2024, 3, 0) is 29/02/2024.
Value dateSerial(const Arguments &args)
{
    const QDate start(args.whole(0), 1, 1);
    const QDate date = start.isValid()
                           ? start.addMonths(args.whole(1) - 1).addDays(qint64(args.whole(2)) - 1)
                           : QDate();
    if (!date.isValid())
        args.fail(QStringLiteral("data inválida (%1, %2, %3)")
                      .arg(formatText(args[0], QStringLiteral("0")),
                           formatText(args[1], QStringLiteral("0")),
                           formatText(args[2], QStringLiteral("0"))));
    return date;
}

// Minutes and seconds past 59 carry over, within one day.
Value timeSerial(const Arguments &args)
{
    const qint64 seconds =
        qint64(args.whole(0)) * 3600 + qint64(args.whole(1)) * 60 + qint64(args.whole(2));
    if (seconds < 0 || seconds >= 86400)
        args.fail(QStringLiteral("hora inválida (%1, %2, %3): deve ficar entre 00:00:00 e 23:59:59")
                      .arg(formatText(args[0], QStringLiteral("0")),
                           formatText(args[1], QStringLiteral("0")),
                           formatText(args[2], QStringLiteral("0"))));
    return QTime(0, 0).addSecs(int(seconds));
}

} // namespace engine::formula_detail
