// What every host does the same way: the console on standard output, the trace
// file, screenshots and scripted keys in machine time, and the signals that end
// the run through the program's own exit path.
#pragma once

#include <cstdio>
#include <string>

#include "host/options.h"

// Sets the common hooks; false with a message when a file cannot be opened.
bool StartSession(const Options& options, std::string* error);
// Flushes and closes what the session opened. Safe to call more than once.
void EndSession();

// After a replay's power-on: the screenshots' times come again (the machine meets
// the same events), but each picture is written only once.
void RewindScreenshots();
// A replay passes the screenshots' times without writing them: before its
// landing it is the past, or a pre-run's look ahead.
void PassScreenshotsUntil(pc::MachineNs t);

// Video memory and the DAC as an indexed PNG.
bool WriteScreenshot(const std::string& path, std::string* error);

// Signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE) end the run with 128 + the
// signal number, through the exit chain; those ignored at start stay ignored.
void InstallSignalHandlers();
// Ends the run if a signal arrived; called from the host's poll.
void CheckSignals();
