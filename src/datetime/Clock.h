#pragma once

#include <QDate>

namespace datetime
{

// Today's date as the date routines see it (the system clock unless a fake is installed).
QDate currentDate();

// While alive, currentDate() answers the given date; nests like a stack.
class ScopedClockFake final
{
public:
    explicit ScopedClockFake(QDate today);
    ~ScopedClockFake();
    ScopedClockFake(const ScopedClockFake &) = delete;
    ScopedClockFake &operator=(const ScopedClockFake &) = delete;

    void setToday(QDate today) { m_today = today; }

private:
    QDate m_today;
    ScopedClockFake *m_previous = nullptr;
    friend QDate currentDate();
};

} // namespace datetime
