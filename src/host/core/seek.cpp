// Two sets of hooks: the live ones (the host's, with the journal keeping what
// comes in) and the seeking ones, which leave out whatever shows, sounds or
// writes, and in a replay answer from the journal. A seek swaps them, so a
// seek costs the show's computing and the music's rendering, nothing more.
#include "host/core/seek.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <iostream>

#include "host/core/journal.h"
#include "host/core/session.h"
#include "host/core/show_clock.h"
#include "host/core/wall_clock.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

constexpr int kUsageExitCode = 64;
constexpr pc::MachineNs kPumpIntervalNs = 5000000;  // a seek takes the host's input this often
constexpr uint8_t kGraphicsMode = 0x13;

enum class Mode {
  kLive,
  kForward,  // running on unpaced to the target
  kReplay,   // from power-on to the target
  kPreRun,   // from power-on to the program's end, to learn the run
};

// Thrown from a host hook to start the program again from power-on.
struct Restart {};

struct SeekState {
  bool started = false;
  SeekProgram program;
  SeekOptions options;
  SeekHostHooks host;
  pc::HostHooks live;     // the host's hooks, as they were
  pc::HostHooks wrapped;  // the live hooks with the journal's wrappers
  Mode mode = Mode::kLive;
  pc::MachineNs from = 0, target = 0;
  bool show_frame_at_landing = false;
  bool trace_landing = false;
  pc::MachineNs last_pump_wall = 0;
  bool pumping = false;  // inside the host's input: an end there is the host's
  bool after_pre_run = false;

  bool in_setup_screens = false;
  bool pre_run_done = false;
  pc::MachineNs resume_at = 0;  // where the run goes on after the pre-run

  std::vector<SceneStart> scenes;
  pc::MachineNs run_start = 0, run_end = pc::kNever;
  int end_code = 0;
  pc::MachineNs end_at = pc::kNever;  // --end
};
SeekState seek;

void Pump() {
  const pc::MachineNs wall = MonotonicNow();
  if (wall - seek.last_pump_wall < kPumpIntervalNs) return;
  seek.last_pump_wall = wall;
  // A key there may start another seek, which unwinds from inside.
  struct Pumping {
    Pumping() { seek.pumping = true; }
    ~Pumping() { seek.pumping = false; }
  } pumping;
  if (seek.host.pump) {
    seek.host.pump();
  } else {
    CheckSignals();
  }
}

void WriteSeekEvent(pc::MachineNs from, pc::MachineNs to) {
  if (!seek.live.trace) return;
  auto seconds = [](pc::MachineNs t, char* out, size_t size) {
    std::snprintf(out, size, "%" PRId64 ".%06" PRId64, t / 1000000000, t % 1000000000 / 1000);
  };
  char t[32], f[32], line[160];
  seconds(pc::Now(), t, sizeof t);
  seconds(from, f, sizeof f);
  char to_text[32];
  seconds(to, to_text, sizeof to_text);
  const int n = std::snprintf(line, sizeof line, "{\"t\":%s,\"event\":\"seek\",\"from\":%s,\"to\":%s}", t, f, to_text);
  seek.live.trace(WithShowTime(std::string_view(line, static_cast<size_t>(n))));
}

// The seek ends where the machine is: the live hooks again, the wall clock at
// machine time, the frame on the screen shown.
void Land() {
  const bool trace = seek.trace_landing;
  const bool frame = seek.show_frame_at_landing && pc::Now() == FrameStartAtOrBefore(pc::Now());
  seek.mode = Mode::kLive;
  pc::Host() = seek.wrapped;
  DelayWallClock(WallClockNow() - pc::Now());
  if (trace) WriteSeekEvent(seek.from, pc::Now());
  if (frame && seek.wrapped.display_frame) seek.wrapped.display_frame();
  if (seek.host.landed) seek.host.landed();
}

pc::HostHooks SeekingHooks(Mode mode);

void Begin(Mode mode, pc::MachineNs target) {
  seek.from = pc::Now();
  seek.target = target;
  seek.mode = mode;
  seek.show_frame_at_landing = true;
  seek.trace_landing = true;
  pc::Host() = SeekingHooks(mode);
  if (seek.host.began) seek.host.began();
}

std::string PlayerName(const char* procedure) {
  std::string name = procedure;
  if (name.rfind("Run", 0) != 0 || name.size() == 3) return "";
  name = name.substr(3);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The time a --start or --end names: a moment's frame (a machine time before the
// show's first frame is taken as that frame, and said), or a scene's first frame;
// an end a length after the start, the frame on the screen then.
bool Resolve(const When& when, const char* option, pc::MachineNs start, pc::MachineNs* t) {
  if (when.after) {
    *t = FrameStartAtOrBefore(start + *when.after);
    return true;
  }
  if (when.at) {
    const pc::MachineNs at = when.machine ? *when.at : ToMachineTime(*when.at);
    if (at < seek.run_start) {
      std::cerr << "moltra: " << option << " " << when.text << " is before the show began (at "
                << SecondsText(ShowBegan(), true) << "); taken as its start\n";
    }
    *t = FrameStartAtOrBefore(std::max(at, seek.run_start));
    return true;
  }
  for (const SceneStart& s : seek.scenes) {
    if (s.name == when.scene) {
      *t = FrameStartAtOrAfter(s.at);
      return true;
    }
  }
  std::string names;
  for (const SceneStart& s : seek.scenes) names += (names.empty() ? "" : ", ") + s.name;
  // The same words as for a value that is no time nor name at all, with this run's names.
  std::cerr << "moltra: " << option << ": '" << when.scene << "' is not a time (100, 1:40.5, m100.19) or a scene's name ("
            << names << ")\n";
  return false;
}

[[noreturn]] void Refuse(const std::string& message) {
  std::cerr << "moltra: " << message << '\n';
  pc::DosTerminate(kUsageExitCode);
}

// After the pre-run: --start and --end against what the run is; then on to the
// start, or back to where the run was.
void GoOnAfterPreRun() {
  pc::MachineNs start = 0, end = pc::kNever;
  // A run that ends before the show began (its memory refused, say) is left to
  // meet that end.
  if (!ShowBegun()) return;
  const std::string length = ClockText(ToShowTime(seek.run_end));
  if (seek.options.start && !Resolve(*seek.options.start, "--start", 0, &start)) pc::DosTerminate(kUsageExitCode);
  // A length counts from the start, or from the show's first frame.
  if (seek.options.end &&
      !Resolve(*seek.options.end, "--end", seek.options.start ? start : seek.run_start, &end)) {
    pc::DosTerminate(kUsageExitCode);
  }
  // A run that ends in an error is left to meet it.
  const bool ends_well = seek.end_code == 0;
  if (seek.options.start && start >= seek.run_end && ends_well) {
    Refuse("--start " + seek.options.start->text + " is past the run's end (" + length + ")");
  }
  if (seek.options.end && end > seek.run_end && ends_well) {
    Refuse("--end " + seek.options.end->text + " is past the run's end (" + length + ")");
  }
  if (end <= start) {
    Refuse("--end " + seek.options.end->text + " (" + ClockText(ToShowTime(end)) + ") is not after " +
           (seek.options.start ? "--start " + seek.options.start->text + " (" + ClockText(ToShowTime(start)) + ")"
                               : std::string("the run's start")));
  }
  seek.end_at = end;
  if (seek.options.checked) seek.options.checked();
  if (seek.options.span && (seek.options.start || seek.options.end)) seek.options.span(start, end);
  if (start > pc::Now()) Begin(Mode::kForward, start);
}

void PollLive() {
  if (pc::Now() >= seek.end_at && !pc::DosTerminating()) pc::DosTerminate(0);
  // The set-up screens come before the program's first event: outside them, the
  // run's inputs until the show ends are known (the player's own keys aside).
  if (!seek.in_setup_screens && !seek.pre_run_done && !pc::DosTerminating()) {
    // The pre-run: from power-on to the end, then back to here.
    seek.resume_at = pc::Now();
    seek.from = seek.resume_at;
    seek.target = pc::kNever;
    seek.mode = Mode::kPreRun;
    seek.scenes.clear();
    seek.run_start = 0;
    pc::Host() = SeekingHooks(Mode::kPreRun);
    throw Restart{};
  }
  if (seek.live.poll) seek.live.poll();
}

void PollSeeking() {
  Pump();
  if (seek.mode != Mode::kPreRun && pc::Now() >= seek.target) {
    Land();
    if (seek.after_pre_run) {
      seek.after_pre_run = false;
      GoOnAfterPreRun();
    }
    if (pc::Now() >= seek.end_at && !pc::DosTerminating()) pc::DosTerminate(0);
  }
}

void OnScene(const char* name, bool begin) {
  if (seek.mode == Mode::kPreRun && begin) {
    std::string player_name = PlayerName(name);
    if (!player_name.empty()) seek.scenes.push_back(SceneStart{player_name, pc::Now()});
  }
}

// The live hooks with the journal keeping what comes in. Every hook that brings
// something into the machine is kept here and answered in a replay below;
// a hook left out of the seeking set is empty there.
pc::HostHooks Wrapped(const pc::HostHooks& live) {
  pc::HostHooks h = live;
  h.poll = PollLive;
  h.scene = OnScene;
  h.video_mode = [](uint8_t mode) {
    NoteVideoMode(mode);
    if (seek.live.video_mode) seek.live.video_mode(mode);
  };
  if (live.trace) h.trace = [](std::string_view json) { seek.live.trace(WithShowTime(json)); };
  h.has_terminal = [] {
    const bool has = seek.live.has_terminal && seek.live.has_terminal();
    JournalHasTerminal(has);
    return has;
  };
  h.terminal_begin = [] {
    seek.in_setup_screens = true;
    if (seek.live.terminal_begin) seek.live.terminal_begin();
  };
  h.terminal_key = [] {
    // Taken at the next tick: the show begins on one (host/core/show_clock.h).
    if (!AtTimerTick()) return uint16_t{0};
    const uint16_t key = seek.live.terminal_key ? seek.live.terminal_key() : 0;
    if (key) JournalTerminalKey(key);
    return key;
  };
  h.terminal_end = [] {
    if (seek.live.terminal_end) seek.live.terminal_end();
    seek.in_setup_screens = false;
  };
  h.sound_preference = [](pc::SoundChoice* choice) {
    const bool given = seek.live.sound_preference && seek.live.sound_preference(choice);
    JournalSoundPreference(given ? std::optional<pc::SoundChoice>(*choice) : std::nullopt);
    return given;
  };
  h.audio_open = [](int output, const pc::AudioFormat& format) {
    const bool opened = seek.live.audio_open && seek.live.audio_open(output, format);
    JournalAudioOpen(opened);
    return opened;
  };
  return h;
}

pc::HostHooks SeekingHooks(Mode mode) {
  const pc::HostHooks& live = seek.wrapped;
  pc::HostHooks h;
  h.pace = [](pc::MachineNs target) {
    Pump();
    return target;
  };
  h.poll = PollSeeking;
  h.scene = OnScene;
  h.video_mode = NoteVideoMode;
  h.audio_outputs = live.audio_outputs;
  h.audio_lead = live.audio_lead;
  h.next_event = live.next_event;
  h.run_until = live.run_until;
  h.program_ending = [](int exit_code) {
    if (seek.mode == Mode::kPreRun && !seek.pumping) {
      seek.run_end = pc::Now();
      seek.end_code = exit_code;
    } else {
      Land();  // the end is the run's own, shown and traced
      if (seek.wrapped.program_ending) seek.wrapped.program_ending(exit_code);
    }
  };
  if (mode == Mode::kForward) {
    // Samples rendered before the target still reach the recorder, which keeps
    // those of its span.
    h.audio_rendered = live.audio_rendered;
    return h;
  }
  if (mode == Mode::kPreRun) {
    h.display_frame = [] {
      if (seek.run_start == 0 && pc::Vga().mode == kGraphicsMode) seek.run_start = pc::Now();
    };
  }
  // A replay answers from the journal; the screens are not shown.
  h.has_terminal = [] { return JournaledHasTerminal().value_or(false); };
  h.terminal_begin = [] {};
  h.terminal_show = [](const uint16_t*, int, int) {};
  h.terminal_end = [] {};
  h.terminal_key = ReplayTerminalKey;
  h.next_event = [] {
    pc::MachineNs next = NextReplayedTerminalKeyTime();
    return seek.wrapped.next_event ? std::min(next, seek.wrapped.next_event()) : next;
  };
  h.audio_open = [](int, const pc::AudioFormat&) { return JournaledAudioOpen().value_or(false); };
  h.sound_preference = [](pc::SoundChoice* choice) {
    const std::optional<pc::SoundChoice> given = JournaledSoundPreference();
    if (given) *choice = *given;
    return given.has_value();
  };
  h.run_until = PassScreenshotsUntil;
  return h;
}

void PowerOnAgain(pc::MachineNs keys_before) {
  seek.program.reset();
  pc::PowerOn(seek.program.config);
  RewindTerminalKeys();
  RewindScreenshots();
  ScheduleJournaledKeys(keys_before);
}

}  // namespace

pc::MachineNs FrameStartAtOrBefore(pc::MachineNs t) {
  return pc::DotTime(pc::RetracesBy(std::max<pc::MachineNs>(t, 0)) * pc::kDotsPerFrame);
}

pc::MachineNs FrameStartAtOrAfter(pc::MachineNs t) {
  const pc::MachineNs before = FrameStartAtOrBefore(t);
  return before >= t ? before : pc::DotTime((pc::RetracesBy(t) + 1) * pc::kDotsPerFrame);
}

void StartSeeking(const SeekProgram& program, const SeekOptions& options, const SeekHostHooks& host) {
  seek = SeekState{};
  seek.started = true;
  seek.program = program;
  seek.options = options;
  seek.host = host;
  seek.live = pc::Host();
  seek.wrapped = Wrapped(seek.live);
  // Without anything to learn, the run never makes its pre-run, and there is
  // nothing more to check.
  seek.pre_run_done = !(options.learn_run || options.start || options.end);
  ResetShowClock();
  pc::Host() = seek.wrapped;
  if (seek.pre_run_done && options.checked) options.checked();
}

int RunSeekable() {
  for (;;) {
    try {
      const int exit_code = pc::RunProgram(seek.program.entry);
      if (seek.mode != Mode::kPreRun) return exit_code;
      // The pre-run ended: back to where the run was, then to --start.
      seek.pre_run_done = true;
      seek.mode = Mode::kReplay;
      seek.target = seek.resume_at;
      seek.show_frame_at_landing = false;
      seek.trace_landing = false;
      seek.after_pre_run = true;
      pc::Host() = SeekingHooks(Mode::kReplay);
      PowerOnAgain(seek.resume_at);
    } catch (const Restart&) {
      PowerOnAgain(seek.mode == Mode::kPreRun ? pc::kNever : seek.target);
    }
  }
}

void EndSeeking() {
  if (!seek.started) return;
  pc::Host() = seek.live;
  seek = SeekState{};
}

void SeekTo(pc::MachineNs t) {
  if (!seek.started || pc::DosTerminating() || seek.mode == Mode::kPreRun) return;
  pc::MachineNs target = FrameStartAtOrBefore(std::max(t, seek.run_start));
  if (seek.mode != Mode::kLive) {
    // A seek in progress goes on to the new target, or starts over for one behind it.
    if (target >= pc::Now()) {
      seek.target = target;
      return;
    }
    const pc::MachineNs from = seek.from;
    Begin(Mode::kReplay, target);
    seek.from = from;
    throw Restart{};
  }
  if (target >= pc::Now()) {
    Begin(Mode::kForward, target);
    return;
  }
  Begin(Mode::kReplay, target);
  throw Restart{};
}

void StepFrame() {
  if (seek.mode == Mode::kLive) SeekTo(FrameStartAtOrAfter(pc::Now() + 1));
}

bool Seeking() { return seek.mode != Mode::kLive; }

pc::MachineNs SeekTarget() { return seek.target; }

bool RunKnown() { return seek.started && seek.pre_run_done && seek.run_end != pc::kNever; }

const std::vector<SceneStart>& SceneStarts() { return seek.scenes; }

pc::MachineNs RunStart() { return seek.run_start; }

pc::MachineNs RunEnd() { return seek.run_end; }

pc::MachineNs EndOfRun() { return std::min(seek.run_end, seek.end_at); }

std::string SceneAt(pc::MachineNs t) {
  std::string name;
  for (const SceneStart& s : seek.scenes) {
    if (s.at <= t) name = s.name;
  }
  return name;
}
