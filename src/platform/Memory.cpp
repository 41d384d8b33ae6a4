/*
 * Reports physical memory from a test's source while a ScopedMemoryStatusFake has set one.
 * Otherwise it reads /proc/meminfo, and falls back to sysconf page counts when that file cannot be
 * opened or lacks either figure. Each reader returns known as false rather than partial numbers.
 */
#include "Memory.h"

#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform
{

namespace
{
MemoryStatusSource g_source;

// Linux: "MemAvailable" counts what programs can still get, cache included, like the
// available figure the system gave on Windows.
MemoryStatus fromProcMeminfo()
{
    MemoryStatus status;
    QFile file(u"/proc/meminfo"_s);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return status;
    bool haveTotal = false;
    bool haveAvail = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // simplified collapses runs of blanks, so "MemTotal:    8000 kB" splits into three fields
        // and fields[1] is the count in kB; 8000 becomes 8192000 bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint64 kb = fields[1].toLongLong(&ok);
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:") {
            status.totalPhys = kb * 1024;
            haveTotal = true;
        } else if (fields[0] == "MemAvailable:") {
            status.availPhys = kb * 1024;
            haveAvail = true;
        }
    }
    status.known = haveTotal && haveAvail;
    return status;
}

MemoryStatus fromSysconf()
{
    MemoryStatus status;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long freePages = sysconf(_SC_AVPHYS_PAGES);
    // Zero free pages is accepted; only a non-positive page size or total, or a negative free
    // count, leaves the status unknown.
    if (pageSize <= 0 || pages <= 0 || freePages < 0)
        return status;
    status.totalPhys = qint64(pages) * pageSize;
    status.availPhys = qint64(freePages) * pageSize;
    status.known = true;
    return status;
}
} // namespace

MemoryStatus GlobalMemoryStatus()
{
    if (g_source)
        return g_source();
    const MemoryStatus status = fromProcMeminfo();
    return status.known ? status : fromSysconf();
}

ScopedMemoryStatusFake::ScopedMemoryStatusFake(MemoryStatusSource source)
    : ScopedValue(g_source, std::move(source))
{
}

} // namespace platform
