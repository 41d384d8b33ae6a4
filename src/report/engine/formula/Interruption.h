#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <functional>

namespace engine
{

// Lets long work on a thread be stopped from outside. Whoever starts the work names a flag,
// which any thread may set (a signal handler too: it is a lock-free atomic), and may add a
// poll that is asked now and then, through which a window keeps its events flowing and
// answers false once the user cancels. The work calls checkpoint() at cheap points and stops
// with the engine's Cancelled error. Scopes nest; the outer ones still count.
class Interruption final
{
public:
    using Poll = std::function<bool()>; // false: stop

    // Until destroyed, work on this thread answers to `flag` and `poll`.
    explicit Interruption(std::atomic<bool> &flag, Poll poll = {});
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    // Raises Cancelled once this thread's work is to stop. Costs a load and a count; the polls
    // are asked at the first checkpoint and then only every few dozen milliseconds.
    static void checkpoint();
    // Whether this thread's work is to stop, asking the polls at once: for a thread that waits
    // for something else and must stay responsive meanwhile.
    static bool requested();
    [[noreturn]] static void raiseCancelled();

private:
    bool stopped(bool pollNow);

    std::atomic<bool> &m_flag;
    Poll m_poll;
    Interruption *m_outer;
    QElapsedTimer m_sincePoll;
    int m_countdown = 0;
    bool m_polling = false;
};

} // namespace engine
