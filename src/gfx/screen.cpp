#include "gfx/screen.h"

#include <algorithm>

#include "control/demo_state.h"
#include "gfx/font.h"
#include "pc/ports.h"
#include "pc/trace.h"
#include "pc/vga.h"

void SetGraphicsMode() { pc::BiosSetVideoMode(0x13); }

void SetTextMode() { pc::BiosSetVideoMode(0x03); }

void WaitRetrace() {
  while (pc::PortIn(0x3DA) & 0x08) pc::Idle();
  while (!(pc::PortIn(0x3DA) & 0x08)) pc::Idle();
}

void SetColor(int index, int red, int green, int blue) {
  pc::PortOut(0x3C8, static_cast<uint8_t>(index));
  pc::PortOut(0x3C9, static_cast<uint8_t>(red));
  pc::PortOut(0x3C9, static_cast<uint8_t>(green));
  pc::PortOut(0x3C9, static_cast<uint8_t>(blue));
}

void SetPalette() {
  for (int i = 0; i < 256; ++i) {
    SetColor(i, font.FontPalette[3 * i], font.FontPalette[3 * i + 1], font.FontPalette[3 * i + 2]);
  }
}

void PresentFrame() {
  // 16000 moves of 32-bit words in ascending order; both start at offset 0.
  pc::Block video = pc::VideoMemory();
  std::copy_n(demo.ScreenBuffer.data(), kFrameBytes, video.data());
  pc::TracePresent();
}

void ClearFrame() { std::fill_n(demo.ScreenBuffer.data(), kFrameBytes, uint8_t{0}); }
