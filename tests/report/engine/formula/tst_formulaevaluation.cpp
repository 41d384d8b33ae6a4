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

ErrObject raisedBy(const std::function<void()> &body)
{
    try {
        body();
    } catch (const ErrRaised &raised) {
        return raised.err();
    }
    return {};
}

FakeFormulaContext sampleContext()
{
    FakeFormulaContext context;
    context.fields = {
        {u"Vendas.Valor"_s, 100.5},
        {u"Vendas.Quantidade"_s, 3},
        {u"Vendas.Cliente"_s, u"  Ana Souza "_s},
        {u"Vendas.Data"_s, QDate(2024, 3, 1)},
        {u"Vendas.Pago"_s, true},
        {u"Vendas.Nulo"_s, QVariant()},
        {u"Vendas.TextoNulo"_s, QVariant(QMetaType::fromType<QString>())},
    };
    context.formulas = {{u"Base"_s, u"10 * 2"_s}, {u"Nome"_s, u"Trim({Vendas.Cliente})"_s}};
    context.parameters = {{u"Desconto"_s, 0.1}, {u"Inicio"_s, QDate(2024, 1, 1)}};
    context.specials = {{u"PageNumber"_s, 3}, {u"TotalPageCount"_s, 7}, {u"RecordNumber"_s, 42}};
    context.summaries = {1000.0, 7};
    return context;
}

QVariant number(double value)
{
    return QVariant(value);
}

} // namespace

class TestFormulaEvaluation : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("products in a sum compared")
            << u"1 * 10 + 2 * 100 + 3 = 213"_s << QVariant(true);
        QTest::newRow("division") << u"10 / 4"_s << number(2.5);
        QTest::newRow("mod") << u"7 mod 3"_s << number(1);
        QTest::newRow("mod keeps the dividend's sign") << u"-7 MOD 3"_s << number(-1);
        QTest::newRow("mod with multiplication") << u"2 * 3 mod 4"_s << number(2);
        QTest::newRow("unary minus") << u"-2 * -3"_s << number(6);
        QTest::newRow("double minus") << u"- -2"_s << number(2);
        QTest::newRow("decimal point") << u"1.5 + .5"_s << number(2);
        QTest::newRow("comment") << u"1 + // comentário\n 2"_s << number(3);
        QTest::newRow("empty formula") << QString() << QVariant();
        QTest::newRow("only a comment") << u"// nada ainda"_s << QVariant();

        // texts
        QTest::newRow("concatenation") << u"'abc' & \"def\""_s << QVariant(u"abcdef"_s);
        QTest::newRow("doubled single quote") << u"'it''s'"_s << QVariant(u"it's"_s);
        QTest::newRow("doubled double quote") << u"\"a\"\"b\""_s << QVariant(u"a\"b"_s);
        QTest::newRow("plus on texts") << u"'a' + 'b'"_s << QVariant(u"ab"_s);
        QTest::newRow("number in concatenation")
            << u"'Total: ' & 1234.5"_s << QVariant(u"Total: 1.234,50"_s);
        QTest::newRow("date in concatenation")
            << u"'Data: ' & #2024-03-05#"_s << QVariant(u"Data: 05/03/2024"_s);
        QTest::newRow("& binds looser than +") << u"'x' & 3 + 4"_s << QVariant(u"x7,00"_s);

        // comparisons and logic
        QTest::newRow("comparison and not") << u"1 + 2 = 3 and not 2 > 3"_s << QVariant(true);
        QTest::newRow("or short-circuits") << u"1 < 2 or 1 / 0 = 1"_s << QVariant(true);
        QTest::newRow("and short-circuits") << u"1 > 2 and 1 / 0 = 1"_s << QVariant(false);
        QTest::newRow("not binds tighter than or") << u"not true or true"_s << QVariant(true);
        QTest::newRow("text order") << u"'abc' < 'abd'"_s << QVariant(true);
        QTest::newRow("texts are case-sensitive") << u"'a' = 'A'"_s << QVariant(false);
        QTest::newRow("not equal") << u"1 <> 2"_s << QVariant(true);
        QTest::newRow("greater or equal") << u"2 >= 2"_s << QVariant(true);
        QTest::newRow("decimal sums compare equal") << u"0.1 + 0.2 = 0.3"_s << QVariant(true);
        QTest::newRow("date literals") << u"#2024-03-15# = Date(2024, 3, 15)"_s << QVariant(true);
        QTest::newRow("Brazilian date literal")
            << u"#15/03/2024# = #2024-03-15#"_s << QVariant(true);
        QTest::newRow("date against date-time")
            << u"#2024-03-15# < #2024-03-15 10:30#"_s << QVariant(true);
        QTest::newRow("booleans") << u"TRUE = false"_s << QVariant(false);

        // if
        QTest::newRow("if else") << u"if 1 > 2 then 'a' else 'b'"_s << QVariant(u"b"_s);
        QTest::newRow("if without else, text") << u"if 1 > 2 then 'a'"_s << QVariant(u""_s);
        QTest::newRow("if without else, number") << u"if 1 > 2 then 5"_s << QVariant();
        QTest::newRow("keywords in capitals") << u"IF 1 < 2 THEN 5 ELSE 6"_s << number(5);
        QTest::newRow("else if") << u"if 5 < 1 then 'a' else if 5 < 10 then 'b' else 'c'"_s
                                 << QVariant(u"b"_s);

        // text functions
        QTest::newRow("ToText default") << u"ToText(1234.567)"_s << QVariant(u"1.234,57"_s);
        QTest::newRow("ToText 0 decimals") << u"ToText(1234.567, 0)"_s << QVariant(u"1.235"_s);
        QTest::newRow("ToText 1 decimal") << u"ToText(1234.5, 1)"_s << QVariant(u"1.234,5"_s);
        QTest::newRow("ToText pattern")
            << u"ToText(1234.5, '#,##0.00')"_s << QVariant(u"1.234,50"_s);
        QTest::newRow("ToText currency")
            << u"ToText(-1234.5, 'R$ #,##0.00')"_s << QVariant(u"-R$ 1.234,50"_s);
        QTest::newRow("ToText half away from zero") << u"ToText(2.5, 0)"_s << QVariant(u"3"_s);
        QTest::newRow("ToText negative half") << u"ToText(-2.5, '0')"_s << QVariant(u"-3"_s);
        QTest::newRow("ToText date") << u"ToText(#2024-03-05#)"_s << QVariant(u"05/03/2024"_s);
        QTest::newRow("ToText date pattern") << u"ToText(#2024-03-05#, \"d 'de' MMMM 'de' yyyy\")"_s
                                             << QVariant(u"5 de março de 2024"_s);
        QTest::newRow("ToText boolean") << u"totext(true)"_s << QVariant(u"Verdadeiro"_s);
        QTest::newRow("ToText null") << u"ToText({Vendas.Nulo})"_s << QVariant(u""_s);
        QTest::newRow("Left") << u"Left('Relatório', 3)"_s << QVariant(u"Rel"_s);
        QTest::newRow("Left past the end") << u"Left('abc', 10)"_s << QVariant(u"abc"_s);
        QTest::newRow("Right") << u"Right('Relatório', 4)"_s << QVariant(u"ório"_s);
        QTest::newRow("Mid") << u"Mid('abcdef', 2, 3)"_s << QVariant(u"bcd"_s);
        QTest::newRow("Mid to the end") << u"Mid('abcdef', 4)"_s << QVariant(u"def"_s);
        QTest::newRow("Mid past the end") << u"Mid('abc', 10)"_s << QVariant(u""_s);
        QTest::newRow("Len") << u"Len('ação')"_s << number(4);
        QTest::newRow("UpperCase") << u"UpperCase('ação')"_s << QVariant(u"AÇÃO"_s);
        QTest::newRow("LowerCase") << u"LowerCase('ÁRVORE')"_s << QVariant(u"árvore"_s);
        QTest::newRow("Trim") << u"Trim('  a b  ')"_s << QVariant(u"a b"_s);
        QTest::newRow("Replace") << u"Replace('1.234,56', '.', '')"_s << QVariant(u"1234,56"_s);
        QTest::newRow("Replace nothing") << u"Replace('aaa', '', 'x')"_s << QVariant(u"aaa"_s);
        QTest::newRow("function names ignore case")
            << u"LEFT('abc', 1) & upperCASE('x')"_s << QVariant(u"aX"_s);

        // number functions
        QTest::newRow("Round half up") << u"Round(2.5)"_s << number(3);
        QTest::newRow("Round half away from zero") << u"Round(-2.5)"_s << number(-3);
        QTest::newRow("Round 2.675") << u"Round(2.675, 2)"_s << number(2.68);
        QTest::newRow("Round 1.005") << u"Round(1.005, 2)"_s << number(1.01);
        QTest::newRow("Round to hundreds") << u"Round(1234.5678, -2)"_s << number(1200);
        QTest::newRow("Truncate") << u"Truncate(2.99)"_s << number(2);
        QTest::newRow("Truncate negative") << u"Truncate(-2.99)"_s << number(-2);
        QTest::newRow("Truncate 0.29") << u"Truncate(0.29, 2)"_s << number(0.29);
        QTest::newRow("Abs") << u"Abs(-3)"_s << number(3);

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
        QTest::newRow("DateAdd month to a short month")
            << u"DateAdd('m', 1, #2024-01-31#)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("DateAdd year from 29 Feb")
            << u"DateAdd('yyyy', 1, #2024-02-29#)"_s << QVariant(QDate(2025, 2, 28));
        QTest::newRow("DateAdd negative days")
            << u"DateAdd('d', -1, #2024-03-01#)"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("DateAdd weeks")
            << u"DateAdd('ww', 2, #2024-03-01#)"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("DateAdd hours") << u"DateAdd('h', 2, #2024-03-01#)"_s
                                       << QVariant(QDateTime(QDate(2024, 3, 1), QTime(2, 0)));
        QTest::newRow("DateDiff days")
            << u"DateDiff('d', #2024-01-01#, #2024-03-01#)"_s << number(60);
        QTest::newRow("DateDiff months counts boundaries")
            << u"DateDiff('m', #2024-01-31#, #2024-02-01#)"_s << number(1);
        QTest::newRow("DateDiff years")
            << u"DateDiff('yyyy', #2023-12-31#, #2024-01-01#)"_s << number(1);
        QTest::newRow("DateDiff ww across a Sunday")
            << u"DateDiff('ww', #2024-03-09#, #2024-03-10#)"_s << number(1);
        QTest::newRow("DateDiff ww within a week")
            << u"DateDiff('ww', #2024-03-10#, #2024-03-16#)"_s << number(0);
        QTest::newRow("DateDiff backwards")
            << u"DateDiff('d', #2024-03-01#, #2024-02-28#)"_s << number(-2);
        QTest::newRow("CurrentDate") << u"CurrentDate"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("CurrentDate()") << u"CurrentDate()"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("date plus days") << u"#2024-02-28# + 2"_s << QVariant(QDate(2024, 3, 1));
        QTest::newRow("days plus date") << u"1 + #2024-02-28#"_s << QVariant(QDate(2024, 2, 29));
        QTest::newRow("date minus date") << u"#2024-03-15# - #2024-03-01#"_s << number(14);

        // nulls
        QTest::newRow("null in arithmetic") << u"{Vendas.Nulo} + 1"_s << QVariant();
        QTest::newRow("IsNull of null") << u"IsNull({Vendas.Nulo})"_s << QVariant(true);
        QTest::newRow("IsNull of a typed SQL null")
            << u"isnull({Vendas.TextoNulo})"_s << QVariant(true);
        QTest::newRow("IsNull of a value") << u"IsNull({Vendas.Valor})"_s << QVariant(false);
        QTest::newRow("null equals nothing")
            << u"{Vendas.Nulo} = {Vendas.Nulo}"_s << QVariant(false);
        QTest::newRow("null is not unequal either") << u"{Vendas.Nulo} <> 1"_s << QVariant(false);
        QTest::newRow("null concatenates as empty")
            << u"'a' & {Vendas.Nulo} & 'b'"_s << QVariant(u"ab"_s);
        QTest::newRow("function of null") << u"Left({Vendas.Nulo}, 2)"_s << QVariant();
        QTest::newRow("null condition takes else")
            << u"if {Vendas.Nulo} > 1 then 'x' else 'y'"_s << QVariant(u"y"_s);
        QTest::newRow("not of a null comparison") << u"not ({Vendas.Nulo} > 1)"_s << QVariant(true);

        // references
        QTest::newRow("field") << u"{Vendas.Valor} * {Vendas.Quantidade}"_s << number(301.5);
        QTest::newRow("field with blanks in braces") << u"{ Vendas.Valor }"_s << number(100.5);
        QTest::newRow("boolean field")
            << u"if {Vendas.Pago} then 'pago' else 'aberto'"_s << QVariant(u"pago"_s);
        QTest::newRow("date field") << u"{Vendas.Data} >= {?Inicio}"_s << QVariant(true);
        QTest::newRow("parameter") << u"{Vendas.Valor} * (1 - {?Desconto})"_s << number(90.45);
        QTest::newRow("missing parameter is null") << u"{?Outro}"_s << QVariant();
        QTest::newRow("formula") << u"{@Base} + 1"_s << number(21);
        QTest::newRow("formula of a field") << u"Len({@Nome})"_s << number(9);
        QTest::newRow("page N of M")
            << u"'Página ' & ToText(PageNumber, 0) & ' de ' & ToText(TotalPageCount, 0)"_s
            << QVariant(u"Página 3 de 7"_s);
        QTest::newRow("record number") << u"RecordNumber + 0"_s << number(42);
        QTest::newRow("group number not given") << u"GroupNumber"_s << QVariant();
        QTest::newRow("print date falls back to the current date")
            << u"PrintDate"_s << QVariant(QDate(2024, 3, 15));
        QTest::newRow("summary") << u"Sum({Vendas.Valor}) / 2"_s << number(500);
        QTest::newRow("two summaries")
            << u"Sum({Vendas.Valor}, {Vendas.Cliente}) + Count({Vendas.Valor})"_s << number(1007);
    }

    void values()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        FakeFormulaContext context = sampleContext();
        const QVariant actual = engine::Formula::parse(u"@Teste"_s, text).evaluate(context);
        QCOMPARE(actual.typeId(), expected.typeId());
        if (expected.typeId() == QMetaType::Double)
            QVERIFY2(std::abs(actual.toDouble() - expected.toDouble()) < 1e-9,
                     qPrintable(QString::number(actual.toDouble(), 'g', 17)));
        else
            QCOMPARE(actual, expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");

        const QString head = u"Erro ao avaliar a fórmula '@Teste' "_s;
        QTest::newRow("division by zero")
            << u"1 + 2 / 0"_s << head + u"na posição 7: divisão por zero"_s;
        QTest::newRow("mod by zero") << u"5 mod 0"_s << head + u"na posição 3: divisão por zero"_s;
        // A text that doubles at every call is stopped before it takes all memory.
        QString doubling = u"\"ab\""_s;
        for (int i = 0; i < 22; ++i)
            doubling = u"Replace("_s + doubling + u", \"a\", \"aa\")"_s;
        QTest::newRow("text past a million characters")
            << doubling
            << head +
                   u"na posição 17: Replace: o texto resultante passaria de 1.048.576 caracteres"_s;
        QTest::newRow("text times number")
            << u"\"a\" * 2"_s
            << head +
                   u"na posição 5: tipo incorreto: o operador '*' não se aplica a texto e número"_s;
        QTest::newRow("text plus number")
            << u"'a' + 1"_s
            << head +
                   u"na posição 5: tipo incorreto: o operador '+' não se aplica a texto e número"_s;
        QTest::newRow("minus a text")
            << u"-'a'"_s
            << head +
                   u"na posição 1: tipo incorreto: o sinal '-' espera um número, recebeu texto"_s;
        QTest::newRow("text against number")
            << u"{Vendas.Cliente} = 1"_s
            << head + u"na posição 18: tipo incorreto: não é possível comparar texto com número"_s;
        QTest::newRow("number as condition")
            << u"if 1 then 2 else 3"_s
            << head +
                   u"na posição 1: tipo incorreto: a condição do 'if' deve ser verdadeira ou falsa, recebeu número"_s;
        QTest::newRow("number in and")
            << u"true and 1"_s
            << head +
                   u"na posição 10: tipo incorreto: 'and' espera verdadeiro ou falso, recebeu número"_s;
        QTest::newRow("unknown function")
            << u"Foo(1)"_s << head + u"na posição 1: função desconhecida 'Foo'"_s;
        QTest::newRow("unknown name")
            << u"1 + Totl"_s << head + u"na posição 5: nome desconhecido 'Totl'"_s;
        QTest::newRow("Left of a number")
            << u"Left(5, 1)"_s
            << head +
                   u"na posição 6: tipo incorreto: Left espera um texto no argumento 1, recebeu número"_s;
        QTest::newRow("negative length")
            << u"Right('abc', -1)"_s
            << head + u"na posição 1: Right: o tamanho não pode ser negativo"_s;
        QTest::newRow("Mid from zero")
            << u"Mid('abc', 0)"_s
            << head + u"na posição 1: Mid: a posição inicial deve ser 1 ou mais"_s;
        QTest::newRow("impossible date")
            << u"Date(2024, 2, 30)"_s
            << head + u"na posição 1: Date: data inválida (2024, 2, 30)"_s;
        QTest::newRow("text that is not a date")
            << u"Date('ontem')"_s << head + u"na posição 1: Date: o texto 'ontem' não é uma data"_s;
        QTest::newRow("unknown interval")
            << u"DateAdd('x', 1, #2024-01-01#)"_s
            << head +
                   u"na posição 1: DateAdd: intervalo desconhecido 'x' (use \"yyyy\", \"q\", \"m\", \"d\", \"ww\", \"h\", \"n\" ou \"s\")"_s;
        QTest::newRow("too many decimals")
            << u"Round(1, 99)"_s
            << head +
                   u"na posição 1: Round: o número de casas decimais deve estar entre -15 e 15"_s;
        QTest::newRow("overflow") << u"1"_s + QString(300, u'0') + u" * 1"_s + QString(300, u'0')
                                  << head +
                                         u"na posição 303: resultado numérico fora do intervalo"_s;
        QTest::newRow("line and column") << u"1 +\n  {Vendas.Valor} / 0"_s
                                         << head + u"na linha 2, coluna 18: divisão por zero"_s;
    }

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

    void unknownFieldIsPassedUpFromTheContext()
    {
        FakeFormulaContext context = sampleContext();
        const engine::Formula formula =
            engine::Formula::parse(u"@Teste"_s, u"{Vendas.Cor} & 'x'"_s);
        const ErrObject err = raisedBy([&] { formula.evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::InvalidArgument));
        QCOMPARE(err.Description, u"Campo desconhecido: {Vendas.Cor}"_s);
    }

    void valueOfAnUnusableTypeIsAnError()
    {
        FakeFormulaContext context = sampleContext();
        context.fields.insert(u"Vendas.Lista"_s, QStringList{u"a"_s});
        const ErrObject err = raisedBy(
            [&] { engine::Formula::parse(u"@Teste"_s, u"{Vendas.Lista}"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QVERIFY2(err.Description.contains(u"{Vendas.Lista}"_s), qPrintable(err.Description));
    }

    void cycleBetweenFormulasIsReported()
    {
        FakeFormulaContext context = sampleContext();
        context.formulas = {{u"A"_s, u"{@B} + 1"_s}, {u"B"_s, u"{@C} * 2"_s}, {u"C"_s, u"{@A}"_s}};
        const ErrObject err =
            raisedBy([&] { engine::Formula::parse(u"@A"_s, u"{@B} + 1"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QCOMPARE(err.Description, u"Referência circular entre fórmulas: @B -> @C -> @A -> @B"_s);

        // The guard is left clean after the error, so the next record evaluates normally.
        context.formulas[u"C"_s] = u"5"_s;
        QCOMPARE(engine::Formula::parse(u"@A"_s, u"{@B} + 1"_s).evaluate(context), QVariant(11.0));
    }

    void runawayNestingWithoutAGuardIsAnError()
    {
        // A context that forgets to guard cycles must still get an error, not a stack overflow.
        FakeFormulaContext context = sampleContext();
        context.detectCycles = false;
        context.formulas.insert(u"A"_s, u"1 + {@A}"_s);
        const ErrObject err =
            raisedBy([&] { engine::Formula::parse(u"@A"_s, u"1 + {@A}"_s).evaluate(context); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QVERIFY2(err.Description.contains(u"fórmulas encadeadas em mais de 200 níveis"_s),
                 qPrintable(err.Description));

        // The per-thread count unwound with the error.
        QCOMPARE(engine::Formula::parse(u"@B"_s, u"{@Base}"_s).evaluate(context), QVariant(20.0));
    }

    // A stop asked for from outside ends an evaluation under way with the Cancelled error.
    void interruptionStopsEvaluation_data()
    {
        QTest::addColumn<bool>("flagSet");
        QTest::addColumn<bool>("pollSaysStop");
        QTest::addColumn<bool>("outerFlagSet");
        QTest::newRow("its flag is set") << true << false << false;
        QTest::newRow("its poll answers stop") << false << true << false;
        QTest::newRow("an outer scope's flag is set") << false << false << true;
    }

    void interruptionStopsEvaluation()
    {
        QFETCH(bool, flagSet);
        QFETCH(bool, pollSaysStop);
        QFETCH(bool, outerFlagSet);
        FakeFormulaContext context = sampleContext();
        const engine::Formula formula =
            engine::Formula::parse(u"@Teste"_s, u"Len(Trim({Vendas.Cliente}))"_s);
        {
            std::atomic<bool> outerFlag{outerFlagSet};
            const engine::Interruption outer(outerFlag);
            std::atomic<bool> flag{flagSet};
            std::optional<engine::Interruption> inner;
            if (pollSaysStop)
                inner.emplace(flag, [] { return false; });
            else
                inner.emplace(flag);
            const ErrObject err = raisedBy([&] { formula.evaluate(context); });
            QCOMPARE(err.Number, std::int32_t(engine::Cancelled));
            QCOMPARE(err.Source, engine::errorSource());
            QVERIFY(flag.load() || outerFlag.load()); // a poll's answer stays
        }
        // Out of the scopes, the thread's work goes on as before.
        QCOMPARE(formula.evaluate(context), QVariant(9.0));
    }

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

    void summaryAccumulator_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");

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
        QTest::newRow("sum of nothing")
            << int(engine::SummaryFunction::Sum) << QVariantList{} << number(0);
        QTest::newRow("average of nothing")
            << int(engine::SummaryFunction::Average) << QVariantList{QVariant()} << QVariant();
    }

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

    void summaryAccumulatorRefusesTextsInASum()
    {
        engine::SummaryAccumulator accumulator(engine::SummaryFunction::Sum);
        const ErrObject err = raisedBy([&] { accumulator.add(u"abc"_s); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaEvaluation));
        QCOMPARE(err.Description, u"Sum só aceita números, recebeu texto"_s);
    }
};

QTEST_GUILESS_MAIN(TestFormulaEvaluation)
#include "tst_formulaevaluation.moc"
