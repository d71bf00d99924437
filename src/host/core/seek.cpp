// The machine is given one set of hooks at power-on: each of the host's, taken
// as its rule says (pc/host.h). Live, they are the host's, with the journal
// keeping what comes in; while seeking they leave out whatever shows, sounds or
// writes, and in a replay answer from the journal. So a seek costs the show's
// computing and the music's rendering, nothing more.
//
// The seek is a small state machine. Live: the run as it plays. Pre-run: from
// power-on to the program's end, unseen, to learn the run. Replay: from power-on
// to a moment behind. Forward: on, unpaced, to a moment ahead. Reaching its
// target a seek lands: live again, the frame shown and the seek traced; or,
// after the pre-run, back where the run was with nothing shown, and on to
// --start. Going back switches the machine off, and the run loop powers it on
// again.
#include "host/core/seek.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <type_traits>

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

enum class Phase {
  kLive,
  kPreRun,   // from power-on to the program's end, to learn the run
  kReplay,   // from power-on to the target
  kForward,  // running on unpaced to the target
};

// What reaching the target does.
enum class Landing {
  kShown,   // a seek's: the frame on the screen shown, the seek traced
  kUnseen,  // nothing shown or traced (the pre-run ended by the host)
  kResume,  // back where the run was after the pre-run, unseen; then --start and --end
};

struct SeekState {
  SeekProgram program;
  SeekOptions options;
  SeekHostHooks around;
  pc::HostHooks host;  // the host's hooks, as given
  Phase phase = Phase::kLive;
  Landing landing = Landing::kUnseen;
  pc::MachineNs from = 0, target = 0;
  pc::MachineNs last_pump_wall = 0;
  bool pumping = false;  // inside the host's input: an end there is the host's

  bool running = false;
  bool in_setup_screens = false;
  bool pre_run_done = false;
  pc::MachineNs resume_at = 0;  // where the run goes on after the pre-run

  std::vector<SceneStart> scenes;
  pc::MachineNs run_start = 0, run_end = pc::kNever;
  int end_code = 0;
  pc::MachineNs end_at = pc::kNever;  // --end
};
SeekState seek;

bool Live() { return seek.phase == Phase::kLive; }
bool Replaying() { return seek.phase == Phase::kReplay || seek.phase == Phase::kPreRun; }

void Pump() {
  const pc::MachineNs wall = MonotonicNow();
  if (wall - seek.last_pump_wall < kPumpIntervalNs) return;
  seek.last_pump_wall = wall;
  // A key there may start another seek, which switches the machine off from inside.
  struct Pumping {
    Pumping() { seek.pumping = true; }
    ~Pumping() { seek.pumping = false; }
  } pumping;
  if (seek.around.pump) {
    seek.around.pump();
  } else {
    CheckSignals();
  }
}

void WriteSeekEvent(pc::MachineNs from, pc::MachineNs to) {
  if (!seek.host.trace.line) return;
  auto seconds = [](pc::MachineNs t, char* out, size_t size) {
    std::snprintf(out, size, "%" PRId64 ".%06" PRId64, t / 1000000000, t % 1000000000 / 1000);
  };
  char t[32], f[32], line[160];
  seconds(pc::Now(), t, sizeof t);
  seconds(from, f, sizeof f);
  char to_text[32];
  seconds(to, to_text, sizeof to_text);
  const int n = std::snprintf(line, sizeof line, "{\"t\":%s,\"event\":\"seek\",\"from\":%s,\"to\":%s}", t, f, to_text);
  seek.host.trace.line(WithShowTime(std::string_view(line, static_cast<size_t>(n))));
}

// The seek ends where the machine is: live again, the wall clock at machine
// time, the frame on the screen shown.
void Land() {
  const bool shown = seek.landing == Landing::kShown;
  const bool frame = shown && pc::Now() == FrameStartAtOrBefore(pc::Now());
  seek.phase = Phase::kLive;
  DelayWallClock(WallClockNow() - pc::Now());
  if (shown) WriteSeekEvent(seek.from, pc::Now());
  if (frame && seek.host.display.frame) seek.host.display.frame();
  if (seek.around.landed) seek.around.landed();
}

void Begin(Phase phase, pc::MachineNs target) {
  seek.from = pc::Now();
  seek.target = target;
  seek.phase = phase;
  seek.landing = Landing::kShown;
  if (seek.around.began) seek.around.began();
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
    if (at < ShowBegan()) {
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
  if (start > pc::Now()) Begin(Phase::kForward, start);
}

// The pre-run: from power-on to the end, then back to here.
[[noreturn]] void StartPreRun() {
  seek.resume_at = pc::Now();
  seek.from = seek.resume_at;
  seek.target = pc::kNever;
  seek.phase = Phase::kPreRun;
  seek.landing = Landing::kUnseen;
  seek.scenes.clear();
  seek.run_start = 0;
  pc::PowerOff();
}

void PollLive() {
  if (pc::Now() >= seek.end_at && !pc::DosTerminating()) pc::DosTerminate(0);
  // The set-up screens come before the program's first event: outside them, the
  // run's inputs until the show ends are known (the player's own keys aside).
  if (!seek.in_setup_screens && !seek.pre_run_done && !pc::DosTerminating()) StartPreRun();
  if (seek.host.pacing.poll) seek.host.pacing.poll();
}

void PollSeeking() {
  Pump();
  // Never inside the set-up screens: the live run's keys there are the terminal's,
  // so a replay lands where the live run's pre-run began, after them.
  if (seek.phase != Phase::kPreRun && pc::Now() >= seek.target && !seek.in_setup_screens) {
    const bool resume = seek.landing == Landing::kResume;
    Land();
    if (resume) GoOnAfterPreRun();
    if (pc::Now() >= seek.end_at && !pc::DosTerminating()) pc::DosTerminate(0);
  }
}

// The hooks taken by their rules: the host's as they are, muted, or the
// seek's own and the journal's (each of those is set below, as a test checks).
pc::HostHooks MachineHooks() {
  pc::HostHooks h;
  pc::ForEachHook(
      [](auto& machine, const auto& host) {
        using Hook = std::decay_t<decltype(host)>;
        if constexpr (Hook::kWhileSeeking == pc::WhileSeeking::kRun) {
          machine = host;
        } else if constexpr (Hook::kWhileSeeking == pc::WhileSeeking::kMute) {
          static_assert(std::is_void_v<typename Hook::result_type>, "a hook muted while seeking gives no answer");
          // Empty when the host's is, so that the machine does without it as before.
          if (host) {
            machine = [&host](auto... args) {
              if (Live()) host(args...);
            };
          }
        }
      },
      h, seek.host);

  // The trace's lines carry show time once the show has begun.
  if (seek.host.trace.line) {
    h.trace.line = [](std::string_view json) {
      if (Live()) seek.host.trace.line(WithShowTime(json));
    };
  }
  h.display.video_mode = [](uint8_t mode) {
    NoteVideoMode(mode);
    if (Live() && seek.host.display.video_mode) seek.host.display.video_mode(mode);
  };
  h.pacing.pace = [](pc::MachineNs target) {
    if (Live()) return seek.host.pacing.pace ? seek.host.pacing.pace(target) : target;
    Pump();
    return target;
  };
  h.pacing.poll = [] { Live() ? PollLive() : PollSeeking(); };
  // A replay passes the screenshots' times without writing them, and stops
  // where the set-up screens read a key.
  h.pacing.next_event = [] {
    const pc::MachineNs host_next = seek.host.pacing.next_event ? seek.host.pacing.next_event() : pc::kNever;
    return Replaying() ? std::min(NextReplayedTerminalKeyTime(), host_next) : host_next;
  };
  h.pacing.run_until = [](pc::MachineNs t) {
    if (Replaying()) {
      PassScreenshotsUntil(t);
    } else if (seek.host.pacing.run_until) {
      seek.host.pacing.run_until(t);
    }
  };
  h.display.frame = [] {
    if (Live()) {
      if (seek.host.display.frame) seek.host.display.frame();
    } else if (seek.phase == Phase::kPreRun) {
      if (seek.run_start == 0 && pc::Vga().mode == kGraphicsMode) seek.run_start = pc::Now();
      if (seek.options.pre_run_frame) seek.options.pre_run_frame();
    }
  };
  // Samples rendered going forward still reach the recorder, which keeps those of its span.
  h.sound.rendered = [](const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs first_at) {
    if (!Replaying() && seek.host.sound.rendered) seek.host.sound.rendered(samples, bytes, format, first_at);
  };
  h.trace.scene = [](const char* name, bool begin) {
    if (seek.phase == Phase::kPreRun && begin) {
      std::string player_name = SceneName(name);
      if (!player_name.empty()) seek.scenes.push_back(SceneStart{player_name, pc::Now()});
    }
    if (Live() && seek.host.trace.scene) seek.host.trace.scene(name, begin);
  };
  h.end.ending = [](int exit_code) {
    if (Live()) {
      if (seek.host.end.ending) seek.host.end.ending(exit_code);
    } else if (seek.phase == Phase::kPreRun && !seek.pumping) {
      seek.run_end = pc::Now();
      seek.end_code = exit_code;
    } else {
      Land();  // the end is the run's own, shown and traced
      if (seek.host.end.ending) seek.host.end.ending(exit_code);
    }
  };
  h.end.finish = [](int exit_code) {
    return Live() && seek.host.end.finish ? seek.host.end.finish(exit_code) : exit_code;
  };

  // What comes in: kept live, from the journal in a replay, nothing going forward.
  h.text.has_terminal = [] {
    if (Replaying()) return JournaledHasTerminal().value_or(false);
    if (!Live()) return false;
    const bool has = seek.host.text.has_terminal && seek.host.text.has_terminal();
    JournalHasTerminal(has);
    return has;
  };
  h.text.terminal_key = []() -> uint16_t {
    if (Replaying()) return ReplayTerminalKey();
    if (!Live()) return 0;
    // Taken at the next tick: the show begins on one (host/core/show_clock.h).
    if (!AtTimerTick()) return uint16_t{0};
    const uint16_t key = seek.host.text.terminal_key ? seek.host.text.terminal_key() : 0;
    if (key) JournalTerminalKey(key);
    return key;
  };
  // Live or not, the screens are known to be up (a replay must not land in them).
  h.text.terminal_begin = [] {
    seek.in_setup_screens = true;
    if (Live() && seek.host.text.terminal_begin) seek.host.text.terminal_begin();
  };
  h.text.terminal_end = [] {
    if (Live() && seek.host.text.terminal_end) seek.host.text.terminal_end();
    seek.in_setup_screens = false;
  };
  h.sound.preference = [](pc::SoundChoice* choice) {
    if (Replaying()) {
      const std::optional<pc::SoundChoice> given = JournaledSoundPreference();
      if (given) *choice = *given;
      return given.has_value();
    }
    if (!Live()) return false;
    const bool given = seek.host.sound.preference && seek.host.sound.preference(choice);
    JournalSoundPreference(given ? std::optional<pc::SoundChoice>(*choice) : std::nullopt);
    return given;
  };
  h.sound.open = [](int output, const pc::AudioFormat& format) {
    if (Replaying()) return JournaledAudioOpen().value_or(false);
    if (!Live()) return false;
    const bool opened = seek.host.sound.open && seek.host.sound.open(output, format);
    JournalAudioOpen(opened);
    return opened;
  };
  return h;
}

// The run's first power-on reads the data files from the host; every later one (a
// seek back, the pre-run and the way back from it) has the disk as the run found it.
void PowerOn(const pc::HostHooks& hooks, pc::MachineNs keys_before, bool first = false) {
  if (first) {
    pc::PowerOn(seek.program.config, hooks);
  } else {
    pc::PowerOnAgain(seek.program.config, hooks);
  }
  RewindTerminalKeys();
  RewindScreenshots();
  ScheduleJournaledKeys(keys_before);
}

}  // namespace

pc::MachineNs FrameStartAtOrBefore(pc::MachineNs t) {
  return pc::RetraceTime(pc::RetracesBy(std::max<pc::MachineNs>(t, 0)));
}

pc::MachineNs FrameStartAtOrAfter(pc::MachineNs t) {
  const pc::MachineNs before = FrameStartAtOrBefore(t);
  return before >= t ? before : pc::RetraceTime(pc::RetracesBy(t) + 1);
}

pc::HostHooks SeekingMachineHooks(const pc::HostHooks& host) {
  seek.host = host;
  return MachineHooks();
}

int RunSeekable(const SeekProgram& program, const SeekOptions& options, const SeekHostHooks& around,
                const pc::HostHooks& host) {
  seek = SeekState{};
  seek.program = program;
  seek.options = options;
  seek.around = around;
  seek.host = host;
  seek.running = true;
  // Without anything to learn, the run never makes its pre-run, and there is
  // nothing more to check.
  seek.pre_run_done = !(options.learn_run || options.start || options.end);
  ResetShowClock();
  const pc::HostHooks hooks = MachineHooks();
  PowerOn(hooks, pc::kNever, true);
  if (seek.pre_run_done && options.checked) options.checked();
  for (;;) {
    const int exit_code = pc::RunProgram(seek.program.entry);
    if (exit_code == pc::kPoweredOff) {
      // A seek back, or the pre-run: again from power-on.
      seek.program.reset();
      PowerOn(hooks, seek.phase == Phase::kPreRun ? pc::kNever : seek.target);
      continue;
    }
    if (seek.phase != Phase::kPreRun) {
      return exit_code;
    }
    // The pre-run ended: back to where the run was, then to --start.
    seek.pre_run_done = true;
    seek.phase = Phase::kReplay;
    seek.target = seek.resume_at;
    seek.landing = Landing::kResume;
    seek.program.reset();
    PowerOn(hooks, seek.resume_at);
  }
}

void SeekTo(pc::MachineNs t) {
  if (!seek.running || pc::DosTerminating() || seek.phase == Phase::kPreRun) return;
  pc::MachineNs target = FrameStartAtOrBefore(std::max(t, seek.run_start));
  if (!Live()) {
    // A seek in progress goes on to the new target, or starts over for one behind it.
    if (target >= pc::Now()) {
      seek.target = target;
      return;
    }
    const pc::MachineNs from = seek.from;
    Begin(Phase::kReplay, target);
    seek.from = from;
    pc::PowerOff();
  }
  if (target >= pc::Now()) {
    Begin(Phase::kForward, target);
    return;
  }
  Begin(Phase::kReplay, target);
  pc::PowerOff();
}

void StepFrame() {
  if (Live()) SeekTo(FrameStartAtOrAfter(pc::Now() + 1));
}

bool Seeking() { return !Live(); }

pc::MachineNs SeekTarget() { return seek.target; }

bool RunKnown() { return seek.running && seek.pre_run_done && seek.run_end != pc::kNever; }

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
