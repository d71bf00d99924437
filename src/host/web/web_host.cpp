// The page's host: the same machine and show as the native hosts, in a browser.
//
// The page (page/main.js) gives the command line with moltra_argument and calls
// moltra_run, which plays the show once and returns its exit code. The show's
// waiting loops reach the host's pace hook, which sleeps:
// Asyncify unwinds the WebAssembly stack and gives the browser its event loop back
// until the page's clock (performance.now()) reaches the machine time due, or the
// page has input. What the page sends (keys, the player's controls, stop) waits in a
// queue on the JavaScript side and is taken here between sleeps, never by calling
// into the module while it sleeps. Pause, seeks and scene jumps are the shared
// player's and seeking's (host/core/player.cpp, host/core/seek.cpp), as in the window.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "control/program.h"
#include "host/core/options.h"
#include "host/core/player.h"
#include "host/core/run.h"
#include "host/core/seek.h"
#include "host/core/show_clock.h"
#include "host/core/study.h"
#include "host/core/wall_clock.h"
#include "host/shared/keys.h"
#include "host/shared/scan_change.h"
#include "host/shared/text_screen_ansi.h"
#include "host/web/storyboard.h"
#include "host/web/study_message.h"
#include "host/web/web_clip.h"
#include "page_messages.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/vga.h"

// The page's side, in page/main.js (Module.host).
EM_JS(double, JsNowMs, (), { return performance.now(); });
EM_JS(int, JsNextInput, (char* name, int name_size, double* value), {
  return Module.host.nextInput(name, name_size, value);
});
EM_JS(void, JsFrame, (const uint32_t* rgba, int lines, double due_ms), { Module.host.frame(rgba, lines, due_ms); });
EM_JS(void, JsConsoleLine, (const char* line), { Module.host.consoleLine(UTF8ToString(line)); });
EM_JS(void, JsSceneBegan, (const char* name), { Module.host.sceneBegan(UTF8ToString(name)); });
EM_JS(void, JsTextScreen, (const char* text, const uint8_t* attributes, int columns, int rows), {
  Module.host.textScreen(UTF8ToString(text), attributes, columns, rows);
});
EM_JS(void, JsTextScreenEnd, (), { Module.host.textScreenEnd(); });
EM_JS(int, JsAudioAvailable, (), { return Module.host.audioAvailable(); });
EM_JS(int, JsAudioOpen, (int rate_hz, int channels, int bits), {
  return Module.host.audioOpen(rate_hz, channels, bits);
});
EM_JS(void, JsAudioWrite, (const void* samples, int bytes, double empty_at_ms), {
  Module.host.audioWrite(samples, bytes, empty_at_ms);
});
EM_JS(void, JsAudioClose, (), { Module.host.audioClose(); });
EM_JS(double, JsAudioLatencyMs, (), { return Module.host.audioLatencyMs(); });
EM_JS(void, JsState, (int state, double seconds, const char* line), {
  Module.host.state(state, seconds, UTF8ToString(line));
});
EM_JS(void, JsStudy, (const char* json, double due_ms), { Module.host.study(UTF8ToString(json), due_ms); });
EM_JS(void, JsScene, (const char* name, double begin_seconds, double end_seconds), {
  Module.host.scene(UTF8ToString(name), begin_seconds, end_seconds);
});
EM_JS(void, JsShowBegan, (double machine_seconds), { Module.host.showBegan(machine_seconds); });
// The browser's event loop once round, without a timer's 4 ms: a message to itself.
EM_ASYNC_JS(void, JsYield, (), { await Module.host.yieldOnce(); });
// The browser's event loop for up to ms, less when the page sends input.
EM_ASYNC_JS(void, JsSleep, (double ms), { await Module.host.sleep(ms); });

namespace {

constexpr pc::MachineNs kMsNs = 1000000;
constexpr pc::MachineNs kMaxLagNs = 250 * kMsNs;     // more behind the page's clock: time stands still
constexpr pc::MachineNs kQueueAheadNs = 40 * kMsNs;  // sound queued beyond what the output holds
constexpr double kYieldEveryMs = 25;                 // unpaced, the page still redraws and takes input
// Machine time may run this far ahead of the page's clock without a sleep. Each
// sleep unwinds and rewinds the whole stack and each wake-up costs the browser a
// task, so the events of this span share one wake-up. The display frames scanned
// out on the way wait in a ring, each with the page time it is due at, and the page
// draws each at its moment and wakes the module then: the span is a little more than
// one of the show's frames (55 ms at 18.2 a second) and the 8 ms the page draws a frame
// early, so the wake-up that draws a frame also computes the next, and the page
// wakes about once a frame (18 a second; with a span of 40 ms, 41 a second). The
// sound is queued 40 ms beyond what the output holds, which covers a wake-up that
// comes late.
constexpr pc::MachineNs kAheadNs = 70 * kMsNs;
constexpr int kFrameRing = 8;              // more frames than a span of kAheadNs holds
constexpr unsigned kLongestSleepMs = 100;  // the page's input ends any sleep at once
constexpr unsigned kPausedSleepMs = 250;
constexpr pc::MachineNs kClockUnread = -1;  // WebHost::allowed_until until the clock is read again

// What the page sends (JsNextInput, a PageInput; a player key's value is its
// PlayerKey) and what it is told (JsState, a PageState) are named in
// page/messages.json, which the build makes page_messages.h of.

struct WebHost {
  bool fast = false;          // unpaced, for tests: machine time as fast as it computes
  bool setup_screens = true;  // the kit's set-up screens in the page
  // Without them: the screens pass unseen and unpaced until this machine time, then
  // are cancelled, so that the show begins on the same tick as in the run a link
  // was copied from (host/core/show_clock.h); 0: no screens.
  pc::MachineNs unseen_setup_until = 0;
  bool pause_at_start = false;
  double origin_ms = 0;       // the page's clock at machine time 0
  double last_yield_ms = 0;
  bool scenes_told = false;
  std::deque<uint16_t> typed;  // keys for the set-up screens, as the BIOS gives them
  bool setup_up = false;       // the set-up screens are shown
  bool input_scheduled = false;
  bool audio_open = false;
  // The output's latency, read at each wake-up: the player asks for its lead at every
  // event, and the latency changes only as the output settles.
  double audio_latency_ms = 0;
  // Machine time may run to here without a look at the page's clock: the clock as last
  // read, plus kAheadNs. The clock only goes on, so reading it again would allow more.
  pc::MachineNs allowed_until = kClockUnread;
  std::vector<uint8_t> audio_pending;  // rendered since the last sleep
  bool frame_pending = false;  // unpaced: a retrace since the last scan-out
  ScannedVga scanned;          // what the last one read
  // The display frames the page has still to draw; the oldest is written over.
  std::vector<uint32_t> frames = std::vector<uint32_t>(kFrameRing * pc::kScanWidth * pc::kScanLines);
  int next_frame = 0;
  pc::MachineNs study_sent = -kStudyLatestNs;  // when the study view was last sent
  uint64_t study_stamp = 0;                     // StudyStamp() then
};
WebHost web;

double PageMs() { return JsNowMs(); }
pc::MachineNs PageNs() { return static_cast<pc::MachineNs>(PageMs() * kMsNs); }
// The page's clock when machine time reaches t, as the wall clock maps them now.
double PageMsAt(pc::MachineNs t) { return web.origin_ms + static_cast<double>(t) / kMsNs; }

// A frame whose scan lines come in equal pairs (mode 13h doubles each of its 200
// rows) is kept as one line a pair: the page copies and the browser scales half as
// much, and nearest-neighbour scaling gives the same picture. Returns its lines.
int KeepOneLineOfPairs(uint32_t* frame) {
  constexpr size_t kLineBytes = pc::kScanWidth * sizeof(uint32_t);
  // Lines that show the same row are equal, so only other pairs need comparing.
  for (int y = 0; y < pc::kScanLines; y += 2) {
    if (pc::ScanLineRow(y) != pc::ScanLineRow(y + 1) &&
        std::memcmp(frame + y * pc::kScanWidth, frame + (y + 1) * pc::kScanWidth, kLineBytes) != 0) {
      return pc::kScanLines;
    }
  }
  for (int y = 1; y < pc::kScanLines / 2; ++y) {
    std::memcpy(frame + y * pc::kScanWidth, frame + 2 * y * pc::kScanWidth, kLineBytes);
  }
  return pc::kScanLines / 2;
}

// The display frame into the ring, for the page to draw at due_ms; unchanged, the
// one already sent stays on the screen.
void ShowFrame(double due_ms) {
  const bool changed = VgaChangedSinceScan(&web.scanned);
  StudyDisplayFrame(changed);
  if (!changed) return;
  uint32_t* frame = &web.frames[static_cast<size_t>(web.next_frame) * pc::kScanWidth * pc::kScanLines];
  web.next_frame = (web.next_frame + 1) % kFrameRing;
  pc::ScanOutFrame(frame, pc::PixelLayout::kRgbaBytes);
  JsFrame(frame, KeepOneLineOfPairs(frame), due_ms);
}

// Unpaced, only the latest display frame is scanned out, before the module gives
// the browser its event loop: the page draws it at once.
void ShowPendingFrame() {
  if (!web.frame_pending) return;
  web.frame_pending = false;
  ShowFrame(0);
}

// The sound rendered since the last sleep, in one piece: the module renders a few
// milliseconds at a time, and each piece the page takes costs it a call and a message.
void SendPendingAudio() {
  if (web.audio_pending.empty()) return;
  // The last of it is heard a lead (AudioLead) after where machine time stands; the
  // output, which takes its samples its latency before they are heard, should have
  // played all it holds kQueueAheadNs after that moment.
  if (web.audio_open) {
    JsAudioWrite(web.audio_pending.data(), static_cast<int>(web.audio_pending.size()),
                 PageMsAt(pc::Now() + kQueueAheadNs));
  }
  web.audio_pending.clear();
}

// What the page gets before the module gives the browser its event loop.
void BeforeSleep() {
  SendPendingAudio();
  ShowPendingFrame();
}

void CloseAudioOutput() {
  web.audio_pending.clear();
  if (web.audio_open) JsAudioClose();
}

void TellState() {
  const PageState state = Seeking() ? PageState::kSeeking : PlayerPaused() ? PageState::kPaused : PageState::kPlaying;
  const pc::MachineNs at = Seeking() ? SeekTarget() : pc::Now();
  JsState(static_cast<int>(state), static_cast<double>(ToShowTime(at)) / 1e9, PlayerLine(MonotonicNow()).c_str());
}

// The scenes for the page's timeline, in show time, once the run has learned them.
void TellScenes() {
  if (web.scenes_told || !RunKnown() || !ShowBegun()) return;
  web.scenes_told = true;
  JsShowBegan(static_cast<double>(ShowBegan()) / 1e9);
  const std::vector<SceneStart>& scenes = SceneStarts();
  auto seconds = [](pc::MachineNs t) { return static_cast<double>(ToShowTime(t)) / 1e9; };
  for (size_t i = 0; i < scenes.size(); ++i) {
    const pc::MachineNs end = i + 1 < scenes.size() ? scenes[i + 1].at : EndOfRun();
    JsScene(scenes[i].name.c_str(), seconds(scenes[i].at), seconds(end));
  }
}

void SendKey(const std::string& name, int ascii, bool release) {
  const uint16_t code = ScanCodeForName(name);
  if (code == 0) return;
  web.input_scheduled = true;
  if (web.setup_up) {
    // While the set-up screens are up they take the keys, as the BIOS reports them.
    if (!release) web.typed.push_back(static_cast<uint16_t>((code & 0xFF) << 8 | (ascii & 0xFF)));
    return;
  }
  SendPcKey(web.fast ? pc::Now() : HostKeyTime(), code, release);
}

// The study view, when open, in step with the frames: due when they are.
void SendStudy(double due_ms, bool now) {
  if (!StudyOpen() || web.fast) return;
  const pc::MachineNs t = pc::Now();
  if (!now && t >= web.study_sent && !StudyRedrawDue(t - web.study_sent, web.study_stamp)) return;
  web.study_sent = t;
  web.study_stamp = StudyStamp();
  JsStudy(StudyMessage().c_str(), due_ms);
}

// Takes what the page sent since the last look. A seek back unwinds from here.
void TakeInput() {
  char name[32];
  double value = 0;
  for (;;) {
    const auto input = static_cast<PageInput>(JsNextInput(name, sizeof name, &value));
    if (input == PageInput::kNone) break;
    switch (input) {
      case PageInput::kKeyDown:
      case PageInput::kKeyUp:
        SendKey(name, static_cast<int>(value), input == PageInput::kKeyUp);
        break;
      case PageInput::kPlayerKey:
        PlayerPress(static_cast<PlayerKey>(static_cast<int>(value)), MonotonicNow());
        TellState();
        break;
      case PageInput::kSeek:  // a moment of show time
        if (ShowBegun()) SeekTo(ToMachineTime(static_cast<pc::MachineNs>(std::llround(value * 1e9))));
        TellState();
        break;
      case PageInput::kStop:
        if (!pc::DosTerminating()) pc::DosTerminate(0);
        break;
      case PageInput::kStudyView:
        SetStudyOpen(value != 0);
        SendStudy(0, true);
        break;
      default:
        break;
    }
  }
}

// What the page may have changed while the module slept.
void AfterSleep() {
  web.last_yield_ms = PageMs();
  web.allowed_until = kClockUnread;
  if (web.audio_open) web.audio_latency_ms = JsAudioLatencyMs();
}

void Yield() {
  BeforeSleep();
  JsYield();
  AfterSleep();
}

// Idle(): sleeps until the page's clock reaches target; returns earlier, at the
// time reached, when a key was scheduled. While paused machine time stands here.
// Set-up screens passed unseen go unpaced, as the fast mode does.
bool UnseenSetup() { return web.setup_up && !web.setup_screens; }

pc::MachineNs Pace(pc::MachineNs target) {
  if (web.fast || UnseenSetup()) {
    if (PageMs() - web.last_yield_ms >= kYieldEveryMs) {
      Yield();
      TakeInput();
    }
    return target;
  }
  for (;;) {
    TakeInput();
    if (Seeking()) return target;  // a seek began: its own pacing takes over
    if (PlayerPaused()) {
      BeforeSleep();
      JsSleep(kPausedSleepMs);
      AfterSleep();
      DelayWallClock(WallClockNow() - pc::Now());
      continue;
    }
    if (web.input_scheduled) {
      web.input_scheduled = false;
      return std::clamp(WallClockNow(), pc::Now(), target);
    }
    if (target <= web.allowed_until) return target;
    pc::MachineNs now = WallClockNow();
    if (now - target > kMaxLagNs) {
      DelayWallClock(now - target);
      now = target;
    }
    if (now + kAheadNs >= target) {
      web.allowed_until = now + kAheadNs;
      return target;
    }
    BeforeSleep();
    JsSleep(static_cast<double>(std::clamp<pc::MachineNs>((target - now) / kMsNs, 1, kLongestSleepMs)));
    AfterSleep();
  }
}

// After every event: port accesses move machine time without Idle(), so a palette
// loop waits here for the page's clock too.
void Poll() {
  if (web.fast) {
    Pace(pc::Now());
    return;
  }
  if (!web.scenes_told) TellScenes();
  Pace(pc::Now());
}

void DisplayFrame() {
  if (web.fast) {
    web.frame_pending = true;
    return;
  }
  ShowFrame(PageMsAt(pc::Now()));
  SendStudy(PageMsAt(pc::Now()), PlayerPaused());
}

void AudioWrite(const void* samples, size_t bytes) {
  if (!web.audio_open || web.fast) return;
  const uint8_t* bytes_in = static_cast<const uint8_t*>(samples);
  web.audio_pending.insert(web.audio_pending.end(), bytes_in, bytes_in + bytes);
}

pc::MachineNs AudioLead() { return static_cast<pc::MachineNs>(web.audio_latency_ms * kMsNs) + kQueueAheadNs; }

// The set-up screens as the page's text screen.
void ShowTextScreen(const uint16_t* cells, int columns, int rows) {
  std::string text;
  std::vector<uint8_t> attributes(static_cast<size_t>(columns * rows));
  for (int i = 0; i < columns * rows; ++i) {
    text += Cp437ToUtf8(static_cast<uint8_t>(cells[i] & 0xFF));
    attributes[i] = static_cast<uint8_t>(cells[i] >> 8);
  }
  JsTextScreen(text.c_str(), attributes.data(), columns, rows);
}

uint16_t NextSetupKey() {
  constexpr uint16_t kEscKey = 0x011B;
  if (!web.setup_screens) return pc::Now() >= web.unseen_setup_until ? kEscKey : 0;
  if (web.typed.empty()) return 0;
  const uint16_t key = web.typed.front();
  web.typed.pop_front();
  return key;
}

// The page's hooks, section by section.
void FillPageHooks(pc::PacingHooks* pacing, pc::DisplayHooks* display, pc::SoundHooks* sound, pc::TextHooks* text,
                   pc::TraceHooks* trace) {
  pacing->pace = Pace;
  pacing->poll = Poll;
  display->frame = DisplayFrame;
  // The page names the scene under way; it keeps no trace (each line would cost the
  // page a call and a string: 36 a second).
  trace->scene = [](const char* name, bool begin) {
    if (begin) JsSceneBegan(name);
  };
  sound->outputs = [] {
    return JsAudioAvailable() ? std::vector<std::string>{"Web Audio"} : std::vector<std::string>{};
  };
  sound->open = [](int output, const pc::AudioFormat& format) {
    web.audio_open = output == 0 && JsAudioOpen(format.rate_hz, format.channels, format.bits);
    web.audio_latency_ms = web.audio_open ? JsAudioLatencyMs() : 0;
    return web.audio_open;
  };
  sound->write = AudioWrite;
  sound->close = [] {
    CloseAudioOutput();
    web.audio_open = false;
  };
  sound->lead = AudioLead;
  text->console_line = [](std::string_view line) { JsConsoleLine(std::string(line).c_str()); };
  text->has_terminal = [] { return web.setup_screens || web.unseen_setup_until > 0; };
  text->terminal_begin = [] { web.setup_up = true; };
  text->terminal_key = NextSetupKey;
  text->terminal_show = [](const uint16_t* cells, int columns, int rows) {
    if (web.setup_screens) ShowTextScreen(cells, columns, rows);
  };
  text->terminal_end = [] {
    // Passed unseen, the screens ran ahead of the page's clock: the show is paced
    // from here, not held back until the clock has caught up with them.
    if (!web.setup_screens) DelayWallClock(WallClockNow() - pc::Now());
    web.setup_up = false;
    web.typed.clear();
    JsTextScreenEnd();
    TellState();
  };
}

SeekHostHooks PageSeekHooks() {
  SeekHostHooks hooks;
  hooks.began = [] {
    CloseAudioOutput();  // what is queued belongs to where the seek left,
    web.scanned.valid = false;  // as do the frames the page drops: the landing's is sent
    TellState();
  };
  hooks.landed = [] {
    TellScenes();
    SendStudy(0, true);
    if (web.pause_at_start && !PlayerPaused()) {
      web.pause_at_start = false;
      PlayerPress(PlayerKey::kPause, MonotonicNow());
    }
    TellState();
  };
  hooks.pump = [] {
    Yield();
    TakeInput();
  };
  return hooks;
}

// The command line moltra_argument gathers for the next run.
std::vector<std::string> web_arguments;

}  // namespace

// The page's clock as the hosts' wall clock (host/core/wall_clock.h).
void StartWallClock() {
  web.origin_ms = PageMs();
  web.allowed_until = kClockUnread;
}
pc::MachineNs WallClockNow() { return static_cast<pc::MachineNs>((PageMs() - web.origin_ms) * kMsNs); }
void DelayWallClock(pc::MachineNs ns) {
  web.origin_ms += static_cast<double>(ns) / kMsNs;
  web.allowed_until = kClockUnread;
}
pc::MachineNs MonotonicNow() { return PageNs(); }

extern "C" {

// How the next run plays: unpaced (for tests), with or without the set-up screens
// (without them, passed unseen until unseen_setup_s of machine time when that is
// more than 0), paused once it is where the command line's --start puts it.
EMSCRIPTEN_KEEPALIVE void moltra_configure(int fast, int setup_screens, int paused, double unseen_setup_s) {
  web = WebHost{};
  web.fast = fast != 0;
  web.setup_screens = setup_screens != 0;
  web.pause_at_start = paused != 0;
  if (!web.setup_screens && unseen_setup_s > 0 && unseen_setup_s < 86400) {
    web.unseen_setup_until = static_cast<pc::MachineNs>(std::llround(unseen_setup_s * 1e9));
  }
}

// The next run's command line, one argument a call, each as it stands (a value
// with a newline in it, or an empty one, is one argument the options refuse).
EMSCRIPTEN_KEEPALIVE void moltra_argument(const char* word) { web_arguments.emplace_back(word); }

// Plays the show with the arguments given (the shared options); returns the exit
// code, or 64 with the message on the page's console for a bad option.
EMSCRIPTEN_KEEPALIVE int moltra_run() {
  std::vector<std::string> words{"moltra"};
  words.insert(words.end(), web_arguments.begin(), web_arguments.end());
  web_arguments.clear();
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  RunDescription run;
  std::string error;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), &run.options, &error)) {
    JsConsoleLine(("moltra: " + error).c_str());
    return 64;
  }
  // A clip: the page's own run for it (web_clip.h), unpaced, over a span.
  const bool clip = !run.options.record_path.empty();
  if (clip && (!web.fast || !run.options.start || !run.options.end)) {
    JsConsoleLine("moltra: --record: the page records only a clip, unpaced, with --start and --end");
    return 64;
  }
  // The data files are in the module's file system's current folder.
  run.config = MachineConfigFor(run.options, "");
  run.start = [](const Options& options, HostParts* parts) -> std::optional<int> {
    FillPageHooks(&parts->hooks.pacing, &parts->hooks.display, &parts->hooks.sound, &parts->hooks.text,
                  &parts->hooks.trace);
    if (!options.record_path.empty()) {
      std::string error;
      if (!StartWebClip(options, &parts->hooks.display, &error)) {
        JsConsoleLine(("moltra: " + error).c_str());
        return 1;
      }
      parts->hooks.end.finish = [](int exit_code) {
        std::string error;
        if (FinishWebClip(&error)) return exit_code;
        JsConsoleLine(("moltra: " + error).c_str());
        return exit_code == 0 ? 1 : exit_code;
      };
      parts->span = SetWebClipSpan;
    }
    StartWallClock();
    web.last_yield_ms = PageMs();
    StartPlayer(false, PlayerHooks{[](bool) { TellState(); }});
    parts->around = PageSeekHooks();
    // The timeline and the scene jumps; the fast mode (tests) has no use for them.
    parts->learn_run = !web.fast;
    parts->pre_run_frame = StoryboardFrame;
    ResetStoryboard();
    TellState();
    return std::nullopt;
  };
  run.end = [](int exit_code) {
    show::ResetProgram();
    return exit_code;
  };
  return RunShow(run);
}

}  // extern "C"
