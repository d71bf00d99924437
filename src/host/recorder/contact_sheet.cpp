#include "host/recorder/contact_sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "data/chunks.h"
#include "gfx/font.h"
#include "host/core/show_clock.h"
#include "host/core/when.h"
#include "host/shared/output_file.h"
#include "host/shared/png_writer.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace recorder {
namespace {

constexpr int kTileWidth = 320, kTileHeight = 200;
constexpr int kGap = 8;  // around and between the tiles, and above and below a caption

// The font chunk's glyphs and colours as the show's LoadFont reads them.
struct SheetFont {
  int height = 0, pitch = 0;
  std::array<uint8_t, show::kGlyphCount + 1> widths{};
  std::vector<uint8_t> pixels;     // glyph g from (g - 1) * height * pitch
  std::array<uint32_t, 256> rgb{};  // its palette, 8 bits a component
};

struct SheetState {
  std::string path;
  SheetFont font;
  std::array<pc::MachineNs, kSheetFrames> at{};  // the display frame each tile shows
  std::array<bool, kSheetFrames> taken{};
  bool span_set = false;
  RunSpan whole_run;
  std::vector<uint32_t> sheet;
  int width = 0, height = 0, caption_height = 0;
};
std::unique_ptr<SheetState> sheet;

bool ReadFont(const std::string& data_file, SheetFont* font, std::string* error) {
  std::ifstream in(data_file, std::ios::binary);
  std::vector<uint8_t> chunk(show::kFontChunk.size);
  in.seekg(show::kFontChunk.offset);
  if (!in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()))) {
    *error = data_file + ": cannot read the font for the contact sheet";
    return false;
  }
  font->height = chunk[1];
  font->pitch = chunk[2];
  const size_t glyph_bytes = static_cast<size_t>(font->height) * font->pitch;
  // The limits LoadFont holds the chunk to; the show itself ends on a font beyond them.
  if (font->height == 0 || font->pitch == 0 || 55 + show::kGlyphCount * glyph_bytes + 768 > chunk.size()) {
    *error = data_file + ": the font breaks its limits";
    return false;
  }
  for (int g = 1; g <= show::kGlyphCount; ++g) font->widths[g] = std::min<int>(chunk[2 + g], font->pitch);
  font->pixels.assign(chunk.begin() + 55, chunk.begin() + 55 + show::kGlyphCount * glyph_bytes);
  const uint8_t* palette = chunk.data() + 55 + show::kGlyphCount * glyph_bytes;
  for (int i = 0; i < 256; ++i) {
    font->rgb[i] = uint32_t{pc::Dac6To8(palette[3 * i] & 63)} << 16 | uint32_t{pc::Dac6To8(palette[3 * i + 1] & 63)} << 8 |
                   pc::Dac6To8(palette[3 * i + 2] & 63);
  }
  return true;
}

// The text's width in the font: glyphs and their one-pixel gaps; a space as an I.
int TextWidth(const SheetFont& font, const std::string& text) {
  int width = 0;
  for (char c : text) {
    const int g = c == ' ' ? show::kSpaceWidthGlyph : show::GlyphNumber(static_cast<uint8_t>(c));
    if (g) width += font.widths[g] + 1;
  }
  return width;
}

void DrawCaption(SheetState* s, int left, int top, const std::string& text) {
  int x = left + (kTileWidth - TextWidth(s->font, text)) / 2;
  for (char c : text) {
    const int g = c == ' ' ? show::kSpaceWidthGlyph : show::GlyphNumber(static_cast<uint8_t>(c));
    if (!g) continue;
    if (c != ' ') {
      const uint8_t* glyph = s->font.pixels.data() + (g - 1) * s->font.height * s->font.pitch;
      for (int row = 0; row < s->font.height; ++row) {
        for (int col = 0; col < s->font.widths[g]; ++col) {
          const uint8_t index = glyph[row * s->font.pitch + col];
          if (index) s->sheet[(top + row) * s->width + x + col] = s->font.rgb[index];
        }
      }
    }
    x += s->font.widths[g] + 1;
  }
}

void TakeTile(int i) {
  std::vector<uint32_t> scan(pc::kScanWidth * pc::kScanLines);
  pc::ScanOutFrame(scan.data());
  const int column = i % kSheetColumns, row = i / kSheetColumns;
  const int left = kGap + column * (kTileWidth + kGap);
  const int top = kGap + row * (kTileHeight + sheet->caption_height);
  for (int y = 0; y < kTileHeight; ++y) {
    // Each picture row from the first of its pair of scan lines.
    std::copy_n(&scan[2 * y * pc::kScanWidth], kTileWidth, &sheet->sheet[(top + y) * sheet->width + left]);
  }
  DrawCaption(sheet.get(), left, top + kTileHeight + kGap, ClockText(ToShowTime(sheet->at[i])));
  sheet->taken[i] = true;
}

void OnDisplayFrame() {
  if (!sheet) return;
  if (!sheet->span_set && sheet->whole_run) {
    const auto [start, end] = sheet->whole_run();
    if (end != pc::kNever) SetSheetSpan(start, end);
  }
  const pc::MachineNs now = pc::Now();
  for (int i = 0; i < kSheetFrames; ++i) {
    if (!sheet->taken[i] && sheet->at[i] == now) TakeTile(i);
  }
}

}  // namespace

bool StartSheet(const std::string& path, const std::string& data_file, const RunSpan& whole_run,
                pc::DisplayHooks* display, std::string* error) {
  sheet = std::make_unique<SheetState>();
  sheet->whole_run = whole_run;
  // Whether the name can be written is found now, before the show; the sheet is
  // written at the end, through the same safe path.
  OutputFile check;
  if (!ReadFont(data_file, &sheet->font, error) || !BeginOutput(path, {"the contact sheet"}, &check, error)) {
    sheet.reset();
    return false;
  }
  DiscardOutput(&check);
  sheet->path = path;
  sheet->caption_height = sheet->font.height + 2 * kGap;
  sheet->width = kGap + kSheetColumns * (kTileWidth + kGap);
  sheet->height = kGap + kSheetRows * (kTileHeight + sheet->caption_height);
  sheet->sheet.assign(static_cast<size_t>(sheet->width) * sheet->height, 0);
  sheet->at.fill(pc::kNever);
  display->frame = [previous = display->frame] {
    if (previous) previous();
    OnDisplayFrame();
  };
  return true;
}

void SetSheetSpan(pc::MachineNs start, pc::MachineNs end) {
  if (!sheet) return;
  sheet->span_set = true;
  for (int i = 0; i < kSheetFrames; ++i) {
    const pc::MachineNs t = start + (end - start) * i / kSheetFrames;
    // The display frame on the screen then.
    sheet->at[i] = pc::RetraceTime(pc::RetracesBy(t));
  }
}

bool FinishSheet(std::string* error) {
  if (!sheet) return true;
  if (std::find(sheet->taken.begin(), sheet->taken.end(), true) == sheet->taken.end()) {
    sheet.reset();
    *error = "no contact sheet: the run ended before its first frame";
    return false;
  }
  const bool ok = WriteRgbPng(sheet->path, sheet->sheet.data(), sheet->width, sheet->height, error);
  sheet.reset();
  return ok;
}

}  // namespace recorder
