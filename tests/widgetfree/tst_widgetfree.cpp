#include "../support/RunTool.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cxxabi.h>

namespace
{

QString demangled(const QByteArray &symbol)
{
    int status = 0;
    char *text = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
    const QString result = status == 0 ? QString::fromUtf8(text) : QString::fromLatin1(symbol);
    std::free(text);
    return result;
}

// The symbols nm lists in the last column, without their version (name@@Qt_6).
QSet<QByteArray> nmSymbols(const QStringList &arguments, QString &error)
{
    const ToolRun run = runTool(QStringLiteral(ZV_NM), arguments);
    if (run.exitCode != 0) {
        error = QStringLiteral("nm %1: %2").arg(arguments.join(QLatin1Char(' ')), run.err);
        return {};
    }
    QSet<QByteArray> symbols;
    for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 2)
            symbols.insert(fields.last().section(QLatin1Char('@'), 0, 0).toLatin1());
    }
    return symbols;
}

} // namespace

// The engine, the pages and the text-report core run in the headless renderer and the fuzz
// targets, where there is no window: none of their objects, nor of the libraries of ours
// they link, may use a widget. Qt's print support is let in for QPrinter, but not its
// dialogs and preview widgets.
class TestWidgetFree : public QObject
{
    Q_OBJECT

    QSet<QByteArray> m_widgetSymbols;

    // Runs the link check on the fixture project; true when the configuration passed.
    bool configureFixture(bool withWidgets, QString &output)
    {
        QTemporaryDir source;
        QTemporaryDir build;
        if (!source.isValid() || !build.isValid() ||
            !QFile::copy(QStringLiteral(ZV_LINK_CHECK_FIXTURE),
                         source.filePath(QStringLiteral("CMakeLists.txt")))) {
            output = QStringLiteral("cannot set up the fixture project");
            return false;
        }
        const ToolRun run = runTool(
            QStringLiteral(ZV_CMAKE_COMMAND),
            {QStringLiteral("-S"), source.path(), QStringLiteral("-B"), build.path(),
             QStringLiteral("-DCMAKE_CXX_COMPILER=" ZV_CXX_COMPILER),
             QStringLiteral("-DQt6_DIR=" ZV_QT6_DIR),
             QStringLiteral("-DZV_WIDGET_FREE_MODULE=" ZV_WIDGET_FREE_MODULE),
             QStringLiteral("-DWITH_WIDGETS=") + QLatin1String(withWidgets ? "ON" : "OFF")});
        output = (run.out + run.err).simplified(); // CMake wraps its messages
        return run.exitCode == 0;
    }

private slots:
    void initTestCase()
    {
        QString error;
        m_widgetSymbols = nmSymbols({QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                     QStringLiteral(ZV_WIDGETS_LIBRARY)},
                                    error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!m_widgetSymbols.isEmpty());
        // The print support's own windows are widgets too.
        static const QRegularExpression dialogs(
            QStringLiteral("\\b(QAbstractPrintDialog|QPrintDialog|QPageSetupDialog|"
                           "QPrintPreviewDialog|QPrintPreviewWidget)\\b"));
        const QSet<QByteArray> printing =
            nmSymbols({QStringLiteral("-D"), QStringLiteral("--defined-only"),
                       QStringLiteral(ZV_PRINT_SUPPORT_LIBRARY)},
                      error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int printDialogSymbols = 0;
        for (const QByteArray &symbol : printing) {
            if (dialogs.match(demangled(symbol)).hasMatch()) {
                m_widgetSymbols.insert(symbol);
                ++printDialogSymbols;
            }
        }
        QVERIFY(printDialogSymbols > 0);
    }

    void librariesUseNoWidget_data()
    {
        QTest::addColumn<QString>("archive");
        QFile list(QStringLiteral(ZV_WIDGET_FREE_LIST));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 2)
                QTest::newRow(fields.at(0).constData()) << QString::fromUtf8(fields.at(1));
        }
    }

    void librariesUseNoWidget()
    {
        QFETCH(QString, archive);
        QString error;
        const QSet<QByteArray> used =
            nmSymbols({QStringLiteral("--undefined-only"), archive}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList widgets;
        for (const QByteArray &symbol : used) {
            if (m_widgetSymbols.contains(symbol))
                widgets << demangled(symbol);
        }
        widgets.sort();
        QVERIFY2(widgets.isEmpty(), qPrintable(widgets.join(QLatin1Char('\n'))));
    }

    // The check that stops the configuration when such a library links the widgets, tried on
    // a project of its own: the print support passes, a library of ours that has them does not.
    void linkCheckRefusesWidgets()
    {
        QString output;
        QVERIFY2(configureFixture(false, output), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("widget-free libraries: core;printing")),
                 qPrintable(output));
        QVERIFY2(!configureFixture(true, output), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("core must not link Qt's widgets, but it does: "
                                                "core -> windows -> Qt6::Widgets")),
                 qPrintable(output));
    }
};

QTEST_MAIN(TestWidgetFree)
#include "tst_widgetfree.moc"
