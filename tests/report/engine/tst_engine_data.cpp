/*
 * Exercise the engine's data side: RowSet built by hand and from a QSqlQuery, SQLite rows read
 * directly compared with what Qt's driver gives, reports reading a SQLite file, SQL query rules
 * and bound parameters, data sources replacing tables, and a PostgreSQL server when one is
 * present. Most tests build a fixture database with createSalesDatabase, write a definition from
 * salesReport into a temporary folder, open it with engine::Application, lay it out, and search
 * the printed text. Failures are caught with errorOf and checked by error number and description.
 * Each test that adds a QSqlDatabase connection closes it, drops its handle and removes the
 * connection name, so a later test can add the same name again.
 */
#include "../../support/PrivatePostgres.h"
#include "EngineTestSupport.h"

#include "report/engine/Application.h"
#include "report/engine/EngineError.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/RowSet.h"
#include "report/engine/SqliteRows.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace
{

// Two tables, a date column, a money column and a table name that needs quoting; `extra`
// statements run after the fixture's.
void createSalesDatabase(const QString &path, const QStringList &extra = {})
{
    {
        // The connection lives in an inner block so `db` is gone before removeDatabase. Removing a
        // connection still held by a QSqlDatabase makes Qt warn that it is in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Sale 4 points to region 3, which does not exist, for the check of a link that finds no
        // row. The second table's name has a space and an accent, so it must be quoted.
        for (const char *sql : {
                 "CREATE TABLE regioes (id INTEGER PRIMARY KEY, nome TEXT)",
                 "INSERT INTO regioes VALUES (1, 'Sul'), (2, 'Norte')",
                 "CREATE TABLE \"vendas do mês\" (id INTEGER, regiao_id INTEGER, data DATE, valor "
                 "DECIMAL(10,2))",
                 "INSERT INTO \"vendas do mês\" VALUES (1, 1, '2024-03-05', 1234.5), (2, 2, "
                 "'2024-03-06', 10),"
                 " (3, 1, '2024-03-07', 0.25), (4, 3, '2024-03-08', 7)",
             }) {
            QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
        }
        // Extra statements run on the same connection after the fixture, for example the extra row
        // 5 inserted by sqliteTextValues.
        for (const QString &sql : extra)
            QVERIFY2(q.exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// The JSON is built by concatenation: `location` and `query` go in unescaped, so a query must
// already carry JSON escapes (callers write \\\" to get \" in the JSON). The query key is left out
// when `query` is empty. Each details line is the id as text, a space, the region name, the date
// as dd/MM/yyyy and the value in the "R$" format, sorted by id.
QByteArray salesReport(const QByteArray &location, const QByteArray &query = QByteArray())
{
    return R"({
  "tables": [
    {"name": "Vendas", "location": ")" +
           location + R"(", "table": "vendas do mês")" +
           (query.isEmpty() ? QByteArray() : ", \"query\": \"" + query + "\"") + R"(},
    {"name": "Regioes", "location": ")" +
           location + R"(", "table": "regioes"}
  ],
  "links": [{"from": "Vendas.regiao_id", "to": "Regioes.id"}],
  "parameters": [{"name": "Minimo", "type": "number", "default": 0}],
  "sort": [{"field": "{Vendas.id}"}],
  "sections": [{"kind": "details", "height": 300, "objects": [
    {"type": "field", "field": "ToText({Vendas.id}, '0') & ' ' & {Regioes.nome}", "width": 2000},
    {"type": "field", "field": "{Vendas.data}", "format": "dd/MM/yyyy", "x": 2000, "width": 1500},
    {"type": "field", "field": "{Vendas.valor}", "format": "R$ #,##0.00", "x": 3500, "width": 2000}
  ]}]
})";
}

// Each page's text followed by a newline, so the last line of every page also ends with '\n'.
QString allText(const engine::LaidOutReport &pages)
{
    QString text;
    for (int i = 0; i < pages.pageCount(); ++i)
        text += pages.pageText(i) + u'\n';
    return text;
}

} // namespace

class tst_EngineData : public QObject
{
    Q_OBJECT

private slots:
    void rowSetOperations();
    void rowSetFromQuery();
    void sqliteRowsAsQtReadsThem_data();
    void sqliteRowsAsQtReadsThem();
    void sqliteRelativeLocation();
    void sqliteErrors_data();
    void sqliteErrors();
    void sqliteTextValues_data();
    void sqliteTextValues();
    void queryBindsParameters();
    void queryStatements_data();
    void queryStatements();
    void dataSourceReplacesDatabase();
    void postgres();
};

void tst_EngineData::rowSetOperations()
{
    engine::RowSet rows({{QStringLiteral("Nome"), engine::RowSet::String},
                         {QStringLiteral("Qtd"), engine::RowSet::Integer}});
    rows.addRow({QStringLiteral("a"), 1});
    rows.addRow({QStringLiteral("b"), 2});
    QCOMPARE(rows.ColumnCount(), 2);
    QCOMPARE(rows.FieldName(1), QStringLiteral("Qtd"));
    // The Integer column reports type 2.
    QCOMPARE(rows.FieldType(1), short(2));
    QStringList seen;
    for (rows.MoveFirst(); !rows.EndOfData(); rows.MoveNext())
        seen << rows.FieldValue(0).toString() + rows.FieldValue(1).toString();
    QCOMPARE(seen, QStringList({QStringLiteral("a1"), QStringLiteral("b2")}));
    // After the loop the cursor is past the last row, so reading a field there is InvalidIndex.
    QCOMPARE(errorOf([&] { rows.FieldValue(0); }).Number,
             static_cast<std::int32_t>(engine::InvalidIndex));
    QCOMPARE(errorOf([&] { rows.FieldName(2); }).Number,
             static_cast<std::int32_t>(engine::InvalidIndex));
    // A row with one value for two columns is refused as InvalidArgument.
    QCOMPARE(errorOf([&] { rows.addRow({1}); }).Number,
             static_cast<std::int32_t>(engine::InvalidArgument));
}

void tst_EngineData::rowSetFromQuery()
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("memory"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT 1 AS n, 2.5 AS x, 'texto' AS t")));
        const auto rows = engine::RowSet::fromQuery(q);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->FieldName(2), QStringLiteral("t"));
        QCOMPARE(rows->FieldType(2), short(engine::RowSet::String));
        rows->MoveFirst();
        QCOMPARE(rows->FieldValue(1).toDouble(), 2.5);
    }
    db.close();
    // The handle is dropped before removeDatabase, so no QSqlDatabase still refers to "memory".
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("memory"));
}

// Rows after the first are read from SQLite directly: they must come out exactly as Qt's
// driver gives them (types, nulls, texts, blobs), whatever mix of kinds a column holds.
void tst_EngineData::sqliteRowsAsQtReadsThem_data()
{
    QTest::addColumn<QString>("select");
    // No rows, one row, all rows, and computed columns with no declared type, including an
    // all-NULL column.
    QTest::newRow("no rows") << u"SELECT * FROM t WHERE 0"_s;
    QTest::newRow("one row") << u"SELECT * FROM t WHERE id = 1"_s;
    QTest::newRow("every row") << u"SELECT * FROM t ORDER BY id"_s;
    QTest::newRow("expressions") << u"SELECT id * 1.5 AS x, upper(texto) AS u, NULL AS n FROM t"_s;
}

void tst_EngineData::sqliteRowsAsQtReadsThem()
{
    QFETCH(QString, select);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE t (id INTEGER, valor REAL, texto TEXT, dia DATE, ativo "
                       u"BOOLEAN, dados BLOB, solto)"_s));
        // The rows mix kinds within columns: NULLs, an empty text, a 4-byte UTF-8 character, an
        // empty blob, text in BLOB and DATE columns, and integer, real, text and blob in the
        // untyped column.
        for (const QString &row : {u"(1, 2.5, 'São Paulo', '2024-03-15', 1, x'00ff10', 7)"_s,
                                   u"(2, NULL, '', NULL, 0, NULL, 'texto')"_s,
                                   u"(3, -0.125, 'ação ☃ 𝄞', '15/03/2024', NULL, x'', 2.75)"_s,
                                   u"(4, 1e300, NULL, '2024-02-29', 1, 'abc', NULL)"_s,
                                   u"(5, 3, 'São Paulo', '', 1, x'41', x'42')"_s})
            QVERIFY2(q.exec(u"INSERT INTO t VALUES "_s + row), qPrintable(q.lastError().text()));
    }
    // Both readers get a forward-only query with low-precision doubles, so both see the same
    // result. A failed exec or a non-empty error gives a null pointer, which the QVERIFY below
    // catches.
    auto read = [&](bool direct) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.exec(select))
            return std::shared_ptr<engine::RowSet>();
        QString error;
        auto rows = direct ? engine::readSqliteRows(q, error) : engine::RowSet::fromQuery(q);
        return error.isEmpty() ? rows : nullptr;
    };
    const auto direct = read(true);
    const auto qt = read(false);
    QVERIFY(direct && qt);
    QCOMPARE(direct->columnCount(), qt->columnCount());
    QCOMPARE(direct->rowCount(), qt->rowCount());
    for (int c = 0; c < qt->columnCount(); ++c) {
        QCOMPARE(direct->FieldName(c), qt->FieldName(c));
        QCOMPARE(direct->FieldType(short(c)), qt->FieldType(short(c)));
        for (int r = 0; r < qt->rowCount(); ++r) {
            const QVariant a = direct->value(r, c);
            const QVariant b = qt->value(r, c);
            // The failure message shows both values with their type names, so a mismatch says
            // which reader differs and how.
            const QByteArray where = "row " + QByteArray::number(r) + " column " +
                                     qt->FieldName(c).toUtf8() + ": " + a.typeName() + " " +
                                     a.toString().toUtf8() + " / " + b.typeName() + " " +
                                     b.toString().toUtf8();
            // Type, nullness and value must all match. a == b alone could pass for two different
            // types that compare equal.
            QVERIFY2(a.metaType() == b.metaType(), where.constData());
            QVERIFY2(a.isNull() == b.isNull(), where.constData());
            QVERIFY2(a == b, where.constData());
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
}

void tst_EngineData::sqliteRelativeLocation()
{
    QTemporaryDir dir;
    // The database goes into a subfolder of the report's folder, and the report names it as
    // "dados/vendas.db". The report is found only if that path is resolved from the report file's
    // folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dados")));
    createSalesDatabase(dir.filePath(QStringLiteral("dados/vendas.db")));
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), salesReport("dados/vendas.db")));
    const engine::LaidOutReport pages(report);
    const QString text = allText(pages);
    // "R$ #,##0.00" prints 1234.5 as "R$ 1.234,50", with a dot between thousands and a comma
    // before the decimals.
    QVERIFY2(text.contains(QStringLiteral("1 Sul 05/03/2024 R$ 1.234,50")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("3 Sul 07/03/2024 R$ 0,25")), qPrintable(text));
    // A record whose link finds no row reads the linked fields as empty.
    QVERIFY2(text.contains(QStringLiteral("4 08/03/2024")) ||
                 text.contains(QStringLiteral("4  08/03/2024")),
             qPrintable(text));
    // Every connection the engine opened is gone.
    for (const QString &name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QStringLiteral("zvprelo-engine")), qPrintable(name));
}

void tst_EngineData::sqliteErrors_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("expected");
    // A file that does not exist, a file that is not a database (the report itself), a DELETE on a
    // connection opened read-only, and a location scheme the engine does not know.
    QTest::newRow("missing file") << QByteArray("nada.db") << QByteArray()
                                  << QStringLiteral("o arquivo não existe");
    QTest::newRow("not a database") << QByteArray("r.rpt") << QByteArray()
                                    << QStringLiteral("Não foi possível ler a tabela 'Vendas'");
    QTest::newRow("opened read-only")
        << QByteArray("vendas.db") << QByteArray("DELETE FROM regioes")
        << QStringLiteral("readonly");
    QTest::newRow("unknown scheme")
        << QByteArray("oracle://x/y") << QByteArray() << QStringLiteral("não é conhecido");
}

void tst_EngineData::sqliteErrors()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, query);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    createSalesDatabase(dir.filePath(QStringLiteral("vendas.db")));
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), salesReport(location, query)));
    // Every case fails at layout time with DatabaseError, and its description contains the
    // expected words.
    const ErrObject err = errorOf([&] { engine::LaidOutReport::layOut(*report); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::DatabaseError));
    QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
    // The database is still there and whole.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(dir.filePath(QStringLiteral("vendas.db")));
    QVERIFY(db.open());
    {
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM regioes"), db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_EngineData::sqliteTextValues_data()
{
    // `date` and `value` are SQL literals put as they are into the INSERT of row 5 (region 1,
    // Sul).
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // the printed line, or what the error says
    // Forms a Brazilian database holds in DATE and DECIMAL columns.
    QTest::newRow("decimal comma")
        << u"'2024-03-09'"_s << u"'12,50'"_s << u"5 Sul 09/03/2024 R$ 12,50"_s;
    // The minus sign comes before the currency: -1234.56 prints as "-R$ 1.234,56".
    QTest::newRow("thousands dots and decimal comma")
        << u"'2024-03-09'"_s << u"'-1.234,56'"_s << u"5 Sul 09/03/2024 -R$ 1.234,56"_s;
    // Spaces around the text are dropped, and the dot is read as the decimal point.
    QTest::newRow("plain text number")
        << u"'2024-03-09'"_s << u"' 12.5 '"_s << u"5 Sul 09/03/2024 R$ 12,50"_s;
    QTest::newRow("day/month/year date")
        << u"'15/03/2024'"_s << u"8"_s << u"5 Sul 15/03/2024 R$ 8,00"_s;
    QTest::newRow("date with a time")
        << u"'2024-03-15 10:30:00'"_s << u"8"_s << u"5 Sul 15/03/2024 R$ 8,00"_s;
    // Row 5 is last by id, so its line ends the page: "5 Sul" followed by the newline from
    // allText, with nothing printed for the null date and value.
    QTest::newRow("nulls stay empty") << u"NULL"_s << u"NULL"_s << u"5 Sul\n"_s;
    // Anything else stops the report, naming the table, the column, the record and the value.
    QTest::newRow("word in a decimal column")
        << u"'2024-03-09'"_s << u"'abc'"_s
        << u"o valor 'abc' da coluna 'valor', no registro 5, não é um número (use 1234.56, 1234,56 ou 1.234,56)."_s;
    // Comma for thousands with a dot for decimals is refused, not read as 1.234.
    QTest::newRow("thousands in the other style")
        << u"'2024-03-09'"_s << u"'1,234.56'"_s
        << u"o valor '1,234.56' da coluna 'valor', no registro 5, não é um número"_s;
    QTest::newRow("impossible date")
        << u"'31/02/2024'"_s << u"8"_s
        << u"o valor '31/02/2024' da coluna 'data', no registro 5, não é uma data (use 2024-03-15 ou 15/03/2024)."_s;
    // A bare number in a DATE column is refused instead of being read as a day count.
    QTest::newRow("number in a date column")
        << u"45366"_s << u"8"_s
        << u"o valor '45366' da coluna 'data', no registro 5, não é uma data"_s;
}

void tst_EngineData::sqliteTextValues()
{
    QFETCH(QString, date);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    createSalesDatabase(
        dir.filePath(QStringLiteral("vendas.db")),
        {u"INSERT INTO \"vendas do mês\" VALUES (5, 1, %1, %2)"_s.arg(date, value)});
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), salesReport("vendas.db")));
    QString text;
    const ErrObject err = errorOf([&] { text = allText(*engine::LaidOutReport::layOut(*report)); });
    // Expected texts starting with "o valor" are errors. The description must start by naming the
    // table and then carry the column, record and value.
    if (expected.startsWith(u"o valor")) {
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::DatabaseError));
        QVERIFY2(err.Description.startsWith(
                     u"Não foi possível ler a tabela 'Vendas' do banco de dados"_s),
                 qPrintable(err.Description));
        QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
        return;
    }
    // Every other case prints row 5 as expected and leaves row 1's line unchanged.
    QVERIFY2(err.Number == 0, qPrintable(err.Description));
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY2(text.contains(u"1 Sul 05/03/2024 R$ 1.234,50"_s),
             qPrintable(text)); // the other rows as before
}

void tst_EngineData::queryBindsParameters()
{
    QTemporaryDir dir;
    createSalesDatabase(dir.filePath(QStringLiteral("vendas.db")));
    const auto report = engine::Application().OpenReport(writeFile(
        dir, QStringLiteral("r.rpt"),
        salesReport("vendas.db", "SELECT * FROM \\\"vendas do mês\\\" WHERE valor >= :Minimo")));
    const auto minimum = report->ParameterFields().GetItemByName(QStringLiteral("Minimo"));
    // A number parameter refuses text such as "9 OR 1=1", so that text never reaches the query.
    QCOMPARE(errorOf([&] { minimum->SetCurrentValue(QStringLiteral("9 OR 1=1")); }).Number,
             static_cast<std::int32_t>(engine::InvalidArgument));
    // With a minimum of 10, sales 1 (1234.5) and 2 (10) are printed; 3 (0.25) and 4 (7) are not.
    // Sale 4 has no region, so its absence is checked by its value "R$ 7,00".
    minimum->SetCurrentValue(10);
    const QString text = allText(*engine::LaidOutReport::layOut(*report));
    QVERIFY2(text.contains(QStringLiteral("1 Sul")) && text.contains(QStringLiteral("2 Norte")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("3 Sul")) && !text.contains(QStringLiteral("R$ 7,00")),
             qPrintable(text));
}

void tst_EngineData::queryStatements_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("expected"); // the refusal, or a line of the report
    const QByteArray select = "SELECT * FROM \\\"vendas do mês\\\"";
    // A semicolon inside a quoted text does not end the statement.
    QTest::newRow("semicolon inside a text")
        << select + " WHERE id <> ';'" << false << QStringLiteral("1 Sul 05/03/2024 R$ 1.234,50");
    // One closing semicolon followed by a comment still counts as one statement.
    QTest::newRow("closing semicolon and a comment")
        << select + "; -- fim" << false << QStringLiteral("2 Norte 06/03/2024 R$ 10,00");
    QTest::newRow("two statements")
        << select + "; DELETE FROM regioes" << true
        << QStringLiteral("em tables[0]: a consulta da tabela 'Vendas' tem mais de um comando: "
                          "só é permitido um único comando SELECT");
    // The first semicolon is quoted, but the second one starts another statement, so the query is
    // refused.
    QTest::newRow("second statement after a quoted semicolon")
        << QByteArray("SELECT ';' AS x; SELECT 2") << true
        << QStringLiteral("só é permitido um único comando SELECT");
}

void tst_EngineData::queryStatements()
{
    QFETCH(QByteArray, query);
    QFETCH(bool, refused);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    createSalesDatabase(dir.filePath(QStringLiteral("vendas.db")));
    const QString path = writeFile(dir, QStringLiteral("r.rpt"), salesReport("vendas.db", query));
    QString text;
    const ErrObject err = errorOf([&] {
        text = allText(*engine::LaidOutReport::layOut(*engine::Application().OpenReport(path)));
    });
    if (refused) {
        // Refused when the report is opened, before anything runs.
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::MalformedDefinition));
        QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
        return;
    }
    QVERIFY2(err.Number == 0, qPrintable(err.Description));
    QVERIFY2(text.contains(expected), qPrintable(text));
}

void tst_EngineData::dataSourceReplacesDatabase()
{
    QTemporaryDir dir;
    // The location names a file that does not exist. The layout below succeeds because both tables
    // get data sources that replace the database.
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), salesReport("nada.db")));
    auto vendas = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{QStringLiteral("id"), 3},
                                      {QStringLiteral("regiao_id"), 3},
                                      {QStringLiteral("data"), 7},
                                      {QStringLiteral("valor"), 6}});
    vendas->addRow({9, 1, QDate(2024, 1, 2), 3.5});
    vendas->addRow({4, 2, QDate(2024, 1, 3), 1.25});
    // Regions are given another way: a QVariantList of maps keyed by column name.
    QVariantList regioes{
        QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("nome"), QStringLiteral("Leste")}},
        QVariantMap{{QStringLiteral("id"), 2}, {QStringLiteral("nome"), QStringLiteral("Oeste")}}};
    report->Database().Tables().Item(1)->SetDataSource(QVariant::fromValue(vendas), 3);
    report->Database().Tables().Item(2)->SetDataSource(QVariant(regioes), 3);
    const auto pages = engine::LaidOutReport::layOut(*report);
    // Sorting by id puts 4 before 9. Each region name comes through the link regiao_id → id, so 4
    // prints Oeste and 9 prints Leste.
    QCOMPARE(pages->pageText(0), QStringLiteral("4 Oeste 03/01/2024 R$ 1,25\n"
                                                "9 Leste 02/01/2024 R$ 3,50"));
    // Sorting moves the report's copy of the records, never the caller's rows.
    QCOMPARE(vendas->value(0, 0), QVariant(9));
    QCOMPARE(vendas->value(1, 0), QVariant(4));
    // A plain number is not a data source and is refused as InvalidArgument.
    QCOMPARE(errorOf([&] {
                 report->Database().Tables().Item(1)->SetDataSource(QVariant(42), 3);
             }).Number,
             static_cast<std::int32_t>(engine::InvalidArgument));
}

void tst_EngineData::postgres()
{
    const std::optional<PrivatePostgres> server =
        PrivatePostgres::find(QStringLiteral(ZV_POSTGRES_ENV));
    if (!server)
        QSKIP("No PostgreSQL server: scripts/start-postgres did not write postgres.env (see its "
              "message).");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
    const QString &host = server->host;
    const QString &user = server->user;
    // The process id in the name keeps runs happening at the same time from using the same
    // database.
    const QString database = QStringLiteral("zv_engine_%1").arg(QCoreApplication::applicationPid());
    // run returns an empty string on success, or the server's message otherwise.
    auto run = [&](const QString &db, const QString &sql) { return server->run(db, sql); };
    const QString created =
        run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database));
    // A server that is configured but does not answer skips the test instead of failing it.
    if (!created.isEmpty())
        QSKIP(qPrintable(QStringLiteral("The PostgreSQL server does not answer: %1").arg(created)));
    const QString filled =
        run(database, QStringLiteral("CREATE TABLE regioes (id integer primary key, nome text);"
                                     "INSERT INTO regioes VALUES (1, 'Sul'), (2, 'Norte');"
                                     "CREATE TABLE \"vendas do mês\" (id integer, regiao_id "
                                     "integer, data date, valor numeric(10,2));"
                                     "INSERT INTO \"vendas do mês\" VALUES (1, 1, '2024-03-05', "
                                     "1234.5), (2, 2, '2024-03-06', 10);"));
    QVERIFY2(filled.isEmpty(), qPrintable(filled));

    QTemporaryDir dir;
    const QByteArray location = server->location(database).toUtf8();
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), salesReport(location)));
    QString text;
    const ErrObject err = errorOf([&] { text = allText(*engine::LaidOutReport::layOut(*report)); });
    // The database is dropped before the checks, because a failed QVERIFY returns at once and
    // would leave the database behind.
    run(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1").arg(database));
    QVERIFY2(err.Number == 0, qPrintable(err.Description));
    QVERIFY2(text.contains(QStringLiteral("1 Sul 05/03/2024 R$ 1.234,50")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 Norte 06/03/2024 R$ 10,00")), qPrintable(text));

    // A server that does not answer is a database error, not a hang or a crash.
    report->Database().Tables().Item(1)->setLocation(
        QStringLiteral("postgresql://%1@%2:1/%3").arg(user, host, database));
    const ErrObject refused = errorOf([&] { engine::LaidOutReport::layOut(*report); });
    QCOMPARE(refused.Number, static_cast<std::int32_t>(engine::DatabaseError));
}

QTEST_GUILESS_MAIN(tst_EngineData)
#include "tst_engine_data.moc"
