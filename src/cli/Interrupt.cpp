/*
 * Records the last SIGINT or SIGTERM received in two lock-free atomics. The rest of the renderer
 * polls them through interruptFlag() and turns them into an exit code.
 */
#include "Interrupt.h"

#include <signal.h>

namespace
{

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "only lock-free stores are safe in a signal handler");

void onInterrupt(int signal)
{
    // The signal is stored before the flag, so code that sees the flag set finds a nonzero exit
    // code.
    g_signal.store(signal);
    g_interrupted.store(true);
}

} // namespace

void installInterruptHandlers()
{
    struct sigaction action {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on; the jobs look at the flag themselves.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::atomic<bool> &interruptFlag()
{
    return g_interrupted;
}

int interruptExitCode()
{
    const int signal = g_signal.load();
    return signal == 0 ? 0 : 128 + signal;
}
