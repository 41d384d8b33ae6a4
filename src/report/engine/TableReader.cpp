#include "TableReader.h"

#include "DatabaseTable.h"
#include "EngineError.h"
#include "Report.h"
#include "RowSet.h"
#include "ServerConnection.h"
#include "ServerRead.h"
#include "SqlConnection.h"
#include "SqliteRows.h"
#include "TableQuery.h"
#include "ValueText.h"
#include "formula/Interruption.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <optional>

namespace engine
{

namespace
{

[[noreturn]] void fail(const DatabaseTable &table, const QString &where, const QString &what)
{
    raise(DatabaseError,
          QStringLiteral("Não foi possível ler a tabela '%1' do banco de dados '%2': %3.")
              .arg(table.Name(), where, what));
}

// Our sentence for a query the database refused, with the database's own text as detail.
QString queryFailure(const TableQuery &read, const QString &detail)
{
    const QString what =
        read.query.isEmpty()
            ? QStringLiteral("a tabela '%1' não existe ou não pode ser consultada").arg(read.table)
            : QStringLiteral("a consulta SQL da tabela falhou");
    return QStringLiteral("%1 (%2)").arg(what, detail);
}

// A value of a column whose declared type is `type` (RowSet codes; Date + 100 for date and
// time), read as that type: nullopt when it cannot be, a null QVariant for a blank text.
// Numbers and texts in the plain form take the fast path; only other texts are parsed.
std::optional<QVariant> typedValue(short type, const QVariant &value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    if (isText && QStringView(text).trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case RowSet::Currency: {
        if (!isText) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            return ok && std::isfinite(number) ? std::optional<QVariant>(number) : std::nullopt;
        }
        const std::optional<double> number = numberFromText(text);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    case RowSet::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        const std::optional<QDate> date = isText ? dateFromText(text) : std::nullopt;
        return date ? std::optional<QVariant>(*date) : std::nullopt;
    }
    case RowSet::Date + 100: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        const std::optional<QDateTime> dateTime = isText ? dateTimeFromText(text) : std::nullopt;
        return dateTime ? std::optional<QVariant>(*dateTime) : std::nullopt;
    }
    case RowSet::Boolean: {
        if (!isText) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            return ok ? std::optional<QVariant>(number != 0) : std::nullopt;
        }
        const std::optional<bool> flag = booleanFromText(text);
        return flag ? std::optional<QVariant>(*flag) : std::nullopt;
    }
    default: return value;
    }
}

QString expectedForm(short type)
{
    switch (type) {
    case RowSet::Currency: return QStringLiteral("um número (use 1234.56, 1234,56 ou 1.234,56)");
    case RowSet::Date: return QStringLiteral("uma data (use 2024-03-15 ou 15/03/2024)");
    case RowSet::Boolean:
        return QStringLiteral("um valor lógico (use 0 ou 1, true ou false, sim ou não)");
    default:
        return QStringLiteral("uma data e hora (use 2024-03-15 10:30:00 ou 15/03/2024 10:30:00)");
    }
}

// SQLite keeps dates as text and money as real numbers or text; the declared column types
// say which is which. A value that is not in a form the type allows stops the reading: read
// as zero or as an empty date it would make totals wrong without a word.
void applySqliteTypes(QSqlDatabase &db, const DatabaseTable &table, const QString &tableName,
                      const QString &shownLocation, RowSet &rows)
{
    QSqlQuery info(db);
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)")
                       .arg(db.driver()->escapeIdentifier(tableName, QSqlDriver::TableName))))
        return;
    while (info.next()) {
        const int column = rows.columnIndex(info.value(1).toString());
        if (column < 0)
            continue;
        const QString declared = info.value(2).toString().toUpper();
        short type = 0;
        if (declared.contains(u"DATETIME") || declared.contains(u"TIMESTAMP"))
            type = RowSet::Date + 100; // date and time
        else if (declared.contains(u"DATE"))
            type = RowSet::Date;
        else if (declared.contains(u"MONEY") || declared.contains(u"CURRENCY") ||
                 declared.contains(u"DECIMAL") || declared.contains(u"NUMERIC"))
            type = RowSet::Currency;
        else if (declared.contains(u"BOOL"))
            type = RowSet::Boolean;
        else if (declared.contains(u"SMALLINT"))
            type = RowSet::Integer;
        if (type == 0)
            continue;
        const short shownType = type == RowSet::Date + 100 ? short(RowSet::Date) : type;
        if (type == RowSet::Integer) {
            rows.setColumnType(column, shownType);
            continue;
        }
        rows.convertColumn(column, shownType, [&](int r, const QVariant &v) {
            if (v.isNull())
                return v;
            const std::optional<QVariant> typed = typedValue(type, v);
            if (!typed) {
                fail(table, shownLocation,
                     QStringLiteral("o valor '%1' da coluna '%2', no registro %3, não é %4")
                         .arg(v.toString(), rows.columns().at(column).name)
                         .arg(r + 1)
                         .arg(expectedForm(type)));
            }
            return *typed;
        });
    }
}

// "10 s", "0,2 s", "5 min": a limit as the user reads it.
QString durationText(qint64 milliseconds)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (milliseconds >= 60000 && milliseconds % 60000 == 0)
        return QStringLiteral("%1 min").arg(brazil.toString(milliseconds / 60000));
    return QStringLiteral("%1 s").arg(brazil.toString(double(milliseconds) / 1000.0, 'g', 12));
}

std::shared_ptr<RowSet> readServer(const DatabaseTable &table, const QUrl &url,
                                   const QString &driver, const QString &shownLocation,
                                   const TableQuery &read)
{
    QString error;
    const ServerConnection connection = ServerConnection::fromUrl(url, driver, error);
    if (!error.isEmpty())
        fail(table, shownLocation, error);
    ServerRead::Outcome outcome = ServerRead::run(connection, read);
    const QString statementLimit = durationText(connection.statementTimeout);
    switch (outcome.result) {
    case ServerRead::Result::Read: break;
    case ServerRead::Result::Cancelled: Interruption::raiseCancelled();
    case ServerRead::Result::OpenFailed:
        fail(table, shownLocation,
             QStringLiteral("o banco de dados não pode ser aberto (%1)").arg(outcome.detail));
    case ServerRead::Result::QueryFailed:
        fail(table, shownLocation, queryFailure(read, outcome.detail));
    case ServerRead::Result::ConnectTimedOut:
        fail(
            table, shownLocation,
            QStringLiteral("o servidor não respondeu em %1, o prazo de connect_timeout no endereço")
                .arg(durationText(qint64(connection.connectTimeout) * 1000)));
    case ServerRead::Result::StatementTimedOut:
        if (outcome.detail.isEmpty())
            fail(table, shownLocation,
                 QStringLiteral("a consulta passou de %1, o prazo de statement_timeout no "
                                "endereço, e o servidor não respondeu mais")
                     .arg(statementLimit));
        fail(table, shownLocation,
             QStringLiteral(
                 "a consulta não terminou em %1, o prazo de statement_timeout no endereço (%2)")
                 .arg(statementLimit, outcome.detail));
    }
    return std::move(outcome.rows);
}

} // namespace

QString TableReader::driverForScheme(const QString &scheme)
{
    const QString s = scheme.toLower();
    if (s == u"postgresql" || s == u"postgres" || s == u"psql")
        return QStringLiteral("QPSQL");
    if (s == u"mysql" || s == u"mariadb")
        return QStringLiteral("QMYSQL");
    if (s == u"sqlite")
        return QStringLiteral("QSQLITE");
    if (s == u"odbc")
        return QStringLiteral("QODBC");
    return {};
}

std::shared_ptr<RowSet> TableReader::read(const Report &report, const DatabaseTable &table)
{
    if (table.dataSource())
        return table.dataSource();
    const QString location = table.Location().trimmed();
    if (location.isEmpty())
        raise(DatabaseError,
              QStringLiteral("A tabela '%1' não tem local de banco de dados nem fonte de dados.")
                  .arg(table.Name()));

    QString driver = QStringLiteral("QSQLITE");
    QString databaseName;
    QString tableName = table.source();
    QString shownLocation = location;
    QUrl url;
    const bool isUri = location.contains(QLatin1String("://"));
    if (isUri) {
        url = QUrl(location, QUrl::StrictMode);
        shownLocation = url.toDisplayString(QUrl::RemovePassword);
        driver = driverForScheme(url.scheme());
        if (!url.isValid() || driver.isEmpty())
            fail(table, shownLocation,
                 QStringLiteral(
                     "o endereço não é válido ou o tipo de banco de dados '%1' não é conhecido")
                     .arg(url.scheme()));
        databaseName = url.path();
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("table")))
            tableName = query.queryItemValue(QStringLiteral("table"), QUrl::FullyDecoded);
    } else {
        databaseName = location;
    }
    if (driver == u"QSQLITE") {
        if (QFileInfo(databaseName).isRelative())
            databaseName = QDir(report.m_folder).filePath(databaseName);
        shownLocation = QDir::toNativeSeparators(databaseName);
        if (!QFileInfo(databaseName).isFile())
            fail(table, shownLocation, QStringLiteral("o arquivo não existe"));
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        fail(table, shownLocation,
             QStringLiteral("o driver %1 do Qt SQL não está instalado").arg(driver));
    const TableQuery read = TableQuery::of(report, table, tableName);
    if (driver != u"QSQLITE")
        return readServer(table, url, driver, shownLocation, read);

    // A local file answers at once: it is read here, in the caller's thread.
    const ConnectionName connection;
    std::shared_ptr<RowSet> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection.name());
        db.setDatabaseName(databaseName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            fail(table, shownLocation,
                 QStringLiteral("o banco de dados não pode ser aberto (%1)")
                     .arg(sqlErrorText(db.lastError())));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!read.exec(query))
            fail(table, shownLocation, queryFailure(read, sqlErrorText(query.lastError())));
        QString readError;
        rows = readSqliteRows(query, readError);
        if (!readError.isEmpty())
            fail(table, shownLocation,
                 QStringLiteral("a leitura das linhas falhou (%1)").arg(readError));
        if (!rows)
            rows = RowSet::fromQuery(query);
        query.finish();
        applySqliteTypes(db, table, tableName, shownLocation, *rows);
        db.close();
    }
    return rows;
}

} // namespace engine
