// The kit's text screen on an ANSI terminal: code page 437 characters as UTF-8,
// the VGA's sixteen text colours as the terminal's sixteen, and terminal input
// decoded into the keys the BIOS keyboard service reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 for one code page 437 character (0 shows as a space).
std::string_view Cp437ToUtf8(uint8_t character);

// Escape sequences that draw a text screen of cells (attribute << 8 | character),
// centred on a terminal of term_columns x term_rows; a smaller terminal shows the
// left of it, and its top rows with the bottom line under them.
std::string RenderTextScreen(const uint16_t* cells, int columns, int rows, int term_columns, int term_rows);

// Decodes the first key in bytes typed on the terminal into the BIOS's code (scan
// code << 8 | ASCII code). Returns the number of bytes it took, 0 when they are
// the start of a longer sequence that may still be arriving (complete is false).
// A sequence that means no key is taken with *key = 0.
size_t DecodeTerminalKey(std::string_view bytes, bool complete, uint16_t* key);
