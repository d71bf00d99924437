// Seeking: the run taken to any moment of machine time, forward or back, exact to
// the display frame, in any host.
//
// Forward, the machine runs on unpaced to the moment: the music is rendered (so
// the player's position is right) but not played, no display frame is scanned
// out, nothing is traced. Back, the program starts again from power-on in this
// process, the show's and the kit's state reset, and runs forward so: its inputs
// come from the journal (the set-up screens pass with the same choices at the
// same machine times, unseen; the sound output stays open; the scripted keys come
// again), so the picture and the sound from then on are the run's own. The trace
// holds a `seek` event (from, to) instead of what the seek passed.
//
// Once the set-up screens are done a run may learn itself: a pre-run, a replay to
// the program's end, gives the scene starts (when each scene procedure begins)
// and the end, and the run goes on where it was. --start and --end need it, and
// so does a player (the length in its title, the scene jumps). --start and --end
// are show times (host/core/show_clock.h), or machine times written with an m;
// everything here counts machine time.
//
// A seek lands on the start of a display frame: the frame is shown whole, and a
// seek to a moment lands where that moment's frame began.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/when.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/machine_time.h"

struct SeekProgram {
  std::function<void()> entry;  // the program
  std::function<void()> reset;  // the show's and the kit's state back to their start
  pc::MachineConfig config;     // the power-on
};

struct SeekOptions {
  bool learn_run = false;          // make the pre-run even without --start and --end
  std::optional<When> start, end;  // --start, --end
  // Told the span of the run once --start and --end are known (the recorder
  // records only it); end is kNever without --end.
  std::function<void(pc::MachineNs start, pc::MachineNs end)> span;
  // Told once --start and --end hold for the run (at once when there is no pre-run):
  // from then on the run is not refused for its command line.
  std::function<void()> checked;
  // Told at every display frame of the pre-run, which the host may scan out (the
  // page keeps a storyboard of the run from it).
  std::function<void()> pre_run_frame;
};

// What a host does around seeks; each may be empty.
struct SeekHostHooks {
  std::function<void()> began;   // a seek starts: the sound fades out
  std::function<void()> landed;  // it landed: picture and sound go on from there
  // While a seek runs, every few milliseconds: the host takes its input, so that
  // closing the window, Esc or a signal ends the run at once (pc::DosTerminate
  // from here stops the seek where it is, and the exit chain runs as always).
  std::function<void()> pump;
};

// Powers the machine on with the host's hooks, each taken as its rule says
// (pc/host.h), schedules the journal's keys, and runs the program to its end,
// seeking as asked; returns its exit code. What the run learned stays known
// until the next run.
int RunSeekable(const SeekProgram& program, const SeekOptions& options, const SeekHostHooks& around,
                const pc::HostHooks& host);
// The hooks the machine is given for the host's: for the tests of the rules.
pc::HostHooks SeekingMachineHooks(const pc::HostHooks& host);

// Seeks to the display frame on the screen at t, clamped to the run's start; past
// the run's end the run ends as it does there. Forward it returns and the run
// goes on unpaced; back it switches the machine off (from inside a host hook) and
// the run starts again from power-on. Ignored while the program ends.
void SeekTo(pc::MachineNs t);
// Seeks forward to the next display frame.
void StepFrame();
bool Seeking();
// Where the seek in progress lands.
pc::MachineNs SeekTarget();

// What the pre-run learned (empty before it).
struct SceneStart {
  std::string name;  // "voxel" for the procedure RunVoxel
  pc::MachineNs at;  // when the procedure began
};
bool RunKnown();
const std::vector<SceneStart>& SceneStarts();
pc::MachineNs RunStart();  // the first display frame in graphics
pc::MachineNs RunEnd();    // when the program ended
pc::MachineNs EndOfRun();  // where the run ends: at --end, else RunEnd()
// The scene begun last at t ("" before the first).
std::string SceneAt(pc::MachineNs t);

// Display frames: the start of the one on the screen at t, and of the first that
// starts at or after t.
pc::MachineNs FrameStartAtOrBefore(pc::MachineNs t);
pc::MachineNs FrameStartAtOrAfter(pc::MachineNs t);
