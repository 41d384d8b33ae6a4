/*
 * Keeps a global pointer to the innermost live ScopedClockFake; each fake saves the previous
 * pointer and restores it when destroyed.
 */
#include "Clock.h"

namespace datetime
{

namespace
{
ScopedClockFake *g_fake = nullptr;
}

QDate currentDate()
{
    if (g_fake)
        return g_fake->m_today;
    return QDate::currentDate();
}

ScopedClockFake::ScopedClockFake(QDate today) : m_today(today), m_previous(g_fake)
{
    g_fake = this;
}

ScopedClockFake::~ScopedClockFake()
{
    g_fake = m_previous;
}

} // namespace datetime
