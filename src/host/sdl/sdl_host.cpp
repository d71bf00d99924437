// Pacing: Idle() asks to reach the next event; the host sleeps until the wall
// clock is there, waking early for window events (keys, closing) and for the
// next present of a changed frame. A key takes effect at the machine time its
// event was handled. Behind the wall clock (the show computed longer than its
// frame) the host does not sleep until it has caught up; more than kMaxLagNs
// behind (the process was stopped, the machine suspended) machine time stands
// still instead of rushing through what was missed.
#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "host/core/player.h"
#include "host/core/seek.h"
#include "host/core/session.h"
#include "host/core/wall_clock.h"
#include "host/sdl/scancodes.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/study_panel.h"
#include "host/sdl/window_gone.h"
#include "pc/dos_exit.h"
#include "pc/keyboard.h"

namespace {

constexpr pc::MachineNs kMaxLagNs = 250000000;
constexpr pc::MachineNs kMillisecondNs = 1000000;
constexpr pc::MachineNs kPumpIntervalNs = kMillisecondNs;
constexpr pc::MachineNs kWindowPollNs = 4 * kMillisecondNs;
constexpr pc::MachineNs kLineIntervalNs = 100 * kMillisecondNs;  // the title follows the time this often

struct SdlHostState {
  bool close_requested = false;
  bool window_gone_said = false;
  bool input_scheduled = false;  // a key was scheduled: Idle must reach its time
  pc::MachineNs last_pump_ns = -kPumpIntervalNs;
  std::array<bool, SDL_NUM_SCANCODES> held{};      // keys whose make code went to the PC
  std::array<bool, SDL_NUM_SCANCODES> host_keys{}; // keys the host took (F11, F12, Alt+Enter, M, the player's)
  pc::MachineNs last_line_ns = -kLineIntervalNs;
};
SdlHostState sdl;

void SendKey(SDL_Scancode scancode, bool release) {
  const uint16_t code = Set1MakeCode(scancode);
  if (code == 0) return;
  SendPcKey(HostKeyTime(), code, release);
  sdl.held[scancode] = !release;
  sdl.input_scheduled = true;
}

// Keys held when the window loses the focus would never be released.
void ReleaseHeldKeys() {
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    if (sdl.held[s]) SendKey(static_cast<SDL_Scancode>(s), true);
  }
}

// The player's keys; a held arrow or page key repeats, the pause does not.
std::optional<PlayerKey> PlayerKeyFor(const SDL_Keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  switch (key.scancode) {
    case SDL_SCANCODE_SPACE: return PlayerKey::kPause;
    case SDL_SCANCODE_PERIOD: return PlayerKey::kStep;
    case SDL_SCANCODE_COMMA: return PlayerKey::kStepBack;
    case SDL_SCANCODE_LEFT: return shift ? PlayerKey::kBackLong : PlayerKey::kBack;
    case SDL_SCANCODE_RIGHT: return shift ? PlayerKey::kForwardLong : PlayerKey::kForward;
    case SDL_SCANCODE_PAGEUP: return PlayerKey::kPreviousScene;
    case SDL_SCANCODE_PAGEDOWN: return PlayerKey::kNextScene;
    case SDL_SCANCODE_HOME: return PlayerKey::kFirstScene;
    case SDL_SCANCODE_END: return PlayerKey::kLastSecond;
    default: return std::nullopt;
  }
}

void OnKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  const bool alt_enter = (key.keysym.mod & KMOD_ALT) && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER);
  if (s == SDL_SCANCODE_F11 || alt_enter || s == SDL_SCANCODE_F12 || s == SDL_SCANCODE_M || s == SDL_SCANCODE_I) {
    sdl.host_keys[s] = true;
    if (key.repeat) return;
    if (s == SDL_SCANCODE_F12) SaveWindowScreenshot();
    else if (s == SDL_SCANCODE_I) ToggleStudyView();
    else if (s == SDL_SCANCODE_M) FlashWindowNote(ToggleMute() ? "sound muted (M)" : "sound on");
    else ToggleFullscreen();
    return;
  }
  if (const std::optional<PlayerKey> player_key = PlayerKeyFor(key.keysym)) {
    sdl.host_keys[s] = true;
    if (key.repeat && *player_key == PlayerKey::kPause) return;
    sdl.last_line_ns = -kLineIntervalNs;  // the line at once
    PlayerPress(*player_key, MonotonicNow());
    return;
  }
  SendKey(s, false);  // a held key repeats its make code, as the PC keyboard's typematic does
}

void OnKeyUp(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  if (sdl.host_keys[s]) {
    sdl.host_keys[s] = false;
    return;
  }
  if (sdl.held[s]) SendKey(s, true);
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      sdl.close_requested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          sdl.close_requested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ReleaseHeldKeys();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          RedrawWindow();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      RedrawWindow();
      break;
    case SDL_KEYDOWN:
      OnKeyDown(e.key);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (StudyViewOpen() && StudyPanelEvent(e)) RedrawWindow();
      break;
    case SDL_KEYUP:
      OnKeyUp(e.key);
      break;
    default:
      break;
  }
}

void HandleEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Closing the window ends the run as the show's own end does, with exit code 0; so
// does its destruction by another program, which is said.
void EndIfClosed() {
  if (WindowGone() && !sdl.window_gone_said) {
    sdl.window_gone_said = true;
    sdl.close_requested = true;
    std::cerr << "moltra: the window was destroyed by another program; the run ends\n";
  }
  if (sdl.close_requested && !pc::DosTerminating()) {
    sdl.close_requested = false;
    pc::DosTerminate(0);
  }
}

void HandleHostInput() {
  // Asking the display server costs a system call; a millisecond is soon enough.
  const pc::MachineNs wall = MonotonicNow();
  if (wall - sdl.last_pump_ns >= kPumpIntervalNs) {
    sdl.last_pump_ns = wall;
    HandleEvents();
  }
  EndIfClosed();
  CheckSignals();
}

// Sleeps towards until, a few milliseconds at a time, so that window events are
// taken soon after they come (the caller pumps them between sleeps). SDL's own
// blocking wait is not used: it wakes itself with a message sent to the window over
// a second X connection, and when the window is destroyed at the end of the run
// such a message can fail, which makes Xlib end the program with exit code 1.
void WaitForWindow(pc::MachineNs until) {
  const pc::MachineNs now = WallClockNow();
  if (until <= now) return;
  SleepUntil(std::min(until, now + kWindowPollNs), -1);
}

void ShowPlayerLine() {
  const pc::MachineNs wall = MonotonicNow();
  if (wall - sdl.last_line_ns < kLineIntervalNs) return;
  sdl.last_line_ns = wall;
  ShowWindowLine(PlayerLine(wall), PlayerLineFresh(wall));
}

// Machine time stands while paused: the window keeps answering (its keys, a
// frame stepped, a seek), and the wall clock is put back to machine time after.
void HoldWhilePaused() {
  while (PlayerPaused() && !Seeking()) {
    HandleHostInput();
    ShowPlayerLine();
    const pc::MachineNs wall = WallClockNow();
    PresentIfDue(wall);
    WaitForWindow(std::min(NextPresentTime(), wall + kWindowPollNs));
  }
  DelayWallClock(WallClockNow() - pc::Now());
  RedrawWindow();  // the next present's time was on the wall clock as it ran on
}

// Sleeps until the wall clock reaches target, presenting and taking input on the
// way; returns earlier, at the time reached, when a key was scheduled.
pc::MachineNs PaceTo(pc::MachineNs target) {
  for (;;) {
    HandleHostInput();
    // A seek began: its own pacing takes over.
    if (Seeking()) return target;
    if (PlayerPaused()) {
      HoldWhilePaused();
      continue;
    }
    ShowPlayerLine();
    pc::MachineNs wall = WallClockNow();
    if (wall - target > kMaxLagNs) {
      DelayWallClock(wall - target);
      wall = target;
    }
    PresentIfDue(wall);
    if (sdl.input_scheduled) {
      sdl.input_scheduled = false;
      return std::clamp(WallClockNow(), pc::Now(), target);
    }
    if (wall >= target) return target;
    const pc::MachineNs until = std::min(target, NextPresentTime());
    if (KeyInput() >= 0) {
      // The set-up screens: the window is not shown yet; wake for typed keys.
      if (SleepUntil(until, KeyInput()) == Wake::kInput) return std::clamp(WallClockNow(), pc::Now(), target);
    } else {
      WaitForWindow(until);
    }
  }
}

// After every event. Port accesses move machine time without Idle(): a palette
// loop that crossed a retrace or a tick waits here for the wall clock, so its
// frames are seen at their time and the music is not rendered further ahead
// than the lead.
void Poll() { PaceTo(pc::Now()); }

}  // namespace

bool StartSdlHost(const Options& options, pc::PacingHooks* pacing, pc::DisplayHooks* display, pc::SoundHooks* sound,
                  std::string* error) {
  // Signals are the session's: they end the run through the exit path.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Keep the desktop's compositor: it presents without tearing even where the
  // driver's vsync does not.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // A display is an X11 or Wayland one, or whatever SDL_VIDEODRIVER names. SDL
  // would otherwise settle for its offscreen driver, or take over the console.
  const bool driver_named = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_named && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // What was asked for and did not answer, named: a DISPLAY with no X server behind it.
  const auto no_server = [&](const std::string& why) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (driver_named) return why;
    if (display) {
      return "no X server answers at DISPLAY=" + std::string(display) +
             (wayland ? " nor a Wayland compositor at WAYLAND_DISPLAY=" + std::string(wayland) : "") + "; " + why;
    }
    return "no Wayland compositor answers at WAYLAND_DISPLAY=" + std::string(wayland ? wayland : "") + "; " + why;
  };
  // Only the drivers the environment names are tried, so that a missing X server
  // does not bring SDL's attempts at the others and their chatter on standard error.
  constexpr std::pair<const char*, const char*> kDrivers[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
  // A Wayland name that is no path is looked for in XDG_RUNTIME_DIR; without it the
  // Wayland library only prints its own line, so the reason is given here instead.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool wayland_unreachable = wayland && wayland[0] != '/' && !std::getenv("XDG_RUNTIME_DIR");
  bool initialised = driver_named && SDL_Init(SDL_INIT_VIDEO) == 0;
  for (const auto& [name, variable] : kDrivers) {
    if (initialised || driver_named || !std::getenv(variable)) continue;
    if (variable == std::string_view("WAYLAND_DISPLAY") && wayland_unreachable) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!initialised) {
    std::string why = SDL_GetError();
    if (wayland_unreachable) {
      why += std::string(why.empty() ? "" : "; ") + "XDG_RUNTIME_DIR, where Wayland's socket is, is not set";
    }
    *error = no_server(why);
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driver_named && (driver == "offscreen" || driver == "dummy")) {
    *error = no_server("SDL found only its " + driver + " video driver");
    SDL_Quit();
    return false;
  }
  if (!OpenWindow(options, error)) {
    SDL_Quit();
    return false;
  }
  StartSdlAudio(options.volume_percent, sound);
  sdl = SdlHostState{};
  StartPlayer(!options.record_path.empty(), PlayerHooks{[](bool paused) {
                if (paused) {
                  HoldSdlAudio();
                } else {
                  ResumeSdlAudio();
                }
              }});
  pacing->pace = PaceTo;
  pacing->poll = Poll;
  display->frame = WindowDisplayFrame;
  return true;
}

SeekHostHooks SdlSeekHooks() {
  SeekHostHooks hooks;
  hooks.began = QuietSdlAudio;
  hooks.landed = [] {
    if (!PlayerPaused()) RestartSdlAudio();
    sdl.last_line_ns = -kLineIntervalNs;
    RedrawWindow();
  };
  hooks.pump = [] {
    HandleHostInput();
    ShowPlayerLine();
  };
  return hooks;
}

void EndSdlHost() {
  EndSdlAudio();
  CloseWindow();
  StopWatchingWindow();
  SDL_Quit();
}
