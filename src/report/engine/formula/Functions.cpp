/*
 * callFunction evaluates built-in function calls: it gets the node of a Call and the values of its
 * arguments, already evaluated, and switches on node.function. The functions that handle null
 * arguments themselves are answered first. For all the others, any null argument makes the result
 * null before any argument is read. Arguments wraps the values for typed access and for error
 * messages that point at the call. The longer functions are in their own files and are reached
 * through the names declared in Functions.h.
 */
#include "report/engine/formula/Functions.h"
#include "report/engine/formula/Arguments.h"

#include <cmath>

namespace engine::formula_detail
{

namespace
{

// Gives the text form of args[0]. With no second argument, or a null one, the default formatting
// is used. A text second argument is a format. Anything else is read as a number of decimal
// places, and then the first argument must be a number or null.
QString toText(const Arguments &args)
{
    // A list is refused before the second argument is looked at; the message points the user to
    // Join.
    if (args.type(0) == ValueType::Array)
        args.wrong(0, QStringLiteral(
                          "um número, texto, data ou booleano (uma lista vira texto com Join)"));
    if (args.count() == 1 || isNull(args[1]))
        return formatText(args[0]);
    if (args.type(1) == ValueType::Text)
        return formatText(args[0], std::get<QString>(args[1]));
    // For example, ToText(3.14159, 2) reaches formatNumberWithDecimals(3.14159, 2), and a negative
    // place count is refused before the type of the first argument is checked.
    const int places = args.decimals(1);
    if (places < 0)
        args.fail(QStringLiteral("o número de casas decimais não pode ser negativo"));
    if (args.type(0) != ValueType::Number && !isNull(args[0]))
        args.wrong(0, QStringLiteral("um número quando recebe o número de casas decimais"));
    // A null first argument with a place count gives an empty text, not null, as it does when it
    // goes through formatText.
    if (isNull(args[0]))
        return QString();
    return formatNumberWithDecimals(std::get<double>(args[0]), places);
}

} // namespace

Value callFunction(Evaluator &evaluator, const Node &node, const Value *values, int count)
{
    // The three cases here run before the null check below: IsNull has to see a null argument,
    // CurrentDate takes no arguments, and ToText formats a null itself.
    const Arguments args(evaluator, node, values, count);
    switch (node.function) {
    case Function::IsNull: return isNull(args[0]);
    case Function::CurrentDate: return evaluator.context().currentDate();
    case Function::ToText: return toText(args);
    default: break;
    }
    // This is the general null rule: Left(null, 2) and Abs(null) give null, and no argument is
    // type-checked.
    for (int i = 0; i < count; ++i) {
        if (isNull(values[i]))
            return {};
    }

    switch (node.function) {
    case Function::Left:
    case Function::Right: {
        // QString::left and right cap the length at the text's size, so Left("abc", 5) gives
        // "abc". Only a negative length is an error.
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
        // Start is 1-based, and -1 tells QString::mid to take everything to the end. Mid("report",
        // 2, 3) becomes mid(1, 3), which is "epo". A start past the end gives an empty text.
        const int length = count > 2 ? args.whole(2) : -1;
        if (count > 2 && length < 0)
            args.fail(QStringLiteral("o tamanho não pode ser negativo"));
        return args.text(0).mid(start - 1, length);
    }
    // Numbers are doubles in formulas, so Len, Year, Month, Day and the time parts convert their
    // integer results.
    case Function::Len: return double(args.text(0).size());
    case Function::UpperCase: return args.text(0).toUpper();
    case Function::LowerCase: return args.text(0).toLower();
    case Function::Trim: return args.text(0).trimmed();
    case Function::Replace: {
        const QString &find = args.text(1);
        // An empty search text returns the text unchanged, before any matches are counted or any
        // length is checked.
        if (find.isEmpty())
            return args.text(0);
        const QString &text = args.text(0), &replacement = args.text(2);
        // The final length is predicted before the new text is built. For example, a 10-character
        // text with three "a" replaced by "xyz" grows by 3 × 2 = 6, to 16. A shorter replacement
        // makes the growth negative.
        const qsizetype grown = text.count(find) * (replacement.size() - find.size());
        if (text.size() + grown > kMaxTextLength)
            args.textTooLong();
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
    case Function::InStr: return inStr(args);
    case Function::InStrRev: return inStrRev(args);
    case Function::ProperCase: return properCase(args);
    case Function::Space: return space(args);
    case Function::ReplicateString: return replicateString(args);
    case Function::Split: return split(args);
    case Function::Join: return join(args);
    case Function::ToNumber: return toNumber(args);
    case Function::Val: return val(args);
    case Function::Remainder: {
        // A zero divisor is refused. std::fmod keeps the dividend's sign, so Remainder(-7, 3)
        // gives -1.
        const double divisor = args.number(1);
        if (divisor == 0)
            args.fail(QStringLiteral("divisão por zero"));
        return std::fmod(args.number(0), divisor);
    }
    // This floors instead of cutting toward zero: Int(-2.5) gives -3, while Truncate of the same
    // value gives -2.
    case Function::Int: return std::floor(args.number(0));
    case Function::Sqr: {
        const double x = args.number(0);
        // A negative radicand is refused, so a NaN is never returned from Sqr.
        if (x < 0)
            args.fail(QStringLiteral("não há raiz quadrada de número negativo"));
        return std::sqrt(x);
    }
    case Function::Power: {
        // Power(-8, 0.5) has no real result and gives NaN. Power(10, 400) or Power(0, -1) give an
        // infinity. Each case gets its own message.
        const double result = std::pow(args.number(0), args.number(1));
        if (std::isnan(result))
            args.fail(QStringLiteral("a potência não tem resultado real"));
        if (!std::isfinite(result))
            args.fail(QStringLiteral("resultado numérico fora do intervalo"));
        return result;
    }
    case Function::MonthName: return monthName(args);
    case Function::WeekdayName: return weekdayName(args);
    case Function::DayOfWeek: return dayOfWeek(args);
    case Function::DateSerial: return dateSerial(args);
    case Function::TimeSerial: return timeSerial(args);
    case Function::Hour: return double(args.time(0).hour());
    case Function::Minute: return double(args.time(0).minute());
    case Function::Second: return double(args.time(0).second());
    case Function::ToWords: return toWords(args);
    case Function::GroupName: {
        // The level must be a whole number from 1 to 1000. Anything else, such as 2.5 or 0, gives
        // null, not an error.
        const double level = args.number(0);
        if (level != std::floor(level) || level < 1 || level > 1000)
            return {};
        const QVariant name = evaluator.context().groupName(int(level));
        // A null QVariant from the context, meaning that level has no name, becomes a null Value,
        // not an empty text.
        return name.isNull() ? Value() : Value(name.toString());
    }
    // The first switch has already returned for these three, so they never reach this point.
    case Function::IsNull:
    case Function::CurrentDate:
    case Function::ToText: break;
    case Function::IIf:
    case Function::Previous:
    case Function::Next:
    case Function::PreviousIsNull:
    case Function::NextIsNull: break; // the parser gives these nodes of their own
    }
    return {};
}

} // namespace engine::formula_detail
