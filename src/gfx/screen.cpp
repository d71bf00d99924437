/*
 * Reaches the display through BIOS mode calls, port I/O and a copy into video memory. Palette
 * loads all narrow down to SetColor, one entry at a time, while pixels gather in ScreenBuffer
 * until PresentFrame copies them out.
 */
#include "gfx/screen.h"

#include <algorithm>

#include "base/demo_state.h"
#include "gfx/font.h"
#include "pc/hardware_names.h"
#include "pc/ports.h"
#include "pc/trace.h"
#include "pc/vga.h"

namespace show {

void SetGraphicsMode() { pc::BiosSetVideoMode(pc::kVideoMode13h); }

void SetTextMode() { pc::BiosSetVideoMode(pc::kVideoModeText); }

void WaitRetrace() {
  while (pc::PortIn(pc::kPortInputStatus1) & pc::kInputStatusRetrace) pc::Idle();
  while (!(pc::PortIn(pc::kPortInputStatus1) & pc::kInputStatusRetrace)) pc::Idle();
}

void SetColor(int index, int red, int green, int blue) {
  // The index goes first; the three data writes then fill that entry in red, green, blue order.
  pc::PortOut(pc::kPortDacWriteIndex, static_cast<uint8_t>(index));
  pc::PortOut(pc::kPortDacData, static_cast<uint8_t>(red));
  pc::PortOut(pc::kPortDacData, static_cast<uint8_t>(green));
  pc::PortOut(pc::kPortDacData, static_cast<uint8_t>(blue));
}

void SetColorFrom(int index, const uint8_t* rgb) { SetColor(index, rgb[0], rgb[1], rgb[2]); }

void SetPaletteFrom(const uint8_t* rgb) {
  for (int i = 0; i < 256; ++i) SetColorFrom(i, rgb + 3 * i);
}

void SetPalette() { SetPaletteFrom(font.FontPalette.data()); }

void PresentFrame() {
  // 16000 moves of 32-bit words in ascending order; both start at offset 0.
  pc::Block video = pc::VideoMemory();
  std::copy_n(demo.ScreenBuffer.Data(), kFrameBytes, video.Data());
  pc::TracePresent();
}

void ClearFrame() { std::fill_n(demo.ScreenBuffer.Data(), kFrameBytes, uint8_t{0}); }

}  // namespace show
