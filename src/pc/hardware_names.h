// Names for the numbers of the PC's hardware: I/O ports and their bits, CRT
// controller registers, interrupt vectors, BIOS video modes and keyboard scan
// codes. The values are the real PC's; the machine decodes them and the show
// writes them.
#pragma once

#include <cstdint>

namespace pc {

// The keyboard controller, system control port B and the interrupt controller.
constexpr uint16_t kPortKeyboardData = 0x60;     // the last scan code byte
constexpr uint16_t kPortSystemControl = 0x61;    // port B; bit 7 acknowledges the keyboard
constexpr uint8_t kKeyboardAcknowledge = 0x80;
constexpr uint16_t kPortPicCommand = 0x20;       // the master interrupt controller
constexpr uint8_t kPicEndOfInterrupt = 0x20;

// The VGA's DAC: pixel mask, read index, write index, data (red, green, blue).
constexpr uint16_t kPortDacPixelMask = 0x3C6;
constexpr uint16_t kPortDacReadIndex = 0x3C7;
constexpr uint16_t kPortDacWriteIndex = 0x3C8;
constexpr uint16_t kPortDacData = 0x3C9;

// The miscellaneous output register: written at 0x3C2, read back at 0x3CC.
constexpr uint16_t kPortMiscOutputWrite = 0x3C2;
constexpr uint16_t kPortMiscOutputRead = 0x3CC;

// The CRT controller: an index at 0x3D4, the register's value at 0x3D5.
constexpr uint16_t kPortCrtcIndex = 0x3D4;
constexpr uint16_t kPortCrtcData = 0x3D5;
constexpr uint8_t kCrtcMaxScanLine = 0x09;  // bits 0..4: scan lines a pixel row takes, less one

// Input status 1 (colour).
constexpr uint16_t kPortInputStatus1 = 0x3DA;
constexpr uint8_t kInputStatusBlanking = 0x01;  // display disabled: any blanking
constexpr uint8_t kInputStatusRetrace = 0x08;   // vertical retrace

// Interrupt vectors.
constexpr uint8_t kVectorKeyboard = 0x09;  // IRQ 1

// BIOS video modes (interrupt 10h, function 0).
constexpr uint8_t kVideoModeText = 0x03;  // 80x25 colour text
constexpr uint8_t kVideoMode13h = 0x13;   // 320x200, 256 colours

// Keyboard scan codes, set 1: make codes; a break code is the make code | 0x80,
// and extended keys come behind an 0xE0 byte.
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageDown = 0x51;
constexpr uint8_t kScanBreak = 0x80;     // set in a break code
constexpr uint8_t kScanExtended = 0xE0;  // the prefix of an extended key

}  // namespace pc
