#include "components/folha/TextReportWindow.h"
#include "components/folha/ZVFolha.h"
#include "pages/PageSource.h"
#include "platform/MessageBox.h"
#include "viewer/PageViewer.h"
#include "viewer/ScopedViewerDialogs.h"

#include "../../support/AppIdentity.h"
#include "../../support/CupsSpooler.h"
#include "../../support/QueuePrintDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

// A line-printer text report shown by the component and printed from its window through a
// real CUPS scheduler: the spooled document holds the report's pages, all of them, in order.
class TestFolhaPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useAppIdentity();
        m_cups = std::make_unique<CupsSpooler>(QStringLiteral(ZV_CUPS_ENV));
        if (!m_cups->isUsable())
            QSKIP(qPrintable(m_cups->skipReason()));
    }

    void printsEveryPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("Windows-1252 with form feeds") << QStringLiteral("vendas-cp1252.txt") << 3;
        QTest::newRow("UTF-8, condensed") << QStringLiteral("estoque-utf8.txt") << 0;
    }

    void printsEveryPage()
    {
        QFETCH(QString, file);
        QFETCH(int, pageCount);
        platform::ScopedMessageBoxFake boxes;
        {
            ZVFolha component;
            component.setArquivoRelatorio(QStringLiteral(ZV_SOURCE_EXAMPLES_DIR "/") + file);
            component.setTitulo(file);
            std::int32_t a = 0;
            std::int16_t b = 0;
            component.Exibir(a, b);
        }
        folha::TextReportWindow *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<folha::TextReportWindow *>(widget))
                window = found;
        }
        QVERIFY(window);
        QPointer<folha::TextReportWindow> guard(window);
        const auto source = window->pageViewer()->source();
        QTRY_VERIFY(source->isComplete());
        if (pageCount > 0)
            QCOMPARE(source->pageCount(), pageCount);
        QVERIFY(source->pageCount() > 1);

        QueuePrintDialogs dialogs;
        dialogs.printerName = m_cups->queue();
        const viewer::ScopedViewerDialogs installed(dialogs);
        m_cups->beginJob();
        window->pageViewer()->print();
        QCOMPARE(boxes.messages().size(), 0);

        QString error;
        const QStringList spooled = m_cups->spooledPages(error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(spooled.size(), source->pageCount());
        for (int i = 0; i < spooled.size(); ++i)
            QCOMPARE(CupsSpooler::comparable(spooled.at(i)),
                     CupsSpooler::comparable(source->pageText(i)));
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

private:
    std::unique_ptr<CupsSpooler> m_cups;
};

QTEST_MAIN(TestFolhaPrint)
#include "tst_folhaprint.moc"
