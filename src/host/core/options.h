// The program's options: they configure the emulated PC and the hosts. With none
// the program is the show as designed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/when.h"
#include "pc/dos_memory.h"
#include "pc/machine_time.h"

struct ScriptedKey {
  uint16_t code;  // PC set-1 make code; 0xE0xx for extended keys
  pc::MachineNs at_ns;
  pc::MachineNs hold_ns;
};

struct Screenshot {
  pc::MachineNs at_ns;   // show time, or with machine machine time
  bool machine = false;
  std::string scene;     // or the first display frame of a scene, once the run knows it
  std::string when;      // as written
  std::string path;
};

struct Options {
  bool headless = false;
  bool realtime = false;
  int scale = 0;  // the window is scale x 320x240; 0: the default (960x720, or less to fit the desktop)
  bool fullscreen = false;
  bool inside = false;    // the study view open from the start
  bool no_setup = false;  // the sound set-up screens are not shown
  std::string sound;      // --sound: an output's name or "none"; empty: remembered or detected
  int volume_percent = 100;  // of what is heard, not of what is recorded
  std::vector<ScriptedKey> keys;
  std::vector<Screenshot> screenshots;
  std::string trace_path;
  std::optional<uint32_t> seed;
  int memory_kb = pc::kDefaultFreeMemoryKb;
  std::optional<int> time_of_day_s;
  std::string data_folder;  // where moltra.dat and vexa.s3m are; empty: looked for
  std::string record_path;  // .mp4 or .mkv
  int record_fps = 0;       // 0: the container's default; recorder::kNativeFps: the VGA's own
  int record_width = 0, record_height = 0;  // 0: the container's default
  std::string sheet_path;   // --sheet: a contact sheet of the span, .png
  std::optional<When> start, end;  // --start, --end
  bool help = false;
  bool help_all = false;
  bool version = false;
};

// Parses argv; false with a message on a bad or unknown option.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
// The usage --help prints (80 columns, about 40 lines), and the whole of it, which
// --help-all prints and the manual page sets out.
const char* UsageText();
const char* FullUsageText();
