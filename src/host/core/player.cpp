/*
 * Turns the player's keys into pauses, single steps and seeks over the emulated run, and writes
 * the status line that shows the result. StartPlayer resets the one shared PlayerState before a
 * run; PlayerPress then changes it and calls the seek functions. Positions and seek targets are
 * machine time, while the wall arguments and the two until fields are wall time, and the two must
 * not be mixed.
 */
#include "host/core/player.h"

#include <algorithm>

#include "host/core/journal.h"
#include "host/core/seek.h"
#include "host/core/show_clock.h"
#include "host/core/wall_clock.h"
#include "host/core/when.h"
#include "pc/dos_exit.h"

namespace {

constexpr pc::MachineNs kSecondNs = 1000000000;
constexpr pc::MachineNs kShortSeekNs = 5 * kSecondNs, kLongSeekNs = 30 * kSecondNs;
constexpr pc::MachineNs kFreshNs = 2 * kSecondNs;
// Page Up within this of a scene's start goes to the scene before.
constexpr pc::MachineNs kSceneGraceNs = kSecondNs;

struct PlayerState {
  bool recording = false;
  PlayerHooks hooks;
  bool paused = false;
  std::string flash;
  pc::MachineNs flash_until = 0;
  pc::MachineNs fresh_until = 0;
};
PlayerState player;

// Where the show is, or is going.
pc::MachineNs Position() { return Seeking() ? SeekTarget() : pc::Now(); }

void SeekToScene(PlayerKey key) {
  const pc::MachineNs now = Position();
  const std::vector<SceneStart>& scenes = SceneStarts();
  pc::MachineNs to = -1;
  for (const SceneStart& s : scenes) {
    // A seek goes to the start of a display frame, so scenes are compared by their first frame.
    const pc::MachineNs first = FrameStartAtOrAfter(s.at);
    if (key == PlayerKey::kFirstScene) {
      to = first;
      break;
    }
    if (key == PlayerKey::kNextScene && first > now) {
      to = first;
      break;
    }
    // No break here: the last scene that qualifies wins. For a scene whose first frame is at 34 s,
    // a press at 34.5 s goes to the scene before, one at 35 s to 34 s.
    if (key == PlayerKey::kPreviousScene && first + kSceneGraceNs <= now) to = first;
  }
  // Within the first scene's grace nothing qualifies, so its own start is taken. Next scene has no
  // such fallback: after the last one, to stays -1 and the key does nothing.
  if (key == PlayerKey::kPreviousScene && to < 0 && !scenes.empty()) to = FrameStartAtOrAfter(scenes.front().at);
  if (to >= 0) SeekTo(to);
}

void SetPaused(bool paused) {
  if (player.paused == paused) return;
  player.paused = paused;
  if (player.hooks.paused) player.hooks.paused(paused);
}

// On by step; a step past the end lands on the run's last display frame, paused
// there as a player stops at the end, instead of ending the run.
void SeekOn(pc::MachineNs step) {
  const pc::MachineNs last = FrameStartAtOrBefore(EndOfRun() - 1);
  // Position() is the target while a seek is under way, so quick presses add up: two of 5 s from
  // 20 s lead to 30 s.
  const pc::MachineNs to = Position() + step;
  if (to < last) {
    SeekTo(to);
    return;
  }
  SetPaused(true);
  if (Position() != last) SeekTo(last);
}

}  // namespace

void StartPlayer(bool recording, const PlayerHooks& hooks) {
  player = PlayerState{};
  player.recording = recording;
  player.hooks = hooks;
}

void PlayerPress(PlayerKey key, pc::MachineNs wall) {
  // Before the run is known there are no scenes or end to seek by.
  if (pc::DosTerminating() || !RunKnown()) return;
  player.fresh_until = wall + kFreshNs;
  if (player.recording) {
    FlashPlayerLine("player keys are off while recording: the file holds the run as it plays", wall);
    return;
  }
  switch (key) {
    case PlayerKey::kPause:
      SetPaused(!player.paused);
      break;
    case PlayerKey::kStep:
      if (player.paused) StepFrame();
      break;
    case PlayerKey::kStepBack:
      // The frame on the screen began at or before now; the one before it ends there.
      if (player.paused) SeekTo(std::max<pc::MachineNs>(0, FrameStartAtOrBefore(Position()) - 1));
      break;
    case PlayerKey::kBack:
      SeekTo(Position() - kShortSeekNs);
      break;
    case PlayerKey::kForward:
      SeekOn(kShortSeekNs);
      break;
    case PlayerKey::kBackLong:
      SeekTo(Position() - kLongSeekNs);
      break;
    case PlayerKey::kForwardLong:
      SeekOn(kLongSeekNs);
      break;
    case PlayerKey::kPreviousScene:
    case PlayerKey::kNextScene:
    case PlayerKey::kFirstScene:
      SeekToScene(key);
      break;
    case PlayerKey::kLastSecond:
      SeekTo(EndOfRun() - kSecondNs);
      break;
  }
}

bool PlayerPaused() { return player.paused; }

std::string PlayerLine(pc::MachineNs wall) {
  std::string line = "moltra";
  if (!RunKnown() || !ShowBegun()) {
    line += " - starting";
  } else {
    const pc::MachineNs at = std::min(Position(), EndOfRun());
    const std::string scene = SceneAt(at);
    if (!scene.empty()) line += " - " + scene;
    // The total to the nearest tenth: --end 1:00 ends on the frame begun just before.
    line += " - " + ClockText(ToShowTime(at)) + " / " + ClockText(ToShowTime(EndOfRun()) + kSecondNs / 20);
  }
  if (player.paused) line += " - paused";
  if (wall < player.flash_until) line += " - " + player.flash;
  return line;
}

void FlashPlayerLine(const std::string& message, pc::MachineNs wall) {
  player.flash = message;
  player.flash_until = wall + kFreshNs;
  player.fresh_until = wall + kFreshNs;
}

bool PlayerLineFresh(pc::MachineNs wall) { return wall < player.fresh_until; }

// While paused or seeking the wall clock does not tell where the machine is, so its own time is
// used; otherwise the later of the two, so a key is not stamped before the machine's present.
pc::MachineNs HostKeyTime() { return PlayerPaused() || Seeking() ? pc::Now() : std::max(pc::Now(), WallClockNow()); }

void SendPcKey(pc::MachineNs t, uint16_t make_code, bool release) {
  constexpr uint16_t kEscMakeCode = 0x01;
  // Esc ends a paused or seeking show at once with code 0; the release does not count.
  if (make_code == kEscMakeCode && !release && (PlayerPaused() || Seeking()) && !pc::DosTerminating()) {
    pc::DosTerminate(0);
  }
  SendHostKey(t, make_code, release);
}
