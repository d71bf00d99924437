// The player: the keys a person uses to watch the show as a film, in any host
// (pause, a display frame at a time, seeks of 5 and 30 s, the scenes' starts),
// and the one line that says where the show is, which a host shows as its
// window's title, over the picture, or on its page. The keys never reach the
// emulated PC. While the run is recorded they do nothing: the file holds the
// run as it plays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine_time.h"

enum class PlayerKey {
  kPause,          // pause or go on
  kStep,           // while paused: the next display frame
  kBack,           // 5 s back
  kForward,        // 5 s on
  kBackLong,       // 30 s back
  kForwardLong,    // 30 s on
  kPreviousScene,  // the start of the scene playing (after its first second), else of the one before
  kNextScene,      // the start of the next scene
  kFirstScene,     // the start of the first scene
  kLastSecond,     // a second before the run's end
  kStepBack,       // while paused: the display frame before (a seek to its start)
};

struct PlayerHooks {
  // The pause began or ended: the host holds machine time and its sound.
  std::function<void(bool paused)> paused;
};

void StartPlayer(bool recording, const PlayerHooks& hooks);
// Does what the key asks. A seek back unwinds the program: call it from a host
// hook. wall: the host's clock, for what the line shows and for how long.
void PlayerPress(PlayerKey key, pc::MachineNs wall);
bool PlayerPaused();
// When a key the host's keyboard sends comes to the PC: at the wall clock's time;
// paused or seeking, when the machine goes on.
pc::MachineNs HostKeyTime();
// A key of the PC's keyboard from the host (its set-1 make code), pressed or
// released at t, through the journal. Paused or seeking the show does not look
// at its keys: Esc pressed then ends the run at once.
void SendPcKey(pc::MachineNs t, uint16_t make_code, bool release);

// "moltra - voxel - 1:42.3 / 2:53.6" in show time (the total where the run ends,
// --end or the show's end), then " - paused" while paused and a message flashed
// on it while it lasts; "moltra - starting" until the run is known.
std::string PlayerLine(pc::MachineNs wall);
// Shows a message on the line for a while (for any host's keys that want a word
// said: the recording's refusal, a picture saved, the sound muted).
void FlashPlayerLine(const std::string& message, pc::MachineNs wall);
// True within two seconds of a player key or a flash: a host without a title
// bar (full screen) shows the line over the picture then.
bool PlayerLineFresh(pc::MachineNs wall);
