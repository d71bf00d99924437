// The seam between the emulated PC and the program that hosts it.
//
// A host (a window, or the headless test bench) fills in these hooks, in sections
// by job, and gives them to the machine at power-on (pc/machine.h); the machine
// calls them and never touches a window, a sound device, a terminal or the wall
// clock itself. The one resource of the host it reaches directly is the file
// system: the DOS file functions (pc/dos_file.h) open and read the files the
// program names, moltra.dat and the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine_time.h"

namespace pc {

struct AudioFormat {
  int rate_hz = 44100;
  int channels = 2;      // 1 or 2
  int bits = 16;         // 8 (unsigned) or 16 (signed)
};

// A sound output and its format, as the set-up screens choose them.
struct SoundChoice {
  std::string output;  // a name audio_outputs gives; empty: no sound
  AudioFormat format;
};

// What a host that seeks (host/core/seek.cpp) does with a hook while it runs the
// machine unseen, to a moment ahead or again from power-on. Each hook says it
// where it is declared, and a seek takes every hook by its rule.
enum class WhileSeeking {
  kRun,      // called as always: what the machine asks and cannot do without
  kMute,     // not called: what shows, sounds or writes
  kJournal,  // brings something in: kept as it comes, answered from the journal in a replay
  kSeek,     // the seek's own: it paces, polls, learns the run and lands
};

// A hook: a function the host may leave empty, and its rule while seeking.
template <WhileSeeking rule, typename Signature>
struct Hook : std::function<Signature> {
  static constexpr WhileSeeking kWhileSeeking = rule;
  using std::function<Signature>::function;
  using std::function<Signature>::operator=;
};

// Pacing and host events in machine time.
struct PacingHooks {
  // Called by Idle() with the time of the next event. A real-time host sleeps
  // until the wall clock reaches it and returns it; it may return earlier when
  // host input arrived (after scheduling that input). Empty: no pacing.
  Hook<WhileSeeking::kSeek, MachineNs(MachineNs target)> pace;
  // Scripted keys, screenshots: next_event is the time of the next one after
  // Now(); run_until runs those due.
  Hook<WhileSeeking::kSeek, MachineNs()> next_event;
  Hook<WhileSeeking::kSeek, void(MachineNs t)> run_until;
  // Called after every event: window events, signals. May end the run.
  Hook<WhileSeeking::kSeek, void()> poll;
};

struct DisplayHooks {
  // At every retrace start: a display frame is ready (ScanOutFrame reads it).
  // Not shown while seeking; a pre-run learns from it where the graphics begin.
  Hook<WhileSeeking::kSeek, void()> frame;
  // The BIOS set a video mode (0x13, or 3 for text). The show's clock learns from
  // it in every phase of a seek; the host's is called live.
  Hook<WhileSeeking::kSeek, void(uint8_t mode)> video_mode;
};

// Sound output. outputs lists the host's outputs by name; open opens one (an
// index into that list) and returns false when it cannot; write takes
// interleaved samples in the opened format.
struct SoundHooks {
  Hook<WhileSeeking::kRun, std::vector<std::string>()> outputs;
  Hook<WhileSeeking::kJournal, bool(int output, const AudioFormat& format)> open;
  Hook<WhileSeeking::kMute, void(const void* samples, size_t bytes)> write;
  Hook<WhileSeeking::kMute, void()> close;
  // How far ahead of what is heard the music must be rendered (the output queue).
  Hook<WhileSeeking::kRun, MachineNs()> lead;
  // The sound set-up: the choice to start from (remembered from an earlier run,
  // or asked for on the command line; false: none, detect as the kit does), and
  // the choice the set-up screens confirmed, for the host to remember.
  Hook<WhileSeeking::kJournal, bool(SoundChoice* choice)> preference;
  Hook<WhileSeeking::kMute, void(const SoundChoice& choice)> confirmed;
  // Samples the player rendered in machine time, whether or not a device plays
  // them (the recorder takes them here): interleaved, in the opened format, the
  // first of them sounding at first_at (ahead of Now() by the audio lead). A
  // seek forward passes them on (a recording keeps those of its span); a replay
  // does not.
  Hook<WhileSeeking::kSeek, void(const void* samples, size_t bytes, const AudioFormat& format, MachineNs first_at)>
      rendered;
};

// The text screen, and the terminal for the kit's set-up screens. has_terminal:
// standard input is a terminal. terminal_begin takes it over (keys one at a
// time, no echo, cursor hidden); terminal_key gives the next key typed as the
// BIOS keyboard service gives it (scan code << 8 | ASCII code, 0x011B for Esc),
// or 0 when none is waiting; terminal_show draws a text screen of cells
// (attribute << 8 | code page 437 character), row after row; terminal_end
// clears it and gives the terminal back as it was.
struct TextHooks {
  Hook<WhileSeeking::kMute, void()> console_clear;
  Hook<WhileSeeking::kMute, void(std::string_view line)> console_line;
  Hook<WhileSeeking::kJournal, bool()> has_terminal;
  Hook<WhileSeeking::kSeek, void()> terminal_begin;
  Hook<WhileSeeking::kJournal, uint16_t()> terminal_key;
  Hook<WhileSeeking::kMute, void(const uint16_t* cells, int columns, int rows)> terminal_show;
  Hook<WhileSeeking::kSeek, void()> terminal_end;
};

struct TraceHooks {
  // One JSON line of the trace.
  Hook<WhileSeeking::kMute, void(std::string_view json)> line;
  // A scene procedure begins or ends (also a trace line when there is a trace).
  Hook<WhileSeeking::kSeek, void(const char* name, bool begin)> scene;
};

// The run's end.
struct EndHooks {
  // The program is about to end: called once, before the exit chain runs.
  Hook<WhileSeeking::kSeek, void(int exit_code)> ending;
  // The run's last step before its exit is traced: the exit chain has run and its
  // lines are written. The host finishes what it writes (a recording) and says
  // what became of it; it returns the exit code the run ends with. Not called for
  // the end of a pre-run.
  Hook<WhileSeeking::kSeek, int(int exit_code)> finish;
};

// Every hook is optional: an empty one does nothing.
struct HostHooks {
  PacingHooks pacing;
  DisplayHooks display;
  SoundHooks sound;
  TextHooks text;
  TraceHooks trace;
  EndHooks end;
};

// Visits every hook, the same hook of each set of hooks given at a time (a
// machine's and a host's, say), for code that takes the hooks by their rules.
template <typename Visit, typename... Sets>
void ForEachHook(Visit&& visit, Sets&... sets) {
  visit(sets.pacing.pace...), visit(sets.pacing.next_event...), visit(sets.pacing.run_until...);
  visit(sets.pacing.poll...);
  visit(sets.display.frame...), visit(sets.display.video_mode...);
  visit(sets.sound.outputs...), visit(sets.sound.open...), visit(sets.sound.write...), visit(sets.sound.close...);
  visit(sets.sound.lead...), visit(sets.sound.preference...), visit(sets.sound.confirmed...);
  visit(sets.sound.rendered...);
  visit(sets.text.console_clear...), visit(sets.text.console_line...), visit(sets.text.has_terminal...);
  visit(sets.text.terminal_begin...), visit(sets.text.terminal_key...), visit(sets.text.terminal_show...);
  visit(sets.text.terminal_end...);
  visit(sets.trace.line...), visit(sets.trace.scene...);
  visit(sets.end.ending...), visit(sets.end.finish...);
}
// A hook added to a section is counted here, and visited above (a test holds
// ForEachHook to the count).
constexpr size_t kHookCount = 25;
static_assert(sizeof(HostHooks) == kHookCount * sizeof(std::function<void()>), "every hook counted");

// The hooks in force, as PowerOn was given them.
HostHooks& Host();

// The host's slot of the event table (its events, then its poll) and its pacer.
void AttachHost();

}  // namespace pc
