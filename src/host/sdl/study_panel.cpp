/*
 * Draws the study view with Dear ImGui: the scene and timeline, the music's pattern, the palette,
 * the frame's register accesses and the scene's own pictures. StartStudyPanel has to succeed
 * first; until then drawing and events do nothing. DrawStudyPanel gathers one StudyModel per
 * drawing and passes its parts to the Draw functions, whose call order is the layout, as ImGui
 * places each item after the last. The result goes to whatever target the renderer has set. The
 * scene's pictures keep their textures in the shared panel state between drawings, so
 * EndStudyPanel has to run while the renderer still exists.
 */
#include "host/sdl/study_panel.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/core/seek.h"
#include "host/core/study.h"
#include "host/core/when.h"
#include "host/sdl/imgui_sdl_renderer.h"
#include "pc/vga.h"

namespace {

constexpr const char* kPanelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float kFontPixels = 14.0f;
constexpr float kPictureWidth = 256.0f;  // each of the scene's pictures, at most
constexpr float kSwatch = 13.0f;         // a palette entry in the grid
// The strip's width is held to this as well; a strip smaller either way sends the pictures into
// the panel instead.
constexpr int kMinStripHeight = 120;     // below the picture, for the scene's pictures

// Texture slot i serves the i-th picture of the scene, with the size it was made for beside it.
// The renderer is borrowed, the textures are owned, and rgba is scratch space kept to save an
// allocation per picture.
struct PanelState {
  bool started = false;
  SDL_Renderer* renderer = nullptr;
  std::array<SDL_Texture*, kStudyMaxPictures> textures{};
  std::array<int, kStudyMaxPictures> texture_width{}, texture_height{};
  std::vector<uint32_t> rgba;
};
PanelState panel;

// The palette is 256 triplets of 6-bit red, green and blue, so entry 5 is read from bytes 15, 16
// and 17; i has to be 0 to 255.
ImU32 DacColour(const std::array<uint8_t, 768>& dac, int i) {
  return IM_COL32(pc::Dac6To8(dac[3 * i]), pc::Dac6To8(dac[3 * i + 1]), pc::Dac6To8(dac[3 * i + 2]), 255);
}

// Machine time is in nanoseconds: 1500000000 becomes "1.500000 s".
std::string Seconds(pc::MachineNs t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f s", static_cast<double>(t) / 1e9);
  return text;
}

void DrawHeader(const StudyModel& m) {
  const StudyPicture& p = m.picture;
  ImGui::Text("%s  frame %lld  %.0f frames/s", p.scene.empty() ? "(before the show)" : p.scene.c_str(),
              static_cast<long long>(p.scene_frames), p.frames_per_second);
  ImGui::Text("%s  machine time %s", p.clock.c_str(), Seconds(p.machine_time).c_str());
  ImGui::Text("mode %02Xh  start address %04Xh  max scan line %02Xh", p.mode, p.start_address, p.max_scan_line);
}

// The run from start to end with its scenes, the cues the sequence waits for and
// where the show is.
void DrawTimeline(const StudyModel& m) {
  // Without a known run there is no end to scale the times by, and the timeline takes no room.
  if (!RunKnown()) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x, height = 34.0f;
  const double end = static_cast<double>(RunEnd());
  // Times outside the run are held at its edges. In a run of 200 s drawn 400 pixels wide, 50 s
  // falls 100 pixels from the left.
  auto x_of = [&](pc::MachineNs t) { return at.x + static_cast<float>(std::clamp(t / end, 0.0, 1.0)) * width; };
  draw->AddRectFilled(at, ImVec2(at.x + width, at.y + 16), IM_COL32(40, 44, 52, 255));
  const std::vector<SceneStart>& scenes = SceneStarts();
  for (size_t i = 0; i < scenes.size(); ++i) {
    const float x0 = x_of(scenes[i].at);
    // A scene lasts until the next one starts and the last fills the rest, which relies on the
    // starts being in time order.
    const float x1 = i + 1 < scenes.size() ? x_of(scenes[i + 1].at) : at.x + width;
    const bool here = scenes[i].name == m.picture.scene;
    draw->AddRectFilled(ImVec2(x0, at.y), ImVec2(x1 - 1, at.y + 16), here ? IM_COL32(70, 90, 140, 255) : IM_COL32(52, 58, 70, 255));
    // Clipped to its own box, so that a long name does not run into the next scene.
    draw->PushClipRect(ImVec2(x0, at.y), ImVec2(x1 - 2, at.y + 16), true);
    draw->AddText(ImVec2(x0 + 2, at.y + 1), IM_COL32(200, 200, 210, 255), scenes[i].name.c_str());
    draw->PopClipRect();
  }
  for (const StudyCue& cue : m.music.cues) {
    // A cue without a time has no place on the line.
    if (cue.at == pc::kNever) continue;
    const float x = x_of(cue.at);
    char label[16];
    std::snprintf(label, sizeof label, "%d:%02d", cue.position, cue.row);
    draw->AddTriangleFilled(ImVec2(x - 4, at.y + 26), ImVec2(x + 4, at.y + 26), ImVec2(x, at.y + 17), IM_COL32(255, 200, 60, 255));
    draw->AddText(ImVec2(x + 5, at.y + 18), IM_COL32(255, 200, 60, 255), label);
  }
  const float now = x_of(m.picture.machine_time);
  draw->AddLine(ImVec2(now, at.y - 1), ImVec2(now, at.y + 17), IM_COL32(255, 255, 255, 255), 2.0f);
  // Draw list shapes take no room in the layout; this reserves it, so the next item starts below
  // the timeline.
  ImGui::Dummy(ImVec2(width, height));
}

void DrawOrders(const StudyMusic& music) {
  ImGui::TextUnformatted("order");
  for (size_t i = 0; i < music.orders.size(); ++i) {
    // The value 255 ends the order list, even when the vector goes on.
    if (music.orders[i] == 255) break;
    ImGui::SameLine(0, 4);
    const bool now = static_cast<int>(i) == music.position;
    bool cue = false;
    for (const StudyCue& c : music.cues) cue |= c.position == static_cast<int>(i);
    // The position being played wins over the cue colour. A cue marks its whole position here,
    // whatever its row.
    const ImVec4 colour = now ? ImVec4(1, 1, 1, 1) : cue ? ImVec4(1.0f, 0.78f, 0.24f, 1) : ImVec4(0.55f, 0.6f, 0.68f, 1);
    ImGui::TextColored(colour, now ? "[%02d]" : "%02d", music.orders[i]);
  }
}

// The pattern around the row heard, a column a channel with its level and sample.
void DrawPattern(const StudyMusic& music) {
  ImGui::Text("pattern %d  row %d", music.pattern, music.row);
  // One more than the channels, for the row numbers.
  const int columns = music.channels + 1;
  const ImGuiTableFlags flags = ImGuiTableFlags_ScrollX | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingFixedFit;
  const float height = (kStudyRows + 3) * ImGui::GetTextLineHeightWithSpacing();
  // EndTable may only be called when BeginTable returned true, hence the plain return.
  if (!ImGui::BeginTable("pattern", columns, flags, ImVec2(0, height))) return;
  // Keeps the row numbers in sight while the channels scroll sideways.
  ImGui::TableSetupScrollFreeze(1, 0);
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  for (int c = 0; c < music.channels; ++c) {
    ImGui::TableNextColumn();
    const StudyChannel& ch = music.channel[c];
    // The level runs to 64, so 32 fills half the bar. The sample text gives the bar the width of a
    // full cell.
    ImGui::ProgressBar(ch.level / 64.0f, ImVec2(ImGui::CalcTextSize("C-4 01 64 S83").x, 6), "");
    // Padded and cut to 13 characters, so the column keeps its width when the instrument changes.
    ImGui::TextDisabled("%-13.13s", ch.instrument.empty() ? "-" : ch.instrument.c_str());
  }
  for (int r = 0; r < kStudyRows; ++r) {
    const int row = music.first_row + r;
    ImGui::TableNextRow();
    if (row == music.row) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, IM_COL32(60, 80, 130, 255));
    ImGui::TableNextColumn();
    // Near the pattern's ends the view reaches past rows 0 to 63. Those rows stay in the table but
    // blank: with first_row at -3 the first three are empty, and the table keeps its height.
    if (row < 0 || row >= 64) continue;
    ImGui::TextDisabled("%02d", row);
    for (int c = 0; c < music.channels; ++c) {
      ImGui::TableNextColumn();
      // The cells are stored by row of the view, not of the pattern: with 8 channels, view row 2
      // and channel 3 is cell 19.
      const std::string text = StudyCellText(music.cells[r * music.channels + c]);
      if (row == music.row) ImGui::TextUnformatted(text.c_str());
      else ImGui::TextColored(ImVec4(0.7f, 0.74f, 0.8f, 1), "%s", text.c_str());
    }
  }
  ImGui::EndTable();
}

void DrawPalette(const StudyPicture& p) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  for (int i = 0; i < 256; ++i) {
    const ImVec2 a(at.x + (i % 16) * kSwatch, at.y + (i / 16) * kSwatch);
    draw->AddRectFilled(a, ImVec2(a.x + kSwatch - 1, a.y + kSwatch - 1), DacColour(p.dac, i));
  }
  // Gives the drawn grid its room in the layout and something to test the mouse against.
  ImGui::InvisibleButton("palette", ImVec2(16 * kSwatch, 16 * kSwatch));
  if (ImGui::IsItemHovered()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The clamps keep a mouse on the very edge inside the grid. At 30 pixels across and 15 down it
    // is column 2, row 1: entry 18.
    const int i = std::clamp(static_cast<int>((mouse.y - at.y) / kSwatch), 0, 15) * 16 +
                  std::clamp(static_cast<int>((mouse.x - at.x) / kSwatch), 0, 15);
    ImGui::SetTooltip("%d: %d %d %d", i, p.dac[3 * i], p.dac[3 * i + 1], p.dac[3 * i + 2]);
  }
}

// The frame on the screen, scan-out time across: the lines shown, the blanking
// and the retrace behind, each kind of access a row, the timer's ticks.
void DrawFrameEvents(const StudyFrame& f) {
  // The first five rows are indexed by access kind, so their order has to match the kinds
  // StudyColumns counts; the sixth is the timer's.
  static constexpr const char* kRows[] = {"DAC index", "DAC data", "status", "CRTC", "other", "tick"};
  static constexpr ImU32 kColours[] = {IM_COL32(255, 210, 90, 255), IM_COL32(255, 140, 60, 255),
                                       IM_COL32(110, 170, 255, 255), IM_COL32(120, 220, 140, 255),
                                       IM_COL32(190, 190, 190, 255), IM_COL32(255, 90, 90, 255)};
  if (!f.known) {
    ImGui::TextDisabled("the frame's events come with the next frame");
    return;
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float label = ImGui::CalcTextSize("DAC index ").x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The minimum keeps the column count above zero in a narrow panel, even if the rows then run
  // past its edge.
  const float left = at.x + label, width = std::max(64.0f, ImGui::GetContentRegionAvail().x - label);
  constexpr float kRow = 14.0f;
  const int columns = static_cast<int>(width);
  const double span = static_cast<double>(f.end - f.begin);
  // The frame's end itself would give one column too many: with 400 columns it is 400, held to
  // 399.
  auto column_of = [&](pc::MachineNs t) { return std::clamp(static_cast<int>((t - f.begin) / span * columns), 0, columns - 1); };
  const float shown0 = left + width * static_cast<float>(kStudyShownFrom);
  const float shown1 = left + width * static_cast<float>(kStudyShownTo);
  const float bottom = at.y + kRow * 6;
  draw->AddRectFilled(ImVec2(left, at.y), ImVec2(left + width, bottom), IM_COL32(30, 30, 36, 255));
  draw->AddRectFilled(ImVec2(shown0, at.y), ImVec2(shown1, bottom), IM_COL32(44, 48, 58, 255));
  const std::vector<StudyColumn> counts = StudyColumns(f, columns);
  StudyColumn totals{};
  for (const StudyColumn& c : counts) {
    for (int k = 0; k < kStudyAccessKinds; ++k) totals[k] += c[k];
  }
  for (int k = 0; k < kStudyAccessKinds; ++k) {
    const float y = at.y + k * kRow;
    draw->AddText(ImVec2(at.x, y), kColours[k], kRows[k]);
    for (int c = 0; c < columns; ++c) {
      // A column is marked for one access or many alike; the numbers are only in the totals below.
      if (counts[c][k] == 0) continue;
      draw->AddRectFilled(ImVec2(left + c, y + 2), ImVec2(left + c + 1, y + kRow - 2), kColours[k]);
    }
  }
  const float tick_y = at.y + 5 * kRow;
  draw->AddText(ImVec2(at.x, tick_y), kColours[5], kRows[5]);
  for (pc::MachineNs t : f.ticks) {
    const float x = left + column_of(t);
    draw->AddRectFilled(ImVec2(x - 1, tick_y + 2), ImVec2(x + 1, tick_y + kRow - 2), kColours[5]);
  }
  ImGui::Dummy(ImVec2(label + width, kRow * 6 + 2));
  ImGui::TextDisabled("frame %lld: %d DAC index, %d DAC data, %d status, %d CRTC, %d other%s",
                      static_cast<long long>(f.number - 1), totals[0], totals[1], totals[2], totals[3], totals[4],
                      f.dropped ? " (more not kept)" : "");
}

// The texture is made again only when the slot is empty or the size differs, but the pixels are
// converted and uploaded at each call, since picture and palette may both have changed. The index
// has to be below kStudyMaxPictures.
void UploadPicture(int i, const show::WorkingsPicture& p, const std::array<uint8_t, 768>& dac) {
  if (!panel.textures[i] || panel.texture_width[i] != p.width || panel.texture_height[i] != p.height) {
    if (panel.textures[i]) SDL_DestroyTexture(panel.textures[i]);
    panel.textures[i] = SDL_CreateTexture(panel.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          p.width, p.height);
    panel.texture_width[i] = p.width;
    panel.texture_height[i] = p.height;
    if (panel.textures[i]) SDL_SetTextureScaleMode(panel.textures[i], SDL_ScaleModeNearest);
  }
  // The slot stays empty after a failure, so the next drawing tries again.
  if (!panel.textures[i]) return;
  panel.rgba.resize(static_cast<size_t>(p.width) * p.height);
  for (int j = 0; j < p.width * p.height; ++j) {
    const uint8_t v = p.pixels[j];
    // A grey picture's byte is used for all three colours, 0x80 giving 0xFF808080; otherwise it is
    // an index into the palette.
    panel.rgba[j] = p.colours == show::WorkingsColours::kGrey
                        ? 0xFF000000u | v << 16 | v << 8 | v
                        : 0xFF000000u | pc::Dac6To8(dac[3 * v]) << 16 | pc::Dac6To8(dac[3 * v + 1]) << 8 |
                              pc::Dac6To8(dac[3 * v + 2]);
  }
  SDL_UpdateTexture(panel.textures[i], nullptr, panel.rgba.data(), p.width * 4);
}

void DrawWorkings(const StudyModel& m) {
  if (m.workings.empty()) {
    ImGui::TextDisabled("%s", m.picture.scene.empty() ? "" : "this scene keeps nothing of its own to show");
    return;
  }
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // What is left for a picture under its name, with a few pixels to spare.
  const float fit_height = room.y - ImGui::GetTextLineHeightWithSpacing() - 4;
  float used = 0;
  for (size_t i = 0; i < m.workings.size(); ++i) {
    const show::WorkingsPicture& p = *m.workings[i].picture;
    UploadPicture(static_cast<int>(i), p, m.picture.dac);
    // The width sets the scale, and the height lowers it only when more than 64 pixels are left. A
    // 320x200 picture in ample width but 100 pixels of height gets 0.8 from the width, then 0.5,
    // and is drawn 160x100.
    float scale = std::min(kPictureWidth, room.x) / p.width;
    if (fit_height > 64) scale = std::min(scale, fit_height / p.height);
    const ImVec2 size(p.width * scale, p.height * scale);
    // Pictures flow like words: one that no longer fits beside the others starts a new row and the
    // used width counts from zero.
    if (i > 0 && used + size.x <= room.x) ImGui::SameLine();
    else used = 0;
    used += size.x + spacing;
    // The group makes name and picture one item, which SameLine can then set the next one beside.
    ImGui::BeginGroup();
    ImGui::TextUnformatted(m.workings[i].name.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Image(static_cast<ImTextureID>(panel.textures[i]), size);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(at, ImVec2(at.x + size.x, at.y + size.y), true);
    for (int l = 0; l < p.line_count; ++l) {
      const show::WorkingsLine& line = p.lines[l];
      // The half moves a line's end to the middle of its pixel: at scale 2, pixel 10 is drawn at
      // 21.
      draw->AddLine(ImVec2(at.x + (line.x0 + 0.5f) * scale, at.y + (line.y0 + 0.5f) * scale),
                    ImVec2(at.x + (line.x1 + 0.5f) * scale, at.y + (line.y1 + 0.5f) * scale),
                    IM_COL32(255, 60, 200, 255), 1.5f);
    }
    draw->PopClipRect();
    ImGui::EndGroup();
  }
}

}  // namespace

bool StartStudyPanel(SDL_Window* window, SDL_Renderer* renderer) {
  if (panel.started) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the program
  // The window shows and hides the cursor itself, in full screen for one; without this flag
  // ImGui's SDL backend would set it too.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 0;
  if (!io.Fonts->AddFontFromFileTTF(kPanelFont, kFontPixels)) io.Fonts->AddFontDefault();
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !StartImGuiRenderer(renderer)) {
    ImGui::DestroyContext();
    return false;
  }
  // Set only once both backends run, so after a failed start the other calls here do nothing and
  // the next start begins anew.
  panel.started = true;
  panel.renderer = renderer;
  return true;
}

// The backends keep their data in the ImGui context, so they are shut down before it is destroyed.
// Clearing the state lets a later start take another renderer.
void EndStudyPanel() {
  if (!panel.started) return;
  for (SDL_Texture* t : panel.textures) {
    if (t) SDL_DestroyTexture(t);
  }
  EndImGuiRenderer();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  panel = PanelState{};
}

// Fixes the window to the area at each drawing. ImGui wants End for each Begin, whatever Begin
// returned, so the caller always has to call it.
void BeginArea(const char* name, const SDL_Rect& area) {
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(area.x), static_cast<float>(area.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(area.w), static_cast<float>(area.h)));
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
}

void DrawStudyPanel(SDL_Renderer* renderer, const SDL_Rect& panel_area, const SDL_Rect& strip) {
  if (!panel.started) return;
  const StudyModel& m = GatherStudy();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  BeginArea("inside", panel_area);
  DrawHeader(m);
  DrawTimeline(m);
  ImGui::Separator();
  if (m.music.playing) {
    DrawOrders(m.music);
    DrawPattern(m.music);
  } else {
    ImGui::TextDisabled("the music has not started");
  }
  ImGui::Separator();
  DrawPalette(m.picture);
  ImGui::SameLine();
  // Without the group only the first item would stand beside the palette; the text under the rows
  // would go back to the left margin.
  ImGui::BeginGroup();
  DrawFrameEvents(m.frame);
  ImGui::EndGroup();
  // The pictures are drawn in exactly one place: the strip if it is large enough, else the end of
  // the panel.
  const bool strip_fits = strip.h >= kMinStripHeight && strip.w >= kMinStripHeight;
  if (!strip_fits) {
    ImGui::Separator();
    DrawWorkings(m);
  }
  ImGui::End();
  if (strip_fits) {
    BeginArea("workings", strip);
    DrawWorkings(m);
    ImGui::End();
  }
  ImGui::Render();
  DrawImGui(renderer, ImGui::GetDrawData());
}

// Mouse events are passed on and reported as taken whether or not anything lies under the mouse;
// they show at the next DrawStudyPanel. Keys and all other events are left to the caller.
bool StudyPanelEvent(const SDL_Event& event) {
  if (!panel.started) return false;
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ImGui_ImplSDL2_ProcessEvent(&event);
      return true;
    default:
      return false;
  }
}
