#include "report/engine/ColumnValues.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using engine::ColumnValues;

// A column keeps its values compactly when they are of one kind; whatever it chose, every
// value must read back as it went in: same type, same value, null as null (with its type),
// the empty text apart from the null text.
class TestColumnValues : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatWasStored_data();
    void readsBackWhatWasStored();
    void changedValuesReadBack();
    void manyDistinctTexts();
    void convertsEachTextOnce();
};

namespace
{

QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

void compareExactly(const QVariant &actual, const QVariant &expected, int row)
{
    const QByteArray where = "row " + QByteArray::number(row);
    QVERIFY2(actual.metaType() == expected.metaType(), where.constData());
    QVERIFY2(actual.isNull() == expected.isNull(), where.constData());
    QVERIFY2(actual == expected, where.constData());
    if (expected.typeId() == QMetaType::QString)
        QVERIFY2(actual.toString().isNull() == expected.toString().isNull(), where.constData());
}

} // namespace

void TestColumnValues::readsBackWhatWasStored_data()
{
    QTest::addColumn<QVariantList>("values");
    const QVariant noText = nullOf(QMetaType::QString);
    QTest::newRow("numbers") << QVariantList{1.5, -0.0, 1e300, 2.25};
    QTest::newRow("whole numbers, leading nulls")
        << QVariantList{nullOf(QMetaType::LongLong), nullOf(QMetaType::LongLong),
                        QVariant(qlonglong(-9007199254740993)), QVariant(qlonglong(7))};
    QTest::newRow("ints and booleans apart")
        << QVariantList{QVariant(3), QVariant(true), QVariant(-4), QVariant(false)};
    QTest::newRow("dates, an invalid one among them")
        << QVariantList{QVariant(QDate(2024, 2, 29)), QVariant(QDate()), QVariant(QDate(1, 1, 1)),
                        nullOf(QMetaType::QDate)};
    QTest::newRow("texts: repeated, empty, null text, null value")
        << QVariantList{QVariant(QStringLiteral("São Paulo")), QVariant(QString()),
                        QVariant(QStringLiteral("")),          noText,
                        QVariant(QStringLiteral("São Paulo")), QVariant(QStringLiteral("Bahia"))};
    QTest::newRow("kinds mixed after a while")
        << QVariantList{1.0, 2.0, QVariant(QStringLiteral("três")), QVariant(qlonglong(4)),
                        QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))};
    QTest::newRow("nulls of two types")
        << QVariantList{nullOf(QMetaType::Double), 1.0, nullOf(QMetaType::QString), 2.0};
    QTest::newRow("a null invalid value") << QVariantList{QVariant(), 1.0, QVariant()};
    QVariantList long_;
    for (int i = 0; i < 200; ++i) // null bits past the first word
        long_ << (i % 3 == 0 ? nullOf(QMetaType::Double) : QVariant(double(i)));
    QTest::newRow("200 rows") << long_;
}

void TestColumnValues::readsBackWhatWasStored()
{
    QFETCH(QVariantList, values);
    ColumnValues column;
    for (const QVariant &v : values)
        column.append(v);
    QCOMPARE(column.size(), std::size_t(values.size()));
    for (int row = 0; row < values.size(); ++row)
        compareExactly(column.at(std::size_t(row)), values[row], row);
}

void TestColumnValues::changedValuesReadBack()
{
    ColumnValues column;
    QVariantList expected{1.0, 2.0, 3.0, 4.0};
    for (const QVariant &v : expected)
        column.append(v);
    column.set(1, QVariant(QMetaType(QMetaType::Double))); // a null
    expected[1] = QVariant(QMetaType(QMetaType::Double));
    column.set(1, 7.0); // and back
    expected[1] = 7.0;
    column.set(3, QStringLiteral("quatro")); // another kind
    expected[3] = QStringLiteral("quatro");
    for (int row = 0; row < expected.size(); ++row)
        compareExactly(column.at(std::size_t(row)), expected[row], row);
}

// Past the point where sharing texts stops paying, texts are still told apart and read back.
void TestColumnValues::manyDistinctTexts()
{
    ColumnValues column;
    const int rows = 20000;
    for (int i = 0; i < rows; ++i)
        column.append(i % 2 ? QString::number(i) : QStringLiteral("par"));
    for (int i = 0; i < rows; ++i)
        QCOMPARE(column.at(std::size_t(i)).toString(),
                 i % 2 ? QString::number(i) : QStringLiteral("par"));
}

// A text column converted (dates read from their text): each distinct text is converted at
// the first row that holds it, nulls and the null text are passed as they are.
void TestColumnValues::convertsEachTextOnce()
{
    ColumnValues column;
    const QVariantList values{QStringLiteral("2024-03-15"), QVariant(QMetaType(QMetaType::QString)),
                              QStringLiteral("2024-12-31"), QStringLiteral("2024-03-15"),
                              QVariant(QString())};
    for (const QVariant &v : values)
        column.append(v);
    QList<std::size_t> asked;
    const ColumnValues dates = column.converted([&](std::size_t row, const QVariant &value) {
        asked << row;
        return value.isNull() || value.toString().isNull()
                   ? QVariant()
                   : QVariant(QDate::fromString(value.toString(), Qt::ISODate));
    });
    QCOMPARE(asked, (QList<std::size_t>{0, 1, 2, 4}));
    QCOMPARE(dates.size(), std::size_t(5));
    QCOMPARE(dates.at(0), QVariant(QDate(2024, 3, 15)));
    QVERIFY(dates.at(1).isNull());
    QCOMPARE(dates.at(2), QVariant(QDate(2024, 12, 31)));
    QCOMPARE(dates.at(3), QVariant(QDate(2024, 3, 15)));
    QVERIFY(dates.at(4).isNull());
}

QTEST_APPLESS_MAIN(TestColumnValues)
#include "tst_columnvalues.moc"
