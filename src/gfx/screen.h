// The thin layer between the scenes and the VGA in mode 13h: mode switches, the
// retrace wait, DAC writes, and the off-screen frame's copy and clear.
#pragma once

#include <cstdint>

namespace show {

void SetGraphicsMode();  // BIOS mode 13h: clears video memory, default palette
void SetTextMode();      // BIOS mode 3: 80x25 text
// Returns at the start of the next vertical retrace (one under way is let pass).
void WaitRetrace();
// One DAC entry; the DAC keeps the low six bits of each component.
void SetColor(int index, int red, int green, int blue);
// One DAC entry from three bytes: red, green, blue.
void SetColorFrom(int index, const uint8_t* rgb);
// All 256 entries from 768 bytes, entry 0 first.
void SetPaletteFrom(const uint8_t* rgb);
// All 256 entries from FontPalette.
void SetPalette();
// Copies the 64000-byte frame of ScreenBuffer to video memory.
void PresentFrame();
// Sets the 64000 bytes of the frame to 0; the 1536 bytes behind it are kept.
void ClearFrame();

constexpr uint16_t kFrameBytes = 64000;

}  // namespace show
