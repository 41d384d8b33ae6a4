// The program's one job end to end: the main window views a real report definition and a
// real text report through the real components.
#include "app/PictureButton.h"
#include "app/ZVApplication.h"
#include "app/frmZVPrelo.h"
#include "components/folha/TextReportWindow.h"
#include "pages/PageSource.h"
#include "report/ParameterDialog.h"
#include "report/ParameterPrompt.h"
#include "report/RelViewer.h"
#include "report/engine/ParameterFieldDefinition.h"
#include "report/engine/Report.h"
#include "report/frmMotorRelViewer.h"
#include "viewer/PageViewer.h"
#include "viewer/ScopedViewerDialogs.h"
#include "viewer/ViewerDialogs.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"
#include "support/AppIdentity.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// The build passes the examples folder in as ZV_EXAMPLES_DIR, and every test builds its input
// paths from it.
const QString kExamples = QString::fromUtf8(ZV_EXAMPLES_DIR);

// Collects the visible top-level windows of type T, in the order QApplication::topLevelWidgets
// gives them. Hidden or closed windows are skipped, so a window closed earlier is not counted. For
// example, two open previews and one closed preview give a list of size 2.
template <typename T> QList<T *> visibleWindows()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found << t;
    }
    return found;
}

// Closes every top-level window, then runs pending deferred deletions. Windows that delete
// themselves on close are then gone before the next test counts windows.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    // Without this, windows queued with deleteLater would linger in topLevelWidgets until the
    // event loop next ran.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each slot drives the main window frmZVPrelo as a user would: it fills txtArquivo, calls
// cmdVisualizar_Click, then inspects the windows that appear.
class TestViewing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any slot, so identity and components are in place before any window is
    // built.
    void initTestCase()
    {
        useAppIdentity();
        ZVApplication::instalarComponentes();
    }
    // Runs after each test. Previews outlive the main window, so without this they would inflate
    // the window counts of later tests.
    void cleanup() { closeAll(); }

    void reportDefinitionOpensAPreview()
    {
        // Records message boxes instead of showing them, so an error becomes a checkable message
        // rather than a blocking dialog.
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        const QString path = kExamples + u"/vendas-lista.rpt"_s;
        w.txtArquivo->setText(path);
        w.cmdVisualizar_Click();
        w.cmdVisualizar_Click(); // a second view opens a second window
        // On failure this prints the first message's text; the ternary avoids calling first() on
        // an empty list.
        QVERIFY2(boxes.messages().isEmpty(),
                 boxes.messages().isEmpty() ? "" : qPrintable(boxes.messages().first().text));
        const auto previews = visibleWindows<frmMotorRelViewer>();
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews.first()->windowTitle(),
                 u"Relatório: '"_s + path + u"' - ZV Vadared ev Erudadaza"_s);
        // Pages are laid out after the window appears, so QTRY_VERIFY keeps processing events
        // until more than one page exists.
        QTRY_VERIFY(previews.first()->relViewer->pageViewer()->pageCount() > 1);

        // Closing the main window leaves the previews open.
        w.close();
        QCOMPARE(visibleWindows<frmMotorRelViewer>().size(), 2);
    }

    void textReportOpensTheTextWindow()
    {
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        const QString path = kExamples + u"/vendas-cp1252.txt"_s;
        w.txtArquivo->setText(path);
        w.cmdVisualizar_Click();
        QVERIFY(boxes.messages().isEmpty());
        // A text file is expected to open a TextReportWindow rather than a report preview.
        const auto windows = visibleWindows<folha::TextReportWindow>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->windowTitle(),
                 u"Relatório: '"_s + path + u"' - ZV Vadared ev Erudadaza"_s);
        // The example text has three pages, counted asynchronously, hence the QTRY wait.
        QTRY_COMPARE(windows.first()->pageViewer()->pageCount(), 3);
    }

    // A text report rewritten in place while it is shown: one message offering F5, and F5
    // shows the new text.
    void textReportRewrittenWhileShown()
    {
        // The folder and the file in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"faturamento.txt"_s);
        // Writes `pages` pages, each "prefix N" followed by CR LF and a form feed. For example,
        // ("Nova", 2) writes "Nova 1\r\n\fNova 2\r\n\f".
        const auto writeReport = [&](const QByteArray &prefix, int pages) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite)); // in place, as the billing program does
            QByteArray text;
            for (int page = 1; page <= pages; ++page)
                text += prefix + " " + QByteArray::number(page) + "\r\n\f";
            // Empties the existing file first, so the shorter second text leaves none of the old
            // pages behind.
            QVERIFY(file.resize(0));
            file.write(text);
        };
        writeReport("Fatura", 3);
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.txtArquivo->setText(path);
        w.cmdVisualizar_Click();
        const auto windows = visibleWindows<folha::TextReportWindow>();
        QCOMPARE(windows.size(), 1);
        viewer::PageViewer *pages = windows.first()->pageViewer();
        QTRY_COMPARE(pages->pageCount(), 3);

        // Lets pending events run before the file is rewritten.
        QTest::qWait(20);
        writeReport("Nova", 2);
        pages->setCurrentPage(2); // the viewer fetches the page and finds the change
        // The message appears only when the viewer reads the page, possibly later, hence QTRY;
        // exactly one is expected.
        QTRY_COMPARE(boxes.messages().size(), 1);
        QCOMPARE(
            boxes.messages().first().text,
            u"O arquivo '"_s + path +
                u"' foi alterado enquanto era exibido. Pressione F5 para carregá-lo de novo."_s);

        // F5 is sent to the page viewer widget itself.
        QTest::keyClick(pages, Qt::Key_F5);
        QTRY_COMPARE(pages->pageCount(), 2);
        QVERIFY(pages->source()->pageText(0).contains(u"Nova 1"_s));
        // Reloading must not raise a second change message.
        QCOMPARE(boxes.messages().size(), 1);
    }

    // The preview's export offers the report's data; the text window its lines and text.
    void exportChoices()
    {
        // Stands in for the file dialogs. Printing and PDF are declined. The export dialog records
        // the offered types, selects `type` and returns `path`, so the test picks the format
        // without any real dialog.
        struct ChoosingDialogs final : viewer::ViewerDialogs {
            QString path, type;
            QStringList offered;
            bool askPrint(QPrinter &, int, int, QWidget *) override { return false; }
            QString askPdfPath(const QString &, QWidget *) override { return {}; }
            QString askExportPath(const QString &, const QStringList &types, QString &chosen,
                                  QWidget *) override
            {
                offered = types;
                chosen = type;
                return path;
            }
        } dialogs;
        // While scope is alive, the viewers are expected to use these dialogs.
        viewer::ScopedViewerDialogs scope(dialogs);
        platform::ScopedMessageBoxFake boxes;
        QTemporaryDir dir;
        frmZVPrelo w;
        w.txtArquivo->setText(kExamples + u"/vendas-lista.rpt"_s);
        w.cmdVisualizar_Click();
        viewer::PageViewer *preview =
            visibleWindows<frmMotorRelViewer>().first()->relViewer->pageViewer();
        QTRY_VERIFY(preview->pageCount() > 0); // the pages follow in the background

        dialogs.type = u"CSV, só os dados (*.csv)"_s;
        dialogs.path = dir.filePath(u"vendas"_s); // the extension comes from the type
        // Although named exportPdf, this call must reach askExportPath, since the CSV read below
        // is what it writes.
        preview->exportPdf();
        QVERIFY(dialogs.offered.contains(u"Planilha, só os dados (*.xlsx)"_s));
        QFile csv(dir.filePath(u"vendas.csv"_s));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // The CSV must begin with a UTF-8 byte order mark.
        QVERIFY(lines.first().startsWith("\xEF\xBB\xBF"));
        // More than 100 lines shows that the data rows were exported, not just one page.
        QVERIFY(lines.size() > 100);

        w.txtArquivo->setText(kExamples + u"/vendas-cp1252.txt"_s);
        w.cmdVisualizar_Click();
        viewer::PageViewer *text = visibleWindows<folha::TextReportWindow>().first()->pageViewer();
        QTRY_COMPARE(text->pageCount(), 3);
        dialogs.type = u"Texto (*.txt)"_s;
        dialogs.path = dir.filePath(u"vendas.txt"_s);
        text->exportPdf();
        // The text window's choices must not include the data-only CSV.
        QVERIFY(!dialogs.offered.contains(u"CSV, só os dados (*.csv)"_s));
        QFile txt(dialogs.path);
        QVERIFY(txt.open(QIODevice::ReadOnly));
        // The output is read as UTF-8, so finding the accented name shows that accents survive the
        // export.
        QVERIFY(QString::fromUtf8(txt.readAll()).contains(u"Antônio Ribeiro"_s));
        QVERIFY(boxes.messages().isEmpty());
    }

    void parametersAreAskedAndFeedTheEngine()
    {
        QStringList asked;
        // Replaces the interactive prompt while in scope. It records each parameter name, fills
        // the currency field, and returns whether apply accepted the values; returning false acts
        // as a cancel.
        parametros::ScopedParameterPrompt prompt([&](engine::Report &report) {
            std::vector<ParameterDialog::Definition> missing;
            for (const auto &p : report.ParameterFields()) {
                asked << p->Name();
                missing.push_back(p);
            }
            ParameterDialog dialog(missing);
            // Brazilian number typed into the currency field; dates keep their defaults.
            auto *valor = dialog.findChild<QLineEdit *>(u"param_ValorMinimo"_s);
            // A missing field cancels the preview, so the test fails on its checks instead of
            // crashing.
            if (!valor)
                return false;
            // In Brazilian format a dot groups thousands and a comma marks decimals, so "1.500,50"
            // must become 1500.5, as checked below.
            valor->setText(u"1.500,50"_s);
            return dialog.apply();
        });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.txtArquivo->setText(kExamples + u"/vendas-parametros.rpt"_s);
        w.cmdVisualizar_Click();
        QVERIFY(boxes.messages().isEmpty());
        // Names are expected in the definition's order, each asked once.
        QCOMPARE(asked, (QStringList{u"DataInicial"_s, u"DataFinal"_s, u"ValorMinimo"_s}));
        const auto previews = visibleWindows<frmMotorRelViewer>();
        QCOMPARE(previews.size(), 1);
        const auto report = previews.first()->Report;
        QCOMPARE(
            report->ParameterFields().GetItemByName(u"ValorMinimo"_s)->CurrentValue().toDouble(),
            1500.5);
        // The prompt never touched the date fields, so DataInicial must hold the default from the
        // definition.
        QCOMPARE(report->ParameterFields().GetItemByName(u"DataInicial"_s)->CurrentValue().toDate(),
                 QDate(2024, 1, 1));
        QTRY_VERIFY(previews.first()->relViewer->pageViewer()->pageCount() >= 1);
    }

    void badNumberKeepsTheDialogOpen()
    {
        platform::ScopedMessageBoxFake boxes;
        // A Number parameter with no default value.
        auto p = std::make_shared<engine::ParameterFieldDefinition>(
            u"Minimo"_s, engine::ParameterFieldDefinition::ValueType::Number, u"Valor mínimo"_s,
            QVariant());
        ParameterDialog dialog({p});
        dialog.findChild<QLineEdit *>(u"param_Minimo"_s)->setText(u"doze"_s);
        // Text that is not a number makes apply fail, show one message and leave the parameter
        // without a current value.
        QVERIFY(!dialog.apply());
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().text,
                 u"O valor de 'Valor mínimo' não é um número válido."_s);
        QVERIFY(!p->HasCurrentValue());
    }

    void cancellingTheParametersClosesQuietly()
    {
        // Simulates the user cancelling the parameter prompt.
        parametros::ScopedParameterPrompt cancel([](engine::Report &) { return false; });
        platform::ScopedMessageBoxFake boxes;
        frmZVPrelo w;
        w.txtArquivo->setText(kExamples + u"/vendas-parametros.rpt"_s);
        w.cmdVisualizar_Click();
        QVERIFY(boxes.messages().isEmpty());
        QVERIFY(visibleWindows<frmMotorRelViewer>().isEmpty());
        // The view button must be usable again after a cancel.
        QVERIFY(w.cmdVisualizar->isEnabled());
    }
};

QTEST_MAIN(TestViewing)
#include "tst_viewing.moc"
