/*
 * Checks how CommandLine::parse turns an argument list into a CommandLine, and how
 * PageSelection::parse and pageProgressText behave, with no GUI needed. Data-driven slots feed
 * argument lists to parse. parse fills a CommandLine and a message string and returns whether the
 * line is usable. Successful rows compare the parsed fields. Refused rows check that the message
 * names the offending piece on a single line. Page selections are checked apart: 1-based text
 * becomes 0-based indices clipped to a page count.
 */
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/PageSelection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs raw arguments with the expected inputs, output, folder flag and job count.
    // Rows without -j expect 1 job. A trailing "/" marks the output as a folder, so "saida/" gives
    // true while "a.pdf" gives false.
    void readsOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("jobs");
        QTest::newRow("one file") << QStringList{u"a.rpt"_s, u"-o"_s, u"a.pdf"_s}
                                  << QStringList{u"a.rpt"_s} << u"a.pdf"_s << false << 1;
        QTest::newRow("long option with =") << QStringList{u"--output=a.pdf"_s, u"a.rpt"_s}
                                            << QStringList{u"a.rpt"_s} << u"a.pdf"_s << false << 1;
        QTest::newRow("one file into a folder")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"saida/"_s} << QStringList{u"a.rpt"_s}
            << u"saida/"_s << true << 1;
        QTest::newRow("several files, -j apart")
            << QStringList{u"-j"_s, u"2"_s, u"a.rpt"_s, u"b.txt"_s, u"-o"_s, u"saida/"_s}
            << QStringList{u"a.rpt"_s, u"b.txt"_s} << u"saida/"_s << true << 2;
        // Short options also take a value glued to them: "-j4" yields 4 jobs and "-osaida/" yields
        // the folder output.
        QTest::newRow("-j joined to its number")
            << QStringList{u"-j4"_s, u"a.rpt"_s, u"-osaida/"_s} << QStringList{u"a.rpt"_s}
            << u"saida/"_s << true << 4;
        // "--" ends option reading, so "-estranho.txt" becomes an input instead of an unknown
        // option.
        QTest::newRow("a name that looks like an option, after --")
            << QStringList{u"-o"_s, u"x.pdf"_s, u"--"_s, u"-estranho.txt"_s}
            << QStringList{u"-estranho.txt"_s} << u"x.pdf"_s << false << 1;
    }

    void readsOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, inputs);
        QFETCH(QString, output);
        QFETCH(bool, folder);
        QFETCH(int, jobs);
        CommandLine line;
        QString message;
        // QVERIFY2 shows the parser's own message when a row fails, so the log tells why.
        QVERIFY2(CommandLine::parse(arguments, line, message), qPrintable(message));
        // Every row here is a render request; help and version are checked in
        // helpAndVersionWinWherever.
        QCOMPARE(line.action, CommandLine::Action::Render);
        QCOMPARE(line.inputs, inputs);
        QCOMPARE(line.output, output);
        QCOMPARE(line.outputIsFolder, folder);
        QCOMPARE(line.jobs, jobs);
    }

    void readsPrinting()
    {
        CommandLine line;
        QString message;
        // No -o is given, yet parse succeeds, because --print takes the place of an output file.
        QVERIFY(CommandLine::parse({u"a.rpt"_s, u"--print"_s, u"--printer"_s, u"Financeiro"_s,
                                    u"--copies=3"_s, u"--pages"_s, u"2-5"_s},
                                   line, message));
        QVERIFY(line.print);
        QCOMPARE(line.printer, u"Financeiro"_s);
        QCOMPARE(line.copies, 3);
        // "2-5" counts pages from 1, while indices(10) returns 0-based positions, so pages 2 to 5
        // become 1 to 4.
        QCOMPARE(line.pages.indices(10), (QList<int>{1, 2, 3, 4}));
    }

    // Each row gives arguments that parse must refuse, and a fragment the message must contain.
    // The fragment is usually the offending option or value, such as "semigual" for a --param
    // lacking "=".
    void refusesWhatIsNotUsable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("nothing") << QStringList{} << u"arquivo"_s;
        QTest::newRow("no output") << QStringList{u"a.rpt"_s} << u"-o"_s;
        QTest::newRow("unknown option") << QStringList{u"a.rpt"_s, u"--cores"_s} << u"--cores"_s;
        QTest::newRow("option without its value") << QStringList{u"a.rpt"_s, u"-o"_s} << u"-o"_s;
        QTest::newRow("value given to a switch")
            << QStringList{u"a.rpt"_s, u"--print=sim"_s} << u"--print"_s;
        QTest::newRow("parameter without =")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"x.pdf"_s, u"--param"_s, u"semigual"_s}
            << u"semigual"_s;
        QTest::newRow("output twice")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"x.pdf"_s, u"--output"_s, u"y.pdf"_s}
            << u"--output"_s;
        // Several inputs need a folder output, so a single file name like x.pdf is refused.
        QTest::newRow("several files into one PDF")
            << QStringList{u"a.rpt"_s, u"b.rpt"_s, u"-o"_s, u"x.pdf"_s} << u"pasta"_s;
        // --print excludes -o, and --printer is refused without --print; both messages name
        // --print.
        QTest::newRow("print and a file")
            << QStringList{u"a.rpt"_s, u"--print"_s, u"-o"_s, u"x.pdf"_s} << u"--print"_s;
        QTest::newRow("printer without print")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"x.pdf"_s, u"--printer"_s, u"P"_s} << u"--print"_s;
        QTest::newRow("no copies")
            << QStringList{u"a.rpt"_s, u"--print"_s, u"--copies"_s, u"0"_s} << u"cópias"_s;
        QTest::newRow("jobs not a number")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"x.pdf"_s, u"-j"_s, u"dois"_s} << u"dois"_s;
        QTest::newRow("pages backwards")
            << QStringList{u"a.rpt"_s, u"-o"_s, u"x.pdf"_s, u"--pages"_s, u"5-2"_s} << u"5-2"_s;
    }

    void refusesWhatIsNotUsable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, messagePart);
        CommandLine line;
        QString message;
        QVERIFY(!CommandLine::parse(arguments, line, message));
        QVERIFY2(message.contains(messagePart), qPrintable(message));
        // The refusal message must be a single line with no embedded newline.
        QVERIFY(!message.contains(u'\n'));
    }

    // An existing folder takes several files without the closing "/".
    void existingFolderTakesSeveralFiles()
    {
        QTemporaryDir dir;
        CommandLine line;
        QString message;
        // QTemporaryDir's path has no trailing "/", so outputIsFolder can only come from the
        // folder already existing on disk. The "several files into one PDF" row shows the text
        // alone would be refused.
        QVERIFY(CommandLine::parse({u"a.rpt"_s, u"b.rpt"_s, u"-o"_s, dir.path()}, line, message));
        QVERIFY(line.outputIsFolder);
    }

    // Help and version win even beside an unknown option or an input lacking -o, cases that parse
    // would otherwise refuse. The action travels as int because the column type is int.
    void helpAndVersionWinWherever_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::newRow("--help") << QStringList{u"--help"_s} << int(CommandLine::Action::Help);
        QTest::newRow("-h among wrong options")
            << QStringList{u"--cores"_s, u"-h"_s} << int(CommandLine::Action::Help);
        QTest::newRow("--version")
            << QStringList{u"a.rpt"_s, u"--version"_s} << int(CommandLine::Action::Version);
        QTest::newRow("-V") << QStringList{u"-V"_s} << int(CommandLine::Action::Version);
    }

    void helpAndVersionWinWherever()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        CommandLine line;
        QString message;
        QVERIFY(CommandLine::parse(arguments, line, message));
        QCOMPARE(int(line.action), action);
    }

    // Text counts from 1; results count from 0, come sorted, and hold no duplicates. An open end
    // like "9-" runs to the last page. Ranges past pageCount are clipped, and a range wholly past
    // it yields an empty list rather than an error.
    void pageSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QList<int>>("indices"); // from 0
        QTest::newRow("a run") << u"2-5"_s << 10 << QList<int>{1, 2, 3, 4};
        QTest::newRow("one page") << u"7"_s << 10 << QList<int>{6};
        QTest::newRow("list and open end") << u"1, 3,9-"_s << 10 << QList<int>{0, 2, 8, 9};
        QTest::newRow("out of order and twice") << u"4,2,2-3"_s << 10 << QList<int>{1, 2, 3};
        QTest::newRow("past the end") << u"8-12"_s << 10 << QList<int>{7, 8, 9};
        QTest::newRow("nothing there") << u"11-12"_s << 10 << QList<int>{};
    }

    void pageSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, pageCount);
        QFETCH(QList<int>, indices);
        PageSelection selection;
        QString message;
        QVERIFY2(PageSelection::parse(text, selection, message), qPrintable(message));
        QCOMPARE(selection.indices(pageCount), indices);
    }

    // Each text must be refused with a non-empty message: empty input, page 0, a reversed range,
    // words, an empty item between commas, and an open start.
    void pageSelectionRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("page zero") << u"0-3"_s;
        QTest::newRow("backwards") << u"5-2"_s;
        QTest::newRow("words") << u"todas"_s;
        QTest::newRow("empty item") << u"1,,2"_s;
        QTest::newRow("open start") << u"-3"_s;
    }

    void pageSelectionRefuses()
    {
        QFETCH(QString, text);
        PageSelection selection;
        QString message;
        QVERIFY(!PageSelection::parse(text, selection, message));
        QVERIFY(!message.isEmpty());
    }

    // The current page and the total are grouped with "." every three digits. A negative total is
    // shown by its absolute value followed by "…", so -1300 gives "1.300…".
    void progressTextGroupsNumbers()
    {
        QCOMPARE(pageProgressText(u"Página"_s, 120, 1787), u"Página 120 de 1.787"_s);
        QCOMPARE(pageProgressText(u"Página"_s, 12345, 1234567), u"Página 12.345 de 1.234.567"_s);
        QCOMPARE(pageProgressText(u"Página"_s, 120, -1300), u"Página 120 de 1.300…"_s);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
