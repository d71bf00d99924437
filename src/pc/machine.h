// Switching the emulated PC on: every part of it back to its power-on state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/dos_memory.h"

namespace pc {

struct MachineConfig {
  int free_memory_kb = kDefaultFreeMemoryKb;  // conventional memory for DOS blocks
  int time_of_day_s = 0;                      // the BIOS clock at power-on
  std::optional<uint32_t> random_seed;        // fixed seed for the runtime's generator
  std::string dos_folder;                     // the host folder that is DOS's current directory; empty: the process's
};

struct HostHooks;

// Every part back to its power-on state, with the host's hooks (pc/host.h) given
// for the run from here; the disk is read afresh from the host when the program
// opens a file.
void PowerOn(const MachineConfig& config, const HostHooks& hooks);
void PowerOn(const MachineConfig& config);  // with no hooks: the test bench sets them after
// The same, with the disk as the runs since PowerOn found it: a replay reads the
// bytes the first run read, whatever the host's files are now.
void PowerOnAgain(const MachineConfig& config, const HostHooks& hooks);

}  // namespace pc
