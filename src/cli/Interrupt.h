#pragma once

#include <atomic>

// SIGINT (Ctrl+C) and SIGTERM ask the renderer to stop. The handlers only set a lock-free
// flag; the running jobs see it at their next check, stop and remove what they made, and
// no job starts after it.
void installInterruptHandlers();
std::atomic<bool> &interruptFlag();
// 128 + the signal that asked to stop, as a shell reports a program ended by it (130 for
// SIGINT, 143 for SIGTERM); 0 when none did.
int interruptExitCode();
