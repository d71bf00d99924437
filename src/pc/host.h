// The seam between the emulated PC and the program that hosts it.
//
// A host (a window, or the headless test bench) fills in these hooks; the machine
// calls them and never touches a window, a sound device, a terminal or the wall
// clock itself. The one resource of the host it reaches directly is the file
// system: the DOS file functions (pc/dos_file.h) open and read the files the
// program names, moltra.dat and the module. Every hook is optional: an empty one
// does nothing.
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

struct HostHooks {
  // Pacing: called by Idle() with the time of the next event. A real-time host
  // sleeps until the wall clock reaches it and returns it; it may return earlier
  // when host input arrived (after scheduling that input). Empty: no pacing.
  std::function<MachineNs(MachineNs target)> pace;

  // Host events in machine time: scripted keys, screenshots. next_event is the
  // time of the next one after Now(); run_until runs those due.
  std::function<MachineNs()> next_event;
  std::function<void(MachineNs t)> run_until;

  // Called after every event: window events, signals. May end the run.
  std::function<void()> poll;

  // At every retrace start: a display frame is ready (ScanOutFrame reads it).
  std::function<void()> display_frame;
  // The BIOS set a video mode (0x13, or 3 for text).
  std::function<void(uint8_t mode)> video_mode;

  // The text screen.
  std::function<void()> console_clear;
  std::function<void(std::string_view line)> console_line;

  // Sound output. audio_outputs lists the host's outputs by name; audio_open
  // opens one (an index into that list) and returns false when it cannot;
  // audio_write takes interleaved samples in the opened format.
  std::function<std::vector<std::string>()> audio_outputs;
  std::function<bool(int output, const AudioFormat& format)> audio_open;
  std::function<void(const void* samples, size_t bytes)> audio_write;
  std::function<void()> audio_close;
  // How far ahead of what is heard the music must be rendered (the output queue).
  std::function<MachineNs()> audio_lead;
  // The sound set-up: the choice to start from (remembered from an earlier run,
  // or asked for on the command line; false: none, detect as the kit does), and
  // the choice the set-up screens confirmed, for the host to remember.
  std::function<bool(SoundChoice* choice)> sound_preference;
  std::function<void(const SoundChoice& choice)> sound_confirmed;
  // Samples the player rendered in machine time, whether or not a device plays
  // them (the recorder takes them here): interleaved, in the opened format, the
  // first of them sounding at first_at (ahead of Now() by the audio lead).
  std::function<void(const void* samples, size_t bytes, const AudioFormat& format, MachineNs first_at)>
      audio_rendered;

  // One JSON line of the trace.
  std::function<void(std::string_view json)> trace;
  // A scene procedure begins or ends (also a trace line when there is a trace).
  std::function<void(const char* name, bool begin)> scene;
  // The program is about to end: called once, before the exit chain runs.
  std::function<void(int exit_code)> program_ending;

  // The run's last step before its exit is traced: the exit chain has run and its
  // lines are written. The host finishes what it writes (a recording) and says
  // what became of it; it returns the exit code the run ends with.
  std::function<int(int exit_code)> program_end;

  // The terminal for the kit's set-up screens. has_terminal: standard input is a
  // terminal. terminal_begin takes it over (keys one at a time, no echo, cursor
  // hidden); terminal_key gives the next key typed as the BIOS keyboard service
  // gives it (scan code << 8 | ASCII code, 0x011B for Esc), or 0 when none is
  // waiting; terminal_show draws a text screen of cells (attribute << 8 | code
  // page 437 character), row after row; terminal_end clears it and gives the
  // terminal back as it was.
  std::function<bool()> has_terminal;
  std::function<void()> terminal_begin;
  std::function<uint16_t()> terminal_key;
  std::function<void(const uint16_t* cells, int columns, int rows)> terminal_show;
  std::function<void()> terminal_end;
};

// The hooks in force; the host sets them before the program starts.
HostHooks& Host();

// The host's slot of the event table (its events, then its poll) and its pacer.
void AttachHost();

}  // namespace pc
