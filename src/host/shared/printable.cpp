/*
 * Copies text byte by byte, replacing control bytes with visible escapes.
 */
#include "host/shared/printable.h"

#include <cstdio>

std::string Printable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  // As signed char, UTF-8 bytes would be negative and get escaped too.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}
