#include "host/core/when.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kMaxSeconds = 24.0 * 3600;

}  // namespace

bool ParseSeconds(const std::string& text, pc::MachineNs* ns) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxSeconds) return false;
  *ns = static_cast<pc::MachineNs>(std::llround(v * 1e9));
  return true;
}

bool ParseWhen(const std::string& text, When* when) {
  *when = When{text};
  if (text.size() > 1 && text[0] == 'm' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    if (!ParseWhen(text.substr(1), when) || !when->at) return false;
    when->text = text;
    when->machine = true;
    return true;
  }
  if (text.empty()) return false;
  if (text[0] == '+') {
    pc::MachineNs length = 0;
    if (!ParseSeconds(text.substr(1), &length) || length == 0 || text.size() < 2 || text[1] == '+' ||
        text[1] == '-') {
      return false;
    }
    when->after = length;
    return true;
  }
  bool word = true;
  for (char c : text) word = word && std::islower(static_cast<unsigned char>(c));
  if (word) {
    when->scene = text;
    return true;
  }
  pc::MachineNs ns = 0, minutes = 0;
  const size_t colon = text.find(':');
  std::string seconds = text;
  if (colon != std::string::npos) {
    const std::string head = text.substr(0, colon);
    seconds = text.substr(colon + 1);
    // Minutes are a whole number; the seconds after them two digits, below 60.
    if (head.empty() || head.find_first_not_of("0123456789") != std::string::npos || head.size() > 4) return false;
    if (seconds.size() < 2 || !std::isdigit(static_cast<unsigned char>(seconds[0])) ||
        !std::isdigit(static_cast<unsigned char>(seconds[1])) || (seconds.size() > 2 && seconds[2] != '.')) {
      return false;
    }
    minutes = std::stoll(head);
  }
  if (!ParseSeconds(seconds, &ns)) return false;
  if (colon != std::string::npos && ns >= 60 * pc::MachineNs{1000000000}) return false;
  when->at = minutes * 60 * 1000000000 + ns;
  return true;
}

std::string ClockText(pc::MachineNs t) {
  if (t < 0) t = 0;
  const int64_t tenths = t / 100000000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return text;
}

std::string SecondsText(pc::MachineNs t, bool machine) {
  char text[40];
  std::snprintf(text, sizeof text, "%s%.3f", machine ? "m" : "", static_cast<double>(t) / 1e9);
  return text;
}
