// One way to run the show, for every host: a run is described once (the options,
// the machine's configuration, how the host's parts start and end), and RunShow
// powers the machine on, runs the program, seeking as asked, and ends the run.
#pragma once

#include <functional>
#include <optional>

#include "host/core/options.h"
#include "host/core/seek.h"
#include "pc/host.h"
#include "pc/machine.h"

// What the host adds to a run.
struct HostParts {
  pc::HostHooks hooks;    // the host's, section by section (pc/host.h)
  SeekHostHooks around;   // what the host does around seeks
  // The run learned before it plays (a player's line and scene keys, a recording's
  // total); --start and --end ask for it whatever this says.
  bool learn_run = false;
  // Told the span --start and --end give (a recording records only it).
  std::function<void(pc::MachineNs start, pc::MachineNs end)> span;
  // Told once --start and --end hold for the run: it is not refused from then on.
  std::function<void()> checked;
  // Told at every display frame of the run's learning (SeekOptions::pre_run_frame).
  std::function<void()> pre_run_frame;
};

struct RunDescription {
  Options options;
  pc::MachineConfig config;  // MachineConfigFor(options, ...)
  // Starts the host's parts with the machine switched on; an exit code when one
  // cannot start (having said why and put back what it started).
  std::function<std::optional<int>(const Options& options, HostParts* parts)> start;
  // Ends them once the program has ended; returns the code the run ends with.
  std::function<int(int exit_code)> end;
};

// The power-on the options ask for, with its DOS folder: the BIOS clock at the
// local time of day unless --time-of-day gives one.
pc::MachineConfig MachineConfigFor(const Options& options, const std::string& dos_folder);

int RunShow(const RunDescription& run);
