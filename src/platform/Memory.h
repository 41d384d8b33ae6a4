#pragma once

#include "ScopedValue.h"

#include <QtGlobal>

#include <functional>

namespace platform
{

// The machine's physical memory in bytes, as 64-bit counts: 32-bit fields overflow above 2 GB.
struct MemoryStatus {
    bool known = false; // false when the system would not tell
    qint64 availPhys = 0;
    qint64 totalPhys = 0;
};

// Total physical memory and the part of it available to programs without swapping.
MemoryStatus GlobalMemoryStatus();

// While alive, the memory status comes from the given function instead.
using MemoryStatusSource = std::function<MemoryStatus()>;
class ScopedMemoryStatusFake : public ScopedValue<MemoryStatusSource>
{
public:
    explicit ScopedMemoryStatusFake(MemoryStatusSource source);
};

} // namespace platform
