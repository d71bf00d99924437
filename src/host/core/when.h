// Moments of the run as a person writes and reads them: show seconds ("100",
// "1:40.5"), machine seconds with a leading m ("m100.19", as the trace's "t"),
// the name of a scene ("voxel": when its procedure begins), or, for an end, a
// length after the start ("+10").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/machine_time.h"

struct When {
  std::string text;                 // as written
  std::optional<pc::MachineNs> at;  // a time
  bool machine = false;             // at is machine time, not show time
  std::string scene;                // or a scene's name
  std::optional<pc::MachineNs> after;  // or a length after the start
};

// Seconds from "12.5"; false when it is not a non-negative number (of at most a day).
bool ParseSeconds(const std::string& text, pc::MachineNs* ns);

// False when the text is neither a time, nor a name (a lower-case word), nor a
// length ("+" and seconds).
bool ParseWhen(const std::string& text, When* when);

// The name a person gives a scene: "voxel" for the procedure RunVoxel ("" for a
// procedure not named Run...).
std::string SceneName(const char* procedure);
// The show's scenes by those names, in the order they play, without a run; and
// the same as a list for messages: "title, plane, ..., finale".
const std::vector<std::string>& SceneNames();
std::string SceneNameList();
// "1:42.3": minutes and seconds to the tenth, truncated.
std::string ClockText(pc::MachineNs t);
// "102.345": seconds to the millisecond; with machine, "m102.345".
std::string SecondsText(pc::MachineNs t, bool machine = false);
