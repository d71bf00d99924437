// The VGA: 64 KiB of video memory, the DAC, the CRT controller, the input status
// register and the BIOS mode sets, on mode 13h timing.
//
// Timing: a 25.175 MHz dot clock, 800 dots a line and 449 lines a frame, so a
// display frame lasts 359200 dots (70.0863 frames a second). Frame n starts with
// its vertical retrace; the retrace lasts two lines, and the 400 visible lines
// begin 37 lines after its start.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine_time.h"
#include "pc/memory_block.h"

namespace pc {

constexpr int64_t kDotClockHz = 25175000;
constexpr int64_t kDotsPerLine = 800;
constexpr int64_t kLinesPerFrame = 449;
constexpr int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;  // 359200
constexpr int64_t kRetraceDots = 2 * kDotsPerLine;               // lines 412 and 413
constexpr int kRetraceStartLine = 412;
constexpr int kVisibleLines = 400;
constexpr int kVisibleDots = 640;

constexpr int kScanWidth = 320;
constexpr int kScanLines = 400;

struct VgaState {
  std::array<uint8_t, 65536> memory{};
  std::array<uint8_t, 768> dac{};  // 6-bit red, green, blue per entry
  uint8_t dac_write_index = 0;
  uint8_t dac_read_index = 0;
  uint8_t dac_write_phase = 0;  // 0 red, 1 green, 2 blue
  uint8_t dac_read_phase = 0;
  bool dac_reading = false;     // the last index set was the read index
  uint8_t pel_mask = 0xFF;
  std::array<uint8_t, 25> crtc{};
  uint8_t crtc_index = 0;
  uint8_t misc_output = 0;
  uint8_t mode = 3;             // BIOS video mode
  int64_t frames_scanned = 0;   // retraces started since power-on
};

VgaState& Vga();
void ResetVga();

// Video memory at segment 0xA000.
Block VideoMemory();
// Whether video memory differs from `seen`, which is brought up to date. Hosts and
// the port log ask at every retrace or wait, and the page's std::equal goes a byte
// at a time: a block of words at a time here, and only what follows the first
// difference is copied.
bool VideoMemoryChanged(std::array<uint8_t, 65536>* seen);

// Ports 0x3C6..0x3C9, 0x3C2/0x3CC, 0x3D4/0x3D5, 0x3DA.
bool VgaOwnsPort(uint16_t port);
uint8_t VgaPortIn(uint16_t port);
void VgaPortOut(uint16_t port, uint8_t value);

// BIOS interrupt 0x10, function 0: set video mode (0x13 or 3).
void BiosSetVideoMode(uint8_t mode);
// The palette a mode 13h set loads.
const std::array<uint8_t, 768>& DefaultVgaPalette();

// Display timing as a pure function of machine time.
int64_t DotsBy(MachineNs t);
MachineNs DotTime(int64_t dot);
bool InVerticalRetrace(MachineNs t);
bool InBlanking(MachineNs t);
int64_t RetracesBy(MachineNs t);  // retrace starts at or before t, frame 0 excluded
MachineNs RetraceTime(int64_t n);  // when retrace n starts (display frame n - 1 is scanned out)

// Connects the display timing to machine time: at every retrace start the VGA
// scans out a display frame for the host.
void AttachRetrace();

// The pixel row a scan line shows, from the maximum scan line register.
int ScanLineRow(int scan_line);
// How a scanned-out pixel is laid out in its 32 bits: 0x00RRGGBB, or the bytes
// red, green, blue, 255 in memory order (what a browser's canvas takes as it is).
enum class PixelLayout { kXrgb, kRgbaBytes };
// One display frame as the monitor sees it now: 400 scan lines of 320 pixels,
// each 6-bit component v shown as (v << 2) | (v >> 4).
void ScanOutFrame(uint32_t* pixels /* kScanWidth * kScanLines */, PixelLayout layout = PixelLayout::kXrgb);

// The same display frame as DAC indices (the pixel mask applied) and the DAC's 256
// colours expanded to 8 bits; in text mode every index is 0 and every colour black.
void ScanOutIndexed(uint8_t* indices /* kScanWidth * kScanLines */, uint8_t* palette_rgb /* 768 */);

constexpr uint8_t Dac6To8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace pc
