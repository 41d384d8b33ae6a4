#pragma once

struct CommandLine;
class Console;

// Renders (or prints) every input of the command line, up to `jobs` at a time, and reports
// each outcome in the inputs' order. Returns the exit code: 0 when every input was done,
// 1 when any failed (each failure one line on standard error, naming its file), and
// interruptExitCode() when an interrupt stopped any (one line says so).
int runBatch(const CommandLine &line, Console &console);
