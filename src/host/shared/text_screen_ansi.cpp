/*
 * Translates both ways between a text screen of code page 437 cells and an ANSI terminal. Going
 * out, RenderTextScreen turns each cell's attribute into a colour sequence and its character into
 * UTF-8 from a table built once. Coming in, DecodeTerminalKey takes one key at a time off the
 * front of the bytes: a plain byte goes to CharacterKey, an escape sequence is measured, stripped
 * of modifiers and looked up in kSequences. No input is kept between calls, so the caller removes
 * the bytes reported as taken and calls again for the next key.
 */
#include "host/shared/text_screen_ansi.h"

#include <algorithm>
#include <array>

#include "host/shared/keys.h"

namespace {

// Code page 437 as Unicode code points.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::array<std::string, 256> BuildUtf8() {
  std::array<std::string, 256> out;
  for (int i = 0; i < 256; ++i) {
    uint32_t cp = kCp437[i];
    std::string& s = out[i];
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Two bytes: 0x00E9 gives 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes, enough for any 16-bit entry: 0x2588 gives E2 96 88.
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The VGA numbers its colours blue = 1, green = 2, red = 4; ANSI red = 1, green
// = 2, blue = 4.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E has foreground 14, bright with colour 6, so 90 + 3 = 93, and background 1, so 40
// + 4 = 44: "ESC[0;93;44m". The leading 0 clears whatever was set before.
std::string Sgr(uint8_t attribute) {
  const int fg = attribute & 0x0F, bg = attribute >> 4 & 0x07;  // bit 7 (blink) is not shown
  const int fg_code = (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7];
  return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(40 + kAnsiColour[bg]) + "m";
}

struct Sequence {
  std::string_view bytes;
  uint16_t key;
};

// Cursor and editing keys as terminals send them (xterm, VT220, the Linux console).
constexpr Sequence kSequences[] = {
    {"\x1b[A", 0x4800},  {"\x1bOA", 0x4800},  {"\x1b[B", 0x5000},  {"\x1bOB", 0x5000},
    {"\x1b[C", 0x4D00},  {"\x1bOC", 0x4D00},  {"\x1b[D", 0x4B00},  {"\x1bOD", 0x4B00},
    {"\x1b[H", 0x4700},  {"\x1bOH", 0x4700},  {"\x1b[1~", 0x4700}, {"\x1b[7~", 0x4700},
    {"\x1b[F", 0x4F00},  {"\x1bOF", 0x4F00},  {"\x1b[4~", 0x4F00}, {"\x1b[8~", 0x4F00},
    {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
    {"\x1bOM", 0x1C0D},  // keypad Enter in application mode
};

// Bounds the wait for a final byte: without it, a CSI that never ends would be reported as
// incomplete however much had arrived.
constexpr size_t kMaxSequence = 16;

// The end of a CSI (ESC [ ... final) or SS3 (ESC O x) sequence at the start of
// bytes; 0 while it is not complete.
size_t SequenceLength(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  if (bytes[1] == 'O') return 3;
  // Parameters such as digits and ';' lie below 0x40, so the first byte from 0x40 to 0x7E ends the
  // sequence: "ESC [ 5 ~" has length 4.
  for (size_t i = 2; i < bytes.size() && i < kMaxSequence; ++i) {
    if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
  }
  return bytes.size() >= kMaxSequence ? kMaxSequence : 0;
}

// A CSI sequence with modifiers ("ESC [ 1 ; 5 A") is the key without them.
std::string WithoutModifiers(std::string_view seq) {
  size_t semicolon = seq.find(';');
  if (semicolon == std::string_view::npos) return std::string(seq);
  std::string plain(seq.substr(0, semicolon));
  // The 1 is there only to carry the modifier: "ESC [ 1 ; 5 A" becomes "ESC [ A", while "ESC [ 3 ;
  // 5 ~" keeps its number and becomes "ESC [ 3 ~".
  if (plain == "\x1b[1") plain = "\x1b[";
  return plain + seq.back();
}

uint16_t CharacterKey(unsigned char c) {
  switch (c) {
    case '\r': case '\n': return 0x1C0D;
    case '\t': return 0x0F09;
    case 0x7F: case 0x08: return 0x0E08;
    case 0x1B: return 0x011B;
    case ' ': return 0x3920;
  }
  // Other control characters and the bytes of non-ASCII UTF-8 characters mean no key; the caller
  // still drops them, one byte at a time.
  if (c < 0x20 || c >= 0x7F) return 0;
  // The scan code is looked up by the small letter, as both cases share a key; the low byte of the
  // result keeps the case typed.
  char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  uint16_t scan = ScanCodeForName(std::string(1, lower));
  return static_cast<uint16_t>((scan & 0xFF) << 8 | c);
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t character) {
  // Built on the first call and kept until the program ends, so the views handed out stay valid.
  static const std::array<std::string, 256> utf8 = BuildUtf8();
  return utf8[character];
}

std::string RenderTextScreen(const uint16_t* cells, int columns, int rows, int term_columns, int term_rows) {
  const int left = std::max(0, (term_columns - columns) / 2), top = std::max(0, (term_rows - rows) / 2);
  const int shown_columns = std::min(columns, term_columns), shown_rows = std::min(rows, term_rows);
  std::string out = "\x1b[0m\x1b[2J";
  for (int y = 0; y < shown_rows; ++y) {
    // A terminal with fewer rows loses those just above the bottom line, which
    // keeps its keys.
    const int row = y == shown_rows - 1 ? rows - 1 : y;
    out += "\x1b[" + std::to_string(top + y + 1) + ";" + std::to_string(left + 1) + "H";
    // No attribute equals -1, so the first cell of each line sets its colour.
    int attribute = -1;
    for (int x = 0; x < shown_columns; ++x) {
      const uint16_t cell = cells[row * columns + x];
      if ((cell >> 8) != attribute) {
        attribute = cell >> 8;
        out += Sgr(static_cast<uint8_t>(attribute));
      }
      out += Cp437ToUtf8(static_cast<uint8_t>(cell));
    }
  }
  out += "\x1b[0m";
  return out;
}

size_t DecodeTerminalKey(std::string_view bytes, bool complete, uint16_t* key) {
  *key = 0;
  if (bytes.empty()) return 0;
  // Esc followed by anything but [ or O is a key by itself: one byte is taken and the next is left
  // for the following call.
  if (bytes[0] != 0x1B || (bytes.size() >= 2 && bytes[1] != '[' && bytes[1] != 'O')) {
    *key = CharacterKey(static_cast<unsigned char>(bytes[0]));
    return 1;
  }
  size_t length = SequenceLength(bytes);
  if (length == 0) {
    if (!complete) return 0;
    // Nothing more came: Esc on its own (or Alt with [ or O, taken as Esc).
    *key = 0x011B;
    return 1;
  }
  const std::string plain = WithoutModifiers(bytes.substr(0, length));
  for (const Sequence& s : kSequences) {
    if (s.bytes == plain) *key = s.key;
  }
  // An unknown sequence is taken whole with *key still 0, so its tail is not read as typed
  // characters.
  return length;
}
