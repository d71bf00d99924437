// What a study of the music reads from the kit: the loaded module's order list,
// its patterns cell by cell as a tracker shows them, its instruments' names, what
// each channel sounds at the current machine time, and when each order position
// first plays. Reading any of it changes nothing the player renders or reports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/channel_status.h"
#include "pc/machine_time.h"

namespace kit {

// One cell of a pattern, in Scream Tracker 3's own terms.
struct PatternCell {
  uint8_t note = 0;        // 0 none; 1..120 C-0 upwards (note - 1 = octave * 12 + semitone)
  bool key_off = false;    // the note cut, "^^^"
  uint8_t instrument = 0;  // 0 none; 1-based
  int8_t volume = -1;      // -1 none; 0..64
  char effect = 0;         // 0 none; 'A'..'Z'
  uint8_t param = 0;
};

// False before a module is loaded.
bool ModuleLoaded();
int ModuleChannels();                  // at most kMaxViewChannels
std::vector<uint8_t> ModuleOrders();   // pattern numbers; 254 a marker, 255 the end
int PatternRows(int pattern);          // 0 for a pattern the module lacks
PatternCell ModuleCell(int pattern, int row, int channel);
std::string InstrumentName(int instrument);  // 1-based; "" when none

// What the channels sound at the current machine time (as heard, not rendered ahead).
const ChannelsNow& ChannelsSounding();

// The machine time at which order position `position` first plays, once the
// module plays (the song rendered once, aside, in the format it plays in);
// kNever for a position it never reaches or before it plays.
pc::MachineNs PositionStartTime(int position);

}  // namespace kit
