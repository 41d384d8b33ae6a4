#include "components/ferramentas/Calculadora.h"
#include "components/ferramentas/CalculatorLogic.h"
#include "components/ferramentas/ZVFerramentas.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCalculadora : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::newRow("sum") << u"12+30="_s << u"42"_s;
        QTest::newRow("precedence is left to right") << u"2+3*4="_s << u"20"_s;
        QTest::newRow("decimal comma") << u"1,5+1,25="_s << u"2,75"_s;
        QTest::newRow("one comma only") << u"1,,5"_s << u"1,5"_s;
        QTest::newRow("division") << u"10/4="_s << u"2,5"_s;
        QTest::newRow("division by zero") << u"1/0="_s << u"Erro"_s;
        QTest::newRow("clear after an error") << u"1/0=C7"_s << u"7"_s;
        QTest::newRow("percent of the total") << u"200+10%"_s << u"20"_s;
        QTest::newRow("sign") << u"5±"_s << u"-5"_s;
        QTest::newRow("large number has no grouping") << u"1000000*3="_s << u"3000000"_s;
        QTest::newRow("chained operators") << u"9-3-1="_s << u"5"_s;
    }

    void keys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        CalculatorLogic logic;
        for (const QChar key : keys)
            logic.press(QString(key));
        QCOMPARE(logic.display(), display);
    }

    void windowFromTheComponent()
    {
        QObject *nothing = nullptr;
        ZVFerramentas().Executar(nothing, u"MENU_FERRAMENTAS"_s);
        Calculadora *calc = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            calc = calc ? calc : qobject_cast<Calculadora *>(w);
        QVERIFY(calc && calc->isVisible());
        QTest::keyClicks(calc, u"7*6"_s);
        QTest::keyClick(calc, Qt::Key_Return);
        QCOMPARE(calc->visor(), u"42"_s);
        ZVFerramentas().Executar(nothing, u"MENU_FERRAMENTAS"_s); // the same window comes up
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += qobject_cast<Calculadora *>(w) ? 1 : 0;
        QCOMPARE(count, 1);
        calc->close();
    }
};

QTEST_MAIN(TestCalculadora)
#include "tst_calculadora.moc"
