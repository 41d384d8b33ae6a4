#include "report/engine/formula/Interruption.h"

#include "report/engine/EngineError.h"

namespace engine
{

namespace
{

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");

// Often enough that a cancel feels immediate and a window stays live, rare enough that the
// clock is not read at every function call of a formula.
constexpr qint64 kPollEveryMs = 50;
constexpr int kChecksPerClockRead = 16;

thread_local Interruption *t_current = nullptr;

} // namespace

Interruption::Interruption(std::atomic<bool> &flag, Poll poll)
    : m_flag(flag), m_poll(std::move(poll)), m_outer(t_current)
{
    t_current = this;
}

Interruption::~Interruption()
{
    t_current = m_outer;
}

bool Interruption::stopped(bool pollNow)
{
    if (m_flag.load(std::memory_order_relaxed))
        return true;
    if (!m_poll || m_polling)
        return false;
    if (!pollNow && m_sincePoll.isValid()) {
        if (--m_countdown > 0)
            return false;
        m_countdown = kChecksPerClockRead;
        if (m_sincePoll.elapsed() < kPollEveryMs)
            return false;
    }
    m_countdown = kChecksPerClockRead;
    m_sincePoll.start();
    // The poll may process events, and what they run may check again.
    m_polling = true;
    const bool goOn = m_poll();
    m_polling = false;
    if (goOn)
        return false;
    m_flag.store(true, std::memory_order_relaxed);
    return true;
}

void Interruption::checkpoint()
{
    for (Interruption *scope = t_current; scope; scope = scope->m_outer) {
        if (scope->stopped(false))
            raiseCancelled();
    }
}

bool Interruption::requested()
{
    for (Interruption *scope = t_current; scope; scope = scope->m_outer) {
        if (scope->stopped(true))
            return true;
    }
    return false;
}

void Interruption::raiseCancelled()
{
    raise(Cancelled, QStringLiteral("A preparação do relatório foi cancelada."));
}

} // namespace engine
