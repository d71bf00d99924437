// What every host does the same way: the console on standard output, the trace
// file, screenshots and scripted keys in machine time, and the signals that end
// the run through the program's own exit path.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "host/core/options.h"
#include "pc/host.h"

// Sets the console's, the trace's and the host events' hooks (after the
// terminal's: a recording and --no-setup have none); false with a message when a
// file cannot be opened. The trace's lines are kept until OpenTrace.
bool StartSession(const Options& options, pc::HostHooks* hooks, std::string* error);
// The run is checked (its command line, its --start and --end against what it
// is): the trace file is made now, with the lines kept so far. A run that ends
// before, refused for its command line (64), leaves a file of that name as it
// was; any other end makes it then.
void OpenTrace();
// Screenshots named by a scene get their moment once the run knows its scenes: the
// first display frame after the scene begins (scene_start: none when the run has no
// such scene, which is said).
void PlaceSceneScreenshots(const std::function<pc::MachineNs(const std::string& scene)>& scene_start);
// At the run's end, once the exit chain has run: names the screenshots the run ended
// before, flushes the trace, and returns the exit code: 141 when a reader went away
// (EPIPE) and no other signal ended the run; 1 in place of 0 when standard output, the
// trace or a screenshot could not be written (each said when it happened).
int FinishSession(int exit_code);
// Closes what the session opened (the trace's last lines go out here); returns the exit code, changed as FinishSession changes it when that
// last write fails.
int EndSession(int exit_code);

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
