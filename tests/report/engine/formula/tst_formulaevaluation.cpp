/*
 * Drives engine::Formula through table-driven Qt tests. Each data function lists formula texts
 * with the value or the exact error message they must produce. The matching test parses the text
 * under the name @Teste, evaluates it against a FakeFormulaContext from sampleContext, and
 * compares the result. Errors are caught as ErrRaised through raisedBy and checked for number,
 * source and Portuguese description, including the 1-based position, or line and column, that the
 * message points at. Further tests cover Previous and Next over a record list, cycles and nesting
 * depth between formulas, stopping from outside, per-record summary arguments, and
 * SummaryAccumulator used alone.
 */
#include "FakeFormulaContext.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Formula.h"
#include "report/engine/formula/Interruption.h"
#include "report/engine/formula/SummaryAccumulator.h"

#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace
{

// Runs body and returns the ErrObject carried by any ErrRaised it throws. If body returns
// normally, a default-constructed ErrObject comes back, so a test that expected an error fails on
// its later field comparisons instead of here. Exceptions of any other type are not caught.
ErrObject raisedBy(const std::function<void()> &body)
{
    try {
        body();
    } catch (const ErrRaised &raised) {
        return raised.err();
    }
    return {};
}

// Builds the context most tests share. Each test calls this and edits its own copy, so extra
// fields or changed formulas never leak into other rows.
FakeFormulaContext sampleContext()
{
    FakeFormulaContext context;
    // Vendas.Nulo is an invalid QVariant, while Vendas.TextoNulo is a null QVariant of type
    // QString, so IsNull must treat both as null. Vendas.Cliente keeps its blanks on both sides,
    // which the index, Trim, Len and Split rows depend on.
    context.fields = {
        {u"Vendas.Valor"_s, 100.5},
        {u"Vendas.Quantidade"_s, 3},
        {u"Vendas.Cliente"_s, u"  Ana Souza "_s},
        {u"Vendas.Data"_s, QDate(2024, 3, 1)},
        {u"Vendas.Pago"_s, true},
        {u"Vendas.Nulo"_s, QVariant()},
        {u"Vendas.TextoNulo"_s, QVariant(QMetaType::fromType<QString>())},
    };
    // Formulas reached through {@Name}. {@Base} evaluates 10 * 2 to 20, so '{@Base} + 1' gives 21,
    // and {@Nome} trims the client name to the 9-character 'Ana Souza'.
    context.formulas = {{u"Base"_s, u"10 * 2"_s}, {u"Nome"_s, u"Trim({Vendas.Cliente})"_s}};
    // Parameters reached through {?Name}. With Desconto at 0.1, '{Vendas.Valor} * (1 -
    // {?Desconto})' is 100.5 * 0.9 = 90.45. A name that is not listed here, such as Outro,
    // evaluates to null.
    context.parameters = {{u"Desconto"_s, 0.1}, {u"Inicio"_s, QDate(2024, 1, 1)}};
    // Special names are written without braces. These give 'Página 3 de 7' and RecordNumber 42.
    // GroupNumber is not listed, and the rows expect null for it.
    context.specials = {{u"PageNumber"_s, 3}, {u"TotalPageCount"_s, 7}, {u"RecordNumber"_s, 42}};
    // Summary results are taken in the order the summary calls appear in the formula. 'Sum(...) /
    // 2' takes 1000 and gives 500. 'Sum(...) + Count(...)' takes 1000 and then 7, for 1007.
    context.summaries = {1000.0, 7};
    return context;
}

// Wraps a double so the expected value carries the Double type id. values compares type ids before
// values, so an integer such as 7 must pass through here to match a numeric result.
QVariant number(double value)
{
    return QVariant(value);
}

} // namespace

class TestFormulaEvaluation : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a formula text with the exact QVariant it must evaluate to. A null QVariant
    // means the formula must yield null, and because type ids are compared, an empty text and null
    // are different expectations.
    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");

        // arithmetic and precedence
        QTest::newRow("precedence") << u"1 + 2 * 3"_s << number(7);
        QTest::newRow("parentheses") << u"(1 + 2) * 3"_s << number(9);
        QTest::newRow("left to right") << u"2 - 3 - 4"_s << number(-5);
        QTest::newRow("precedence within a longer sum") << u"1 + 2 * 3 + 4"_s << number(11);
        QTest::newRow("a call's sum inside a sum") << u"1 + Abs(2 - 3) + 4"_s << number(6);
        // Each product is computed before the sum, and the sum before the comparison: 10 + 200 + 3
        // = 213.
        QTest::newRow("products in a sum compared")
            << u"1 * 10 + 2 * 100 + 3 = 213"_s << QVariant(true);
        QTest::newRow("division") << u"10 / 4"_s << number(2.5);
        QTest::newRow("mod") << u"7 mod 3"_s << number(1);
        // The remainder takes the sign of the dividend, so -7 MOD 3 gives -1 and not 2. The
        // keyword also works in capitals.
        QTest::newRow("mod keeps the dividend's sign") << u"-7 MOD 3"_s << number(-1);
        // mod has the same precedence as * and runs left to right: (2 * 3) mod 4 = 2, whereas 2 *
        // (3 mod 4) would be 6.
        QTest::newRow("mod with multiplication") << u"2 * 3 mod 4"_s << number(2);
        QTest::newRow("unary minus") << u"-2 * -3"_s << number(6);
        QTest::newRow("double minus") << u"- -2"_s << number(2);
        // A literal may start with the decimal point, so .5 reads as 0.5.
        QTest::newRow("decimal point") << u"1.5 + .5"_s << number(2);
        // A // comment runs to the end of its line, and the formula goes on after the newline.
        QTest::newRow("comment") << u"1 + // comentário\n 2"_s << number(3);
        // An empty text and a text that is only a comment both yield null, not 0 or an empty text.
        QTest::newRow("empty formula") << QString() << QVariant();
        QTest::newRow("only a comment") << u"// nada ainda"_s << QVariant();

        // texts
        QTest::newRow("concatenation") << u"'abc' & \"def\""_s << QVariant(u"abcdef"_s);
        QTest::newRow("doubled single quote") << u"'it''s'"_s << QVariant(u"it's"_s);
        QTest::newRow("doubled double quote") << u"\"a\"\"b\""_s << QVariant(u"a\"b"_s);
        QTest::newRow("plus on texts") << u"'a' + 'b'"_s << QVariant(u"ab"_s);
        // A number joined by & is written with two decimals, points between thousands and a
        // decimal comma, so 1234.5 becomes 1.234,50.
        QTest::newRow("number in concatenation")
            << u"'Total: ' & 1234.5"_s << QVariant(u"Total: 1.234,50"_s);
        QTest::newRow("date in concatenation")
            << u"'Data: ' & #2024-03-05#"_s << QVariant(u"Data: 05/03/2024"_s);
        // The + runs first, 3 + 4 = 7, and only then is 7 written as 7,00 and appended.
        QTest::newRow("& binds looser than +") << u"'x' & 3 + 4"_s << QVariant(u"x7,00"_s);

        // comparisons and logic
        QTest::newRow("comparison and not") << u"1 + 2 = 3 and not 2 > 3"_s << QVariant(true);
        // The right operand would raise division by zero, so a plain result here proves it is
        // never evaluated once the left side decides.
        QTest::newRow("or short-circuits") << u"1 < 2 or 1 / 0 = 1"_s << QVariant(true);
        QTest::newRow("and short-circuits") << u"1 > 2 and 1 / 0 = 1"_s << QVariant(false);
        QTest::newRow("not binds tighter than or") << u"not true or true"_s << QVariant(true);
        QTest::newRow("text order") << u"'abc' < 'abd'"_s << QVariant(true);
        QTest::newRow("texts are case-sensitive") << u"'a' = 'A'"_s << QVariant(false);
        QTest::newRow("not equal") << u"1 <> 2"_s << QVariant(true);
        QTest::newRow("greater or equal") << u"2 >= 2"_s << QVariant(true);
        // In binary doubles 0.1 + 0.2 is 0.30000000000000004, so this row requires = on numbers to
        // allow that rounding gap instead of comparing exact bits.
        QTest::newRow("decimal sums compare equal") << u"0.1 + 0.2 = 0.3"_s << QVariant(true);
        QTest::newRow("date literals") << u"#2024-03-15# = Date(2024, 3, 15)"_s << QVariant(true);
        QTest::newRow("Brazilian date literal")
            << u"#15/03/2024# = #2024-03-15#"_s << QVariant(true);
        // A date and a date-time may be compared with each other; the date on the same day orders
        // before 10:30.
        QTest::newRow("date against date-time")
            << u"#2024-03-15# < #2024-03-15 10:30#"_s << QVariant(true);
        QTest::newRow("booleans") << u"TRUE = false"_s << QVariant(false);

        // if
        QTest::newRow("if else") << u"if 1 > 2 then 'a' else 'b'"_s << QVariant(u"b"_s);
        // With no else, a false condition gives an empty text when the then branch is text, and
        // null when it is a number, as the next row shows.
        QTest::newRow("if without else, text") << u"if 1 > 2 then 'a'"_s << QVariant(u""_s);
        QTest::newRow("if without else, number") << u"if 1 > 2 then 5"_s << QVariant();
        QTest::newRow("keywords in capitals") << u"IF 1 < 2 THEN 5 ELSE 6"_s << number(5);
        QTest::newRow("else if") << u"if 5 < 1 then 'a' else if 5 < 10 then 'b' else 'c'"_s
                                 << QVariant(u"b"_s);
        // IIf takes a condition and two results, and only the chosen one is evaluated, so the 1 /
        // 0 in the next row never raises.
        QTest::newRow("IIf") << u"IIf(1 < 2, 'a', 'b')"_s << QVariant(u"a"_s);
        QTest::newRow("IIf evaluates the chosen branch only")
            << u"IIf(false, 1 / 0, 2)"_s << number(2);
        // A comparison against null gives false, so the false branch 'y' is taken instead of
        // raising.
        QTest::newRow("IIf with a null condition")
            << u"iif({Vendas.Nulo} > 1, 'x', 'y')"_s << QVariant(u"y"_s);

        // select
        const QString levels = u" case 1, 2: 'baixo' case 3 to 5: 'médio' default: 'alto'"_s;
        // levels, appended to each select head below, shows the three case forms: values separated
        // by commas, a range written with to, and default.
        QTest::newRow("select, a listed value") << u"select 2"_s + levels << QVariant(u"baixo"_s);
        QTest::newRow("select, a range") << u"select 4"_s + levels << QVariant(u"médio"_s);
        // Both ends of a to range match: 5 falls in 3 to 5.
        QTest::newRow("select, the range's end") << u"select 5"_s + levels << QVariant(u"médio"_s);
        QTest::newRow("select, default") << u"select 9"_s + levels << QVariant(u"alto"_s);
        QTest::newRow("select of a field")
            << u"select {Vendas.Quantidade}"_s + levels << QVariant(u"médio"_s);
        // Null matches no case, so the default is taken.
        QTest::newRow("select of null takes the default")
            << u"select {Vendas.Nulo}"_s + levels << QVariant(u"alto"_s);
        // With no default and no match, the result follows the type of the cases' results: an
        // empty text here, null in the next row.
        QTest::newRow("select without default, text")
            << u"select 9 case 1: 'um'"_s << QVariant(u""_s);
        QTest::newRow("select without default, number") << u"select 9 case 1: 10"_s << QVariant();
        QTest::newRow("select of dates")
            << u"select #2024-05-15# case #2024-01-01# to #2024-03-31#: 1 "
               u"case #2024-04-01# to #2024-06-30#: 2 default: 3"_s
            << number(2);
        QTest::newRow("select of texts")
            << u"select 'PR' case 'RJ', 'SP': 'Sudeste' case 'PR', 'SC', 'RS': 'Sul' default: '?'"_s
            << QVariant(u"Sul"_s);
        QTest::newRow("select of a text range")
            << u"select 'banana' case 'a' to 'c': 'A-C' default: 'D-Z'"_s << QVariant(u"A-C"_s);
        // A list may stand as a case value; the case matches when the subject is one of its items.
        QTest::newRow("select with a list as a case")
            << u"select 'b' case Split('a,b', ','): 1 default: 2"_s << number(1);
        QTest::newRow("select in capitals")
            << u"SELECT 3 CASE 3: 'x' DEFAULT: 'y'"_s << QVariant(u"x"_s);
        QTest::newRow("select inside if")
            << u"if true then select 1 case 1: 'um' default: 'outro' else 'não'"_s
            << QVariant(u"um"_s);
        // Only the result of the matching case is evaluated; case 2 holds 1 / 0 and does not
        // raise.
        QTest::newRow("select evaluates the chosen result only")
            << u"select 1 case 2: 1 / 0 case 1: 'um'"_s << QVariant(u"um"_s);

        // in
        QTest::newRow("in a list") << u"3 in [1, 2, 3]"_s << QVariant(true);
        // in takes either a bracketed list or a to range, and, like select, compares texts case by
        // case.
        QTest::newRow("not in a list") << u"4 in [1, 2, 3]"_s << QVariant(false);
        QTest::newRow("in a range") << u"3 in 1 to 5"_s << QVariant(true);
        QTest::newRow("in a range includes its ends") << u"5 in 1 to 5"_s << QVariant(true);
        // 5.5 lies past the upper end of 1 to 5, so the test is false.
        QTest::newRow("past a range") << u"5.5 in 1 to 5"_s << QVariant(false);
        QTest::newRow("date in a range")
            << u"{Vendas.Data} in #2024-03-01# to #2024-03-31#"_s << QVariant(true);
        QTest::newRow("date in a list")
            << u"#2024-04-01# in [#2024-03-01#, {Vendas.Data}]"_s << QVariant(false);
        QTest::newRow("text in a range") << u"'b' in 'a' to 'c'"_s << QVariant(true);
        QTest::newRow("text in a list") << u"'SP' in ['RJ', 'SP']"_s << QVariant(true);
        QTest::newRow("texts in a list are case-sensitive")
            << u"'sp' in ['RJ', 'SP']"_s << QVariant(false);
        // Null is in no list and in no range; both give false rather than null.
        QTest::newRow("null is in nothing") << u"{Vendas.Nulo} in [1, 2]"_s << QVariant(false);
        QTest::newRow("null is in no range") << u"{Vendas.Nulo} in 1 to 2"_s << QVariant(false);
        // not 3 in [1, 2] reads as not (3 in [1, 2]), giving true.
        QTest::newRow("in binds tighter than not") << u"not 3 in [1, 2]"_s << QVariant(true);
        // The sum is formed first, (1 + 2) in [3], and the and comes last.
        QTest::newRow("in binds looser than +") << u"1 + 2 in [3] and true"_s << QVariant(true);
        QTest::newRow("in binds looser than &") << u"'a' & 'b' in ['ab']"_s << QVariant(true);
        QTest::newRow("in a list of expressions")
            << u"2 in [1, {Vendas.Quantidade} - 1]"_s << QVariant(true);
        // Split keeps the blanks around each piece, so '  Ana Souza ' matches the untrimmed field
        // exactly.
        QTest::newRow("in a split text")
            << u"{Vendas.Cliente} in Split('x,  Ana Souza ', ',')"_s << QVariant(true);
        QTest::newRow("in compared") << u"(3 in [3]) = true"_s << QVariant(true);

        // text functions
        QTest::newRow("ToText default") << u"ToText(1234.567)"_s << QVariant(u"1.234,57"_s);
        // ToText with no second argument writes two decimals, rounding 1234.567 to 1.234,57. A
        // number as the second argument sets the decimals, and a text sets a pattern.
        QTest::newRow("ToText 0 decimals") << u"ToText(1234.567, 0)"_s << QVariant(u"1.235"_s);
        QTest::newRow("ToText 1 decimal") << u"ToText(1234.5, 1)"_s << QVariant(u"1.234,5"_s);
        QTest::newRow("ToText pattern")
            << u"ToText(1234.5, '#,##0.00')"_s << QVariant(u"1.234,50"_s);
        // The minus sign goes in front of the whole pattern, currency text included.
        QTest::newRow("ToText currency")
            << u"ToText(-1234.5, 'R$ #,##0.00')"_s << QVariant(u"-R$ 1.234,50"_s);
        // Halves round away from zero, in both directions: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("ToText half away from zero") << u"ToText(2.5, 0)"_s << QVariant(u"3"_s);
        QTest::newRow("ToText negative half") << u"ToText(-2.5, '0')"_s << QVariant(u"-3"_s);
        QTest::newRow("ToText date") << u"ToText(#2024-03-05#)"_s << QVariant(u"05/03/2024"_s);
        // Single quotes inside a date pattern keep literal text, and MMMM writes the month name in
        // Portuguese.
        QTest::newRow("ToText date pattern") << u"ToText(#2024-03-05#, \"d 'de' MMMM 'de' yyyy\")"_s
                                             << QVariant(u"5 de março de 2024"_s);
        // A boolean is written as Verdadeiro or its counterpart, and function names match in any
        // case.
        QTest::newRow("ToText boolean") << u"totext(true)"_s << QVariant(u"Verdadeiro"_s);
        QTest::newRow("ToText null") << u"ToText({Vendas.Nulo})"_s << QVariant(u""_s);
        QTest::newRow("Left") << u"Left('Relatório', 3)"_s << QVariant(u"Rel"_s);
        QTest::newRow("Left past the end") << u"Left('abc', 10)"_s << QVariant(u"abc"_s);
        QTest::newRow("Right") << u"Right('Relatório', 4)"_s << QVariant(u"ório"_s);
        // Mid counts from 1: it starts at the 2nd character and takes 3, giving bcd.
        QTest::newRow("Mid") << u"Mid('abcdef', 2, 3)"_s << QVariant(u"bcd"_s);
        QTest::newRow("Mid to the end") << u"Mid('abcdef', 4)"_s << QVariant(u"def"_s);
        // A start past the end gives an empty text; a start of 0 is an error in errors_data.
        QTest::newRow("Mid past the end") << u"Mid('abc', 10)"_s << QVariant(u""_s);
        // Len counts characters, so 'ação' with its accented letters is 4.
        QTest::newRow("Len") << u"Len('ação')"_s << number(4);
        QTest::newRow("UpperCase") << u"UpperCase('ação')"_s << QVariant(u"AÇÃO"_s);
        QTest::newRow("LowerCase") << u"LowerCase('ÁRVORE')"_s << QVariant(u"árvore"_s);
        QTest::newRow("Trim") << u"Trim('  a b  ')"_s << QVariant(u"a b"_s);
        // Replacing with an empty text removes every match: 1.234,56 becomes 1234,56.
        QTest::newRow("Replace") << u"Replace('1.234,56', '.', '')"_s << QVariant(u"1234,56"_s);
        // An empty search text matches nothing, and the text comes back unchanged.
        QTest::newRow("Replace nothing") << u"Replace('aaa', '', 'x')"_s << QVariant(u"aaa"_s);
        QTest::newRow("InStr") << u"InStr('abcabc', 'c')"_s << number(3);
        // With three arguments the start position comes first, and the result is still counted
        // from the start of the whole text, so the second c is at 6.
        QTest::newRow("InStr from a position") << u"InStr(4, 'abcabc', 'c')"_s << number(6);
        QTest::newRow("InStr not found") << u"InStr('abc', 'x')"_s << number(0);
        // Searching for an empty text gives 0, the same as not found.
        QTest::newRow("InStr of an empty text") << u"InStr('abc', '')"_s << number(0);
        QTest::newRow("InStr from past the end") << u"InStr(10, 'abc', 'a')"_s << number(0);
        QTest::newRow("InStr is case-sensitive") << u"InStr('Ação', 'ÇÃO')"_s << number(0);
        QTest::newRow("InStrRev") << u"InStrRev('abcabc', 'c')"_s << number(6);
        // The third argument of InStrRev limits where a match may end. 'bc' occurs at 2 and at 5,
        // but the one at 5 ends at 6, past the limit of 5, so 2 is returned.
        QTest::newRow("InStrRev within a start") << u"InStrRev('abcabc', 'bc', 5)"_s << number(2);
        QTest::newRow("InStrRev not found") << u"InStrRev('abc', 'x')"_s << number(0);
        QTest::newRow("ProperCase")
            << u"ProperCase('JOÃO da silva')"_s << QVariant(u"João Da Silva"_s);
        // A letter is capitalised after a blank, an apostrophe, a hyphen or a comma, but the ª
        // following a digit stays as it is.
        QTest::newRow("ProperCase after punctuation")
            << u"ProperCase(\"d'ávila-souza, 3ª via\")"_s << QVariant(u"D'Ávila-Souza, 3ª Via"_s);
        QTest::newRow("Space") << u"'a' & Space(3) & 'b'"_s << QVariant(u"a   b"_s);
        QTest::newRow("Space(0)") << u"Space(0)"_s << QVariant(u""_s);
        QTest::newRow("ReplicateString") << u"ReplicateString('ab', 3)"_s << QVariant(u"ababab"_s);
        QTest::newRow("ReplicateString none") << u"ReplicateString('ab', 0)"_s << QVariant(u""_s);
        // Split keeps empty pieces, so 'a;b;;c' gives a, b, an empty text and c, and [2] reads the
        // 2nd of them, counting from 1.
        QTest::newRow("Split and index") << u"Split('a;b;;c', ';')[2]"_s << QVariant(u"b"_s);
        QTest::newRow("Split keeps empty pieces")
            << u"Split('a;b;;c', ';')[3]"_s << QVariant(u""_s);
        // An index past the end gives null for a list and an empty text for a text, as the rows
        // below show.
        QTest::newRow("index past the end of a list") << u"Split('a;b', ';')[5]"_s << QVariant();
        QTest::newRow("index computed") << u"Split('a b c', ' ')[1 + 1]"_s << QVariant(u"b"_s);
        QTest::newRow("index of a list literal") << u"[10, 20, 30][2]"_s << number(20);
        QTest::newRow("index of a text") << u"'Relatório'[1]"_s << QVariant(u"R"_s);
        // The field starts with two blanks, so its 3rd character is A.
        QTest::newRow("index of a text field") << u"{Vendas.Cliente}[3]"_s << QVariant(u"A"_s);
        QTest::newRow("index past the end of a text") << u"'abc'[10]"_s << QVariant(u""_s);
        QTest::newRow("index of null") << u"{Vendas.Nulo}[1]"_s << QVariant();
        QTest::newRow("Join") << u"Join(Split('a;b;;c', ';'), '-')"_s << QVariant(u"a-b--c"_s);
        // Join writes each item as & would: numbers with two decimals, dates as dd/MM/yyyy, and
        // null as nothing between its separators.
        QTest::newRow("Join writes values as & does")
            << u"Join([1, 2.5, #2024-03-05#, {Vendas.Nulo}, 'x'], ' / ')"_s
            << QVariant(u"1,00 / 2,50 / 05/03/2024 /  / x"_s);
        // Splitting an empty text gives no items, so both Joins give an empty text. Len gives 0,
        // which & writes as 0,00.
        QTest::newRow("Split of an empty text has no items")
            << u"Join(Split('', ';'), '-') & Len(Join([], ''))"_s << QVariant(u"0,00"_s);
        // Splitting by an empty text leaves the text as a single item.
        QTest::newRow("Split by nothing") << u"Join(Split('abc', ''), '-')"_s << QVariant(u"abc"_s);
        // ToNumber accepts both the Brazilian and the plain style, choosing which mark separates
        // decimals from the text itself.
        QTest::newRow("ToNumber Brazilian") << u"ToNumber('1.234,56')"_s << number(1234.56);
        QTest::newRow("ToNumber plain") << u"ToNumber('1234.56')"_s << number(1234.56);
        QTest::newRow("ToNumber with blanks and sign")
            << u"ToNumber(' -1.234.567,8 ')"_s << number(-1234567.8);
        QTest::newRow("ToNumber decimal comma") << u"ToNumber('1,5')"_s << number(1.5);
        // A lone point before three digits reads as a thousands mark in 1.234, giving 1234, yet
        // the next row reads 0.125 as a fraction; these two rows fix that distinction.
        QTest::newRow("ToNumber thousands") << u"ToNumber('1.234')"_s << number(1234);
        QTest::newRow("ToNumber lone point") << u"ToNumber('0.125')"_s << number(0.125);
        // With both marks present, the last one separates the decimals: 1,234.5 gives 1234.5.
        QTest::newRow("ToNumber grouped with commas") << u"ToNumber('1,234.5')"_s << number(1234.5);
        QTest::newRow("ToNumber fraction only") << u"ToNumber(',5')"_s << number(0.5);
        QTest::newRow("ToNumber of a number") << u"ToNumber(12)"_s << number(12);
        // ToNumber passes numbers through unchanged, turns true into 1 and gives null for null.
        QTest::newRow("ToNumber of a boolean") << u"ToNumber(true)"_s << number(1);
        QTest::newRow("ToNumber of null") << u"ToNumber({Vendas.Nulo})"_s << QVariant();
        // Val reads the number at the start of the text and ignores the rest; text with no number
        // at the start gives 0 instead of an error.
        QTest::newRow("Val with trailing text") << u"Val('12abc')"_s << number(12);
        QTest::newRow("Val Brazilian with a unit") << u"Val('1.234,56 kg')"_s << number(1234.56);
        QTest::newRow("Val with blanks and sign") << u"Val('  -3,5x')"_s << number(-3.5);
        QTest::newRow("Val of no number") << u"Val('abc')"_s << number(0);
        QTest::newRow("Val of an empty text") << u"Val('')"_s << number(0);
        // The second point cannot continue 1.234,56, so reading stops there at 1234.56.
        QTest::newRow("Val stops where the number stops")
            << u"Val('1.234,56.7')"_s << number(1234.56);
        QTest::newRow("Val with a trailing point") << u"Val('5.')"_s << number(5);
        // ToWords writes a money amount in Portuguese words, with reais for the whole part and
        // centavos for the fraction.
        QTest::newRow("ToWords")
            << u"ToWords(1234.56)"_s
            << QVariant(u"mil duzentos e trinta e quatro reais e cinquenta e seis centavos"_s);
        // An exact million takes 'de' before reais, as do the billion and trillion rows further
        // down.
        QTest::newRow("ToWords million")
            << u"ToWords(1000000)"_s << QVariant(u"um milhão de reais"_s);
        QTest::newRow("ToWords one centavo") << u"ToWords(0.01)"_s << QVariant(u"um centavo"_s);
        QTest::newRow("ToWords zero") << u"ToWords(0)"_s << QVariant(u"zero reais"_s);
        QTest::newRow("ToWords one") << u"ToWords(1)"_s << QVariant(u"um real"_s);
        QTest::newRow("ToWords one and one")
            << u"ToWords(1.01)"_s << QVariant(u"um real e um centavo"_s);
        QTest::newRow("ToWords hundred") << u"ToWords(100)"_s << QVariant(u"cem reais"_s);
        QTest::newRow("ToWords hundred and one")
            << u"ToWords(101)"_s << QVariant(u"cento e um reais"_s);
        QTest::newRow("ToWords thousand") << u"ToWords(1000)"_s << QVariant(u"mil reais"_s);
        QTest::newRow("ToWords millions and thousands")
            << u"ToWords(2500000.10)"_s
            << QVariant(u"dois milhões e quinhentos mil reais e dez centavos"_s);
        QTest::newRow("ToWords negative")
            << u"ToWords(-15.5)"_s << QVariant(u"menos quinze reais e cinquenta centavos"_s);
        // 0.999 rounds to 1.00 first, so only 'um real' is written, with no centavos.
        QTest::newRow("ToWords rounds to centavos")
            << u"ToWords(0.999)"_s << QVariant(u"um real"_s);
        // -0.004 rounds to zero centavos, and the result carries no 'menos'.
        QTest::newRow("ToWords of less than half a centavo")
            << u"ToWords(-0.004)"_s << QVariant(u"zero reais"_s);
        QTest::newRow("ToWords thousand and hundred")
            << u"ToWords(1100)"_s << QVariant(u"mil e cem reais"_s);
        QTest::newRow("ToWords thousand and one")
            << u"ToWords(1001)"_s << QVariant(u"mil e um reais"_s);
        QTest::newRow("ToWords fourteen and twenty-one")
            << u"ToWords(14) & ', ' & ToWords(21)"_s
            << QVariant(u"quatorze reais, vinte e um reais"_s);
        QTest::newRow("ToWords billions")
            << u"ToWords(2000000000)"_s << QVariant(u"dois bilhões de reais"_s);
        QTest::newRow("ToWords million and centavos")
            << u"ToWords(1000000.5)"_s << QVariant(u"um milhão de reais e cinquenta centavos"_s);
        // A thousand group after a million group is joined with 'e' when the groups below it are
        // zero.
        QTest::newRow("ToWords million and a thousand")
            << u"ToWords(1001000)"_s << QVariant(u"um milhão e mil reais"_s);
        QTest::newRow("ToWords every group")
            << u"ToWords(1234567.89)"_s
            << QVariant(u"um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete "
                        u"reais e oitenta e nove centavos"_s);
        // 1.005 rounds to 1.01 here, the same as Round(1.005, 2) gives further down, so both must
        // round the same way.
        QTest::newRow("ToWords rounds as Round does")
            << u"ToWords(1.005)"_s << QVariant(u"um real e um centavo"_s);
        QTest::newRow("ToWords billions and centavos")
            << u"ToWords(123456789012.99)"_s
            << QVariant(
                   u"cento e vinte e três bilhões quatrocentos e cinquenta e seis milhões "
                   u"setecentos e oitenta e nove mil e doze reais e noventa e nove centavos"_s);
        // The largest group written is trillions; 10^15 is refused in errors_data.
        QTest::newRow("ToWords trillions")
            << u"ToWords(100000000000000)"_s << QVariant(u"cem trilhões de reais"_s);
        QTest::newRow("ToWords of null") << u"ToWords({Vendas.Nulo})"_s << QVariant();
        QTest::newRow("function names ignore case")
            << u"LEFT('abc', 1) & upperCASE('x')"_s << QVariant(u"aX"_s);

        // number functions
        QTest::newRow("Round half up") << u"Round(2.5)"_s << number(3);
        // Round with no second argument rounds to a whole number, halves away from zero.
        QTest::newRow("Round half away from zero") << u"Round(-2.5)"_s << number(-3);
        // 2.675 and 1.005 are stored as doubles slightly below the written half, so these rows
        // require rounding the value as written; a plain multiply, add 0.5 and floor would give
        // 2.67 and 1.00.
        QTest::newRow("Round 2.675") << u"Round(2.675, 2)"_s << number(2.68);
        QTest::newRow("Round 1.005") << u"Round(1.005, 2)"_s << number(1.01);
        // A negative count rounds to the left of the point: -2 rounds to hundreds, so 1234.5678
        // gives 1200.
        QTest::newRow("Round to hundreds") << u"Round(1234.5678, -2)"_s << number(1200);
        QTest::newRow("Truncate") << u"Truncate(2.99)"_s << number(2);
        QTest::newRow("Truncate negative") << u"Truncate(-2.99)"_s << number(-2);
        // 0.29 * 100 is 28.999999999999996 in doubles, so this row requires Truncate to keep 0.29
        // instead of cutting it to 0.28.
        QTest::newRow("Truncate 0.29") << u"Truncate(0.29, 2)"_s << number(0.29);
        QTest::newRow("Abs") << u"Abs(-3)"_s << number(3);
        QTest::newRow("Remainder") << u"Remainder(7, 3)"_s << number(1);
        QTest::newRow("Remainder keeps the dividend's sign") << u"Remainder(-7, 3)"_s << number(-1);
        QTest::newRow("Remainder of fractions") << u"Remainder(7.5, 2)"_s << number(1.5);
        QTest::newRow("Int") << u"Int(2.7)"_s << number(2);
        // Int rounds down, so -2.5 gives -3, while Truncate cuts toward zero and gives -2 for
        // -2.99.
        QTest::newRow("Int rounds down") << u"Int(-2.5)"_s << number(-3);
        QTest::newRow("Sqr") << u"Sqr(16)"_s << number(4);
        QTest::newRow("Power") << u"Power(2, 10)"_s << number(1024);
        // Fractional and negative exponents are accepted, so Power(9, 0.5) is 3 and Power(2, -1)
        // is 0.5.
        QTest::newRow("Power fraction") << u"Power(9, 0.5)"_s << number(3);
        QTest::newRow("Power negative") << u"Power(2, -1)"_s << number(0.5);

        // dates
        QTest::newRow("Date of parts") << u"Date(2024, 2, 29)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("Date of date-time")
            << u"Date(#2024-03-15 10:30#)"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("Date of text") << u"Date('15/03/2024')"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("date-time literal")
            << u"#2024-03-15 10:30#"_s << QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
        QTest::newRow("Year") << u"Year(#2024-03-15#)"_s << number(2024);
        QTest::newRow("Month") << u"Month(#2024-03-15#)"_s << number(3);
        QTest::newRow("Day") << u"Day(#2024-03-15 23:59#)"_s << number(15);
        // Adding a month to the 31st lands on the last day of the shorter month, 29 in the leap
        // February of 2024; the next row does the same for 29 February plus a year.
        QTest::newRow("DateAdd month to a short month")
            << u"DateAdd('m', 1, #2024-01-31#)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("DateAdd year from 29 Feb")
            << u"DateAdd('yyyy', 1, #2024-02-29#)"_s << QVariant(QDate(2025, 2, 28));
        QTest::newRow("DateAdd negative days")
            << u"DateAdd('d', -1, #2024-03-01#)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("DateAdd weeks")
            << u"DateAdd('ww', 2, #2024-03-01#)"_s << QVariant(QDate(2024, 3, 15));
        // Adding hours to a plain date turns the result into a date-time, here 2024-03-01 02:00.
        QTest::newRow("DateAdd hours") << u"DateAdd('h', 2, #2024-03-01#)"_s
                                       << QVariant(QDateTime(QDate(2024, 3, 1), QTime(2, 0)));
        QTest::newRow("DateDiff days")
            << u"DateDiff('d', #2024-01-01#, #2024-03-01#)"_s << number(60);
        // 'm' counts month boundaries crossed, so 31 January to 1 February is 1 even though only a
        // day passes; 'yyyy' works the same way with years.
        QTest::newRow("DateDiff months counts boundaries")
            << u"DateDiff('m', #2024-01-31#, #2024-02-01#)"_s << number(1);
        QTest::newRow("DateDiff years")
            << u"DateDiff('yyyy', #2023-12-31#, #2024-01-01#)"_s << number(1);
        // 2024-03-10 is a Sunday, as the DayOfWeek rows confirm, and 'ww' counts the Sundays
        // crossed: Saturday to Sunday is 1, while Sunday to the following Saturday is 0.
        QTest::newRow("DateDiff ww across a Sunday")
            << u"DateDiff('ww', #2024-03-09#, #2024-03-10#)"_s << number(1);
        QTest::newRow("DateDiff ww within a week")
            << u"DateDiff('ww', #2024-03-10#, #2024-03-16#)"_s << number(0);
        QTest::newRow("DateDiff backwards")
            << u"DateDiff('d', #2024-03-01#, #2024-02-28#)"_s << number(-2);
        // Month and weekday names are in Portuguese, and a true second argument gives the short
        // form.
        QTest::newRow("MonthName") << u"MonthName(1)"_s << QVariant(u"janeiro"_s);
        QTest::newRow("MonthName abbreviated") << u"MonthName(3, true)"_s << QVariant(u"mar"_s);
        QTest::newRow("MonthName not abbreviated")
            << u"MonthName(12, false)"_s << QVariant(u"dezembro"_s);
        QTest::newRow("MonthName of a date")
            << u"MonthName(Month({Vendas.Data}))"_s << QVariant(u"março"_s);
        // Weekdays are numbered from 1 for Sunday up to 7 for Saturday.
        QTest::newRow("WeekdayName") << u"WeekdayName(1)"_s << QVariant(u"domingo"_s);
        QTest::newRow("WeekdayName Monday") << u"WeekdayName(2)"_s << QVariant(u"segunda-feira"_s);
        QTest::newRow("WeekdayName abbreviated") << u"WeekdayName(7, true)"_s << QVariant(u"sáb"_s);
        QTest::newRow("DayOfWeek Sunday") << u"DayOfWeek(#2024-03-10#)"_s << number(1);
        QTest::newRow("DayOfWeek Saturday") << u"DayOfWeek(#2024-03-16 10:00#)"_s << number(7);
        QTest::newRow("WeekdayName of a date")
            << u"WeekdayName(DayOfWeek(#2024-03-15#))"_s << QVariant(u"sexta-feira"_s);
        QTest::newRow("DateSerial") << u"DateSerial(2024, 2, 29)"_s << QVariant(QDate(2024, 2, 29));
        // DateSerial carries parts that are out of range: month 13 is January of the next year,
        // and day 0 is the last day of the month before.
        QTest::newRow("DateSerial month past the year")
            << u"DateSerial(2024, 13, 1)"_s << QVariant(QDate(2025, 1, 1));
        QTest::newRow("DateSerial day zero")
            << u"DateSerial(2024, 3, 0)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("DateSerial month zero")
            << u"DateSerial(2024, 0, 1)"_s << QVariant(QDate(2023, 12, 1));
        QTest::newRow("DateSerial day past the month")
            << u"DateSerial(2024, 1, 32)"_s << QVariant(QDate(2024, 2, 1));
        QTest::newRow("TimeSerial") << u"TimeSerial(10, 30, 0)"_s << QVariant(QTime(10, 30));
        // TimeSerial carries minutes into hours as well: 90 minutes is 1:30, so the result is
        // 01:30:30.
        QTest::newRow("TimeSerial minutes past the hour")
            << u"TimeSerial(0, 90, 30)"_s << QVariant(QTime(1, 30, 30));
        // 13 * 10000 + 45 * 100 + 10 = 134510, which checks all three parts in one number.
        QTest::newRow("Hour Minute Second")
            << u"Hour(TimeSerial(13, 45, 10)) * 10000 + Minute(TimeSerial(13, 45, 10)) * 100 "
               u"+ Second(TimeSerial(13, 45, 10))"_s
            << number(134510);
        QTest::newRow("Hour of a date-time") << u"Hour(#2024-03-15 10:30#)"_s << number(10);
        QTest::newRow("Minute of a date") << u"Minute(#2024-03-15#)"_s << number(0);
        // sampleContext sets no date, so the fixed 2024-03-15 in these rows must come from
        // FakeFormulaContext itself, which keeps them independent of the real clock. The name may
        // be written with or without empty parentheses.
        QTest::newRow("CurrentDate") << u"CurrentDate"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("CurrentDate()") << u"CurrentDate()"_s << QVariant(QDate(2024, 3, 15));
        // A number added to a date on either side counts days, and a date minus a date gives the
        // days between them as a number.
        QTest::newRow("date plus days") << u"#2024-02-28# + 2"_s << QVariant(QDate(2024, 3, 1));
        QTest::newRow("days plus date") << u"1 + #2024-02-28#"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("date minus date") << u"#2024-03-15# - #2024-03-01#"_s << number(14);

        // nulls
        QTest::newRow("null in arithmetic") << u"{Vendas.Nulo} + 1"_s << QVariant();
        // Null passes through arithmetic and functions as null, but IsNull also recognises the
        // typed null held by Vendas.TextoNulo.
        QTest::newRow("IsNull of null") << u"IsNull({Vendas.Nulo})"_s << QVariant(true);
        QTest::newRow("IsNull of a typed SQL null")
            << u"isnull({Vendas.TextoNulo})"_s << QVariant(true);
        QTest::newRow("IsNull of a value") << u"IsNull({Vendas.Valor})"_s << QVariant(false);
        // Any comparison with null is false, including = and <>, so null equals not even itself.
        QTest::newRow("null equals nothing")
            << u"{Vendas.Nulo} = {Vendas.Nulo}"_s << QVariant(false);
        QTest::newRow("null is not unequal either") << u"{Vendas.Nulo} <> 1"_s << QVariant(false);
        QTest::newRow("null concatenates as empty")
            << u"'a' & {Vendas.Nulo} & 'b'"_s << QVariant(u"ab"_s);
        QTest::newRow("function of null") << u"Left({Vendas.Nulo}, 2)"_s << QVariant();
        QTest::newRow("null condition takes else")
            << u"if {Vendas.Nulo} > 1 then 'x' else 'y'"_s << QVariant(u"y"_s);
        // The comparison with null gives false, so its not is true.
        QTest::newRow("not of a null comparison") << u"not ({Vendas.Nulo} > 1)"_s << QVariant(true);

        // references
        QTest::newRow("field") << u"{Vendas.Valor} * {Vendas.Quantidade}"_s << number(301.5);
        // Blanks inside the braces are ignored, and the field is read as 100.5; the row above
        // computes 100.5 * 3 = 301.5.
        QTest::newRow("field with blanks in braces") << u"{ Vendas.Valor }"_s << number(100.5);
        QTest::newRow("boolean field")
            << u"if {Vendas.Pago} then 'pago' else 'aberto'"_s << QVariant(u"pago"_s);
        QTest::newRow("date field") << u"{Vendas.Data} >= {?Inicio}"_s << QVariant(true);
        QTest::newRow("parameter") << u"{Vendas.Valor} * (1 - {?Desconto})"_s << number(90.45);
        QTest::newRow("missing parameter is null") << u"{?Outro}"_s << QVariant();
        QTest::newRow("formula") << u"{@Base} + 1"_s << number(21);
        // The referenced formula is evaluated through the context, and its result behaves like any
        // other value.
        QTest::newRow("formula of a field") << u"Len({@Nome})"_s << number(9);
        QTest::newRow("page N of M")
            << u"'Página ' & ToText(PageNumber, 0) & ' de ' & ToText(TotalPageCount, 0)"_s
            << QVariant(u"Página 3 de 7"_s);
        // Adding 0 keeps the result a number, so this row checks that RecordNumber yields 42 as a
        // double.
        QTest::newRow("record number") << u"RecordNumber + 0"_s << number(42);
        QTest::newRow("group number not given") << u"GroupNumber"_s << QVariant();
        // With no print date given, PrintDate takes the current date.
        QTest::newRow("print date falls back to the current date")
            << u"PrintDate"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("summary") << u"Sum({Vendas.Valor}) / 2"_s << number(500);
        // The second argument of Sum does not change which result is taken: the two summaries give
        // 1000 + 7.
        QTest::newRow("two summaries")
            << u"Sum({Vendas.Valor}, {Vendas.Cliente}) + Count({Vendas.Valor})"_s << number(1007);
    }

    // Every row is parsed under the name @Teste, which is also the name the error messages quote.
    void values()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        FakeFormulaContext context = sampleContext();
        const QVariant actual = engine::Formula::parse(u"@Teste"_s, text).evaluate(context);
        // Types are compared first, so an int, a text or null can never pass where a double is
        // expected.
        QCOMPARE(actual.typeId(), expected.typeId());
        // Doubles are compared to within 1e-9, and a failure prints the actual value with 17
        // significant digits.
        if (expected.typeId() == QMetaType::Double)
            QVERIFY2(std::abs(actual.toDouble() - expected.toDouble()) < 1e-9,
                     qPrintable(QString::number(actual.toDouble(), 'g', 17)));
        else
            QCOMPARE(actual, expected);
    }

    // Each row pairs a formula text with the full message it must raise. Positions count
    // characters from 1, so in '1 + 2 / 0' position 7 is the '/'.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");

        // Shared start of every evaluation message, quoting the formula name used in errors().
        const QString head = u"Erro ao avaliar a fórmula '@Teste' "_s;
        QTest::newRow("division by zero")
            << u"1 + 2 / 0"_s << head + u"na posição 7: divisão por zero"_s;
        // Position 3 is the m of mod, the operator that divides.
        QTest::newRow("mod by zero") << u"5 mod 0"_s << head + u"na posição 3: divisão por zero"_s;
        // A text that doubles at every call is stopped before it takes all memory.
        QString doubling = u"\"ab\""_s;
        // "ab" has one a, and each Replace doubles the a's, so after k replacements the text holds
        // 2^k + 1 characters. The 20th replacement from the inside makes 1,048,577, one past the
        // limit. That call is the 3rd from the outside, and each 'Replace(' is 8 characters, so it
        // starts at position 17.
        for (int i = 0; i < 22; ++i)
            doubling = u"Replace("_s + doubling + u", \"a\", \"aa\")"_s;
        QTest::newRow("text past a million characters")
            << doubling
            << head +
                   u"na posição 17: Replace: o texto resultante passaria de 1.048.576 caracteres"_s;
        // Type errors on an operator point at the operator: position 5 is the '*'.
        QTest::newRow("text times number")
            << u"\"a\" * 2"_s
            << head +
                   u"na posição 5: tipo incorreto: o operador '*' não se aplica a texto e número"_s;
        QTest::newRow("text plus number")
            << u"'a' + 1"_s
            << head +
                   u"na posição 5: tipo incorreto: o operador '+' não se aplica a texto e número"_s;
        // A sign applied to a text is reported at position 1, where the minus stands.
        QTest::newRow("minus a text")
            << u"-'a'"_s
            << head +
                   u"na posição 1: tipo incorreto: o sinal '-' espera um número, recebeu texto"_s;
        // The field takes 16 characters and a blank follows, so the '=' is at 18.
        QTest::newRow("text against number")
            << u"{Vendas.Cliente} = 1"_s
            << head + u"na posição 18: tipo incorreto: não é possível comparar texto com número"_s;
        QTest::newRow("number as condition")
            << u"if 1 then 2 else 3"_s
            << head +
                   u"na posição 1: tipo incorreto: a condição do 'if' deve ser verdadeira ou falsa, recebeu número"_s;
        // For and, the position points at the operand that is not a boolean, the 1 at position 10,
        // not at the keyword.
        QTest::newRow("number in and")
            << u"true and 1"_s
            << head +
                   u"na posição 10: tipo incorreto: 'and' espera verdadeiro ou falso, recebeu número"_s;
        QTest::newRow("unknown function")
            << u"Foo(1)"_s << head + u"na posição 1: função desconhecida 'Foo'"_s;
        QTest::newRow("unknown name")
            << u"1 + Totl"_s << head + u"na posição 5: nome desconhecido 'Totl'"_s;
        // A type error on an argument points at that argument: the 5 is at position 6.
        QTest::newRow("Left of a number")
            << u"Left(5, 1)"_s
            << head +
                   u"na posição 6: tipo incorreto: Left espera um texto no argumento 1, recebeu número"_s;
        // Errors about an argument's value, rather than its type, point at the start of the call,
        // position 1.
        QTest::newRow("negative length")
            << u"Right('abc', -1)"_s
            << head + u"na posição 1: Right: o tamanho não pode ser negativo"_s;
        QTest::newRow("Mid from zero")
            << u"Mid('abc', 0)"_s
            << head + u"na posição 1: Mid: a posição inicial deve ser 1 ou mais"_s;
        // Date refuses an impossible day instead of carrying it over as DateSerial does.
        QTest::newRow("impossible date")
            << u"Date(2024, 2, 30)"_s
            << head + u"na posição 1: Date: data inválida (2024, 2, 30)"_s;
        QTest::newRow("text that is not a date")
            << u"Date('ontem')"_s << head + u"na posição 1: Date: o texto 'ontem' não é uma data"_s;
        QTest::newRow("unknown interval")
            << u"DateAdd('x', 1, #2024-01-01#)"_s
            << head +
                   u"na posição 1: DateAdd: intervalo desconhecido 'x' (use \"yyyy\", \"q\", \"m\", \"d\", \"ww\", \"h\", \"n\" ou \"s\")"_s;
        // Round takes between -15 and 15 decimals; 99 is outside that range.
        QTest::newRow("too many decimals")
            << u"Round(1, 99)"_s
            << head +
                   u"na posição 1: Round: o número de casas decimais deve estar entre -15 e 15"_s;
        QTest::newRow("IIf condition")
            << u"IIf(1, 2, 3)"_s
            << head +
                   u"na posição 1: tipo incorreto: a condição de IIf deve ser verdadeira ou falsa, recebeu número"_s;
        // Position 17 is the case value 1 that cannot be compared with the text 'a'; a range of
        // numbers is reported at the same place.
        QTest::newRow("select of a text against numbers")
            << u"select 'a' case 1: 2"_s
            << head + u"na posição 17: tipo incorreto: não é possível comparar texto com número"_s;
        QTest::newRow("select against a range of numbers")
            << u"select 'a' case 1 to 3: 2"_s
            << head + u"na posição 17: tipo incorreto: não é possível comparar texto com número"_s;
        QTest::newRow("in something that is not a list")
            << u"3 in 5"_s
            << head +
                   u"na posição 6: tipo incorreto: 'in' espera uma lista, como [1, 2], ou um intervalo, como 1 to 5, recebeu número"_s;
        // Here the position is 5, the in itself, not the list item.
        QTest::newRow("text in a list of numbers")
            << u"'a' in [1, 2]"_s
            << head + u"na posição 5: tipo incorreto: não é possível comparar texto com número"_s;
        // A list may be used inside a formula but cannot be its final result.
        QTest::newRow("a list as the result")
            << u"Split('a;b', ';')"_s
            << head + u"na posição 1: o resultado é uma lista; use Join para fazer dela um texto"_s;
        QTest::newRow("a list in a concatenation")
            << u"'x' & [1, 2]"_s
            << head +
                   u"na posição 7: tipo incorreto: '&' não junta os itens de uma lista (use Join), recebeu lista"_s;
        QTest::newRow("a list in ToText")
            << u"ToText(Split('a', ';'))"_s
            << head +
                   u"na posição 8: tipo incorreto: ToText espera um número, texto, data ou booleano (uma lista vira texto com Join) no argumento 1, recebeu lista"_s;
        // Position 7 is the opening bracket of the index.
        QTest::newRow("index zero")
            << u"[1, 2][0]"_s
            << head + u"na posição 7: o índice entre [ ] deve ser 1 ou mais, recebeu 0"_s;
        QTest::newRow("index of a number")
            << u"5[1]"_s
            << head +
                   u"na posição 2: tipo incorreto: só um texto ou uma lista aceita um índice entre [ ], recebeu número"_s;
        // Position 7 is the index expression 'a' itself, right after the bracket.
        QTest::newRow("index that is a text")
            << u"'abc'['a']"_s
            << head +
                   u"na posição 7: tipo incorreto: o índice entre [ ] deve ser um número, recebeu texto"_s;
        QTest::newRow("Join of a text")
            << u"Join('a', ',')"_s
            << head +
                   u"na posição 6: tipo incorreto: Join espera uma lista no argumento 1, recebeu texto"_s;
        // The 2nd item of the list literal is itself a list, and Join cannot write it.
        QTest::newRow("Join of a list of lists")
            << u"Join([1, Split('a', ';')], ',')"_s
            << head + u"na posição 1: Join: o item 2 é uma lista, que não vira texto"_s;
        QTest::newRow("InStr from zero")
            << u"InStr(0, 'abc', 'a')"_s
            << head + u"na posição 1: InStr: a posição inicial deve ser 1 ou mais"_s;
        // With two arguments InStr takes the text and the search text, so the number 1 at position
        // 7 is the wrong type for argument 1.
        QTest::newRow("InStr of a number")
            << u"InStr(1, 'a')"_s
            << head +
                   u"na posição 7: tipo incorreto: InStr espera um texto no argumento 1, recebeu número"_s;
        QTest::newRow("Space negative")
            << u"Space(-1)"_s << head + u"na posição 1: Space: o tamanho não pode ser negativo"_s;
        // 2,000,000 blanks would pass the limit of 1,048,576 characters, and so would 'ab'
        // repeated 600,000 times, which is 1,200,000 characters.
        QTest::newRow("Space past a million characters")
            << u"Space(2000000)"_s
            << head + u"na posição 1: Space: o texto resultante passaria de 1.048.576 caracteres"_s;
        QTest::newRow("ReplicateString past a million characters")
            << u"ReplicateString('ab', 600000)"_s
            << head +
                   u"na posição 1: ReplicateString: o texto resultante passaria de 1.048.576 caracteres"_s;
        QTest::newRow("ReplicateString negative")
            << u"ReplicateString('ab', -2)"_s
            << head +
                   u"na posição 1: ReplicateString: o número de repetições não pode ser negativo"_s;
        // ToNumber wants the whole text to be a number, while Val reads only what it can from the
        // start; the message points to Val.
        QTest::newRow("ToNumber with trailing text")
            << u"ToNumber('12abc')"_s
            << head +
                   u"na posição 1: ToNumber: o texto '12abc' não é um número (Val lê só o número do início)"_s;
        // Groups of digits must come in threes: '1.23,4' is refused.
        QTest::newRow("ToNumber of groups not in threes")
            << u"ToNumber('1.23,4')"_s
            << head +
                   u"na posição 1: ToNumber: o texto '1.23,4' não é um número (Val lê só o número do início)"_s;
        QTest::newRow("ToNumber of an empty text")
            << u"ToNumber('')"_s
            << head +
                   u"na posição 1: ToNumber: o texto '' não é um número (Val lê só o número do início)"_s;
        // '1' followed by 400 zeros is 10^400, beyond the double range.
        QTest::newRow("Val of a number too large")
            << u"Val('1' & ReplicateString('0', 400))"_s
            << head + u"na posição 1: Val: resultado numérico fora do intervalo"_s;
        QTest::newRow("ToNumber of a date")
            << u"ToNumber(#2024-01-01#)"_s
            << head +
                   u"na posição 10: tipo incorreto: ToNumber espera um texto, número ou booleano no argumento 1, recebeu data"_s;
        QTest::newRow("Remainder by zero")
            << u"Remainder(1, 0)"_s << head + u"na posição 1: Remainder: divisão por zero"_s;
        QTest::newRow("square root of a negative")
            << u"Sqr(-4)"_s
            << head + u"na posição 1: Sqr: não há raiz quadrada de número negativo"_s;
        // 1 / 3 is not a whole number, so a negative base has no real power.
        QTest::newRow("Power without a real result")
            << u"Power(-8, 1 / 3)"_s
            << head + u"na posição 1: Power: a potência não tem resultado real"_s;
        // 10^400 is beyond the double range.
        QTest::newRow("Power too large")
            << u"Power(10, 400)"_s
            << head + u"na posição 1: Power: resultado numérico fora do intervalo"_s;
        QTest::newRow("MonthName 13")
            << u"MonthName(13)"_s
            << head + u"na posição 1: MonthName: o mês deve estar entre 1 e 12"_s;
        QTest::newRow("WeekdayName 0")
            << u"WeekdayName(0)"_s
            << head +
                   u"na posição 1: WeekdayName: o dia da semana deve estar entre 1 (domingo) e 7 (sábado)"_s;
        QTest::newRow("MonthName abbreviated by a text")
            << u"MonthName(1, 'sim')"_s
            << head +
                   u"na posição 14: tipo incorreto: MonthName espera verdadeiro ou falso no argumento 2, recebeu texto"_s;
        QTest::newRow("DateSerial of year zero")
            << u"DateSerial(0, 1, 1)"_s
            << head + u"na posição 1: DateSerial: data inválida (0, 1, 1)"_s;
        // Hour 24 is refused, while TimeSerial(0, 90, 30) above carries its minutes; the result
        // must stay within one day.
        QTest::newRow("TimeSerial past the day")
            << u"TimeSerial(24, 0, 0)"_s
            << head +
                   u"na posição 1: TimeSerial: hora inválida (24, 0, 0): deve ficar entre 00:00:00 e 23:59:59"_s;
        QTest::newRow("Hour of a text")
            << u"Hour('10:00')"_s
            << head +
                   u"na posição 6: tipo incorreto: Hour espera uma hora, data e hora ou data no argumento 1, recebeu texto"_s;
        // 10^15 is the first value ToWords refuses.
        QTest::newRow("ToWords past its limit")
            << u"ToWords(1000000000000000)"_s
            << head + u"na posição 1: ToWords: o valor deve ficar abaixo de mil trilhões"_s;
        QTest::newRow("ToWords of a text")
            << u"ToWords('10')"_s
            << head +
                   u"na posição 9: tipo incorreto: ToWords espera um número no argumento 1, recebeu texto"_s;
        // Each operand is a 1 followed by 300 zeros, 301 characters, so the '*' is at 303; 10^300
        // * 10^300 is beyond the double range.
        QTest::newRow("overflow") << u"1"_s + QString(300, u'0') + u" * 1"_s + QString(300, u'0')
                                  << head +
                                         u"na posição 303: resultado numérico fora do intervalo"_s;
        QTest::newRow("line and column") << u"1 +\n  {Vendas.Valor} / 0"_s
                                         << head + u"na linha 2, coluna 18: divisão por zero"_s;
    }

    // Only evaluate runs inside raisedBy, so each row checks an evaluation error; it must carry
    // the FormulaEvaluation number and the engine's error source.
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        FakeFormulaContext context = sampleContext();
        const engine::Formula formula = engine::Formula::parse(u"@Teste"_s, text);
        const ErrObject err = raisedBy([&] { formula.evaluate(context); });
        QCOMPARE(err.Description, description);
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QCOMPARE(err.Source, engine::errorSource());
    }

    // position indexes the three records built in previousAndNext; -1 stands for no current
    // record.
    void previousAndNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QVariant>("expected");

        // The first record has no previous one, so Previous gives null and PreviousIsNull gives
        // true; the last record mirrors this with Next.
        QTest::newRow("Previous of the first") << u"Previous({Vendas.Valor})"_s << 0 << QVariant();
        QTest::newRow("Previous") << u"Previous({Vendas.Valor})"_s << 1 << number(10);
        QTest::newRow("Next") << u"Next({Vendas.Valor})"_s << 1 << number(30);
        QTest::newRow("Next of the last") << u"Next({Vendas.Valor})"_s << 2 << QVariant();
        QTest::newRow("Next of a text") << u"Next({Vendas.Cliente})"_s << 0 << QVariant(u"Bia"_s);
        QTest::newRow("PreviousIsNull of the first")
            << u"PreviousIsNull({Vendas.Valor})"_s << 0 << QVariant(true);
        // At record 1 the previous record's Vendas.Nulo is null, so PreviousIsNull is true even
        // though a record exists.
        QTest::newRow("PreviousIsNull of a null value")
            << u"PreviousIsNull({Vendas.Nulo})"_s << 1 << QVariant(true);
        QTest::newRow("PreviousIsNull")
            << u"PreviousIsNull({Vendas.Valor})"_s << 2 << QVariant(false);
        QTest::newRow("NextIsNull") << u"NextIsNull({Vendas.Valor})"_s << 1 << QVariant(false);
        QTest::newRow("NextIsNull of the last")
            << u"nextisnull({Vendas.Valor})"_s << 2 << QVariant(true);
        // At record 2 the value is 30 and the previous one is 20, so the change is 10.
        QTest::newRow("change since the previous record")
            << u"{Vendas.Valor} - Previous({Vendas.Valor})"_s << 2 << number(10);
        // At record 2 the previous client is Bia, the same as the current one, so the result is
        // 'repetido'.
        QTest::newRow("first of its kind")
            << u"IIf(PreviousIsNull({Vendas.Cliente}) or Previous({Vendas.Cliente}) <> "
               u"{Vendas.Cliente}, 'novo', 'repetido')"_s
            << 2 << QVariant(u"repetido"_s);
        // With no current record the fields stay as in sampleContext, and neither a previous nor a
        // next value is found.
        QTest::newRow("records without an order")
            << u"IsNull(Previous({Vendas.Valor})) and NextIsNull({Vendas.Valor})"_s << -1
            << QVariant(true);
    }

    // Each record holds a value, a client and a null. The current record's fields are copied into
    // context.fields, so plain references read the same record that Previous and Next move from.
    void previousAndNext()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QVariant, expected);
        FakeFormulaContext context = sampleContext();
        const auto record = [](double valor, const QString &cliente) {
            return QHash<QString, QVariant>{{u"Vendas.Valor"_s, valor},
                                            {u"Vendas.Cliente"_s, cliente},
                                            {u"Vendas.Nulo"_s, QVariant()}};
        };
        context.records = {record(10, u"Ana"_s), record(20, u"Bia"_s), record(30, u"Bia"_s)};
        context.current = position;
        // -1 cannot index the list, so in that case the fields are left as sampleContext made
        // them.
        if (position >= 0)
            context.fields = context.records[position];
        const QVariant actual = engine::Formula::parse(u"@Teste"_s, text).evaluate(context);
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }

    // An error raised by the context for an unknown field keeps its InvalidArgument number and its
    // text, instead of being wrapped as an evaluation error.
    void unknownFieldIsPassedUpFromTheContext()
    {
        FakeFormulaContext context = sampleContext();
        const engine::Formula formula =
            engine::Formula::parse(u"@Teste"_s, u"{Vendas.Cor} & 'x'"_s);
        const ErrObject err = raisedBy([&] { formula.evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::InvalidArgument));
        QCOMPARE(err.Description, u"Campo desconhecido: {Vendas.Cor}"_s);
    }

    // A field value of a type the formula cannot use, here a QStringList, raises an evaluation
    // error that names the field.
    void valueOfAnUnusableTypeIsAnError()
    {
        FakeFormulaContext context = sampleContext();
        context.fields.insert(u"Vendas.Lista"_s, QStringList{u"a"_s});
        const ErrObject err = raisedBy(
            [&] { engine::Formula::parse(u"@Teste"_s, u"{Vendas.Lista}"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QVERIFY2(err.Description.contains(u"{Vendas.Lista}"_s), qPrintable(err.Description));
    }

    // A chain of three formulas closes on itself: A uses B, B uses C and C uses A.
    void cycleBetweenFormulasIsReported()
    {
        FakeFormulaContext context = sampleContext();
        context.formulas = {{u"A"_s, u"{@B} + 1"_s}, {u"B"_s, u"{@C} * 2"_s}, {u"C"_s, u"{@A}"_s}};
        // The evaluation starts in @A, and the reported chain runs from @B round to @B again.
        const ErrObject err =
            raisedBy([&] { engine::Formula::parse(u"@A"_s, u"{@B} + 1"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QCOMPARE(err.Description, u"Referência circular entre fórmulas: @B -> @C -> @A -> @B"_s);

        // The guard is left clean after the error, so the next record evaluates normally.
        context.formulas[u"C"_s] = u"5"_s;
        // With C set to 5, B is 5 * 2 = 10 and A is 10 + 1 = 11.
        QCOMPARE(engine::Formula::parse(u"@A"_s, u"{@B} + 1"_s).evaluate(context), QVariant(11.0));
    }

    // The formula refers to itself, so only the engine's own depth limit can end the recursion.
    void runawayNestingWithoutAGuardIsAnError()
    {
        // A context that forgets to guard cycles must still get an error, not a stack overflow.
        FakeFormulaContext context = sampleContext();
        // Cycle detection in the context is turned off, so the context does not stop the
        // self-reference.
        context.detectCycles = false;
        context.formulas.insert(u"A"_s, u"1 + {@A}"_s);
        const ErrObject err =
            raisedBy([&] { engine::Formula::parse(u"@A"_s, u"1 + {@A}"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        // The limit is reached after more than 200 nested formulas. Evaluating {@Base} afterwards
        // gives 20, showing that the error left the count at zero.
        QVERIFY2(err.Description.contains(u"fórmulas encadeadas em mais de 200 níveis"_s),
                 qPrintable(err.Description));

        // The per-thread count unwound with the error.
        QCOMPARE(engine::Formula::parse(u"@B"_s, u"{@Base}"_s).evaluate(context), QVariant(20.0));
    }

    // A stop asked for from outside ends an evaluation under way with the Cancelled error.
    void interruptionStopsEvaluation_data()
    {
        // Each row sets exactly one source of a stop: the inner flag, the inner poll, or the flag
        // of an outer scope.
        QTest::addColumn<bool>("flagSet");
        QTest::addColumn<bool>("pollSaysStop");
        QTest::addColumn<bool>("outerFlagSet");
        QTest::newRow("its flag is set") << true << false << false;
        QTest::newRow("its poll answers stop") << false << true << false;
        QTest::newRow("an outer scope's flag is set") << false << false << true;
    }

    // Interruption objects live only for their scope. An outer one is made first and an inner one
    // inside it; the formula must stop with Cancelled while either asks for a stop.
    void interruptionStopsEvaluation()
    {
        QFETCH(bool, flagSet);
        QFETCH(bool, pollSaysStop);
        QFETCH(bool, outerFlagSet);
        FakeFormulaContext context = sampleContext();
        // Without a stop, Len(Trim('  Ana Souza ')) is 9, the value checked once the scopes are
        // closed.
        const engine::Formula formula =
            engine::Formula::parse(u"@Teste"_s, u"Len(Trim({Vendas.Cliente}))"_s);
        {
            // outer is built before inner, so inner is the more recent scope; the third row checks
            // that an outer flag is still seen.
            std::atomic<bool> outerFlag{outerFlagSet};
            const engine::Interruption outer(outerFlag);
            std::atomic<bool> flag{flagSet};
            std::optional<engine::Interruption> inner;
            // The row named for a poll that answers stop passes a poll returning false, so false
            // is the answer that stops here.
            if (pollSaysStop)
                inner.emplace(flag, [] { return false; });
            else
                inner.emplace(flag);
            // The error keeps the engine's error source, like the evaluation errors.
            const ErrObject err = raisedBy([&] { formula.evaluate(context); });
            QCOMPARE(err.Number, std::int32_t(engine::Cancelled));
            QCOMPARE(err.Source, engine::errorSource());
            // In the poll row both flags start false, so a true here shows that the poll's answer
            // was written into the inner flag.
            QVERIFY(flag.load() || outerFlag.load()); // a poll's answer stays
        }
        // Out of the scopes, the thread's work goes on as before.
        QCOMPARE(formula.evaluate(context), QVariant(9.0));
    }

    // evaluateSummaryArgument(i) evaluates the first argument of the i-th summary call for the
    // current record. The 0th is 100.5 * 2 = 201 and the 1st is the date field; there are only two
    // calls, so index 2 raises InvalidIndex.
    void summaryArgumentsAreEvaluatedForTheRecord()
    {
        FakeFormulaContext context = sampleContext();
        const engine::Formula formula = engine::Formula::parse(
            u"@Teste"_s, u"Sum({Vendas.Valor} * 2) + Maximum({Vendas.Data}, {Vendas.Cliente})"_s);
        QCOMPARE(formula.evaluateSummaryArgument(0, context), QVariant(201.0));
        QCOMPARE(formula.evaluateSummaryArgument(1, context), QVariant(QDate(2024, 3, 1)));
        const ErrObject err = raisedBy([&] { formula.evaluateSummaryArgument(2, context); });
        QCOMPARE(err.Number, std::int32_t(engine::InvalidIndex));
    }

    // The function is kept as an int in the data table and cast back to SummaryFunction in the
    // test.
    void summaryAccumulator_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");

        // The null is skipped by every function: the sum is 11.5, the count 3, the average 11.5 /
        // 3 and the minimum 1.5.
        const QVariantList numbers{3, QVariant(), 1.5, 7};
        QTest::newRow("sum skips nulls")
            << int(engine::SummaryFunction::Sum) << numbers << number(11.5);
        QTest::newRow("count skips nulls")
            << int(engine::SummaryFunction::Count) << numbers << number(3);
        QTest::newRow("average") << int(engine::SummaryFunction::Average) << numbers
                                 << number(11.5 / 3);
        QTest::newRow("minimum") << int(engine::SummaryFunction::Minimum) << numbers
                                 << QVariant(1.5);
        QTest::newRow("maximum of texts")
            << int(engine::SummaryFunction::Maximum) << QVariantList{u"b"_s, u"c"_s, u"a"_s}
            << QVariant(u"c"_s);
        // The sum of no values is 0, but the average of only nulls is null, since there is nothing
        // to divide.
        QTest::newRow("sum of nothing")
            << int(engine::SummaryFunction::Sum) << QVariantList{} << number(0);
        QTest::newRow("average of nothing")
            << int(engine::SummaryFunction::Average) << QVariantList{QVariant()} << QVariant();
    }

    // Values are added one at a time in list order, and the result is read once at the end; type
    // ids are compared before the values.
    void summaryAccumulator()
    {
        QFETCH(int, function);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, expected);
        engine::SummaryAccumulator accumulator(static_cast<engine::SummaryFunction>(function));
        for (const QVariant &value : values)
            accumulator.add(value);
        const QVariant actual = accumulator.result();
        QCOMPARE(actual.typeId(), expected.typeId());
        if (expected.typeId() == QMetaType::Double)
            QVERIFY(std::abs(actual.toDouble() - expected.toDouble()) < 1e-9);
        else
            QCOMPARE(actual, expected);
    }

    // add raises at once when a text reaches a Sum, before any result is asked for.
    void summaryAccumulatorRefusesTextsInASum()
    {
        engine::SummaryAccumulator accumulator(engine::SummaryFunction::Sum);
        const ErrObject err = raisedBy([&] { accumulator.add(u"abc"_s); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QCOMPARE(err.Description, u"Sum só aceita números, recebeu texto"_s);
    }
};

// Runs the tests with a console application object only, without a GUI.
QTEST_GUILESS_MAIN(TestFormulaEvaluation)
#include "tst_formulaevaluation.moc"
