/*
 * Exercises MotorRelHelper against report files written into a temporary folder at start: one with
 * three tables, a formula, two parameters and four subreports (three of them placed in sections),
 * and a one-table list. Each test opens its own helper, then checks lookup by position or name,
 * location changes, data sources, parameters, formulas and subreport names. Failures are checked
 * through the error number and the chain of routine names in Source that errorOf captures. Preview
 * tests find viewer windows among the visible top-level widgets, and cleanup closes them after
 * every test so each test counts only its own windows.
 */
#include "report/MotorRelHelper.h"
#include "report/ParameterPrompt.h"
#include "report/RelViewer.h"
#include "report/frmMotorRelViewer.h"
#include "report/modMotorRel.h"

#include "report/engine/Application.h"
#include "report/engine/DatabaseTable.h"
#include "report/engine/EngineError.h"
#include "report/engine/ParameterFieldDefinition.h"
#include "report/engine/Report.h"
#include "report/engine/RowSet.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Twips.h"
#include "support/AppIdentity.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Tables: a database table, one named "3" at position 2, one fed by code. Three subreport
// objects stand in the sections; subreport "Solto" is defined but placed nowhere.
const QByteArray kReport = R"({
  "title": "Vendas",
  "tables": [
    {"name": "Vendas", "location": "dados.db", "table": "vendas"},
    {"name": "3", "location": "dados.db", "table": "vendas"},
    {"name": "Memoria", "type": 1}
  ],
  "formulas": [{"name": "Dobro", "text": "{Vendas.valor} * 2"}],
  "parameters": [
    {"name": "Inicio", "type": "date", "prompt": "Data inicial"},
    {"name": "Minimo", "type": "number", "prompt": "Valor mínimo", "default": 0}
  ],
  "sections": [
    {"kind": "reportHeader", "height": 300, "objects": [
      {"type": "subreport", "name": "ObjA", "subreport": "A", "width": 3000}]},
    {"kind": "details", "height": 300, "objects": [
      {"type": "field", "name": "Valor", "field": "{Vendas.valor}", "width": 1000},
      {"type": "subreport", "name": "ObjB", "subreport": "B", "width": 3000},
      {"type": "subreport", "name": "ObjC", "subreport": "C", "width": 3000}]}
  ],
  "subreports": [
    {"name": "A", "tables": [{"name": "Itens", "location": "dados.db", "table": "vendas"}], "sections": [{"kind": "details", "height": 200}]},
    {"name": "B", "tables": [{"name": "Itens", "location": "dados.db", "table": "vendas"}], "sections": [{"kind": "details", "height": 200}]},
    {"name": "C", "tables": [{"name": "Itens", "location": "dados.db", "table": "vendas"}], "sections": [{"kind": "details", "height": 200}]},
    {"name": "Solto", "tables": [{"name": "Itens", "location": "dados.db", "table": "vendas"}], "sections": [{"kind": "details", "height": 200}]}
  ]
})";

const QByteArray kSimple = R"({
  "title": "Lista",
  "tables": [{"name": "Vendas", "location": "dados.db", "table": "vendas"}],
  "sections": [
    {"kind": "details", "height": 300, "objects": [
      {"type": "field", "name": "Valor", "field": "{Vendas.valor}", "width": 2000}]}
  ]
})";

// Runs body and, if it throws anything, has modErros record the exception and returns the Err
// object it filled; a body that returns normally yields a default-constructed ErrObject.
ErrObject errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        modErros::CaptureCurrentException();
        return Err;
    }
    return {};
}

// Only visible windows count, so a preview already closed but not yet deleted is not found again.
QList<frmMotorRelViewer *> previewWindows()
{
    QList<frmMotorRelViewer *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<frmMotorRelViewer *>(w); preview && preview->isVisible())
            found << preview;
    }
    return found;
}

void closePreviews()
{
    for (frmMotorRelViewer *w : previewWindows())
        w->close();
    // Closed windows are deleted later; flushing the deferred deletes here frees them at once,
    // which is what lets a test see the report's weak pointer expire right after closing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMotorRelHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both paths are set by initTestCase and point into m_dir.
    QString m_report;
    QString m_simple;

    // Each call loads its own report, so changes one test makes to tables or formulas never reach
    // another.
    MotorRelHelper opened()
    {
        MotorRelHelper helper;
        helper.OpenReport(m_report);
        return helper;
    }

private slots:
    void initTestCase()
    {
        useAppIdentity();
        QVERIFY(m_dir.isValid());
        // Settings of this run alone, so tests running beside it cannot change them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_dir.filePath(u"config"_s));
        {
            // The connection is closed and its QSqlDatabase leaves scope before removeDatabase,
            // since removing a connection still in use would leave it open.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
            db.setDatabaseName(m_dir.filePath(u"dados.db"_s));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"create table vendas (id integer, valor real)"_s));
            QVERIFY(q.exec(u"insert into vendas values (1, 10.5), (2, 20)"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"fixture"_s);
        // Writes both report definitions next to dados.db, which their tables name by its bare
        // file name.
        for (const auto &[name, text] :
             {std::pair{u"vendas.rpt"_s, kReport}, std::pair{u"lista.rpt"_s, kSimple}}) {
            QFile f(m_dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // Paths that exist but cannot be read: a folder, and a file without read permission.
        QVERIFY(QDir(m_dir.path()).mkdir(u"pasta.rpt"_s));
        {
            QFile closed(m_dir.filePath(u"fechado.rpt"_s));
            QVERIFY(closed.open(QIODevice::WriteOnly));
            closed.write(kSimple);
        }
        // An empty permission set leaves the file unreadable to any user but root, which the data
        // function below allows for.
        QVERIFY(
            QFile::setPermissions(m_dir.filePath(u"fechado.rpt"_s), QFileDevice::Permissions()));
        m_report = m_dir.filePath(u"vendas.rpt"_s);
        m_simple = m_dir.filePath(u"lista.rpt"_s);
    }

    void cleanup() { closePreviews(); }

    // A number, or text that parses as one, is a 1-based position; anything else, a date included,
    // is looked up as a case-sensitive table name, and an empty expected value means no table.
    void positions_data()
    {
        QTest::addColumn<QVariant>("index");
        QTest::addColumn<QString>("expected"); // empty: no table
        QTest::newRow("number") << QVariant(1) << u"Vendas"_s;
        QTest::newRow("text that reads as a number is a position")
            << QVariant(u"3"_s) << u"Memoria"_s;
        // Positions round half to even: 2.5 and 1.5 both become 2, the table named "3", not the
        // one found by the name "3".
        QTest::newRow("half rounds to even (2.5)") << QVariant(2.5) << u"3"_s;
        QTest::newRow("half rounds to even (1.5)") << QVariant(1.5) << u"3"_s;
        QTest::newRow("name") << QVariant(u"Memoria"_s) << u"Memoria"_s;
        QTest::newRow("name differing in case is not found") << QVariant(u"vendas"_s) << QString();
        QTest::newRow("date is a name") << QVariant(QDate(2024, 1, 1)) << QString();
    }

    void positions()
    {
        QFETCH(QVariant, index);
        QFETCH(QString, expected);
        MotorRelHelper helper = opened();
        const auto table = helper.GetReportTable(index);
        // An empty name stands for a null table so both cases compare in one column.
        QCOMPARE(table ? table->Name() : QString(), expected);
    }

    void positionOutOfRangePassesTheEngineErrorOn()
    {
        MotorRelHelper helper = opened();
        // The engine's own error reaches the caller, with GetTable and GetReportTable each
        // appending their name to its Source.
        const ErrObject err = errorOf([&] { helper.GetReportTable(3.5); }); // 4: past the end
        QCOMPARE(err.Number, std::int32_t(engine::InvalidIndex));
        QCOMPARE(err.Source, engine::errorSource() +
                                 u"\r\n         <- MotorRelHelper.GetTable()"
                                 "\r\n         <- MotorRelHelper.GetReportTable()"_s);
    }

    void changeTablesLocation()
    {
        MotorRelHelper helper = opened();
        // Subreport tables follow by default, but only for subreports reached through objects
        // placed in sections.
        helper.ChangeTablesLocation(u"outro.db"_s);
        QCOMPARE(helper.GetReportTable(1)->Location(), u"outro.db"_s);
        QCOMPARE(helper.GetReportTable(2)->Location(), u"outro.db"_s);
        QVERIFY(helper.GetReportTable(3)->Location() != u"outro.db"_s); // not a database table
        for (const QString &sub : {u"A"_s, u"B"_s, u"C"_s})
            QCOMPARE(helper.GetSubreportTable(sub, 1)->Location(), u"outro.db"_s);
        // Reached only through the objects placed in sections.
        QCOMPARE(helper.GetSubreportTable(u"Solto"_s, 1)->Location(), u"dados.db"_s);

        MotorRelHelper other = opened();
        // Passing false changes the main report's database tables alone and leaves every subreport
        // as it was.
        other.ChangeTablesLocation(u"so-principal.db"_s, false);
        QCOMPARE(other.GetReportTable(1)->Location(), u"so-principal.db"_s);
        QCOMPARE(other.GetSubreportTable(u"A"_s, 1)->Location(), u"dados.db"_s);
    }

    void dataSources()
    {
        MotorRelHelper helper = opened();
        auto rows = std::make_shared<engine::RowSet>();
        rows->addColumn(u"valor"_s, engine::RowSet::Double);
        rows->addRow({1.0});

        // The table may be given by name or, below, as the table object itself; either way the
        // same RowSet ends up as its data source.
        helper.SetTableDataSource(u"Memoria"_s, QVariant::fromValue(rows));
        QCOMPARE(helper.GetReportTable(3)->dataSource(), rows);

        const auto table = helper.GetReportTable(1);
        helper.SetTableDataSource(QVariant::fromValue(table), QVariant::fromValue(rows));
        QCOMPARE(table->dataSource(), rows);

        const auto subreport = helper.Report->OpenSubreport(u"B"_s);
        // The subreport is passed as an object here, while the failing call below passes it by
        // name.
        helper.SetSubreportTableDataSource(QVariant::fromValue(subreport), u"Itens"_s,
                                           QVariant::fromValue(rows));
        QCOMPARE(subreport->Database().Tables().Item(1)->dataSource(), rows);

        // A name matching no table fails with 91 raised by the helper itself, so Source holds only
        // its own routine.
        const ErrObject err =
            errorOf([&] { helper.SetTableDataSource(u"Nenhuma"_s, QVariant::fromValue(rows)); });
        QCOMPARE(err.Number, 91);
        QCOMPARE(err.Source, u"MotorRelHelper.SetTableDataSource()"_s);

        const ErrObject sub = errorOf([&] {
            // Table names in subreports are case-sensitive too, so "itens" misses "Itens", and the
            // subreport routine appends itself to the Source chain.
            helper.SetSubreportTableDataSource(u"A"_s, u"itens"_s, QVariant::fromValue(rows));
        });
        QCOMPARE(sub.Number, 91);
        QCOMPARE(sub.Source, u"MotorRelHelper.SetTableDataSource()\r\n"
                             "         <- MotorRelHelper.SetSubreportTableDataSource()"_s);
    }

    // The zero date, with or without a time part, clears the parameter's current value instead of
    // sending it; the day after it is sent unchanged.
    void parameters_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::newRow("zero date clears")
            << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))) << false;
        QTest::newRow("zero date (date only) clears") << QVariant(QDate(1899, 12, 30)) << false;
        QTest::newRow("the next day is sent") << QVariant(QDate(1899, 12, 31)) << true;
        QTest::newRow("a date") << QVariant(QDate(2024, 3, 15)) << true;
    }

    void parameters()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, hasValue);
        MotorRelHelper helper = opened();
        // Position 1 is Inicio; setting it first shows that the zero date clears an existing value
        // rather than merely sending none.
        helper.SetParameter(u"Inicio"_s, QDate(2000, 1, 1));
        helper.SetParameter(1, value);
        const auto p = helper.Report->ParameterFields().Item(1);
        QCOMPARE(p->HasCurrentValue(), hasValue);
        if (hasValue)
            QCOMPARE(p->CurrentValue().toDate(), value.toDate());
    }

    void formulas()
    {
        MotorRelHelper helper = opened();
        helper.SetFormula(u"Dobro"_s, u"{Vendas.valor} * 3"_s);
        QCOMPARE(helper.Report->FormulaFields().Item(1)->Text(), u"{Vendas.valor} * 3"_s);
        // Text that reads as a number is taken as a position, so "1" rewrites Dobro, the only
        // formula.
        helper.SetFormula(u"1"_s, u"1"_s);
        QCOMPARE(helper.Report->FormulaFields().GetItemByName(u"Dobro"_s)->Text(), u"1"_s);
        // An unknown formula name gives the engine's InvalidIndex, with SetFormula last in the
        // Source chain.
        const ErrObject err = errorOf([&] { helper.SetFormula(u"Inexistente"_s, u"1"_s); });
        QCOMPARE(err.Number, std::int32_t(engine::InvalidIndex));
        QVERIFY(err.Source.endsWith(u"<- MotorRelHelper.SetFormula()"_s));
    }

    void subreportNames()
    {
        MotorRelHelper helper = opened();
        // Starting non-empty shows the list is replaced rather than appended to.
        QStringList names{u"velho"_s};
        QVERIFY(helper.GetSubreportsNames(names));
        // Solto is absent: the names come from the subreport objects placed in sections, in
        // section order.
        QCOMPARE(names, (QStringList{u"A"_s, u"B"_s, u"C"_s}));

        MotorRelHelper simple;
        simple.OpenReport(m_simple);
        // A report without subreports returns false and leaves the list empty.
        QVERIFY(!simple.GetSubreportsNames(names));
        QVERIFY(names.isEmpty());
    }

    void withoutAReport_data()
    {
        // operation picks the call in the switch below; routine is the only name expected in
        // Source.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("routine");
        QTest::newRow("ChangeTablesLocation") << 0 << u"ChangeTablesLocation()"_s;
        QTest::newRow("SetParameter") << 1 << u"SetParameter()"_s;
        QTest::newRow("GetSubreportsNames") << 2 << u"GetSubreportsNames()"_s;
        QTest::newRow("PrintReportWithoutPreview") << 3 << u"PrintReportWithoutPreview()"_s;
    }

    void withoutAReport()
    {
        QFETCH(int, operation);
        QFETCH(QString, routine);
        // Never opened, so every call fails with 91 that names only the helper routine.
        MotorRelHelper helper;
        QStringList names;
        const ErrObject err = errorOf([&] {
            switch (operation) {
            case 0: helper.ChangeTablesLocation(u"x"_s); break;
            case 1: helper.SetParameter(1, 1); break;
            case 2: helper.GetSubreportsNames(names); break;
            case 3: helper.PrintReportWithoutPreview(Impressora{}); break;
            }
        });
        QCOMPARE(err.Number, 91);
        QCOMPARE(err.Source, u"MotorRelHelper."_s + routine);
    }

    void openReportNotFound()
    {
        // Message boxes are recorded instead of shown, so the test can read their text and icon.
        platform::ScopedMessageBoxFake boxes;
        MotorRelHelper helper;
        const QString missing = m_dir.filePath(u"sumiu.rpt"_s);
        // A missing file is reported in one critical box and returns false, yet FileName still
        // keeps the path that was asked for.
        QVERIFY(!helper.OpenReport(missing));
        QCOMPARE(helper.FileName, missing);
        QVERIFY(!helper.Report);
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().text,
                 u"Não foi possível encontrar o arquivo de relatório '"_s + missing +
                     u"'.\r\nNão é possível prosseguir com a impressão."_s);
        QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Critical);

        // An earlier report stays when a later open fails.
        helper.OpenReport(m_simple);
        const auto earlier = helper.Report;
        helper.OpenReport(missing);
        QCOMPARE(helper.Report, earlier);
    }

    void openReportUnreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << u"pasta.rpt"_s << u"o caminho é uma pasta, não um arquivo"_s;
        if (::geteuid() != 0) // root reads a file whatever its permissions say
            QTest::newRow("no read permission") << u"fechado.rpt"_s << u"permissão negada"_s;
    }

    void openReportUnreadable()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        platform::ScopedMessageBoxFake boxes;
        MotorRelHelper helper;
        const QString path = m_dir.filePath(name);
        const ErrObject err = errorOf([&] { helper.OpenReport(path); });
        // Not the not-found message: the real cause travels on as an error.
        QVERIFY(boxes.messages().isEmpty());
        QCOMPARE(err.Number, std::int32_t(engine::ReportUnreadable));
        // The description gives the path in native separators, then the reason, ending in a full
        // stop.
        QCOMPARE(err.Description, u"Não foi possível ler o arquivo de relatório '"_s +
                                      QDir::toNativeSeparators(path) + u"': "_s + reason + u'.');
        QCOMPARE(err.Source,
                 engine::errorSource() + u"\r\n         <- MotorRelHelper.OpenReport()"_s);
        QCOMPARE(helper.FileName, path);
        QVERIFY(!helper.Report);
    }

    void openReportSharesTheApplication()
    {
        // Releasing first means the factory below is asked for the first application; both helpers
        // then share that one while each still gets its own report.
        modMotorRel::ReleaseMotorRelApp();
        int created = 0;
        modMotorRel::ScopedApplicationFactory factory([&] {
            ++created;
            return std::make_shared<engine::Application>();
        });
        MotorRelHelper one;
        MotorRelHelper two;
        QVERIFY(one.OpenReport(m_simple));
        QVERIFY(two.OpenReport(m_simple));
        QCOMPARE(created, 1);
        QVERIFY(one.Report != two.Report);
        // Releasing again drops the application this test's factory made, so later tests create
        // their own.
        modMotorRel::ReleaseMotorRelApp();
    }

    void previewWindows_()
    {
        // Answers every parameter prompt at once without a dialog.
        parametros::ScopedParameterPrompt noQuestions([](engine::Report &) { return true; });
        std::weak_ptr<engine::Report> report;
        {
            MotorRelHelper helper;
            QVERIFY(helper.OpenReport(m_simple));
            report = helper.Report;
            helper.PreviewReport(u"Relatório: 'lista.rpt' - ZV Vadared ev Erudadaza"_s);
            helper.PreviewReport(u"Segunda"_s);
        }
        const QList<frmMotorRelViewer *> windows = previewWindows();
        QCOMPARE(windows.size(), 2);
        QVERIFY(!report.expired()); // the windows hold it after the helper is gone
        // Top-level widgets come in no fixed order, so the first window is found by title.
        frmMotorRelViewer *first =
            windows[0]->windowTitle() == u"Segunda"_s ? windows[1] : windows[0];
        QCOMPARE(first->windowTitle(), u"Relatório: 'lista.rpt' - ZV Vadared ev Erudadaza"_s);
        QVERIFY(!first->isModal());
        QVERIFY(first->parentWidget() == nullptr);
        // A successful preview puts the mouse pointer back to the default.
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
        // The viewer fills the window's whole client area.
        QCOMPARE(first->relViewer->geometry(), first->rect());
        // QTRY_VERIFY keeps retrying until a page is there or its timeout runs out.
        QTRY_VERIFY(first->relViewer->pageViewer()->pageCount() >= 1);

        first->resize(500, 320);
        QCOMPARE(first->relViewer->geometry(), QRect(0, 0, 500, 320));
        // The viewer must take a one-pixel or minimised window without raising an error.
        first->resize(1, 1); // tiny or minimised: no error
        first->showMinimized();

        closePreviews();
        // Closing both windows releases the last owners of the report.
        QVERIFY(report.expired());
    }

    // The first preview opens at its designed size; the next ones at the size and zoom the
    // user last left one at.
    void previewRemembersSizeAndZoom()
    {
        parametros::ScopedParameterPrompt noQuestions([](engine::Report &) { return true; });
        // Cleared settings make the first preview below open as if none had been shown before.
        QSettings().clear();
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_simple));
        // Yields null unless exactly one preview is open, so a leftover window fails the test.
        const auto preview = [&] {
            helper.PreviewReport(u"Lista"_s);
            const QList<frmMotorRelViewer *> windows = previewWindows();
            return windows.size() == 1 ? windows.first() : nullptr;
        };

        frmMotorRelViewer *first = preview();
        QVERIFY(first);
        // The designed size is given in twips and converted to pixels.
        QCOMPARE(first->size(), platform::twipsSize(11130, 6990));
        first->resize(700, 450);
        viewer::PageViewer *pages = first->relViewer->pageViewer();
        pages->setZoom(viewer::ZoomMode::Percent, 1.0);
        QWidget *port = pages->pageArea()->viewport();
        // One wheel notch up with Ctrl held on the page area zooms from 100% to 125%.
        QWheelEvent wheel(QPointF(40, 40), port->mapToGlobal(QPointF(40, 40)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(port, &wheel);
        QCOMPARE(pages->zoomFactor(), 1.25);
        // Closing is when the window's size and zoom are stored for the next preview.
        closePreviews();

        frmMotorRelViewer *second = preview();
        QVERIFY(second);
        QCOMPARE(second->size(), QSize(700, 450));
        QCOMPARE(second->relViewer->geometry(), second->rect());
        QCOMPARE(second->relViewer->pageViewer()->zoomMode(), viewer::ZoomMode::Percent);
        QCOMPARE(second->relViewer->pageViewer()->zoomFactor(), 1.25);

        // A maximised window leaves the size to come back to as it was.
        second->showMaximized();
        closePreviews();
        frmMotorRelViewer *third = preview();
        QVERIFY(third);
        QCOMPARE(third->size(), QSize(700, 450));
    }

    void previewCancelledParameters()
    {
        // A prompt that returns false cancels the preview: no window, no message, and the pointer
        // back to default.
        parametros::ScopedParameterPrompt cancel([](engine::Report &) { return false; });
        platform::ScopedMessageBoxFake boxes;
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_report));
        helper.PreviewReport(u"Com parâmetros"_s);
        QVERIFY(previewWindows().isEmpty());
        QVERIFY(boxes.messages().isEmpty());
        QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
    }

    void previewFailurePassesOn()
    {
        parametros::ScopedParameterPrompt answer([](engine::Report &) { return true; });
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_simple));
        // A database inside a folder that does not exist makes the data read fail after the
        // preview window is already up.
        helper.ChangeTablesLocation(m_dir.filePath(u"nao-existe/dados.db"_s));
        const ErrObject err = errorOf([&] { helper.PreviewReport(u"x"_s); });
        QCOMPARE(err.Number, std::int32_t(engine::DatabaseError));
        QVERIFY2(err.Source.endsWith(u"\r\n         <- frmMotorRelViewer.PreviewReport()"
                                     "\r\n         <- MotorRelHelper.PreviewReport()"_s),
                 qPrintable(err.Source));
        QCOMPARE(previewWindows().size(), 1); // the window already shown stays open
        // After a failure the pointer is left busy, so the test restores it for the tests that
        // follow.
        QCOMPARE(platform::mousePointer(), platform::MousePointer::ArrowHourglass);
        platform::setMousePointer(platform::MousePointer::Default);
    }
};

QTEST_MAIN(TestMotorRelHelper)
#include "tst_motorrelhelper.moc"
