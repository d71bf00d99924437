/*
 * Reads the command line into Options in one pass, left to right. ParseOptions matches each
 * argument, fetches its value where it takes one, and hands the text to a small parser that checks
 * form and range. The first mistake ends the pass with false and a message in *error, and whatever
 * was stored before it stays in *o. Rules that join two options wait until the pass is over, so
 * the order of options does not matter.
 */
#include "host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "host/keys.h"
#include "host/recorder/recorder.h"
#include "host/sdl/display_layout.h"

namespace {

constexpr pc::MachineNs kDefaultHoldNs = 100000000;  // 0.1 s
constexpr double kMaxSeconds = 24.0 * 3600;

// 64 bits: long is 32 bits in WebAssembly, too few for a seed up to 2^32 - 1.
bool ParseInt(const std::string& text, int64_t min, int64_t max, int64_t* out) {
  // strtoll converts nothing from an empty text and leaves end at the terminator, so without this
  // test it would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would spoil
  // a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseKeys(const std::string& list, std::vector<ScriptedKey>* keys, std::string* error) {
  size_t start = 0;
  // The bound includes list.size() so that an empty list or a trailing comma still yields an empty
  // item, which is then refused for its missing @.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t at = item.find('@');
    if (at == std::string::npos) {
      *error = "--keys: '" + item + "' is not NAME@SECONDS";
      return false;
    }
    ScriptedKey key{ScanCodeForName(item.substr(0, at)), 0, kDefaultHoldNs};
    if (key.code == 0) {
      *error = "--keys: unknown key '" + item.substr(0, at) + "'";
      return false;
    }
    std::string when = item.substr(at + 1);
    // The first + always begins the hold, so an exponent written with a plus, as in "1e+2", is
    // split and refused.
    size_t plus = when.find('+');
    bool ok = ParseSeconds(when.substr(0, plus), &key.at_ns);
    if (ok && plus != std::string::npos) ok = ParseSeconds(when.substr(plus + 1), &key.hold_ns);
    if (!ok) {
      *error = "--keys: bad time in '" + item + "'";
      return false;
    }
    keys->push_back(key);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

bool ParseTimeOfDay(const std::string& text, int* seconds) {
  int h, m, s;
  char tail;
  // The extra %c catches anything after the seconds: with a tail sscanf returns 4, not 3. The
  // widths are maxima, so "7:5:9" is accepted as well as "07:05:09".
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

// Takes whatever strtod takes, exponents included ("1e2" is 100 seconds), up to and including 24
// hours. *ns is written only on success.
bool ParseSeconds(const std::string& text, pc::MachineNs* ns) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan". NaN would slip past both comparisons, as each is false for
  // it, so isfinite has to refuse it before llround.
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxSeconds) return false;
  *ns = static_cast<pc::MachineNs>(std::llround(v * 1e9));
  return true;
}

const char* UsageText() {
  return "Usage: moltra [options]\n"
         "Plays the show. Run it where moltra.dat and vexa.s3m are.\n"
         "\n"
         "  --headless               no window and no audio device; machine time as fast as possible\n"
         "  --realtime               with --headless: pace machine time to the wall clock\n"
         "  --scale N                a window of N x 320x240 (default 3: 960x720)\n"
         "  --fullscreen             start in full screen (Alt+Enter or F11 toggles it)\n"
         "  --keys SPEC              scripted keys, NAME@SECONDS[+HOLD],... (e.g. esc@12.5)\n"
         "  --screenshot S=FILE.png  video memory at machine time S as an indexed PNG (repeatable)\n"
         "  --trace FILE             events of the run as JSON lines\n"
         "  --seed N                 seed of the random generator instead of the time of day\n"
         "  --memory KB              free conventional memory for DOS blocks (default 512)\n"
         "  --time-of-day HH:MM:SS   the BIOS clock at start\n"
         "  --record FILE            the show to a video file: .mp4 (H.264, AAC) or .mkv (lossless FFV1, FLAC)\n"
         "  --fps N                  with --record: N frames a second instead of the VGA's 70.086\n"
         "  --help                   this text\n"
         "  --version                the version\n";
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Moves i on to the option's value, so the loop does not read that value as an option. It
    // takes the next argument as it stands, even one that begins with dashes.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      o->headless = true;
    } else if (arg == "--realtime") {
      o->realtime = true;
    } else if (arg == "--fullscreen") {
      o->fullscreen = true;
    } else if (arg == "--scale") {
      int64_t scale;
      if (!value(&v)) return false;
      if (!ParseInt(v, 1, kMaxWindowScale, &scale)) {
        *error = "--scale: '" + v + "' is not a number from 1 to " + std::to_string(kMaxWindowScale);
        return false;
      }
      o->scale = static_cast<int>(scale);
    } else if (arg == "--help" || arg == "-h") {
      o->help = true;
    } else if (arg == "--version") {
      o->version = true;
    } else if (arg == "--keys") {
      // Keys add up over repeated --keys, as screenshots do below; for options with a single value
      // the last one given wins.
      if (!value(&v) || !ParseKeys(v, &o->keys, error)) return false;
    } else if (arg == "--screenshot") {
      if (!value(&v)) return false;
      size_t eq = v.find('=');
      Screenshot shot;
      // Splits at the first =, so the file name may itself contain one. An empty name is refused
      // here, an empty time by ParseSeconds.
      if (eq == std::string::npos || eq + 1 >= v.size() || !ParseSeconds(v.substr(0, eq), &shot.at_ns)) {
        *error = "--screenshot: '" + v + "' is not SECONDS=FILE.png";
        return false;
      }
      shot.path = v.substr(eq + 1);
      o->screenshots.push_back(shot);
    } else if (arg == "--trace") {
      if (!value(&o->trace_path)) return false;
    } else if (arg == "--seed") {
      int64_t seed;
      if (!value(&v)) return false;
      if (!ParseInt(v, 0, 4294967295, &seed)) {
        *error = "--seed: '" + v + "' is not a number from 0 to 4294967295";
        return false;
      }
      // The range check above keeps the seed within 32 bits, so the cast loses nothing.
      o->seed = static_cast<uint32_t>(seed);
    } else if (arg == "--memory") {
      int64_t kb;
      if (!value(&v)) return false;
      if (!ParseInt(v, 0, 576, &kb)) {
        *error = "--memory: '" + v + "' is not a number of KB from 0 to 576";
        return false;
      }
      o->memory_kb = static_cast<int>(kb);
    } else if (arg == "--time-of-day") {
      int s;
      if (!value(&v)) return false;
      if (!ParseTimeOfDay(v, &s)) {
        *error = "--time-of-day: '" + v + "' is not HH:MM:SS";
        return false;
      }
      o->time_of_day_s = s;
    } else if (arg == "--record") {
      if (!value(&o->record_path)) return false;
      // The ending is checked while parsing, so a wrong name is reported before any recording
      // begins.
      if (!recorder::RecordableName(o->record_path)) {
        *error = "--record: '" + o->record_path + "' does not end in .mp4 or .mkv";
        return false;
      }
    } else if (arg == "--fps") {
      int64_t fps;
      if (!value(&v)) return false;
      if (!ParseInt(v, 1, recorder::kMaxFps, &fps)) {
        *error = "--fps: '" + v + "' is not a number of frames a second from 1 to " +
                 std::to_string(recorder::kMaxFps);
        return false;
      }
      o->record_fps = static_cast<int>(fps);
    } else {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Tested after the loop because --fps may come before --record. A rate of 0 stands for "not
  // given", which is unambiguous as --fps accepts nothing below 1.
  if (o->record_fps != 0 && o->record_path.empty()) {
    *error = "--fps goes with --record";
    return false;
  }
  return true;
}
