#pragma once

#include <utility>

namespace platform
{

// Puts a value in a slot for the guard's lifetime and gives the slot its old value back.
// The seams tests use to replace a service (a factory, a dialog, the shell) are built on it.
template <typename T> class ScopedValue
{
public:
    ScopedValue(T &slot, T value) : m_slot(slot), m_previous(std::move(slot))
    {
        m_slot = std::move(value);
    }
    ~ScopedValue() { m_slot = std::move(m_previous); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_slot;
    T m_previous;
};

} // namespace platform
