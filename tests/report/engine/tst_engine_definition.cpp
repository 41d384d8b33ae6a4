/*
 * Checks how the report engine opens a JSON report definition. Each test writes a definition into
 * a temporary directory and opens it with engine::Application::OpenReport. It then either inspects
 * the object model it gets back, or catches the raised error through errorOf and checks the
 * error's number and description. The data-driven tests pair a bad definition with a fragment its
 * error description must contain, which pins parse, schema, range, layout and formula-syntax
 * checks to the moment the report is opened. The tests that use kReport each open their own fresh
 * copy, so edits made in one test never reach another.
 */
#include "EngineTestSupport.h"

#include "report/engine/Application.h"
#include "report/engine/EngineError.h"

#include <QTest>

using namespace enginetest;

namespace
{

// Fixture shared by objectModel, collectionErrors and parameters. It holds three tables: one reads
// its table name from "table", and one has "type" 1 and no location. Its sections are listed out
// of print order on purpose, so objectModel can check the reordering. Both subreports name their
// table Itens but point it at different locations, which shows that each subreport keeps its own
// database.
const QByteArray kReport = R"({
  "format": "zvprelo-report",
  "title": "Teste",
  "tables": [
    {"name": "Vendas", "location": "dados.db"},
    {"name": "Regioes", "location": "dados.db", "table": "regioes"},
    {"name": "Memoria", "type": 1}
  ],
  "links": [{"from": "Vendas.RegiaoId", "to": "Regioes.Id"}],
  "groups": [{"field": "{Regioes.Nome}"}],
  "formulas": [{"name": "Total", "text": "{Vendas.Valor} * 2"}, {"name": "Um", "text": "1"}],
  "parameters": [
    {"name": "Inicio", "type": "date", "prompt": "Data inicial", "default": "2024-01-01"},
    {"name": "Minimo", "type": "number"}
  ],
  "sections": [
    {"kind": "reportFooter", "height": 300, "objects": [{"type": "subreport", "name": "SubB", "subreport": "B", "width": 4000}]},
    {"kind": "details", "height": 300, "objects": [
      {"type": "field", "name": "Valor", "field": "{Vendas.Valor}", "width": 1000},
      {"type": "subreport", "name": "SubA", "subreport": "A", "width": 4000}
    ]},
    {"kind": "reportHeader", "height": 300, "objects": [
      {"type": "text", "text": "Título", "width": 3000},
      {"type": "line", "width": 3000},
      {"type": "box", "width": 3000, "height": 300}
    ]},
    {"kind": "groupHeader", "group": 1, "height": 300}
  ],
  "subreports": [
    {"name": "A", "tables": [{"name": "Itens", "location": "dados.db"}], "sections": [{"kind": "details", "height": 200}]},
    {"name": "B", "tables": [{"name": "Itens", "location": "outro.db"}], "sections": [{"kind": "details", "height": 200}]}
  ]
})";

} // namespace

// Groups the definition-loading tests. Every test opens its own definition in a QTemporaryDir,
// which deletes the file when the test returns.
class tst_EngineDefinition : public QObject
{
    Q_OBJECT

private slots:
    void openMissingFile();
    void refusesBinaryFormat();
    void malformed_data();
    void malformed();
    void unknownNamesRefusedOnOpen_data();
    void unknownNamesRefusedOnOpen();
    void objectModel();
    void collectionErrors_data();
    void collectionErrors();
    void parameters_data();
    void parameters();
};

// Opening a path that does not exist must raise the engine's error with the engine's error source
// rather than return a report.
void tst_EngineDefinition::openMissingFile()
{
    QTemporaryDir dir;
    engine::Application app;
    const ErrObject err =
        errorOf([&] { app.OpenReport(dir.filePath(QStringLiteral("nao existe.rpt"))); });
    // The same value is pinned twice, once as the hex pattern cast to std::int32_t and once as its
    // signed decimal, so a change in Number's signedness or width fails here.
    QCOMPARE(err.Number, static_cast<std::int32_t>(0x80043AC3u));
    QCOMPARE(err.Number, -2147206461);
    QCOMPARE(err.Source, engine::errorSource());
}

// A file that starts with a fixed binary signature must be refused with UnsupportedFormat, not
// parsed as JSON and reported as malformed.
void tst_EngineDefinition::refusesBinaryFormat()
{
    QTemporaryDir dir;
    // The 600 zero bytes after the signature make the file longer than the signature alone.
    const QString path = writeFile(dir, QStringLiteral("antigo.rpt"),
                                   QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
    const ErrObject err = errorOf([&] { engine::Application().OpenReport(path); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::UnsupportedFormat));
    QVERIFY2(err.Description.contains(QStringLiteral("não é suportado")),
             qPrintable(err.Description));
}

// Each row gives a definition and a fragment its error description must contain. Fragments carry
// the key path, such as sections[0].objects[0], so the path format is part of what is tested.
void tst_EngineDefinition::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing comma") << QByteArray("{\n  \"title\": \"x\"\n  \"tables\": []\n}")
                                   << QStringLiteral("linha 3, coluna");
    QTest::newRow("unclosed string")
        << QByteArray("{\n\n  \"title\": \"x\n}") << QStringLiteral("um texto não foi fechado");
    // A top-level array is refused at its first character, so positions are 1-based.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("linha 1, coluna 1");
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral("linha 1");
    QTest::newRow("trailing comma")
        << QByteArray("{\"tables\": [{\"name\": \"T\"},\n  ]}")
        << QStringLiteral("na linha 2, coluna 3: esperava um valor ou um objeto");
    // Both 'tables' and 'sections' are required; each row omits one of them.
    QTest::newRow("no tables") << QByteArray(R"({"sections": []})")
                               << QStringLiteral("falta a chave obrigatória 'tables'");
    QTest::newRow("no sections") << QByteArray(R"({"tables": [{"name": "T", "location": "x.db"}]})")
                                 << QStringLiteral("falta a chave obrigatória 'sections'");
    QTest::newRow("unknown key")
        << QByteArray(
               R"({"tables": [{"name": "T", "location": "x.db"}], "sections": [{"kind": "details", "heigth": 10}]})")
        << QStringLiteral("sections[0]: a chave 'heigth' não é conhecida");
    // Tables without "location" pass the open checks in this and later rows, so only the named
    // fault is reported.
    QTest::newRow("missing height")
        << QByteArray(R"({"tables": [{"name": "T"}], "sections": [{"kind": "details"}]})")
        << QStringLiteral("sections[0]: falta a chave obrigatória 'height'");
    QTest::newRow("bad kind")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "corpo", "height": 10}]})")
        << QStringLiteral("o valor 'corpo' da chave 'kind' não é válido");
    QTest::newRow("object without type")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"width": 10}]}]})")
        << QStringLiteral("sections[0].objects[0]: falta a chave obrigatória 'type'");
    QTest::newRow("unknown subreport")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "subreport", "subreport": "X", "width": 10}]}]})")
        << QStringLiteral("o sub-relatório 'X' não está em 'subreports'");
    QTest::newRow("group out of range")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "groupHeader", "group": 2, "height": 10}]})")
        << QStringLiteral("o grupo 2 não existe");
    // Numbers no whole-number key can hold are refused, not converted blindly.
    QTest::newRow("huge table type")
        << QByteArray(
               R"({"tables": [{"name": "T", "type": 1e10}], "sections": [{"kind": "details", "height": 10}]})")
        << QStringLiteral("tables[0]: a chave 'type' deve ser um número inteiro");
    QTest::newRow("huge section group")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "groupHeader", "group": 1e10, "height": 10}]})")
        << QStringLiteral("sections[0]: a chave 'group' deve ser um número inteiro");
    QTest::newRow("fractional section group")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "groupHeader", "group": 1.5, "height": 10}]})")
        << QStringLiteral("a chave 'group' deve ser um número inteiro");
    QTest::newRow("huge negative summary group")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "summary", "function": "sum", "field": "{T.x}", "group": -1e10, "width": 10}]}]})")
        << QStringLiteral("a chave 'group' deve ser um número inteiro");
    // The 'sub' side of a subreport link is refused when it holds a summary such as Sum().
    QTest::newRow("summary on a link's subreport side")
        << QByteArray(
               R"json({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [
                         {"type": "subreport", "name": "Metas", "subreport": "S", "width": 10,
                          "links": [{"main": "{T.x}", "sub": "Sum({U.y})"}]}]}],
                         "subreports": [{"name": "S", "tables": [{"name": "U"}], "sections": [{"kind": "details", "height": 10}]}]})json")
        << QStringLiteral("links[0]: o lado 'sub' de um vínculo deve ser um campo ou uma expressão "
                          "sem resumos");
    // Group "top" must be a whole number of at least 1, so 0 is refused; "others" names a group
    // and is refused without "top".
    QTest::newRow("top below one")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "groups": [{"field": "{T.g}", "top": 0}], "sections": []})")
        << QStringLiteral("groups[0]: a chave 'top' deve ser um número inteiro a partir de 1");
    QTest::newRow("others without top")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "groups": [{"field": "{T.g}", "others": "Outros"}], "sections": []})")
        << QStringLiteral("groups[0]: a chave 'others' dá o nome do grupo");
    // Inside sortBy, the function name is checked against the known names, and 'field' is
    // required.
    QTest::newRow("unknown function in sortBy")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "groups": [{"field": "{T.g}", "sortBy": {"function": "soma", "field": "{T.x}"}}], "sections": []})")
        << QStringLiteral("groups[0].sortBy: o valor 'soma' da chave 'function' não é válido");
    QTest::newRow("sortBy without field")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "groups": [{"field": "{T.g}", "sortBy": {"function": "sum"}}], "sections": []})")
        << QStringLiteral("groups[0].sortBy: falta a chave obrigatória 'field'");
    // "reset" only applies to a running summary. Its value is a group number that must exist, or
    // one of the words never or page. A running summary may not also take "group".
    QTest::newRow("reset without running")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "summary", "function": "sum", "field": "{T.x}", "reset": "page", "width": 10}]}]})")
        << QStringLiteral("a chave 'reset' só vale para um resumo com \"running\": true");
    QTest::newRow("reset by a group that does not exist")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "summary", "function": "sum", "field": "{T.x}", "running": true, "reset": 2, "width": 10}]}]})")
        << QStringLiteral("o grupo 2 de 'reset' não existe");
    QTest::newRow("unknown reset")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "summary", "function": "sum", "field": "{T.x}", "running": true, "reset": "mes", "width": 10}]}]})")
        << QStringLiteral("o valor 'mes' da chave 'reset' não é válido (use never, page)");
    QTest::newRow("running summary with a group")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "groups": [{"field": "{T.g}"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "summary", "function": "sum", "field": "{T.x}", "running": true, "group": 1, "width": 10}]}]})")
        << QStringLiteral("não leva 'group'");
    // Condition objects have their own key set; unknown keys, a missing 'when', a colour that is
    // not a valid colour value and a non-boolean 'bold' are each refused.
    QTest::newRow("unknown key in an object's condition")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "text", "text": "x", "width": 10, "conditions": [{"when": "true", "colour": "#ff0000"}]}]}]})")
        << QStringLiteral("objects[0].conditions[0]: a chave 'colour' não é conhecida");
    QTest::newRow("condition without when")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "conditions": [{"background": "#f2f2f2"}]}]})")
        << QStringLiteral("sections[0].conditions[0]: falta a chave obrigatória 'when'");
    QTest::newRow("bad background in a section's condition")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "conditions": [{"when": "true", "background": "cinza"}]}]})")
        << QStringLiteral("a cor 'cinza' da chave 'background' não é válida");
    QTest::newRow("bold that is not true or false")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "text", "text": "x", "width": 10, "conditions": [{"when": "true", "bold": "sim"}]}]}]})")
        << QStringLiteral("a chave 'bold' deve ser true ou false");
    // Only 'text' and 'field' objects may grow. "maxLines" needs "canGrow" and must lie between 0,
    // which means no limit, and 10000.
    QTest::newRow("a line that grows")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "line", "width": 10, "canGrow": true}]}]})")
        << QStringLiteral("só objetos 'text' e 'field' podem crescer ('canGrow')");
    QTest::newRow("maxLines without canGrow")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "text", "text": "x", "width": 10, "maxLines": 2}]}]})")
        << QStringLiteral("a chave 'maxLines' só vale com \"canGrow\": true");
    QTest::newRow("negative maxLines")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [{"type": "text", "text": "x", "width": 10, "canGrow": true, "maxLines": -1}]}]})")
        << QStringLiteral("'maxLines' deve estar entre 0 (sem limite) e 10000");
    // A4: 15398 twips between the margins, 7398 of them between a page header and a page footer
    // of 4000 each.
    QTest::newRow("section taller than the room between page header and footer")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "pageHeader", "height": 4000},
                         {"kind": "details", "name": "Detalhe", "height": 8000}, {"kind": "pageFooter", "height": 4000}]})")
        << QStringLiteral("em sections[1]: a seção 'Detalhe' tem 8000 twips de altura, mas entre o "
                          "cabeçalho e o "
                          "rodapé de página só cabem 7398 twips (15398 de altura útil, menos 4000 "
                          "do cabeçalho e 4000 do rodapé)");
    // The subreport has no page header of its own, so its section is checked against the main
    // report's page. That page has a 4000-twip header and no footer, leaving 15398 − 4000 = 11398
    // twips, so the 12000-twip section is refused.
    QTest::newRow("subreport section taller than the room")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "pageHeader", "height": 4000}, {"kind": "details", "height": 10}],
                         "subreports": [{"name": "S", "tables": [{"name": "U"}], "sections": [{"kind": "details", "height": 12000}]}]})")
        << QStringLiteral("em subreports[0].sections[0]: a seção tem 12000 twips de altura, mas "
                          "entre o cabeçalho e o "
                          "rodapé de página só cabem 11398 twips");
    // A subreport object inside a page header or footer is refused, because its rows cannot flow
    // on to the next page.
    QTest::newRow("subreport in a page header")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "pageHeader", "height": 400, "objects": [
                           {"type": "subreport", "subreport": "S", "width": 10}]}, {"kind": "details", "height": 10}],
                         "subreports": [{"name": "S", "tables": [{"name": "U"}], "sections": [{"kind": "details", "height": 200}]}]})")
        << QStringLiteral("em sections[0].objects[0]: o sub-relatório 'S' não pode ficar em um "
                          "cabeçalho ou rodapé de "
                          "página, porque suas linhas não passam para a página seguinte");
    // Formula names, and parameter names in the next row, must differ in more than letter case.
    // The error names the later entry's index.
    QTest::newRow("formula names differing only in case")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "formulas": [{"name": "Total", "text": "1"}, {"name": "total", "text": "2"}], "sections": [{"kind": "details", "height": 10}]})")
        << QStringLiteral("em formulas[1]: os nomes das fórmulas 'Total' e 'total' diferem só em "
                          "maiúsculas e minúsculas");
    QTest::newRow("parameter names differing only in case")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "parameters": [{"name": "p"}, {"name": "P"}], "sections": [{"kind": "details", "height": 10}]})")
        << QStringLiteral("em parameters[1]: os nomes dos parâmetros 'p' e 'P' diferem só em "
                          "maiúsculas e minúsculas");
    // A height written as the string "10" is refused rather than converted to a number.
    QTest::newRow("wrong value type")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": "10"}]})")
        << QStringLiteral("a chave 'height' deve ser um número");
}

// Every malformed row must raise MalformedDefinition with a description that holds the row's
// fragment and also the file's name.
void tst_EngineDefinition::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("ruim.rpt"), text);
    const ErrObject err = errorOf([&] { engine::Application().OpenReport(path); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::MalformedDefinition));
    QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
    // The file name in the message tells the user which report failed to open.
    QVERIFY2(err.Description.contains(QStringLiteral("ruim.rpt")), qPrintable(err.Description));
}

// Each row hides an unknown name or a wrong call in formula text that no record would reach. The
// description is compared in full.
void tst_EngineDefinition::unknownNamesRefusedOnOpen_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // Positions count characters from 1: in "if {T.x} < 0 then Fooo(", the F of Fooo is character
    // 19. The else branch is never taken at run time, yet Fooo is still checked when the report
    // opens.
    QTest::newRow("function in a branch no record takes")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "formulas": [{"name": "Raro", "text": "if {T.x} < 0 then Fooo({T.x}) else 0"}],
                         "sections": [{"kind": "details", "height": 10}]})")
        << QStringLiteral(
               "Erro de sintaxe na fórmula '@Raro' na posição 19: função desconhecida 'Fooo'");
    // Formula fields are named with a leading '@', as in '@Raro'. Section and object conditions
    // are named by their section or object name without it, as 'Linha' is here. RecordNumber is
    // accepted, and Sqrt, at character 25, is refused.
    QTest::newRow("function in a subreport's section condition")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10}],
                         "subreports": [{"name": "S", "tables": [{"name": "U"}], "sections": [
                           {"kind": "details", "name": "Linha", "height": 10, "suppressWhen": "RecordNumber > 1000 and Sqrt({U.y}) > 2"}]}]})")
        << QStringLiteral(
               "Erro de sintaxe na fórmula 'Linha' na posição 25: função desconhecida 'Sqrt'");
    QTest::newRow("function in an object's condition")
        << QByteArray(
               R"json({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [
                           {"type": "text", "name": "Aviso", "text": "!", "width": 10,
                            "conditions": [{"when": "Negativo({T.x})", "color": "#c00000"}]}]}]})json")
        << QStringLiteral(
               "Erro de sintaxe na fórmula 'Aviso' na posição 1: função desconhecida 'Negativo'");
    QTest::newRow("name in an object's suppression")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [
                           {"type": "line", "name": "Traco", "width": 10, "suppressWhen": "Ultimo"}]}]})")
        << QStringLiteral(
               "Erro de sintaxe na fórmula 'Traco' na posição 1: nome desconhecido 'Ultimo'");
    // In "{T.x} + Totl", the T of Totl is character 9.
    QTest::newRow("misspelt name in a field object")
        << QByteArray(
               R"({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10, "objects": [
                           {"type": "field", "name": "Valor", "field": "{T.x} + Totl", "width": 10}]}]})")
        << QStringLiteral(
               "Erro de sintaxe na fórmula 'Valor' na posição 9: nome desconhecido 'Totl'");
    // The number of arguments is checked at open as well: Left is given 1 where 2 are expected.
    QTest::newRow("wrong argument count in a subreport formula")
        << QByteArray(
               R"j({"tables": [{"name": "T"}], "sections": [{"kind": "details", "height": 10}],
                         "subreports": [{"name": "S", "tables": [{"name": "U"}], "formulas": [{"name": "Sigla", "text": "Left({U.nome})"}],
                           "sections": [{"kind": "details", "height": 10}]}]})j")
        << QStringLiteral("Erro de sintaxe na fórmula '@Sigla' na posição 1: Left espera 2 "
                          "argumentos, recebeu 1");
}

// Runs each row and expects FormulaSyntax with exactly the row's description; the file name is not
// part of this message.
void tst_EngineDefinition::unknownNamesRefusedOnOpen()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("r.rpt"), text);
    // Found when the report is opened, before any record reaches the formula.
    const ErrObject err = errorOf([&] { engine::Application().OpenReport(path); });
    // An exact compare, unlike malformed's contains, so both the position and the wording are
    // fixed.
    QCOMPARE(err.Description, expected);
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::FormulaSyntax));
}

// Opens kReport and walks its tables, sections, objects, subreports, formulas and parameters.
// Collection Item indexes start at 1, as collectionErrors confirms by refusing index 0.
void tst_EngineDefinition::objectModel()
{
    QTemporaryDir dir;
    const auto report =
        engine::Application().OpenReport(writeFile(dir, QStringLiteral("r.rpt"), kReport));
    auto &tables = report->Database().Tables();
    QCOMPARE(tables.Count(), 3);
    QCOMPARE(tables.Item(1)->Name(), QStringLiteral("Vendas"));
    QCOMPARE(tables.Item(2)->source(), QStringLiteral("regioes"));
    // Vendas has no "type" in the file and reads as 2; Memoria gives type 1 explicitly.
    QCOMPARE(tables.Item(1)->Type(), 2);
    QCOMPARE(tables.Item(3)->Type(), 1);
    QStringList names;
    for (const auto &table : tables)
        names << table->Name();
    QCOMPARE(names, QStringList({QStringLiteral("Vendas"), QStringLiteral("Regioes"),
                                 QStringLiteral("Memoria")}));
    // The new location is read back through a fresh Database().Tables() call, so the change is
    // held by the report itself.
    tables.Item(1)->setLocation(QStringLiteral("novo.db"));
    QCOMPARE(report->Database().Tables().Item(1)->Location(), QStringLiteral("novo.db"));

    // Sections stand in print order whatever the file's order; subreports in section order.
    QStringList subreports;
    QList<int> kinds;
    for (const auto &section : report->Sections()) {
        for (const auto &object : section->ReportObjects()) {
            kinds << object->Kind();
            if (object->Kind() == engine::ReportObject::Subreport)
                subreports << object->SubreportName();
        }
    }
    // In print order, the report header's text, line and box give 2, 3 and 4. The group header has
    // no objects. The details section's field and subreport give 1 and 5, and the report footer's
    // subreport gives 5. The subreports therefore come out as A then B, although B comes first in
    // the file.
    QCOMPARE(kinds, QList<int>({2, 3, 4, 1, 5, 5}));
    QCOMPARE(subreports, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // Subreport B's Itens table reports outro.db, not A's dados.db, so the two subreports do not
    // share tables.
    const auto sub = report->OpenSubreport(QStringLiteral("B"));
    QCOMPARE(sub->Database().Tables().Item(1)->Location(), QStringLiteral("outro.db"));
    // Section 3 is details, after the report header and the group header. Its second object is
    // SubA, and opening it from that object must give the same subreport as opening A by name.
    QCOMPARE(report->Sections().Item(3)->ReportObjects().Item(2)->OpenSubreport(),
             report->OpenSubreport(QStringLiteral("A")));

    auto formula = report->FormulaFields().GetItemByName(QStringLiteral("Um"));
    QCOMPARE(formula->Text(), QStringLiteral("1"));
    // Item(1) is Total, the first formula in the file, so its new text shows up when it is looked
    // up by name.
    report->FormulaFields().Item(1)->SetText(QStringLiteral("3"));
    QCOMPARE(report->FormulaFields().GetItemByName(QStringLiteral("Total"))->Text(),
             QStringLiteral("3"));
    const auto parameter = report->ParameterFields().GetItemByName(QStringLiteral("Inicio"));
    QCOMPARE(parameter->Prompt(), QStringLiteral("Data inicial"));
    // The default written as "2024-01-01" in the file comes back as a QDate, not as text.
    QCOMPARE(parameter->DefaultValue(), QVariant(QDate(2024, 1, 1)));
}

// The "which" column picks the case in collectionErrors' switch, so rows and cases must stay in
// step.
void tst_EngineDefinition::collectionErrors_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table 0") << 0
                             << QStringLiteral("Índice 0 inválido: a coleção de tabelas tem 3");
    QTest::newRow("table 4") << 1 << QStringLiteral("Índice 4 inválido");
    QTest::newRow("formula by other case")
        << 2 << QStringLiteral("Não existe item com o nome 'TOTAL' na coleção de fórmulas");
    QTest::newRow("parameter -1") << 3
                                  << QStringLiteral("Índice -1 inválido: a coleção de parâmetros");
    // The subreport is named "A", so looking it up as "a" shows that names are matched
    // case-sensitively.
    QTest::newRow("subreport") << 4 << QStringLiteral("não tem um sub-relatório com o nome 'a'");
}

// Each bad index or name is expected to raise InvalidIndex, including the name lookups, with a
// message that names the index or name and the collection.
void tst_EngineDefinition::collectionErrors()
{
    QFETCH(int, which);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const auto report =
        engine::Application().OpenReport(writeFile(dir, QStringLiteral("r.rpt"), kReport));
    const ErrObject err = errorOf([&] {
        switch (which) {
        case 0: report->Database().Tables().Item(0); break;
        case 1: report->Database().Tables().Item(4); break;
        case 2: report->FormulaFields().GetItemByName(QStringLiteral("TOTAL")); break;
        case 3: report->ParameterFields().Item(-1); break;
        case 4: report->OpenSubreport(QStringLiteral("a")); break;
        }
    });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::InvalidIndex));
    QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
}

// Each row gives a parameter name, the value to set, the value expected back and whether setting
// it must fail. A null expected value marks the failing rows, which check only the error.
void tst_EngineDefinition::parameters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("fails");
    // Dates given as text are read day/month/year, so "31/12/1899" becomes the date 1899-12-31.
    QTest::newRow("date from text") << "Inicio" << QVariant(QStringLiteral("31/12/1899"))
                                    << QVariant(QDate(1899, 12, 31)) << false;
    QTest::newRow("date from date")
        << "Inicio" << QVariant(QDate(2024, 5, 2)) << QVariant(QDate(2024, 5, 2)) << false;
    // An empty QVariant clears the value set earlier, and value() then falls back to the default
    // from the file, 2024-01-01.
    QTest::newRow("empty clears") << "Inicio" << QVariant() << QVariant(QDate(2024, 1, 1)) << false;
    QTest::newRow("number from text")
        << "Minimo" << QVariant(QStringLiteral("1.5")) << QVariant(1.5) << false;
    // A comma is accepted as the decimal separator, so "1,5" gives 1.5, the same as "1.5".
    QTest::newRow("number from brazilian text")
        << "Minimo" << QVariant(QStringLiteral("1,5")) << QVariant(1.5) << false;
    QTest::newRow("number from word")
        << "Minimo" << QVariant(QStringLiteral("abc")) << QVariant() << true;
    QTest::newRow("date from word")
        << "Inicio" << QVariant(QStringLiteral("ontem")) << QVariant() << true;
}

// Opens a fresh kReport, sets a first value, then sets the row's value and checks either the error
// or the resulting value().
void tst_EngineDefinition::parameters()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const auto report =
        engine::Application().OpenReport(writeFile(dir, QStringLiteral("r.rpt"), kReport));
    const auto parameter = report->ParameterFields().GetItemByName(name);
    // an earlier value, which an empty one clears
    parameter->SetCurrentValue(name == u"Minimo" ? QVariant(7) : QVariant(QDate(2000, 1, 1)));
    // Setting the value goes through errorOf, so that a refused value is caught and checked
    // instead of ending the test.
    const ErrObject err = errorOf([&] { parameter->SetCurrentValue(value); });
    if (fails) {
        // A value that cannot be converted raises InvalidArgument, and its description names the
        // parameter.
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::InvalidArgument));
        QVERIFY(err.Description.contains(name));
        return;
    }
    // On success the test expects errorOf to report error number 0, and value() to return the
    // converted or default value.
    QCOMPARE(err.Number, 0);
    QCOMPARE(parameter->value(), expected);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_EngineDefinition)
#include "tst_engine_definition.moc"
