// Moments of the run as a person writes and reads them: machine seconds ("100",
// "1:40.5"), the name of a scene ("voxel": when its procedure begins), or, for an
// end, a length after the start ("+10").
#pragma once

#include <optional>
#include <string>

#include "pc/machine_time.h"

struct When {
  std::string text;                 // as written
  std::optional<pc::MachineNs> at;  // a time
  std::string scene;                // or a scene's name
  std::optional<pc::MachineNs> after;  // or a length after the start
};

// Seconds from "12.5"; false when it is not a non-negative number (of at most a day).
bool ParseSeconds(const std::string& text, pc::MachineNs* ns);

// False when the text is neither a time, nor a name (a lower-case word), nor a
// length ("+" and seconds).
bool ParseWhen(const std::string& text, When* when);
// "1:42.3": minutes and seconds to the tenth, truncated.
std::string ClockText(pc::MachineNs t);
