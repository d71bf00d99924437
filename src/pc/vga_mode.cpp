// The BIOS video service's mode sets and the palette a mode 13h set loads.
#include "pc/console.h"
#include "pc/hardware_names.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace pc {
namespace {

constexpr std::array<uint8_t, 25> kMode13Crtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 25> kMode3Crtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

// Entries 0..15 the EGA colours, 16..31 a grey ramp, 32..247 nine groups of 24
// hues (three intensities by three saturations), 248..255 black.
std::array<uint8_t, 768> BuildDefaultPalette() {
  std::array<uint8_t, 768> pal{};
  auto set = [&pal](int i, int r, int g, int b) {
    pal[i * 3] = static_cast<uint8_t>(r);
    pal[i * 3 + 1] = static_cast<uint8_t>(g);
    pal[i * 3 + 2] = static_cast<uint8_t>(b);
  };
  for (int i = 0; i < 16; ++i) {
    // Bit 3 lifts all three components: i = 12 gives red 0x2A + 0x15 = 0x3F, green and blue 0x15.
    int intensity = (i & 8) ? 0x15 : 0;
    int r = 0x2A * ((i >> 2) & 1) + intensity;
    int g = 0x2A * ((i >> 1) & 1) + intensity;
    int b = 0x2A * (i & 1) + intensity;
    if (i == 6) g = 0x15;  // brown, not dark yellow
    set(i, r, g, b);
  }
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // Rows 0-2 peak at 0x3F, 3-5 at 0x1C, 6-8 at 0x10. Within each three the lowest level rises
  // towards the peak, so the colours get paler.
  constexpr int kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  for (int group = 0; group < 9; ++group) {
    const int* lv = kLevels[group];
    int lo = lv[0], hi = lv[4];
    int up[4] = {lv[0], lv[1], lv[2], lv[3]};
    int down[4] = {lv[4], lv[3], lv[2], lv[1]};
    int base = 32 + group * 24;
    // Six runs of four go round the hue circle: blue, magenta, red, yellow, green, cyan and back
    // towards blue. A run stops one step short of the corner where the next begins, so no hue
    // comes twice. In group 0, entry 32 is (0, 0, 0x3F) and entry 36 is (0x3F, 0, 0x3F).
    for (int k = 0; k < 4; ++k) {
      set(base + k, up[k], lo, hi);
      set(base + 4 + k, hi, lo, down[k]);
      set(base + 8 + k, hi, up[k], lo);
      set(base + 12 + k, down[k], hi, lo);
      set(base + 16 + k, lo, hi, up[k]);
      set(base + 20 + k, lo, down[k], hi);
    }
  }
  return pal;  // 248..255 stay black
}

}  // namespace

const std::array<uint8_t, 768>& DefaultVgaPalette() {
  static const std::array<uint8_t, 768> palette = BuildDefaultPalette();
  return palette;
}

void BiosSetVideoMode(uint8_t mode) {
  VgaState& vga = Vga();
  vga.memory.fill(0);
  vga.dac_write_index = vga.dac_read_index = 0;
  // Without this, a colour left half written before the mode set would shift the components
  // written after it.
  vga.dac_write_phase = vga.dac_read_phase = 0;
  vga.pel_mask = 0xFF;
  if (mode == kVideoMode13h) {
    vga.mode = kVideoMode13h;
    vga.misc_output = 0x63;
    vga.crtc = kMode13Crtc;
    // A copy, so later DAC writes leave the shared default table as it was.
    vga.dac = DefaultVgaPalette();
  } else {
    // Any mode other than 13h ends up here as text mode, though the host hook below still gets the
    // number that was passed.
    vga.mode = kVideoModeText;
    vga.misc_output = 0x67;
    vga.crtc = kMode3Crtc;
    vga.dac = DefaultVgaPalette();
    ConsoleClear();  // the text screen starts empty
  }
  // Last, so the host finds the new mode's registers and palette in place.
  if (const HostHooks& h = Host(); h.display.video_mode) h.display.video_mode(mode);
}

}  // namespace pc
