/*
 * Keeps one run's outside input in a single file-wide state, so that it can be fed in again after
 * a power-on. Keyboard bytes are handed back to the controller's schedule in one go, whereas
 * set-up screen keys are polled through a cursor against machine time. The remaining entries are
 * plain values, empty until recorded.
 */
#include "host/core/journal.h"

#include <algorithm>

#include "host/core/options.h"
#include "pc/keyboard.h"

namespace {

struct TimedKey {
  pc::MachineNs t;
  uint16_t key;
};

struct JournalState {
  std::vector<ScriptedKey> scripted;
  std::vector<TimedKey> host_bytes;     // in the order sent
  std::optional<bool> has_terminal;
  std::vector<TimedKey> terminal_keys;  // in the order read
  // Index of the next entry of terminal_keys to hand out; equal to its size when all are replayed.
  size_t terminal_replayed = 0;
  std::optional<bool> audio_opened;
  std::optional<pc::SoundChoice> sound_preference;
};
JournalState journal;

}  // namespace

void ResetJournal() { journal = JournalState{}; }

void JournalScriptedKeys(const std::vector<ScriptedKey>& keys) {
  journal.scripted = keys;
}

void SendHostKeyByte(pc::MachineNs t, uint8_t byte) {
  // A time already past is kept as the present: t = 5 sent at 9 is stored as 9.
  journal.host_bytes.push_back(TimedKey{std::max(t, pc::Now()), byte});
  pc::KeyboardSchedule(t, byte);
}

void SendHostKey(pc::MachineNs t, uint16_t make_code, bool release) {
  // Extended keys take two bytes: releasing 0xE048 sends 0xE0, then 0x48 | 0x80 = 0xC8.
  if (make_code > 0xFF) SendHostKeyByte(t, 0xE0);
  SendHostKeyByte(t, static_cast<uint8_t>((make_code & 0xFF) | (release ? 0x80 : 0)));
}

void ScheduleJournaledKeys(pc::MachineNs before) {
  for (const ScriptedKey& key : journal.scripted) pc::KeyboardScheduleKey(key.at_ns, key.hold_ns, key.code);
  // A binary search, so it relies on host_bytes being in time order. The bound is exclusive: with
  // times 10, 20, 30 and before = 20, only 10 stays.
  auto kept = std::partition_point(journal.host_bytes.begin(), journal.host_bytes.end(),
                                   [before](const TimedKey& k) { return k.t < before; });
  journal.host_bytes.erase(kept, journal.host_bytes.end());
  for (const TimedKey& k : journal.host_bytes) pc::KeyboardSchedule(k.t, static_cast<uint8_t>(k.key));
}

void JournalHasTerminal(bool has) { journal.has_terminal = has; }
std::optional<bool> JournaledHasTerminal() { return journal.has_terminal; }

void JournalTerminalKey(uint16_t key) { journal.terminal_keys.push_back(TimedKey{pc::Now(), key}); }

uint16_t ReplayTerminalKey() {
  if (journal.terminal_replayed >= journal.terminal_keys.size()) return 0;
  const TimedKey& k = journal.terminal_keys[journal.terminal_replayed];
  // The cursor stays put, so the same key is offered again at the next call.
  if (k.t > pc::Now()) return 0;
  ++journal.terminal_replayed;
  return k.key;
}

pc::MachineNs NextReplayedTerminalKeyTime() {
  if (journal.terminal_replayed >= journal.terminal_keys.size()) return pc::kNever;
  // A key already due is read at the screens' next look; only a later one stops time.
  const pc::MachineNs t = journal.terminal_keys[journal.terminal_replayed].t;
  return t > pc::Now() ? t : pc::kNever;
}

// Moves only the cursor; the recorded keys stay for another replay.
void RewindTerminalKeys() { journal.terminal_replayed = 0; }

void JournalSoundPreference(std::optional<pc::SoundChoice> choice) { journal.sound_preference = choice; }
std::optional<pc::SoundChoice> JournaledSoundPreference() { return journal.sound_preference; }

void JournalAudioOpen(bool opened) { journal.audio_opened = opened; }
std::optional<bool> JournaledAudioOpen() { return journal.audio_opened; }
