// One display frame as the monitor receives it: each of the 400 visible scan lines
// shows the pixel row that the maximum scan line register puts there, through the
// DAC as it stands at that moment.
#include <algorithm>
#include <cstring>

#include "pc/hardware_names.h"
#include "pc/vga.h"

namespace pc {

int ScanLineRow(int scan_line) {
  const uint8_t max_scan_line = Vga().crtc[kCrtcMaxScanLine];
  int row = scan_line;
  if (max_scan_line & 0x80) row /= 2;  // scan doubling
  return row / ((max_scan_line & 0x1F) + 1);
}

void ScanOutFrame(uint32_t* pixels, PixelLayout layout) {
  const VgaState& vga = Vga();
  auto pixel = [layout](uint8_t r, uint8_t g, uint8_t b) {
    if (layout == PixelLayout::kXrgb) return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    const uint8_t bytes[4] = {r, g, b, 255};
    uint32_t p;
    std::memcpy(&p, bytes, 4);
    return p;
  };
  if (vga.mode != kVideoMode13h) {
    std::fill(pixels, pixels + kScanWidth * kScanLines, pixel(0, 0, 0));  // text is on the console
    return;
  }
  std::array<uint32_t, 256> rgb;
  for (int i = 0; i < 256; ++i) {
    rgb[i] = pixel(Dac6To8(vga.dac[i * 3]), Dac6To8(vga.dac[i * 3 + 1]), Dac6To8(vga.dac[i * 3 + 2]));
  }
  for (int line = 0; line < kScanLines; ++line) {
    const int row = ScanLineRow(line);
    uint32_t* out = pixels + line * kScanWidth;
    if (line > 0 && row == ScanLineRow(line - 1)) {  // a doubled row: the line above again
      std::memcpy(out, out - kScanWidth, kScanWidth * sizeof(uint32_t));
      continue;
    }
    uint16_t offset = static_cast<uint16_t>(row * kScanWidth);  // wraps in the 64 KiB
    for (int x = 0; x < kScanWidth; ++x) {
      out[x] = rgb[vga.memory[static_cast<uint16_t>(offset + x)] & vga.pel_mask];
    }
  }
}

void ScanOutIndexed(uint8_t* indices, uint8_t* palette_rgb) {
  const VgaState& vga = Vga();
  if (vga.mode != kVideoMode13h) {
    std::fill_n(indices, kScanWidth * kScanLines, uint8_t{0});
    std::fill_n(palette_rgb, 768, uint8_t{0});
    return;
  }
  for (int i = 0; i < 768; ++i) palette_rgb[i] = Dac6To8(vga.dac[i]);
  for (int line = 0; line < kScanLines; ++line) {
    uint16_t offset = static_cast<uint16_t>(ScanLineRow(line) * kScanWidth);
    uint8_t* out = indices + line * kScanWidth;
    for (int x = 0; x < kScanWidth; ++x) out[x] = vga.memory[static_cast<uint16_t>(offset + x)] & vga.pel_mask;
  }
}

}  // namespace pc
