// The page's host: the same machine and show as the native hosts, in a browser.
//
// The page (page.js) calls moltra_run, which plays the show once and returns its
// exit code. The show's waiting loops reach the host's pace hook, which sleeps with
// emscripten_sleep: Asyncify unwinds the WebAssembly stack and gives the browser its
// event loop back until the page's clock (performance.now()) reaches the machine
// time due. What the page sends (keys, pause, seek, stop) waits in a queue on the
// JavaScript side and is taken here between sleeps, never by calling into the
// module while it sleeps.
//
// Seeking is a replay: the run starts over from power-on with the same seed, time
// of day and the keys typed in the set-up screens at their machine times, unpaced,
// without sound or pictures, to the machine time asked for; a host event at that
// time ends the replay, so what is shown there is the machine's state at exactly
// that time, as --screenshot takes it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "control/show_state.h"
#include "control/program.h"
#include "host/keys.h"
#include "host/options.h"
#include "host/text_screen_ansi.h"
#include "kit/player.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

// The page's side, in page.js (Module.host).
EM_JS(double, JsNowMs, (), { return performance.now(); });
EM_JS(int, JsNextInput, (char* name, int name_size, double* value), {
  return Module.host.nextInput(name, name_size, value);
});
EM_JS(void, JsFrame, (const uint32_t* rgba, int width, int height), { Module.host.frame(rgba, width, height); });
EM_JS(void, JsConsoleLine, (const char* line), { Module.host.consoleLine(UTF8ToString(line)); });
EM_JS(void, JsTrace, (const char* json), { Module.host.trace(UTF8ToString(json)); });
EM_JS(void, JsTextScreen, (const char* text, const uint8_t* attributes, int columns, int rows), {
  Module.host.textScreen(UTF8ToString(text), attributes, columns, rows);
});
EM_JS(void, JsTextScreenEnd, (), { Module.host.textScreenEnd(); });
EM_JS(int, JsAudioAvailable, (), { return Module.host.audioAvailable(); });
EM_JS(int, JsAudioOpen, (int rate_hz, int channels, int bits), {
  return Module.host.audioOpen(rate_hz, channels, bits);
});
EM_JS(void, JsAudioWrite, (const void* samples, int bytes), { Module.host.audioWrite(samples, bytes); });
EM_JS(void, JsAudioClose, (), { Module.host.audioClose(); });
EM_JS(double, JsAudioLatencyMs, (), { return Module.host.audioLatencyMs(); });
EM_JS(void, JsState, (int state, double show_seconds), { Module.host.state(state, show_seconds); });
// The browser's event loop once round, without a timer's 4 ms: a message to itself.
EM_ASYNC_JS(void, JsYield, (), { await Module.host.yieldOnce(); });

namespace {

constexpr pc::MachineNs kMsNs = 1000000;
constexpr pc::MachineNs kMaxLagNs = 250 * kMsNs;     // more behind the page's clock: time stands still
constexpr pc::MachineNs kQueueAheadNs = 40 * kMsNs;  // sound queued beyond what the output holds
constexpr double kYieldEveryMs = 25;                 // unpaced, the page still redraws and takes input
// Machine time may run this far ahead of the page's clock without a sleep: the
// browser's timers are no finer (4 ms once nested), and each sleep unwinds and
// rewinds the whole stack, so events this close together share one wake-up. The
// sound is queued 40 ms ahead, the display refreshes every 16 ms or so.
constexpr pc::MachineNs kAheadNs = 14 * kMsNs;

// What the page sends (JsNextInput).
enum Input { kNone = 0, kKeyDown = 1, kKeyUp = 2, kPause = 3, kResume = 4, kSeek = 5, kStop = 6 };
// What the page is told (JsState).
enum State { kPlaying = 1, kPaused = 2, kSeeking = 3 };

// Thrown to start the run over for a seek back; only moltra_run catches it.
struct Restart {};

struct SetupKey {
  pc::MachineNs at;
  uint16_t key;
};

struct WebHost {
  // Settings of the run (moltra_configure).
  bool fast = false;           // unpaced, for tests: machine time as fast as it computes
  bool setup_screens = true;   // the kit's set-up screens in the page
  bool paused = false;
  pc::MachineNs start_at = 0;  // the first seek, from power-on
  // The page's clock: machine time t is due at origin_ms + t.
  double origin_ms = 0;
  double last_yield_ms = 0;
  double paused_since_ms = 0;
  // Seeking.
  pc::MachineNs seek_to = -1;  // replaying up to this machine time
  pc::MachineNs restart_to = -1;
  pc::MachineNs show_offset = 0;  // machine time the set-up screens took
  std::vector<SetupKey> setup_keys;  // typed in the set-up screens, for a replay
  size_t setup_replayed = 0;
  bool setup_typed_live = true;  // keys come from the page (not a replay)
  std::deque<uint16_t> typed;    // keys for the set-up screens, as the BIOS gives them
  bool input_scheduled = false;
  bool setup_up = false;  // the set-up screens are shown
  bool audio_open = false;
  bool frame_pending = false;  // a retrace since the last scan-out
  std::vector<uint32_t> frame = std::vector<uint32_t>(pc::kScanWidth * pc::kScanLines);
};
WebHost web;

bool Replaying() { return web.seek_to >= 0; }

double MachineToMs(pc::MachineNs t) { return static_cast<double>(t) / kMsNs; }
pc::MachineNs PageClockNow() { return static_cast<pc::MachineNs>((JsNowMs() - web.origin_ms) * kMsNs); }

void ShowFrame() {
  pc::ScanOutFrame(web.frame.data(), pc::PixelLayout::kRgbaBytes);
  JsFrame(web.frame.data(), pc::kScanWidth, pc::kScanLines);
}

void TellState() {
  const int state = Replaying() ? kSeeking : web.paused ? kPaused : kPlaying;
  JsState(state, static_cast<double>(pc::Now() - web.show_offset) / 1e9);
}

// A seek to show time s (seconds after the set-up screens). Forward it runs on
// from here; back, the run starts over.
void SeekTo(double show_seconds) {
  const pc::MachineNs t = web.show_offset + static_cast<pc::MachineNs>(std::llround(show_seconds * 1e9));
  if (t >= pc::Now()) {
    web.seek_to = t;
    TellState();
  } else {
    web.restart_to = t;
  }
}

void SendKey(const std::string& name, int ascii, bool release) {
  const uint16_t code = ScanCodeForName(name);
  if (code == 0) return;
  if (web.setup_up) {
    // While the set-up screens are up they take the keys, as the BIOS reports them.
    if (!release && web.setup_typed_live) web.typed.push_back(static_cast<uint16_t>((code & 0xFF) << 8 | (ascii & 0xFF)));
    web.input_scheduled = true;
    return;
  }
  const pc::MachineNs t = web.fast ? pc::Now() : std::max(pc::Now(), PageClockNow());
  if (code > 0xFF) pc::KeyboardSchedule(t, 0xE0);
  pc::KeyboardSchedule(t, static_cast<uint8_t>((code & 0xFF) | (release ? 0x80 : 0)));
  web.input_scheduled = true;
}

// Takes what the page sent since the last look.
void TakeInput() {
  char name[32];
  double value = 0;
  for (;;) {
    const int input = JsNextInput(name, sizeof name, &value);
    if (input == kNone) break;
    switch (input) {
      case kKeyDown:
      case kKeyUp:
        if (!Replaying()) SendKey(name, static_cast<int>(value), input == kKeyUp);
        break;
      case kPause:
        if (!web.paused) {
          web.paused = true;
          web.paused_since_ms = JsNowMs();
          TellState();
        }
        break;
      case kResume:
        if (web.paused) {
          web.paused = false;
          web.origin_ms += JsNowMs() - web.paused_since_ms;
          TellState();
        }
        break;
      case kSeek:
        SeekTo(value);
        break;
      case kStop:
        if (!pc::DosTerminating()) pc::DosTerminate(0);
        break;
      default:
        break;
    }
  }
  if (web.restart_to >= 0) throw Restart{};
}

// The latest display frame is scanned out only when the page may draw it: before
// the module gives the browser its event loop.
void ShowPendingFrame() {
  if (!web.frame_pending) return;
  web.frame_pending = false;
  ShowFrame();
}

void Yield() {
  ShowPendingFrame();
  JsYield();
  web.last_yield_ms = JsNowMs();
}

// Idle(): sleeps until the page's clock reaches target; returns earlier, at the
// time reached, when a key was scheduled.
pc::MachineNs Pace(pc::MachineNs target) {
  if (Replaying() || web.fast) {
    if (JsNowMs() - web.last_yield_ms >= kYieldEveryMs) {
      Yield();
      TakeInput();
    }
    return target;
  }
  for (;;) {
    TakeInput();
    if (web.input_scheduled) {
      web.input_scheduled = false;
      if (!web.paused) return std::clamp(PageClockNow(), pc::Now(), target);
    }
    if (Replaying()) return target;  // a seek forward
    if (web.paused) {
      ShowPendingFrame();
      emscripten_sleep(20);
      continue;
    }
    const pc::MachineNs now = PageClockNow();
    if (now - target > kMaxLagNs) web.origin_ms += MachineToMs(now - target);
    if (now + kAheadNs >= target) return target;
    ShowPendingFrame();
    emscripten_sleep(static_cast<unsigned>(std::clamp<pc::MachineNs>((target - now) / kMsNs, 1, 50)));
    web.last_yield_ms = JsNowMs();
  }
}

// After every event: port accesses move machine time without Idle(), so a palette
// loop waits here for the page's clock too.
void Poll() {
  if (Replaying() || web.fast || web.paused) {
    if (JsNowMs() - web.last_yield_ms >= kYieldEveryMs) {
      Yield();
      TakeInput();
    }
    if (!web.paused) return;
  }
  Pace(pc::Now());
}

// The end of a replay is a host event at its time.
pc::MachineNs NextHostEvent() { return Replaying() ? web.seek_to : pc::kNever; }

void RunHostEvents(pc::MachineNs t) {
  if (!Replaying() || t < web.seek_to) return;
  web.seek_to = -1;
  web.origin_ms = JsNowMs() - MachineToMs(t);
  if (web.paused) web.paused_since_ms = JsNowMs();
  ShowFrame();
  TellState();
}

void DisplayFrame() {
  if (!Replaying()) web.frame_pending = true;
}

void AudioWrite(const void* samples, size_t bytes) {
  if (web.audio_open && !Replaying() && !web.fast) JsAudioWrite(samples, static_cast<int>(bytes));
}

pc::MachineNs AudioLead() { return static_cast<pc::MachineNs>(JsAudioLatencyMs() * kMsNs) + kQueueAheadNs; }

// The set-up screens as the page's text screen.
void ShowTextScreen(const uint16_t* cells, int columns, int rows) {
  if (Replaying()) return;
  std::string text;
  std::vector<uint8_t> attributes(static_cast<size_t>(columns * rows));
  for (int i = 0; i < columns * rows; ++i) {
    text += Cp437ToUtf8(static_cast<uint8_t>(cells[i] & 0xFF));
    attributes[i] = static_cast<uint8_t>(cells[i] >> 8);
  }
  JsTextScreen(text.c_str(), attributes.data(), columns, rows);
}

uint16_t NextSetupKey() {
  if (!web.setup_typed_live) {
    if (web.setup_replayed < web.setup_keys.size() && web.setup_keys[web.setup_replayed].at <= pc::Now()) {
      return web.setup_keys[web.setup_replayed++].key;
    }
    return 0;
  }
  if (web.typed.empty()) return 0;
  const uint16_t key = web.typed.front();
  web.typed.pop_front();
  web.setup_keys.push_back({pc::Now(), key});
  return key;
}

void EndSetupScreens() {
  web.setup_up = false;
  web.show_offset = pc::Now();
  web.typed.clear();
  if (!Replaying()) JsTextScreenEnd();
  TellState();
}

void InstallHooks() {
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  host.pace = Pace;
  host.poll = Poll;
  host.next_event = NextHostEvent;
  host.run_until = RunHostEvents;
  host.display_frame = DisplayFrame;
  host.console_line = [](std::string_view line) {
    if (!Replaying()) JsConsoleLine(std::string(line).c_str());
  };
  host.trace = [](std::string_view json) {
    if (!Replaying()) JsTrace(std::string(json).c_str());
  };
  host.audio_outputs = [] {
    return JsAudioAvailable() ? std::vector<std::string>{"Web Audio"} : std::vector<std::string>{};
  };
  host.audio_open = [](int output, const pc::AudioFormat& format) {
    web.audio_open = output == 0 && JsAudioOpen(format.rate_hz, format.channels, format.bits);
    return web.audio_open;
  };
  host.audio_write = AudioWrite;
  host.audio_close = [] {
    if (web.audio_open) JsAudioClose();
    web.audio_open = false;
  };
  host.audio_lead = AudioLead;
  // A replay passes through the set-up screens with the keys typed the first time.
  host.has_terminal = [] { return web.setup_screens; };
  host.terminal_begin = [] { web.setup_up = true; };
  host.terminal_key = NextSetupKey;
  host.terminal_show = ShowTextScreen;
  host.terminal_end = EndSetupScreens;
}

// One run from power-on; throws Restart for a seek back.
int RunOnce(const Options& options, int time_of_day_s) {
  pc::MachineConfig config;
  config.free_memory_kb = options.memory_kb;
  config.time_of_day_s = time_of_day_s;
  config.random_seed = options.seed;
  pc::PowerOn(config);
  show::show_state = show::ShowState{};
  InstallHooks();
  for (const ScriptedKey& key : options.keys) pc::KeyboardScheduleKey(key.at_ns, key.hold_ns, key.code);
  web.origin_ms = JsNowMs();
  web.last_yield_ms = web.origin_ms;
  web.input_scheduled = false;
  web.setup_replayed = 0;
  web.show_offset = 0;
  if (web.seek_to == 0) web.seek_to = -1;
  TellState();
  return pc::RunProgram(show::ProgramEntry);
}

}  // namespace

extern "C" {

// How the next run plays: unpaced (for tests), with or without the set-up screens,
// from a show time, paused.
EMSCRIPTEN_KEEPALIVE void moltra_configure(int fast, int setup_screens, double start_seconds, int paused) {
  web = WebHost{};
  web.fast = fast != 0;
  web.setup_screens = setup_screens != 0;
  web.start_at = static_cast<pc::MachineNs>(std::llround(std::max(0.0, start_seconds) * 1e9));
  web.paused = paused != 0;
}

// Plays the show with a command line of the shared options (one a line); returns the
// exit code, or 64 with the message on the page's console for a bad option.
EMSCRIPTEN_KEEPALIVE int moltra_run(const char* command_line) {
  std::vector<std::string> words{"moltra"};
  std::string rest = command_line;
  for (size_t start = 0; start < rest.size();) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) words.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  Options options;
  std::string error;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) {
    JsConsoleLine(("moltra: " + error).c_str());
    return 64;
  }
  const int time_of_day_s = options.time_of_day_s.value_or(0);
  web.seek_to = web.start_at > 0 ? web.start_at : -1;
  if (web.start_at > 0) web.setup_screens = false;  // a moment of the show: no set-up screens
  if (web.paused) web.paused_since_ms = JsNowMs();
  for (;;) {
    try {
      const int code = RunOnce(options, time_of_day_s);
      kit::PlayerClose();
      pc::Host() = pc::HostHooks{};
      return code;
    } catch (const Restart&) {
      kit::PlayerClose();
      web.seek_to = web.restart_to;
      web.restart_to = -1;
      web.setup_typed_live = false;  // the replay takes the keys typed the first time
    }
  }
}

}  // extern "C"
