#include "host/core/options.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "host/core/keys.h"
#include "host/recorder/frame_layout.h"
#include "host/recorder/recorder.h"
#include "host/sdl/display_layout.h"

namespace {

constexpr pc::MachineNs kDefaultHoldNs = 100000000;  // 0.1 s

// One option of the command line. A flag has no value; an option with a value is
// either a whole number in [min, max] (what says what it counts, for the message)
// or a text its own parser reads.
struct OptionRow {
  std::string_view name;
  std::string_view value;  // the value's name in the usage; empty for a flag
  std::string_view help;
  void (*set_flag)(Options*) = nullptr;
  int64_t min = 0, max = 0;  // 64 bits: long is 32 in WebAssembly, too few for a seed
  std::string_view what;  // "a number", "a number of KB"...
  std::string_view word;  // a word the number may be given as ("native"), and its number
  int64_t word_number = 0;
  void (*set_number)(Options*, int64_t) = nullptr;
  bool (*set_text)(Options*, const std::string& value, std::string* error) = nullptr;
};

bool ParseInt(const std::string& text, int64_t min, int64_t max, int64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseKeys(const std::string& list, std::vector<ScriptedKey>* keys, std::string* error) {
  size_t start = 0;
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
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

bool EndsWithPng(const std::string& path) {
  std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

bool SetScreenshot(Options* o, const std::string& v, std::string* error) {
  size_t eq = v.find('=');
  Screenshot shot;
  if (eq == std::string::npos || eq + 1 >= v.size() || !ParseSeconds(v.substr(0, eq), &shot.at_ns)) {
    *error = "--screenshot: '" + v + "' is not SECONDS=FILE.png";
    return false;
  }
  shot.path = v.substr(eq + 1);
  if (!EndsWithPng(shot.path)) {
    *error = "--screenshot: '" + shot.path + "' does not end in .png (a screenshot is a PNG)";
    return false;
  }
  o->screenshots.push_back(shot);
  return true;
}

bool SetTimeOfDay(Options* o, const std::string& v, std::string* error) {
  int s;
  if (!ParseTimeOfDay(v, &s)) {
    *error = "--time-of-day: '" + v + "' is not HH:MM:SS";
    return false;
  }
  o->time_of_day_s = s;
  return true;
}

bool SetWhen(const char* option, std::optional<When>* out, const std::string& v, std::string* error) {
  When when;
  const bool end = std::string_view(option) == "--end";
  if (!ParseWhen(v, &when) || (when.after && !end)) {
    *error = std::string(option) + ": '" + v + "' is not a time (100, 1:40.5)" +
             (end ? ", a scene's name (voxel) or a length after the start (+10)" : " or a scene's name (voxel)");
    return false;
  }
  *out = when;
  return true;
}

// The size's limits depend on what is recorded: checked once --record is known.
bool SetSize(Options* o, const std::string& v, std::string* error) {
  int width, height;
  char tail;
  if (std::sscanf(v.c_str(), "%5dx%5d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0) {
    *error = "--size: '" + v + "' is not a width and height (640x400)";
    return false;
  }
  o->record_width = width;
  o->record_height = height;
  return true;
}

bool SetRecord(Options* o, const std::string& v, std::string* error) {
  o->record_path = v;
  if (!recorder::RecordableName(v)) {
    *error = "--record: '" + v + "' does not end in .mp4, .mkv, .gif, .webp or .apng";
    return false;
  }
  return true;
}

const std::array kOptions = {
    OptionRow{.name = "--headless", .help = "no window and no audio device; machine time as fast as possible",
              .set_flag = [](Options* o) { o->headless = true; }},
    OptionRow{.name = "--realtime", .help = "with --headless: pace machine time to the wall clock",
              .set_flag = [](Options* o) { o->realtime = true; }},
    OptionRow{.name = "--scale", .value = "N", .help = "a window of N x 320x240 (default 3: 960x720)",
              .min = 1, .max = kMaxWindowScale, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->scale = static_cast<int>(n); }},
    OptionRow{.name = "--fullscreen", .help = "start in full screen (Alt+Enter or F11 toggles it)",
              .set_flag = [](Options* o) { o->fullscreen = true; }},
    OptionRow{.name = "--no-setup", .help = "no sound set-up screens: the remembered or detected sound (as with --record)",
              .set_flag = [](Options* o) { o->no_setup = true; }},
    OptionRow{.name = "--sound", .value = "NAME|none",
              .help = "the sound output, as \"Select Sound Card\" lists it, or none (default: the remembered one)",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                if (v.empty()) {
                  *e = "--sound: an output's name, or none";
                  return false;
                }
                o->sound = v;
                return true;
              }},
    OptionRow{.name = "--volume", .value = "0..100", .help = "the loudness of what is heard, in percent (M mutes)",
              .min = 0, .max = 100, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->volume_percent = static_cast<int>(n); }},
    OptionRow{.name = "--keys", .value = "LIST", .help = "scripted keys, NAME@SECONDS[+HOLD],... (e.g. esc@12.5)",
              .set_text = [](Options* o, const std::string& v, std::string* e) { return ParseKeys(v, &o->keys, e); }},
    OptionRow{.name = "--screenshot", .value = "S=FILE.png",
              .help = "video memory at machine time S as an indexed PNG (repeatable)", .set_text = SetScreenshot},
    OptionRow{.name = "--trace", .value = "FILE", .help = "events of the run as JSON lines",
              .set_text = [](Options* o, const std::string& v, std::string*) {
                o->trace_path = v;
                return true;
              }},
    OptionRow{.name = "--seed", .value = "N", .help = "seed of the random generator instead of the time of day",
              .min = 0, .max = 4294967295L, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->seed = static_cast<uint32_t>(n); }},
    OptionRow{.name = "--memory", .value = "KB", .help = "free conventional memory for DOS blocks (default 512)",
              .min = 0, .max = 576, .what = "a number of KB",
              .set_number = [](Options* o, int64_t n) { o->memory_kb = static_cast<int>(n); }},
    OptionRow{.name = "--time-of-day", .value = "HH:MM:SS", .help = "the BIOS clock at start",
              .set_text = SetTimeOfDay},
    OptionRow{.name = "--record", .value = "FILE",
              .help = "the show to a video file: .mp4 (H.264, AAC) or .mkv (lossless FFV1, FLAC); "
                      "or a looping clip of every frame, no sound: .gif, .webp or .apng (lossless)",
              .set_text = SetRecord},
    OptionRow{.name = "--fps", .value = "N|native",
              .help = "with --record: N frames a second (.mp4: 60), or the VGA's 70.086 (.mkv's default)",
              .min = 1, .max = recorder::kMaxFps, .what = "a number of frames a second", .word = "native",
              .word_number = recorder::kNativeFps,
              .set_number = [](Options* o, int64_t n) { o->record_fps = static_cast<int>(n); }},
    OptionRow{.name = "--size", .value = "WxH",
              .help = "with --record: the video's size (.mp4: 1600x1200; .mkv: 320x400 shown at 4:3); a clip's "
                      "is 320x200 times whole numbers (640x400)",
              .set_text = SetSize},
    OptionRow{.name = "--sheet", .value = "FILE.png",
              .help = "a contact sheet: 12 frames evenly over --start to --end (or the show), times under them",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                if (!EndsWithPng(v)) {
                  *e = "--sheet: '" + v + "' is not named .png";
                  return false;
                }
                o->sheet_path = v;
                return true;
              }},
    OptionRow{.name = "--data", .value = "DIR", .help = "the folder of moltra.dat and vexa.s3m (default: looked for)",
              .set_text = [](Options* o, const std::string& v, std::string*) {
                o->data_folder = v;
                return true;
              }},
    OptionRow{.name = "--start", .value = "WHEN",
              .help = "start at WHEN: machine seconds (100, 1:40.5) or a scene (title ... finale)",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                return SetWhen("--start", &o->start, v, e);
              }},
    OptionRow{.name = "--end", .value = "WHEN",
              .help = "end the run at WHEN, as at the show's end, or +SECONDS after the start",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                return SetWhen("--end", &o->end, v, e);
              }},
    OptionRow{.name = "--help", .help = "this text", .set_flag = [](Options* o) { o->help = true; }},
    OptionRow{.name = "--version", .help = "the version", .set_flag = [](Options* o) { o->version = true; }},
};

// Short names of rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kAliases = {{{"-h", "--help"}}};

// Options that only mean something together with another.
struct Requirement {
  bool (*given)(const Options&);
  bool (*holds)(const Options&);
  std::string_view message;
};
const std::array kRequirements = {
    Requirement{[](const Options& o) { return o.record_fps != 0; },
                [](const Options& o) { return !o.record_path.empty(); }, "--fps goes with --record"},
    Requirement{[](const Options& o) { return o.record_fps != 0; },
                [](const Options& o) { return !recorder::RecordsClip(o.record_path); },
                "--fps does not go with a clip, which takes every frame the picture changes"},
    Requirement{[](const Options& o) { return o.start && o.end && o.start->at && o.end->at; },
                [](const Options& o) { return *o.end->at > *o.start->at; }, "--end is not after --start"},
    Requirement{[](const Options& o) { return o.record_width != 0; },
                [](const Options& o) { return !o.record_path.empty(); }, "--size goes with --record"},
    // What only a window has.
    Requirement{[](const Options& o) { return o.scale != 0; }, [](const Options& o) { return !o.headless; },
                "--scale goes with a window; --headless has none"},
    Requirement{[](const Options& o) { return o.fullscreen; }, [](const Options& o) { return !o.headless; },
                "--fullscreen goes with a window; --headless has none"},
    Requirement{[](const Options& o) { return !o.sound.empty() && o.sound != "none"; },
                [](const Options& o) { return !o.headless; }, "--sound goes with a window; --headless has no sound output"},
    Requirement{[](const Options& o) { return o.volume_percent != 100; }, [](const Options& o) { return !o.headless; },
                "--volume goes with a window; --headless has no sound output"},
    Requirement{[](const Options& o) { return o.realtime; }, [](const Options& o) { return o.headless; },
                "--realtime goes with --headless (a window always keeps to the wall clock)"},
};

const OptionRow* FindOption(std::string_view arg) {
  for (const auto& [alias, name] : kAliases) {
    if (arg == alias) arg = name;
  }
  for (const OptionRow& row : kOptions) {
    if (row.name == arg) return &row;
  }
  return nullptr;
}

bool Apply(const OptionRow& row, const std::string& v, Options* o, std::string* error) {
  if (row.set_text) return row.set_text(o, v, error);
  int64_t n = row.word_number;
  if ((row.word.empty() || v != row.word) && !ParseInt(v, row.min, row.max, &n)) {
    *error = std::string(row.name) + ": '" + v + "' is not " + std::string(row.what) + " from " +
             std::to_string(row.min) + " to " + std::to_string(row.max) +
             (row.word.empty() ? "" : " or " + std::string(row.word));
    return false;
  }
  row.set_number(o, n);
  return true;
}

std::string MakeUsage() {
  constexpr size_t kHelpColumn = 25;
  std::string text =
      "Usage: moltra [options]\n"
      "Plays the show. moltra.dat and vexa.s3m are looked for beside the program, in\n"
      "../share/moltra from it and in the current folder, unless --data names their folder.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    std::string left = std::string(row.name);
    if (!row.value.empty()) left += " " + std::string(row.value);
    text += "  " + left + std::string(left.size() + 2 <= kHelpColumn ? kHelpColumn - left.size() : 2, ' ') +
            std::string(row.help) + "\n";
  }
  text +=
      "\n"
      "Keys in the window (the emulated PC never sees them):\n"
      "  Space                    pause, or go on\n"
      "  .                        while paused: the next display frame\n"
      "  Left, Right              5 s back, 5 s on (Shift: 30 s)\n"
      "  Page Up, Page Down       the start of this scene (or the one before), of the next\n"
      "  Home                     the start of the first scene\n"
      "  Esc                      end (paused or seeking: at once)\n"
      "  Alt+Enter, F11           full screen on and off\n"
      "  F12                      what is shown as a 1600x1200 PNG in the desktop's Pictures folder\n"
      "                           (else the current folder); its whole path on standard error and in the title\n"
      "  M                        mute the sound heard, and unmute it (a recording keeps the show's level)\n"
      "A seek back replays the run from power-on, in well under a second.\n"
      "\n"
      "The sound set-up screens come first on a terminal (not when recording, not with\n"
      "--no-setup, not without a terminal): \"Select Sound Card\" (the system's outputs, or\n"
      "No Sound), then the mixing rate and the output mode. Arrows, Page Up/Down, Home and\n"
      "End move, Enter confirms, Esc cancels them and the show goes on with what was\n"
      "confirmed. A choice confirmed to the end is remembered in\n"
      "$XDG_CONFIG_HOME/moltra/sound.conf (~/.config/moltra/sound.conf) and is where they\n"
      "start next time.\n"
      "\n"
      "Key names for --keys: " + KeyNames() + ".\n"
      "\n"
      "Exit codes:\n"
      "  0                        the show ended, Esc, or the window closed\n"
      "  1                        the module player failed (\"MIDAS Error: ...\", vexa.s3m missing\n"
      "                           among them), or a recording, trace or screenshot could not be written\n"
      "  2, 3, 4, 5, 100          reading moltra.dat failed (\"Runtime error NNN at ...\"; 2: not found)\n"
      "  8                        not enough memory (\"Not enough memory.\")\n"
      "  13                       the font in moltra.dat breaks the font's limits\n"
      "  64                       a bad command line\n"
      "  128 + N                  ended by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129)\n";
  return text;
}

}  // namespace


const char* UsageText() {
  static const std::string usage = MakeUsage();
  return usage.c_str();
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const OptionRow* row = FindOption(arg);
    if (!row) {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
    if (row->set_flag) {
      row->set_flag(o);
      continue;
    }
    if (i + 1 >= argc) {
      *error = std::string(arg) + " needs a value";
      return false;
    }
    if (!Apply(*row, argv[++i], o, error)) return false;
  }
  for (const Requirement& r : kRequirements) {
    if (r.given(*o) && !r.holds(*o)) {
      *error = std::string(r.message);
      return false;
    }
  }
  std::string why;
  if (o->record_width != 0 && !recorder::RecordableSize(o->record_path, o->record_width, o->record_height, &why)) {
    *error = "--size: " + why;
    return false;
  }
  return true;
}
