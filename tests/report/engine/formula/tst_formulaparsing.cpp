/*
 * Checks the formula parser through its public surface: which texts `engine::Formula::parse`
 * refuses and with what exact message, how deep nesting is capped, and which summaries, fields,
 * formula names, parameters and special names a parsed formula reports. Each check wraps the call
 * in `raisedBy`, which turns a raised `ErrRaised` into its `ErrObject`. A default `ErrObject` then
 * stands for success, and the tests compare its `Number` with 0. Name checking happens in a
 * separate `checkNames()` pass after parsing. Evaluation goes through `FakeFormulaContext`, which
 * hands back preset summary values and records which indexes were asked for.
 */
#include "FakeFormulaContext.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Formula.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

// Runs `body` and returns the error it raised, or a default `ErrObject` when it raised nothing.
// Only `ErrRaised` is caught; any other exception leaves the test.
ErrObject raisedBy(const std::function<void()> &body)
{
    try {
        body();
    } catch (const ErrRaised &raised) {
        return raised.err();
    }
    // The callers read `Number` 0 from this default object as "nothing was raised".
    return {};
}

// Builds long inputs such as 300 opening parentheses or 100000 unary minus signs for the depth
// tests.
QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

// Each slot pair ending in `_data` is table-driven: the `_data` slot adds rows, and QTest runs the
// matching slot once per row with `QFETCH` reading the columns.
class TestFormulaParsing : public QObject
{
    Q_OBJECT

private slots:
    // Positions in the messages are 1-based character offsets into the text. An error at the end
    // of the input points one past the last character: "(1 + 2" has 6 characters and reports
    // position 7. A bad token reports its own start: in "1 + * 2" the '*' is the fifth character,
    // so the position is 5.
    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");

        // Every message starts with this prefix, which quotes the formula name passed to `parse`.
        const QString head = u"Erro de sintaxe na fórmula '@Total' "_s;
        QTest::newRow("missing parenthesis")
            << u"(1 + 2"_s << head + u"na posição 7: esperava ')'"_s;
        QTest::newRow("missing operand")
            << u"1 +"_s << head + u"na posição 4: esperava uma expressão"_s;
        QTest::newRow("two operators")
            << u"1 + * 2"_s << head + u"na posição 5: esperava uma expressão, encontrou '*'"_s;
        QTest::newRow("open text")
            << u"'abc"_s << head + u"na posição 1: texto sem as aspas de fechamento"_s;
        QTest::newRow("open brace")
            << u"1 + {Vendas.Valor"_s << head + u"na posição 5: '{' sem o '}' correspondente"_s;
        QTest::newRow("field without table")
            << u"{Valor}"_s
            << head +
                   u"na posição 1: esperava {Tabela.Campo}, {@Fórmula} ou {?Parâmetro}, encontrou '{Valor}'"_s;
        QTest::newRow("empty formula name")
            << u"{@ }"_s << head + u"na posição 1: nome de fórmula vazio em {@...}"_s;
        QTest::newRow("impossible date")
            << u"#2024-13-01#"_s
            << head +
                   u"na posição 1: data inválida '#2024-13-01#' (use #aaaa-mm-dd# ou #dd/mm/aaaa#)"_s;
        QTest::newRow("open date")
            << u"#2024-01-01"_s << head + u"na posição 1: data sem o '#' de fechamento"_s;
        QTest::newRow("stray character")
            << u"1 $ 2"_s << head + u"na posição 3: caractere inesperado '$'"_s;
        QTest::newRow("two values")
            << u"1 2"_s << head + u"na posição 3: esperava o fim da fórmula, encontrou '2'"_s;
        QTest::newRow("statement separator")
            << u"1; 2"_s << head + u"na posição 2: caractere inesperado ';'"_s;
        QTest::newRow("if without then")
            << u"if 1 > 2 else 3"_s << head + u"na posição 10: esperava 'then', encontrou 'else'"_s;
        QTest::newRow("keyword as a value")
            << u"then"_s << head + u"na posição 1: esperava uma expressão, encontrou 'then'"_s;
        QTest::newRow("too few arguments")
            << u"Left('abc')"_s << head + u"na posição 1: Left espera 2 argumentos, recebeu 1"_s;
        QTest::newRow("too many arguments")
            << u"Mid('a', 1, 2, 3)"_s
            << head + u"na posição 1: Mid espera de 2 a 3 argumentos, recebeu 4"_s;
        QTest::newRow("Date with two arguments")
            << u"Date(2024, 3)"_s
            << head + u"na posição 1: Date espera 1 ou 3 argumentos, recebeu 2"_s;
        QTest::newRow("IIf with two arguments")
            << u"IIf(true, 1)"_s << head + u"na posição 1: IIf espera 3 argumentos, recebeu 2"_s;
        QTest::newRow("ToWords without arguments")
            << u"ToWords()"_s << head + u"na posição 1: ToWords espera 1 argumento, recebeu 0"_s;
        QTest::newRow("InStr with one argument")
            << u"InStr('a')"_s
            << head + u"na posição 1: InStr espera de 2 a 3 argumentos, recebeu 1"_s;
        // The position points at the inner `Split` call (character 9), not at the start of the
        // text, so argument counts are checked per call wherever it is nested.
        QTest::newRow("Split with one argument")
            << u"1 + Len(Split('a')[1])"_s
            << head + u"na posição 9: Split espera 2 argumentos, recebeu 1"_s;
        QTest::newRow("MonthName with three arguments")
            << u"MonthName(1, true, 3)"_s
            << head + u"na posição 1: MonthName espera de 1 a 2 argumentos, recebeu 3"_s;
        QTest::newRow("Power with three arguments")
            << u"Power(2, 3, 4)"_s
            << head + u"na posição 1: Power espera 2 argumentos, recebeu 3"_s;
        QTest::newRow("Previous with two arguments")
            << u"Previous({V.Valor}, 1)"_s
            << head + u"na posição 1: Previous espera 1 argumento, recebeu 2"_s;
        // `Previous` and `NextIsNull` only accept a bare `{Tabela.Campo}`; the position is that of
        // the offending argument.
        QTest::newRow("Previous of a formula")
            << u"Previous({@Total})"_s
            << head +
                   u"na posição 10: Previous espera um campo do banco de dados, como {Tabela.Campo}"_s;
        QTest::newRow("NextIsNull of an expression")
            << u"NextIsNull({V.Valor} + 1)"_s
            << head +
                   u"na posição 12: NextIsNull espera um campo do banco de dados, como {Tabela.Campo}"_s;
        QTest::newRow("select without case")
            << u"select 1 default: 2"_s
            << head + u"na posição 10: esperava 'case', encontrou 'default'"_s;
        QTest::newRow("case without colon")
            << u"select 1 case 1 'a'"_s
            << head + u"na posição 17: esperava ',' ou ':', encontrou ''a''"_s;
        QTest::newRow("default without colon")
            << u"select 1 case 1: 2 default 3"_s
            << head + u"na posição 28: esperava ':', encontrou '3'"_s;
        QTest::newRow("unclosed list")
            << u"3 in [1, 2"_s << head + u"na posição 11: esperava ',' ou ']'"_s;
        QTest::newRow("unclosed index") << u"'abc'[1"_s << head + u"na posição 8: esperava ']'"_s;
        QTest::newRow("in without a list")
            << u"1 in"_s << head + u"na posição 5: esperava uma expressão"_s;
        QTest::newRow("range without an end")
            << u"1 in 1 to"_s << head + u"na posição 10: esperava uma expressão"_s;
        QTest::newRow("two ins")
            << u"1 in [1] in [true]"_s
            << head + u"na posição 10: esperava o fim da fórmula, encontrou 'in'"_s;
        QTest::newRow("to as a value")
            << u"to"_s << head + u"na posição 1: esperava uma expressão, encontrou 'to'"_s;
        QTest::newRow("unclosed call")
            << u"Left('a', 1"_s << head + u"na posição 12: esperava ',' ou ')'"_s;
        QTest::newRow("summary in a summary")
            << u"Sum(Sum({V.Valor}))"_s
            << head + u"na posição 5: um resumo (Sum) não pode conter outro resumo"_s;
        QTest::newRow("group that is not a field")
            << u"Sum({V.Valor}, 'x')"_s
            << head +
                   u"na posição 16: o segundo argumento de Sum deve ser o campo do grupo, como {Tabela.Campo} ou {@Formula}"_s;
        QTest::newRow("summary without parentheses")
            << u"Sum {V.Valor}"_s << head + u"na posição 5: esperava '(' depois de Sum"_s;
        // The reported token stops at the first character that cannot belong to a number. "12abc"
        // shows '12a' and "1.2.3" shows '1.2.', so the message carries the bad character and not
        // the whole word.
        QTest::newRow("letters after a number")
            << u"12abc"_s << head + u"na posição 1: número inválido '12a'"_s;
        QTest::newRow("two decimal points")
            << u"1.2.3"_s << head + u"na posição 1: número inválido '1.2.'"_s;
        QTest::newRow("special with arguments")
            << u"PageNumber(1)"_s << head + u"na posição 1: PageNumber não recebe argumentos"_s;
        // Once the text spans several lines, the message switches from a position to a line and
        // column. The third line " (2 * 3" has 7 characters, so the missing ')' is reported at
        // column 8.
        QTest::newRow("line and column")
            << u"// total\n1 +\n (2 * 3"_s << head + u"na linha 3, coluna 8: esperava ')'"_s;
        // The limit is 256 nesting levels. With 300 opening parentheses, the 257th '(' is the
        // first one past the limit, so the error points at position 257 instead of failing later.
        QTest::newRow("runaway parentheses")
            << repeated(u"("_s, 300) + u"1"_s + repeated(u")"_s, 300)
            << head + u"na posição 257: expressão aninhada demais (o limite é 256 níveis)"_s;
    }

    void syntaxErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        // Only the parse is run here. Name checks and evaluation are not involved, so each row
        // fails on syntax alone.
        const ErrObject err = raisedBy([&] { engine::Formula::parse(u"@Total"_s, text); });
        QCOMPARE(err.Description, description);
        // Every syntax error, whatever its message, carries the `FormulaSyntax` number and the
        // engine's error source.
        QCOMPARE(err.Number, std::int32_t(engine::FormulaSyntax));
        QCOMPARE(err.Source, engine::errorSource());
    }

    void formulaWithoutANameStillGetsAPosition()
    {
        // With a null name the quoted part of the prefix is dropped, but the position (4, one past
        // "1 +") is still reported.
        const ErrObject err = raisedBy([] { engine::Formula::parse(QString(), u"1 +"_s); });
        QCOMPARE(err.Description,
                 u"Erro de sintaxe na fórmula na posição 4: esperava uma expressão"_s);
    }

    // The refused rows nest 100000 levels through each construct that can open a level, so the
    // depth cap must cover all of them. The accepted rows show that long left-to-right chains of +
    // and &, 100000 terms long, must not count as nesting. They also show that a 200-step else-if
    // chain, and mixed nesting kept under 256 levels, must parse and evaluate.
    void runawayNestingIsASyntaxError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        const int many = 100000;
        QTest::newRow("parentheses") << repeated(u"("_s, many) + u"1"_s << false;
        QTest::newRow("unary minus") << repeated(u"-"_s, many) + u"1"_s << false;
        QTest::newRow("not") << repeated(u"not "_s, many) + u"true"_s << false;
        QTest::newRow("calls") << repeated(u"Abs("_s, many) + u"1"_s << false;
        QTest::newRow("if") << repeated(u"if true then "_s, many) + u"1"_s << false;
        QTest::newRow("lists") << repeated(u"["_s, many) + u"1"_s << false;
        QTest::newRow("indexes") << u"'a'"_s + repeated(u"[1]"_s, many) << false;
        QTest::newRow("selects") << repeated(u"select 1 case 1: "_s, many) + u"1"_s << false;
        // 120 pairs of "(-" give 240 levels, which stays under the 256 limit.
        QTest::newRow("deep but within the limit")
            << repeated(u"(-"_s, 120) + u"1"_s + repeated(u")"_s, 120) << true;
        QTest::newRow("calls and chains near the limit")
            << repeated(u"Abs(1 + 2 * "_s, 250) + u"1"_s + repeated(u")"_s, 250) << true;
        QTest::newRow("long flat sum") << u"0"_s + repeated(u" + 1"_s, many) << true;
        QTest::newRow("long concatenation") << u"''"_s + repeated(u" & 'a'"_s, many) << true;
        QTest::newRow("long else-if chain")
            << repeated(u"if false then 0 else "_s, 200) + u"1"_s << true;
    }

    void runawayNestingIsASyntaxError()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Parsing and evaluating run in the same body, so an accepted deep text must also evaluate
        // without error and produce a non-null value. A refused text never reaches `evaluate`.
        const ErrObject err = raisedBy([&] {
            FakeFormulaContext context;
            const QVariant value = engine::Formula::parse(u"@Total"_s, text).evaluate(context);
            QVERIFY(!value.isNull());
        });
        if (accepted) {
            QCOMPARE(err.Number, 0);
        } else {
            QCOMPARE(err.Number, std::int32_t(engine::FormulaSyntax));
            // Only the fixed part of the message is matched, because the position differs from row
            // to row.
            QVERIFY2(err.Description.contains(u"expressão aninhada demais"_s),
                     qPrintable(err.Description));
        }
    }

    // The summaries come back in the order they appear in the text. `argumentText` keeps the
    // argument as written with surrounding spaces trimmed, for example "{V.Valor} * 2" from "(
    // {V.Valor} * 2 ,". The function name matches in any case: "average" maps to Average. The
    // optional second argument becomes `groupBy`, split into table and field.
    void summariesAreFound()
    {
        const engine::Formula formula =
            engine::Formula::parse(u"@Media"_s, u"Sum({V.Valor}) + Count({V.Id}, {V.Regiao}) / "
                                                u"average( {V.Valor} * 2 , {Clientes.Estado})"_s);
        const std::vector<engine::SummaryRef> &summaries = formula.summaries();
        QCOMPARE(summaries.size(), std::size_t(3));

        QCOMPARE(summaries[0].function, engine::SummaryFunction::Sum);
        QVERIFY(!summaries[0].groupBy);
        QCOMPARE(summaries[0].argumentText, u"{V.Valor}"_s);

        QCOMPARE(summaries[1].function, engine::SummaryFunction::Count);
        QVERIFY(summaries[1].groupBy);
        QCOMPARE(summaries[1].groupBy->table, u"V"_s);
        QCOMPARE(summaries[1].groupBy->field, u"Regiao"_s);

        QCOMPARE(summaries[2].function, engine::SummaryFunction::Average);
        QCOMPARE(summaries[2].argumentText, u"{V.Valor} * 2"_s);
        QCOMPARE(summaries[2].groupBy->table, u"Clientes"_s);

        // The evaluation asks the context for each summary by its index.
        FakeFormulaContext context;
        // The preset values stand in for summaries 0, 1 and 2. The result is 10 + 4 / 2 = 12,
        // which also checks that `/` binds tighter than `+`.
        context.summaries = {10.0, 4.0, 2.0};
        QCOMPARE(formula.evaluate(context), QVariant(12.0));
        // Each summary is requested exactly once, in index order.
        QCOMPARE(context.summaryIndexes, (QList<int>{0, 1, 2}));
    }

    void referencesAreListed()
    {
        // Repeated references collapse: {V.Valor}, {V.Frete}, {@Taxa} and {?Mostrar} each appear
        // twice but are listed once, in order of first appearance. Fields inside a summary
        // argument count too, and so does the `{C.Estado}` group field. Special names come back in
        // canonical case ("pagenumber" becomes "PageNumber") and are found in both branches of the
        // `if`.
        const engine::Formula formula = engine::Formula::parse(
            u"@Teste"_s,
            u"if {?Mostrar} then {V.Valor} + {V.Frete} + {V.Valor} + {@Taxa} + {@Taxa} "
            u"+ Maximum({V.Frete}, {C.Estado}) else pagenumber + RecordNumber + {?Mostrar}"_s);
        const std::vector<engine::FieldRef> expectedFields{
            {u"V"_s, u"Valor"_s}, {u"V"_s, u"Frete"_s}, {u"C"_s, u"Estado"_s}};
        QCOMPARE(formula.fields(), expectedFields);
        QCOMPARE(formula.formulaNames(), QStringList{u"Taxa"_s});
        QCOMPARE(formula.parameterNames(), QStringList{u"Mostrar"_s});
        QCOMPARE(formula.specialNames(), (QStringList{u"PageNumber"_s, u"RecordNumber"_s}));
        QVERIFY(formula.usesSpecialFields());
        QVERIFY(formula.usesPageFields());

        // `RecordNumber` counts as a special field but not as a page field, and `CurrentDate`
        // counts as neither.
        const engine::Formula plain = engine::Formula::parse(u"@Simples"_s, u"RecordNumber * 2"_s);
        QVERIFY(plain.usesSpecialFields());
        QVERIFY(!plain.usesPageFields());
        QVERIFY(!engine::Formula::parse(u"@X"_s, u"CurrentDate"_s).usesSpecialFields());
    }

    // Because unknown names pass `parse`, the position of an unknown name only shows up from
    // `checkNames()`: 'Pi' in "2 * Pi" is at character 5. Known functions nested in each other
    // pass both steps with error number 0.
    void unknownFunctionsParse()
    {
        // parse() lets them through; a report refuses them with checkNames() when it opens.
        const engine::Formula formula = engine::Formula::parse(u"@X"_s, u"Sqrt(4) + Pi"_s);
        QVERIFY(!formula.isEmpty());
        const ErrObject err = raisedBy([&] { formula.checkNames(); });
        QCOMPARE(err.Number, std::int32_t(engine::FormulaSyntax));
        QCOMPARE(err.Description,
                 u"Erro de sintaxe na fórmula '@X' na posição 1: função desconhecida 'Sqrt'"_s);
        QCOMPARE(
            raisedBy([] { engine::Formula::parse(u"@Y"_s, u"2 * Pi"_s).checkNames(); }).Description,
            u"Erro de sintaxe na fórmula '@Y' na posição 5: nome desconhecido 'Pi'"_s);
        QCOMPARE(raisedBy([] {
                     engine::Formula::parse(u"@Z"_s, u"Round(Abs(-2.5))"_s).checkNames();
                 }).Number,
                 0);
    }

    // What a report checks when it is opened: the text parses and every name is known.
    void refusedWhenTheReportOpens_data()
    {
        // Each row runs `parse` and then `checkNames()`, so a row can fail in either step and both
        // use the same message prefix.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description"); // empty: accepted

        const QString head = u"Erro de sintaxe na fórmula '@Aberta' "_s;
        QTest::newRow("misspelt new function")
            << u"InStrr('abc', 'b')"_s << head + u"na posição 1: função desconhecida 'InStrr'"_s;
        QTest::newRow("misspelt ToWords")
            << u"'Valor: ' & ToWord({V.Valor})"_s
            << head + u"na posição 13: função desconhecida 'ToWord'"_s;
        QTest::newRow("misspelt Previous")
            << u"{V.Valor} - Prevous({V.Valor})"_s
            << head + u"na posição 13: função desconhecida 'Prevous'"_s;
        // The names are checked across the whole tree, including select cases, IIf branches and
        // else branches that evaluation would never take.
        QTest::newRow("misspelt in a case no record takes")
            << u"select 1 case 2: Spilt('a', ',')[1] default: ''"_s
            << head + u"na posição 18: função desconhecida 'Spilt'"_s;
        QTest::newRow("misspelt in an IIf branch")
            << u"IIf(true, 1, Sqrt(4))"_s << head + u"na posição 14: função desconhecida 'Sqrt'"_s;
        QTest::newRow("wrong count in a branch no record takes")
            << u"if false then DateSerial(2024, 1) else CurrentDate"_s
            << head + u"na posição 15: DateSerial espera 3 argumentos, recebeu 2"_s;
        QTest::newRow("wrong count of an old function")
            << u"Round()"_s
            << head + u"na posição 1: Round espera de 1 a 2 argumentos, recebeu 0"_s;
        // Function names match regardless of letter case.
        QTest::newRow("names in any case")
            << u"MONTHNAME(3) & proPercase('a') & iif(true, 'x', 'y') & ToWords(2)"_s << QString();
        // One formula uses every supported function form with valid argument counts, so any known
        // name that `checkNames()` wrongly refused would fail this row.
        QTest::newRow("every new form")
            << u"IIf(IsNull({V.Valor}), 0, ToNumber('1') + Val('2') + InStr('a', 'a') + "
               u"InStrRev('a', 'a', 1) + Len(ProperCase('a') & Space(1) & ReplicateString('a', 2) "
               u"& Join(Split('a', ','), ';')) + Remainder(5, 2) + Int(1.5) + Sqr(4) + "
               u"Power(2, 2) + Len(MonthName(1, true) & WeekdayName(1)) + DayOfWeek(CurrentDate) "
               u"+ Day(DateSerial(2024, 1, 1)) + Hour(TimeSerial(1, 2, 3)) + Minute(CurrentDate) "
               u"+ Second(CurrentDate) + Previous({V.Valor}) + Next({V.Valor}) + "
               u"IIf(PreviousIsNull({V.Valor}) or NextIsNull({V.Valor}), 1, 0) + "
               u"Len(ToWords(1)) + [1, 2][1] + IIf(1 in [1] and 1 in 0 to 2, 1, 0) + "
               u"select 1 case 1: 1 default: 0)"_s
            << QString();
    }

    void refusedWhenTheReportOpens()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        const ErrObject err =
            raisedBy([&] { engine::Formula::parse(u"@Aberta"_s, text).checkNames(); });
        QCOMPARE(err.Description, description);
        // An empty expected description means the text must pass both steps, so the raised number
        // must be 0.
        QCOMPARE(err.Number, description.isEmpty() ? 0 : std::int32_t(engine::FormulaSyntax));
    }

    void copiesShareTheTree()
    {
        const engine::Formula original =
            engine::Formula::parse(u"@Total"_s, u"Sum({V.Valor}) & ''"_s);
        const engine::Formula copy =
            original; // NOLINT(performance-unnecessary-copy-initialization)
        // The copy hands back the same summaries vector, at the same address, as the original.
        // Copying a `Formula` therefore shares the parsed data instead of rebuilding it.
        QCOMPARE(&copy.summaries(), &original.summaries());
        QCOMPARE(copy.name(), u"@Total"_s);
        QCOMPARE(copy.text(), u"Sum({V.Valor}) & ''"_s);
    }

    void emptyFormula()
    {
        // A default-constructed formula reports no name, summaries, fields or special fields, and
        // evaluates to an invalid `QVariant` instead of raising.
        const engine::Formula formula;
        FakeFormulaContext context;
        QVERIFY(formula.isEmpty());
        QVERIFY(formula.name().isEmpty());
        QVERIFY(formula.summaries().empty());
        QVERIFY(formula.fields().empty());
        QVERIFY(!formula.usesSpecialFields());
        QVERIFY(!formula.evaluate(context).isValid());
        // A text holding only a comment and whitespace parses to an empty formula, not to a syntax
        // error.
        QVERIFY(engine::Formula::parse(u"@Vazia"_s, u"  // só um comentário"_s).isEmpty());
    }
};

// Builds a `main` that runs the test class without creating a GUI application. The `.moc` include
// that follows is needed because the `Q_OBJECT` class is declared in this `.cpp` file.
QTEST_GUILESS_MAIN(TestFormulaParsing)
#include "tst_formulaparsing.moc"
