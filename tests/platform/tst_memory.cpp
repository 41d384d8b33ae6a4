/*
 * Checks platform::GlobalMemoryStatus on the real machine, and checks that a
 * ScopedMemoryStatusFake replaces its result only while the fake object is alive.
 */
#include "platform/Memory.h"

#include <QTest>

class TestMemory : public QObject
{
    Q_OBJECT

private slots:
    void machineMemory()
    {
        const platform::MemoryStatus status = platform::GlobalMemoryStatus();
        QVERIFY(status.known);
        QVERIFY(status.totalPhys > 0);
        QVERIFY(status.availPhys >= 0);
        QVERIFY(status.availPhys <= status.totalPhys);
        QCOMPARE(status.totalPhys % 1024, 0); // whole kilobytes, as the system counts them
    }

    void fakeReplacesTheSystem()
    {
        // 6 shifted left by 40 is 6,597,069,766,656 bytes, so both totals need 64 bits.
        const qint64 big = qint64(6) << 40; // far beyond what 32 bits hold
        {
            platform::ScopedMemoryStatusFake fake([big] {
                // The asserts below fix the field order as known, available, then total.
                return platform::MemoryStatus{true, big / 2, big};
            });
            QCOMPARE(platform::GlobalMemoryStatus().totalPhys, big);
            QCOMPARE(platform::GlobalMemoryStatus().availPhys, big / 2);
        }
        // Once the fake leaves scope, the real machine's figures must come back.
        QVERIFY(platform::GlobalMemoryStatus().totalPhys != big);
    }
};

QTEST_GUILESS_MAIN(TestMemory)
#include "tst_memory.moc"
