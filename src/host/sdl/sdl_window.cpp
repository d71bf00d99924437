#include "host/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "host/core/wall_clock.h"
#include "host/core/study.h"
#include "host/sdl/display_layout.h"
#include "host/sdl/study_panel.h"
#include "host/sdl/window_icon.h"
#include "host/sdl/window_gone.h"
#include "host/sdl/window_manager.h"
#include "host/shared/nearest_scale.h"
#include "host/shared/pictures_folder.h"
#include "host/shared/png_writer.h"
#include "host/shared/scan_change.h"
#include "pc/vga.h"

namespace {

constexpr int kFramePixels = pc::kScanWidth * pc::kScanLines;
constexpr const char* kTitle = "moltra";
constexpr pc::MachineNs kNoteNs = 3000000000;  // how long a note stays in the title
constexpr int kFallbackRefreshHz = 60;
// The line over the picture: a font the system has, a thirty-sixth of the height.
constexpr const char* kLineFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kLineHeightDivisor = 36;
constexpr int kMinLinePoints = 12;

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* prescaled = nullptr;   // the scan-out at whole multiples
  int prescaled_width = 0, prescaled_height = 0;
  NearestMap prescale_map;            // the scan-out to the texture's size
  bool shown = false;
  bool fullscreen_at_start = false;
  bool pending = false;               // latest is not what is on screen
  std::vector<uint32_t> latest = std::vector<uint32_t>(kFramePixels);
  std::vector<uint32_t> on_screen = std::vector<uint32_t>(kFramePixels);
  pc::MachineNs refresh_ns = 1000000000 / kFallbackRefreshHz;
  pc::MachineNs next_present = 0;
  bool covering = false;            // full screen made by the window itself (no window manager)
  SDL_Rect windowed{};              // where the window was before
  std::string line;                 // the player's line, as last given
  bool line_fresh = false;
  std::string note;                 // said after the line until note_until (F12's file, M)
  pc::MachineNs note_until = 0;
  std::string title;
  std::string overlay;        // the line over the picture; empty: none
  bool study = false;               // the study view is open beside the picture
  bool study_at_start = false;
  int grown_width = 0, grown_height = 0;  // what the window grew by for it
  // The view is drawn into a texture of the window's size, again when due (or when
  // the mouse moves on it); each present copies it.
  SDL_Texture* panel = nullptr;
  int panel_width = 0, panel_height = 0;
  bool panel_due = true;
  pc::MachineNs panel_drawn = 0;  // on the wall clock
  uint64_t panel_stamp = 0;       // StudyStamp() when it was
  bool ttf = false;
  TTF_Font* font = nullptr;
  int font_points = 0;
};
WindowState w;

bool Fullscreen() {
  return w.window && (w.covering || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

// Without a window manager: the window itself made borderless and as large as
// its display, and put back where and as large as it was.
void CoverDisplay(bool cover) {
  if (cover) {
    SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
    SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
    SDL_Rect display{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &display);
    SDL_SetWindowBordered(w.window, SDL_FALSE);
    SDL_SetWindowPosition(w.window, display.x, display.y);
    SDL_SetWindowSize(w.window, display.w, display.h);
  } else {
    SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
    SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
    SDL_SetWindowBordered(w.window, SDL_TRUE);
  }
  w.covering = cover;
}

void DrawOverlay(int output_height) {
  if (w.overlay.empty() || !w.ttf) return;
  const int points = std::max(kMinLinePoints, output_height / kLineHeightDivisor);
  if (!w.font || w.font_points != points) {
    if (w.font) TTF_CloseFont(w.font);
    w.font = TTF_OpenFont(kLineFont, points);
    w.font_points = points;
  }
  if (!w.font) return;
  SDL_Surface* text = TTF_RenderUTF8_Blended(w.font, w.overlay.c_str(), SDL_Color{255, 255, 255, 255});
  if (!text) return;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(w.renderer, text);
  const int margin = points / 2;
  const SDL_Rect box{margin, margin, text->w + 2 * margin, text->h + margin};
  const SDL_Rect at{2 * margin, margin + margin / 2, text->w, text->h};
  SDL_FreeSurface(text);
  if (!texture) return;
  SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 160);
  SDL_RenderFillRect(w.renderer, &box);
  SDL_RenderCopy(w.renderer, texture, nullptr, &at);
  SDL_DestroyTexture(texture);
}

ScannedVga scanned;

void ReadRefreshRate() {
  SDL_DisplayMode mode{};
  int hz = SDL_GetWindowDisplayMode(w.window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                  : kFallbackRefreshHz;
  w.refresh_ns = 1000000000 / hz;
}

void Show() {
  w.shown = true;
  SDL_ShowWindow(w.window);
  if (w.fullscreen_at_start) ToggleFullscreen();
  if (w.study_at_start) ToggleStudyView();
  SDL_RaiseWindow(w.window);
  ReadRefreshRate();
  w.pending = true;
}

// True when the renderer draws with OpenGL and that OpenGL is Mesa's software
// rasteriser (llvmpipe, softpipe, swrast), as in virtual machines and remote desktops.
bool SoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (gl.find(software) != std::string::npos) return true;
  }
  return false;
}

// The texture of the whole-multiple enlargement, made again when the window's
// size changes it.
void MatchPrescaled(const DisplayLayout& layout) {
  if (w.prescaled && w.prescaled_width == layout.prescale_width && w.prescaled_height == layout.prescale_height) {
    return;
  }
  if (w.prescaled) SDL_DestroyTexture(w.prescaled);
  w.prescaled = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  layout.prescale_width, layout.prescale_height);
  w.prescaled_width = layout.prescale_width;
  w.prescaled_height = layout.prescale_height;
  w.prescale_map = MakeNearestMap(pc::kScanWidth, pc::kScanLines, layout.prescale_width, layout.prescale_height);
  if (w.prescaled) SDL_SetTextureScaleMode(w.prescaled, SDL_ScaleModeLinear);
}

// The study view around the picture: drawn again into its texture when due.
void CopyStudyPanel(const DisplayLayout& layout, int output_width, int output_height) {
  if (!w.panel || w.panel_width != output_width || w.panel_height != output_height) {
    if (w.panel) SDL_DestroyTexture(w.panel);
    w.panel = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, output_width,
                                output_height);
    w.panel_width = output_width;
    w.panel_height = output_height;
    w.panel_due = true;
    if (!w.panel) return;
    SDL_SetTextureBlendMode(w.panel, SDL_BLENDMODE_NONE);
  }
  const int panel_x = layout.x + layout.width, strip_y = layout.y + layout.height;
  const SDL_Rect panel{panel_x, 0, output_width - panel_x, output_height};
  const SDL_Rect strip{0, strip_y, panel_x, output_height - strip_y};
  if (w.panel_due && SDL_SetRenderTarget(w.renderer, w.panel) == 0) {
    w.panel_due = false;
    w.panel_drawn = WallClockNow();
    w.panel_stamp = StudyStamp();
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    DrawStudyPanel(w.renderer, panel, strip);
    SDL_SetRenderTarget(w.renderer, nullptr);
  }
  // The picture covers the rest.
  SDL_RenderCopy(w.renderer, w.panel, &panel, &panel);
  SDL_RenderCopy(w.renderer, w.panel, &strip, &strip);
}

// The enlargement by whole multiples is made here, in the texture's memory; the
// renderer only scales it smoothly the rest of the way, in one pass.
// The next present is asked for a quarter of a refresh before the refresh after
// the one a present returned at, so it waits little for it and never misses it.
void ScheduleNextPresent() { w.next_present = WallClockNow() + w.refresh_ns - w.refresh_ns / 4; }

void Present() {
  int output_width = 0, output_height = 0;
  SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height);
  const DisplayLayout layout =
      w.study ? ComputeStudyLayout(output_width, output_height) : ComputeLayout(output_width, output_height);
  MatchPrescaled(layout);
  void* pixels = nullptr;
  int pitch = 0;
  if (!w.prescaled || SDL_LockTexture(w.prescaled, nullptr, &pixels, &pitch) != 0) {
    ScheduleNextPresent();  // try again then, not at once
    return;
  }
  ScaleNearest(w.prescale_map, w.latest.data(), pc::kScanWidth * 4, static_cast<uint32_t*>(pixels), pitch);
  SDL_UnlockTexture(w.prescaled);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (w.study) CopyStudyPanel(layout, output_width, output_height);
  const SDL_Rect area{layout.x, layout.y, layout.width, layout.height};
  SDL_RenderCopy(w.renderer, w.prescaled, nullptr, &area);
  DrawOverlay(output_height);
  // With vsync this returns at the display's next refresh.
  SDL_RenderPresent(w.renderer);
  w.on_screen = w.latest;
  w.pending = false;
  ScheduleNextPresent();
}

// The first free moltra-NNNN.png in the desktop's Pictures folder, or in the
// current folder where there is none.
std::string FreeScreenshotPath() {
  std::error_code ec;
  std::string folder = PicturesFolder();
  if (folder.empty()) folder = std::filesystem::current_path(ec).string();
  char name[32];
  struct stat st;
  for (int n = 1;; ++n) {
    std::snprintf(name, sizeof name, "moltra-%04d.png", n);
    std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &st) != 0) return path;
  }
}

}  // namespace

bool OpenWindow(const Options& options, std::string* error) {
  int scale = options.scale == 0 ? kDefaultWindowScale : options.scale;
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
    const int fitting = FittingWindowScale(scale, bounds.w, bounds.h);
    if (options.scale != 0 && fitting != scale) {
      std::cerr << "moltra: --scale " << scale << " (" << scale * kWindowUnit.width << "x" << scale * kWindowUnit.height
                << ") does not fit the desktop's " << bounds.w << "x" << bounds.h << "; --scale " << fitting << " ("
                << fitting * kWindowUnit.width << "x" << fitting * kWindowUnit.height << ") instead\n";
    }
    scale = fitting;
  }
  w = WindowState{};
  w.fullscreen_at_start = options.fullscreen;
  w.study_at_start = options.inside;
  w.ttf = TTF_Init() == 0;  // without it the line is only the title
  w.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kWindowUnit.width,
                              scale * kWindowUnit.height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) {
    *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(w.window, kWindowUnit.width, kWindowUnit.height);
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
          SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(w.window, icon);
    SDL_FreeSurface(icon);
  }
  w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (w.renderer && SoftwareOpenGl(w.renderer)) {
    // An OpenGL that rasterises on the processor costs several times what SDL's
    // own software renderer does for the same picture: use that, and let it write
    // to the window directly rather than through a texture of that same OpenGL.
    SDL_DestroyRenderer(w.renderer);
    w.renderer = nullptr;
  }
  if (!w.renderer) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!w.renderer) {
    *error = SDL_GetError();
    CloseWindow();
    return false;
  }
  WatchForWindowGone(w.window);  // once the renderer is made: an OpenGL one makes the window again
  return true;
}

void CloseWindow() {
  if (w.study) SetStudyOpen(false);
  if (w.panel) SDL_DestroyTexture(w.panel);
  EndStudyPanel();
  if (w.font) TTF_CloseFont(w.font);
  if (w.ttf) TTF_Quit();
  if (w.prescaled) SDL_DestroyTexture(w.prescaled);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = WindowState{};
  scanned.valid = false;
}

void WindowDisplayFrame() {
  if (!w.shown) {
    if (pc::Vga().mode != 0x13) return;  // the text screen is the terminal
    Show();
  }
  const bool changed = VgaChangedSinceScan(&scanned);
  StudyDisplayFrame(changed);
  // The view follows the music and the machine even while the picture stands.
  if (w.study) {
    if (StudyRedrawDue(WallClockNow() - w.panel_drawn, w.panel_stamp)) {
      w.panel_due = w.pending = true;
    }
  }
  if (!changed) return;
  pc::ScanOutFrame(w.latest.data());
  if (!w.pending) w.pending = std::memcmp(w.latest.data(), w.on_screen.data(), kFramePixels * 4) != 0;
}

pc::MachineNs NextPresentTime() {
  if (!w.shown || !w.pending) return pc::kNever;
  if (SDL_GetWindowFlags(w.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return pc::kNever;
  return w.next_present;
}

void PresentIfDue(pc::MachineNs wall) {
  if (wall >= NextPresentTime()) Present();
}

void RedrawWindow() {
  if (!w.shown) return;
  w.pending = w.panel_due = true;
  w.next_present = 0;
  ReadRefreshRate();
}

void ShowWindowLine(const std::string& player_line, bool fresh) {
  if (!w.window) return;
  w.line = player_line;
  w.line_fresh = fresh;
  std::string line = player_line.empty() ? kTitle : player_line;
  const bool noted = WallClockNow() < w.note_until;
  if (noted) line += " - " + w.note;
  if (line != w.title) {
    w.title = line;
    SDL_SetWindowTitle(w.window, line.c_str());
  }
  const std::string overlay = (fresh || noted) && Fullscreen() ? line : "";
  if (overlay != w.overlay) {
    w.overlay = overlay;
    if (w.shown) w.pending = true;
  }
}

void ToggleFullscreen() {
  const bool full = Fullscreen();
  if (w.covering || (!full && WithoutWindowManager(w.window))) {
    CoverDisplay(!full);
  } else {
    SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  RedrawWindow();
}

// Opening the view grows the window by the panel and the strip where the
// desktop has room, moved to stay on it (else the picture makes room at a
// smaller whole multiple); closing it gives the room back.
void ToggleStudyView() {
  if (!w.study && !StartStudyPanel(w.window, w.renderer)) {
    FlashWindowNote("the study view cannot be drawn here");
    return;
  }
  w.study = !w.study;
  SetStudyOpen(w.study);
  if (!Fullscreen()) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w.window, &x, &y);
    SDL_GetWindowSize(w.window, &width, &height);
    if (w.study) {
      SDL_Rect bounds{0, 0, width + kStudyPanelWidth, height + kStudyStripHeight};
      SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &bounds);
      w.grown_width = std::clamp(bounds.w - width, 0, kStudyPanelWidth);
      w.grown_height = std::clamp(bounds.h - height, 0, kStudyStripHeight);
      SDL_SetWindowSize(w.window, width + w.grown_width, height + w.grown_height);
      const int left = std::clamp(x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - width - w.grown_width));
      const int top = std::clamp(y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - height - w.grown_height));
      SDL_SetWindowPosition(w.window, left, top);
    } else {
      SDL_SetWindowSize(w.window, std::max(kWindowUnit.width, width - w.grown_width),
                        std::max(kWindowUnit.height, height - w.grown_height));
      w.grown_width = w.grown_height = 0;
    }
  }
  RedrawWindow();
}

bool StudyViewOpen() { return w.study; }

void FlashWindowNote(const std::string& note) {
  w.note = note;
  w.note_until = WallClockNow() + kNoteNs;
  ShowWindowLine(w.line, w.line_fresh);
}

void SaveWindowScreenshot() {
  const int width = kWindowPictureSize.width, height = kWindowPictureSize.height;
  std::vector<uint32_t> shot(static_cast<size_t>(width) * height);
  ScaleNearest(MakeNearestMap(pc::kScanWidth, pc::kScanLines, width, height), w.latest.data(), pc::kScanWidth * 4,
               shot.data(), width * 4);
  std::string path = FreeScreenshotPath(), error;
  if (WriteRgbPng(path, shot.data(), width, height, &error)) {
    std::cerr << "moltra: saved " << path << '\n';
    FlashWindowNote("saved " + path);
  } else {
    std::cerr << "moltra: screenshot: " << error << '\n';
    FlashWindowNote("screenshot not saved: " + error);
  }
}
