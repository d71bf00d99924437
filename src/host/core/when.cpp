/*
 * Turns typed moments into nanoseconds, scene names or lengths, and turns times back into text.
 * ParseWhen tries the forms in a fixed order (machine time, length, name, clock time) and leaves
 * the seconds to ParseSeconds, which works in integers so that no digit is lost to floating point.
 * SceneNames derives its list once from the procedures' names, and SceneNameList joins it for
 * messages.
 */
#include "host/core/when.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "control/program.h"

namespace {

// Seconds are at most nine digits (about 31 years, far past any run's end): a time
// that large is past the run's end like any other, and never overflows.
constexpr size_t kMaxWholeDigits = 9;
constexpr int kNsDigits = 9;

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseSeconds(const std::string& text, pc::MachineNs* ns) {
  // Decimal digits with at most one point ("100", "1.5", ".5", "5."): no sign, no
  // spaces, no exponent, no hexadecimal, no "inf" or "nan".
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& part) {
    for (char c : part) {
      if (!Digit(c)) return false;
    }
    return true;
  };
  // A lone point or an empty text has no digit on either side.
  if (whole.empty() && fraction.empty()) return false;
  if (!digits(whole) || !digits(fraction) || whole.size() > kMaxWholeDigits) return false;
  pc::MachineNs value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  pc::MachineNs part = 0;
  // Reads the fraction as exactly nine digits, filling up with zeros: ".5" gives 500000000.
  for (int i = 0; i < kNsDigits; ++i) part = part * 10 + (i < static_cast<int>(fraction.size()) ? fraction[i] - '0' : 0);
  // Past the nanosecond, rounded to the nearest.
  if (fraction.size() > static_cast<size_t>(kNsDigits) && fraction[kNsDigits] >= '5') ++part;
  *ns = value * 1000000000 + part;
  return true;
}

bool ParseWhen(const std::string& text, When* when) {
  *when = When{text};
  // The digit after the m tells a machine time from a scene name that begins with m. The inner
  // call overwrites *when, so text and machine are set only after it.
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
    // At most four digits get here, so stoll cannot throw.
    minutes = std::stoll(head);
  }
  if (!ParseSeconds(seconds, &ns)) return false;
  // Refuses "1:75", whose two digits pass the shape check, and also "1:59.9999999999", which
  // rounds up to a full 60 seconds. Without a colon, "75" is fine.
  if (colon != std::string::npos && ns >= 60 * pc::MachineNs{1000000000}) return false;
  // "1:40.5" gives 60 s + 40.5 s = 100500000000.
  when->at = minutes * 60 * 1000000000 + ns;
  return true;
}

std::string ClockText(pc::MachineNs t) {
  if (t < 0) t = 0;
  // 102345000000 ns is 1023 tenths: 1023 / 600 = 1 minute, 102 % 60 = 42 seconds and 3 tenths, so
  // "1:42.3".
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

std::string SceneName(const char* procedure) {
  std::string name = procedure;
  // A bare "Run" would leave an empty name, so it counts as not named that way.
  if (name.rfind("Run", 0) != 0 || name.size() == 3) return "";
  name = name.substr(3);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const char* procedure : show::kSceneProcedures) all.push_back(SceneName(procedure));
    return all;
  }();
  return names;
}

std::string SceneNameList() {
  std::string list;
  for (const std::string& name : SceneNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}
