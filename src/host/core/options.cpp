/*
 * Turns the command line into an Options and writes the usage texts, both from one table of rows.
 * Parse looks each argument up in kOptions and lets the row's setter check the value and store it.
 * Once the last argument is read it holds the result against kRequirements and the recorded
 * format's sizes, so options that depend on each other may come in either order. The first failure
 * ends the parse with a message, which ParseOptions escapes and shortens for the caller; the
 * Options may be partly filled by then. MakeUsage walks the same rows, so a new row is parsed and
 * documented at once.
 */
#include "host/core/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "host/core/defaults.h"
#include "host/core/record_format.h"
#include "host/shared/keys.h"
#include "host/shared/printable.h"

namespace {

// One option of the command line. A flag has no value; an option with a value is
// either a whole number in [min, max] (what says what it counts, for the message)
// or a text its own parser reads.
struct OptionRow {
  // Rows hold views, not strings. Literals last for the whole run; the composed help texts must be
  // objects that do too.
  std::string_view name;
  std::string_view value;  // the value's name in the usage; empty for a flag
  std::string_view help;
  std::string_view more;  // what the full usage adds
  // Each row sets exactly one of the three setters. Parse tests this one first and then takes no
  // value; Apply tests set_text and otherwise calls set_number unchecked, so a row with none of
  // them would call a null pointer.
  void (*set_flag)(Options*) = nullptr;
  // Both ends are allowed values. They matter only to rows with set_number, as the setters narrow
  // the number without a check of their own.
  int64_t min = 0, max = 0;  // 64 bits: long is 32 in WebAssembly, too few for a seed
  std::string_view what;  // "a number", "a number of KB"...
  std::string_view word;  // a word the number may be given as ("native"), and its number
  int64_t word_number = 0;
  void (*set_number)(Options*, int64_t) = nullptr;
  // On false the setter has written the whole message, option name included; Apply passes it on as
  // it is.
  bool (*set_text)(Options*, const std::string& value, std::string* error) = nullptr;
};

// Decimal digits alone (a minus first where the range has negative numbers): no
// spaces, no plus, no hexadecimal.
bool PlainNumber(const std::string& text, bool negative_allowed) {
  // For "-5" the digits are looked for from index 1. A lone "-" has size 1, which is not greater
  // than 1, and an empty text has size 0, not greater than 0, so both are refused.
  const size_t first = negative_allowed && !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos;
}

// Writes *out only on success, so a caller may leave a default in it. PlainNumber goes first
// because strtoll by itself would take leading spaces and a plus.
bool ParseInt(const std::string& text, int64_t min, int64_t max, int64_t* out) {
  if (!PlainNumber(text, min < 0)) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for this number's.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // A number too long for 64 bits is caught by errno, one that merely leaves the option's range by
  // the comparisons: 4294967296 for --seed parses well but is one above its max.
  if (errno || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseKeys(const std::string& list, std::vector<ScriptedKey>* keys, std::string* error) {
  size_t start = 0;
  // start may equal the size: after a trailing comma, or for an empty list, substr then gives an
  // empty item, which has no @ and is refused. The last good item leaves by the break.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t at = item.find('@');
    if (at == std::string::npos) {
      *error = "--keys: '" + item + "' is not NAME@SECONDS";
      return false;
    }
    ScriptedKey key{ScanCodeForName(item.substr(0, at)), 0, kDefaultKeyHoldNs};
    // The code 0 stands for a name that is not known, so no real key may have it.
    if (key.code == 0) {
      *error = "--keys: unknown key '" + item.substr(0, at) + "'";
      return false;
    }
    std::string when = item.substr(at + 1);
    size_t plus = when.find('+');
    // Without a + the position is npos and substr takes the whole text as the time; hold_ns then
    // keeps the default it was built with.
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

// Gives seconds since midnight: "13:05:00" is 13 * 3600 + 5 * 60 = 47100. The largest result is
// 86399, and *seconds is untouched on failure.
bool ParseTimeOfDay(const std::string& text, int* seconds) {
  int h, m, s;
  char tail;
  // One or two digits each, nothing else (sscanf alone takes " 1" and "+1").
  if (text.size() > 8 || text.find_first_not_of("0123456789:") != std::string::npos) return false;
  // The trailing %c is there to fail: "1:2:345" reads 34 as the seconds and then 5 into tail,
  // which makes four items, not three. Fewer than three means a part is missing or too long, as in
  // "123:4:5".
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

// A time, a length or the name of one of the show's scenes, which are known before any run.
bool ParseKnownWhen(const std::string& text, When* when) {
  // Both conditions are needed: ParseWhen can accept a text as a scene name that the show does not
  // have. On false *when may already be filled, which SetScreenshot uses to name the unknown
  // scene.
  return ParseWhen(text, when) &&
         (when->scene.empty() || std::find(SceneNames().begin(), SceneNames().end(), when->scene) != SceneNames().end());
}

// Compares the last four characters without regard to case, so "A.PNG" passes. A shorter path
// gives an empty extension, since its size minus 4 would wrap around.
bool EndsWithPng(const std::string& path) {
  std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  // tolower is undefined for negative values, which a plain char can have in a non-ASCII path;
  // hence the cast to unsigned char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

// Takes TIME=FILE.png or SCENE=FILE.png and appends one Screenshot, so the option may be repeated.
// The shot is pushed only after every check, and a refused value adds nothing.
bool SetScreenshot(Options* o, const std::string& v, std::string* error) {
  size_t eq = v.find('=');
  Screenshot shot;
  When when;
  // The split is at the first =, so the file name may contain more of them. With no = this is the
  // whole value, which is refused below.
  const std::string at = v.substr(0, eq);
  // This case comes first only for its better message: a well-formed value with an unknown scene
  // is told which scenes there are, where the general check below would call the whole form wrong.
  if (eq != std::string::npos && ParseWhen(at, &when) && !when.scene.empty() && !ParseKnownWhen(at, &when)) {
    *error = "--screenshot: '" + v + "': the show has no scene '" + when.scene + "' (" + SceneNameList() + ")";
    return false;
  }
  // Also refuses an empty file name, as in "100=", and a length after the start such as "+10",
  // which has a meaning only for --end. This call of ParseWhen fills the when that the shot is
  // made from.
  if (eq == std::string::npos || eq + 1 >= v.size() || !ParseWhen(at, &when) || when.after) {
    *error = "--screenshot: '" + v + "' is not TIME=FILE.png or SCENE=FILE.png (100=a.png, m100.19=a.png, voxel=a.png)";
    return false;
  }
  // A scene has no time yet, so at_ns is 0 there and shot.scene is what tells the two apart; 0
  // alone can also be a real time.
  shot.at_ns = when.at.value_or(0);
  shot.scene = when.scene;
  shot.machine = when.machine;
  shot.when = when.text;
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
  // time_of_day_s is optional, so "00:00:00" is stored as a given 0 and not mistaken for an option
  // left out.
  o->time_of_day_s = s;
  return true;
}

// Shared by --start and --end. The option's name is used for the message and also decides whether
// a length after the start is accepted. *out is set only on success.
bool SetWhen(const char* option, std::optional<When>* out, const std::string& v, std::string* error) {
  When when;
  // The view makes this a comparison of characters; two const char* would compare addresses.
  const bool end = std::string_view(option) == "--end";
  if (!ParseKnownWhen(v, &when) || (when.after && !end)) {
    *error = std::string(option) + ": '" + v + "' is not a time (100, 1:40.5, m100.19)" +
             (end ? ", a length after the start (+10)" : "") + " or a scene's name (" + SceneNameList() + ")";
    return false;
  }
  *out = when;
  return true;
}

// What sizes are allowed depends on what is recorded: checked once --record is known.
bool SetSize(Options* o, const std::string& v, std::string* error) {
  // Only the form is checked here: "640x400" becomes 640 and 400, both above 0. Parse later asks
  // VideoSizeFits whether the format can take them.
  int width, height;
  char tail;
  const size_t x = v.find('x');
  // PlainNumber keeps out the signs and spaces that sscanf would accept. The width of five digits
  // keeps the numbers within an int: in "100000x400" the sixth digit stands where the x should be,
  // and a sixth digit of the height lands in tail, so neither gives a count of 2.
  if (x == std::string::npos || !PlainNumber(v.substr(0, x), false) || !PlainNumber(v.substr(x + 1), false) ||
      std::sscanf(v.c_str(), "%5dx%5d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0) {
    *error = "--size: '" + v + "' is not a width and height (640x400)";
    return false;
  }
  o->record_width = width;
  o->record_height = height;
  return true;
}

// A later --record replaces an earlier one. Parse relies on this check: it dereferences
// RecordFormatForPath of the stored path without testing it, so a path of no known format must not
// get past here.
bool SetRecord(Options* o, const std::string& v, std::string* error) {
  o->record_path = v;
  if (!RecordFormatForPath(v)) {
    *error = "--record: '" + v + "' does not end in .mp4, .mkv, .gif, .webp or .apng";
    return false;
  }
  return true;
}

// The help texts that name a limit or a default.
const std::string kScaleHelp = "a window of N x " + SizeText(kWindowUnit) + ", 1 to " +
                               std::to_string(kMaxWindowScale) + " (default " + std::to_string(kDefaultWindowScale) +
                               ": " +
                               SizeText({kWindowUnit.width * kDefaultWindowScale, kWindowUnit.height * kDefaultWindowScale}) +
                               ")";
// The rows of kOptions only view these strings, and objects at file level are initialised in the
// order they are defined. They must therefore stand above kOptions, or the rows would view strings
// not yet built.
const std::string kMemoryHelp = "free conventional memory for DOS (default " + std::to_string(kDefaultMemoryKb) + ")";
const std::string kFpsHelp = "with --record: frames a second (.mp4: " + std::to_string(kDefaultMp4Fps) + ")";
const std::string kFpsMore = "1 to " + std::to_string(kMaxRecordFps) +
                             ", each the display frame on the screen at its time, or native: every display frame, "
                             "70.086 a second (the .mkv's default).";
// MakeUsage puts a full stop and a space between help and more, so a text for more starts as a new
// sentence and ends with its own stop. The sizes come from the constants, to follow them when they
// change.
const std::string kRecordMore =
    "A .mp4 is " + SizeText(kDefaultMp4Size) + " at " + std::to_string(kDefaultMp4Fps) +
    " frames a second; a .mkv lossless FFV1 and FLAC, the VGA's " + SizeText(kScanOutSize) +
    " scan-out shown at 4:3, every display frame. No set-up screens: the file starts with the show. Written as "
    "NAME.partial.EXT and renamed when closed whole; a progress line on a terminal and a summary at the end. "
    "A clip to share a moment, .gif, .webp (lossless) or .apng: every frame the picture changed, each as "
    "long as it was shown, looping, no sound; a GIF " + SizeText(kDefaultGifSize) + ", the others " +
    SizeText(kDefaultClipSize) + " unless told.";
const std::string kSizeHelp = "size: .mp4 " + SizeText(kDefaultMp4Size) + ", clips " + SizeText(kDefaultClipSize) +
                              " (GIF " + SizeText(kDefaultGifSize) + ")";
// A piece of kSizeMore, which appends it after a sentence; hence the leading space, and hence its
// place above kSizeMore.
const std::string kClipSizeMore = " A clip's is " + SizeText(kClipPicture) + " times whole numbers across and "
                                  "down, 1 to " + std::to_string(kMaxClipFactor) + ": " +
                                  SizeText(kDefaultClipSize) + " (a GIF " + SizeText(kDefaultGifSize) +
                                  "), or 1600x1200, the 4:3 picture in square pixels.";
const std::string kSizeMore = "Even, from " + SizeText(kMinVideoSize) + " to " + SizeText(kMaxVideoSize) +
                              "; the 4:3 picture as large as fits, centred, each pixel the VGA pixel it falls in. "
                              "A .mkv is the " + SizeText(kScanOutSize) + " scan-out unless told, at most 1280x960." +
                              kClipSizeMore;

// The options, in the order the usage gives them. help is the usage's line (at
// most 53 columns, so that the usage fits in 80); more, if any, is what the full
// usage (--help-all, which the manual page sets out) adds.
const std::array kOptions = {
    OptionRow{.name = "--headless", .help = "no window, no sound device; as fast as it computes",
              .more = "Machine time runs as fast as the show can be computed (about 440 times real time), "
                      "or with --realtime at the wall clock's pace. Without a display the program says so "
                      "and runs headless.",
              .set_flag = [](Options* o) { o->headless = true; }},
    OptionRow{.name = "--realtime", .help = "with --headless: at the wall clock's pace",
              .set_flag = [](Options* o) { o->realtime = true; }},
    OptionRow{.name = "--scale", .value = "N", .help = kScaleHelp,
              .more = "Made smaller to fit the desktop, with a note when N was asked for.",
              .min = 1, .max = kMaxWindowScale, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->scale = static_cast<int>(n); }},
    OptionRow{.name = "--fullscreen", .help = "start in full screen (Alt+Enter or F11 toggles it)",
              .set_flag = [](Options* o) { o->fullscreen = true; }},
    OptionRow{.name = "--inside", .help = "open the study view beside the picture (I toggles it)",
              .more = "The music as a tracker shows it, the palette, the machine's port accesses in the "
                      "frame on the screen and the scene's own buffers, in step with the show; it changes "
                      "nothing the show computes, shows or sounds.",
              .set_flag = [](Options* o) { o->inside = true; }},
    OptionRow{.name = "--no-setup", .help = "no sound set-up screens: the remembered sound",
              .more = "The sound confirmed last time, or the detected one; as with --record, or without "
                      "a terminal.",
              .set_flag = [](Options* o) { o->no_setup = true; }},
    OptionRow{.name = "--sound", .value = "NAME|none", .help = "the sound output, as \"Select Sound Card\" lists it",
              .more = "Or none for silence. The set-up screens start from it; a name the system does not "
                      "have is refused with the list of those it has.",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                // An empty Options::sound means that none was asked for, so an empty value stored
                // here would pass for the remembered or detected output.
                if (v.empty()) {
                  *e = "--sound: an output's name, or none";
                  return false;
                }
                o->sound = v;
                return true;
              }},
    OptionRow{.name = "--volume", .value = "0..100", .help = "the loudness heard, in percent (default 100)",
              .more = "M in the window mutes and unmutes; a recording keeps the show's own level.",
              .min = 0, .max = 100, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->volume_percent = static_cast<int>(n); }},
    OptionRow{.name = "--start", .value = "WHEN", .help = "start at WHEN: a time or a scene (see Times)",
              .more = "The display frame on the screen then, or the first after a scene begins; in the "
                      "window after the set-up screens. With --record the file's time 0 is that frame's "
                      "start.",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                // The option's name is passed on because SetWhen needs it for the message and to
                // refuse the +SECONDS form here.
                return SetWhen("--start", &o->start, v, e);
              }},
    OptionRow{.name = "--end", .value = "WHEN", .help = "end at WHEN, or +SECONDS after the start",
              .more = "A time or a scene as for --start, or +SECONDS, that long after the start (or the "
                      "show's first frame); with --record the file ends there. An end not after the start, "
                      "or a start or end past the show's end, is refused.",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                return SetWhen("--end", &o->end, v, e);
              }},
    OptionRow{.name = "--screenshot", .value = "T=FILE.png", .help = "the picture at time T (or a scene's start) as a PNG",
              .more = "The picture on the screen at T in its colours, 320x200 (a frame's even scan lines), an "
                      "indexed PNG; repeatable. T is a time (see Times), or a scene: its first display frame, "
                      "as for --start.",
              .set_text = SetScreenshot},
    OptionRow{.name = "--record", .value = "FILE", .help = "to FILE.mp4 or .mkv; a clip: .gif, .webp, .apng",
              .more = kRecordMore, .set_text = SetRecord},
    OptionRow{.name = "--fps", .value = "N|native", .help = kFpsHelp, .more = kFpsMore,
              .min = 1, .max = kMaxRecordFps, .what = "a number of frames a second", .word = "native",
              .word_number = kNativeFps,
              .set_number = [](Options* o, int64_t n) { o->record_fps = static_cast<int>(n); }},
    OptionRow{.name = "--size", .value = "WxH", .help = kSizeHelp, .more = kSizeMore, .set_text = SetSize},
    OptionRow{.name = "--sheet", .value = "FILE.png", .help = "a contact sheet of --start to --end",
              .more = "12 frames evenly over the span (the whole show without --start and --end), 320x200 "
                      "each, four across, with their show times under them in the show's own font.",
              .set_text = [](Options* o, const std::string& v, std::string* e) {
                // The name is checked while parsing, so a wrong one is reported before the show
                // runs.
                if (!EndsWithPng(v)) {
                  *e = "--sheet: '" + v + "' is not named .png";
                  return false;
                }
                o->sheet_path = v;
                return true;
              }},
    OptionRow{.name = "--trace", .value = "FILE", .help = "the run's events as JSON lines",
              .more = "One line an event: scene (name, begin or end), present, sync (clock), position "
                      "(pos, row), seek (from, to), exit (code); each with t, machine seconds, and once "
                      "the show has begun show, show seconds.",
              .set_text = [](Options* o, const std::string& v, std::string* error) {
                // An empty trace_path is what Options holds without --trace; accepting '' would
                // make the option vanish without a word.
                if (v.empty()) {
                  *error = "--trace: '' names no file";
                  return false;
                }
                o->trace_path = v;
                return true;
              }},
    OptionRow{.name = "--keys", .value = "LIST", .help = "keys for the PC, each NAME@MACHINE-SECONDS[+HOLD]",
              .more = "In machine time, as the trace's t: the keys script the machine itself, set-up "
                      "screens included. Commas between them, each held 0.1 s unless +HOLD says "
                      "(esc@12.5,space@20+1); the names are listed below.",
              .set_text = [](Options* o, const std::string& v, std::string* e) { return ParseKeys(v, &o->keys, e); }},
    OptionRow{.name = "--seed", .value = "N", .help = "the random generator's seed (default: the time)",
              .more = "With --time-of-day, two runs are the same to the pixel and the sample.",
              .min = 0, .max = 4294967295L, .what = "a number",
              .set_number = [](Options* o, int64_t n) { o->seed = static_cast<uint32_t>(n); }},
    OptionRow{.name = "--time-of-day", .value = "HH:MM:SS", .help = "the BIOS clock at start",
              .set_text = SetTimeOfDay},
    OptionRow{.name = "--memory", .value = "KB", .help = kMemoryHelp,
              .min = 0, .max = kMaxMemoryKb, .what = "a number of KB",
              .set_number = [](Options* o, int64_t n) { o->memory_kb = static_cast<int>(n); }},
    OptionRow{.name = "--data", .value = "DIR", .help = "the folder of moltra.dat and vexa.s3m",
              .more = "Without it they are looked for beside the program, in ../share/moltra from it and "
                      "in the current folder.",
              .set_text = [](Options* o, const std::string& v, std::string* error) {
                // Empty means "look for the files" in Options, so '' has to be refused here; the
                // current folder is asked for with a dot.
                if (v.empty()) {
                  *error = "--data: '' names no folder (--data . is the current one)";
                  return false;
                }
                o->data_folder = v;
                return true;
              }},
    OptionRow{.name = "--help", .help = "this text", .set_flag = [](Options* o) { o->help = true; }},
    OptionRow{.name = "--help-all", .help = "all of it: the options at length, keys, exit codes",
              .set_flag = [](Options* o) { o->help_all = true; }},
    OptionRow{.name = "--version", .help = "the version", .set_flag = [](Options* o) { o->version = true; }},
};

// Short names of rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kAliases = {{{"-h", "--help"}}};

// Options that only mean something together with another.
struct Requirement {
  // Tells from the Options alone whether the rule applies, as Parse keeps no record of what was
  // typed. An option set to its default is thus not seen: --volume 100 passes with --headless,
  // --volume 50 does not.
  bool (*given)(const Options&);
  // Called only when given is true, and may rely on that: the rule for --end dereferences two
  // optionals that its given has tested.
  bool (*holds)(const Options&);
  std::string_view message;
};
// Checked in this order, and the first broken rule gives the message. --fps without --record
// therefore hears that it needs --record before the rule about clips is reached.
const std::array kRequirements = {
    Requirement{[](const Options& o) { return o.record_fps != 0; },
                [](const Options& o) { return !o.record_path.empty(); }, "--fps goes with --record"},
    Requirement{[](const Options& o) {
                  // Only two times on the same clock can be compared before a run. --start 100
                  // --end 60 is refused here, and so are equal times; a scene's name, or a show
                  // time against a machine time such as m100, passes this rule.
                  return o.start && o.end && o.start->at && o.end->at && o.start->machine == o.end->machine;
                },
                [](const Options& o) { return *o.end->at > *o.start->at; }, "--end is not after --start"},
    Requirement{[](const Options& o) { return o.record_fps != 0; },
                [](const Options& o) {
                  // With no known format the rule holds, since the missing --record is another
                  // rule's business.
                  const std::optional<RecordFormat> f = RecordFormatForPath(o.record_path);
                  return !f || !IsClip(*f);
                },
                "--fps does not go with a clip, which takes every frame the picture changes"},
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

// Names match whole and with their case, so neither an abbreviation nor "--size=640x400" is found.
// The result points into kOptions and stays valid for the whole run; null means no such option.
const OptionRow* FindOption(std::string_view arg) {
  for (const auto& [alias, name] : kAliases) {
    // An alias is replaced by its row's name and then looked up like any other, so it needs no row
    // and does not show in the list of options.
    if (arg == alias) arg = name;
  }
  for (const OptionRow& row : kOptions) {
    if (row.name == arg) return &row;
  }
  return nullptr;
}

// For rows with a value only; Parse has dealt with the flags. A text goes to the row's own parser,
// a number through the word and range checks here.
bool Apply(const OptionRow& row, const std::string& v, Options* o, std::string* error) {
  if (row.set_text) return row.set_text(o, v, error);
  // n starts as the word's number and stays so when the word was typed, because ParseInt is then
  // skipped: "native" for --fps hands kNativeFps to the setter, "30" hands it 30, and "0" is
  // refused as below the row's min of 1.
  int64_t n = row.word_number;
  if ((row.word.empty() || v != row.word) && !ParseInt(v, row.min, row.max, &n)) {
    *error = std::string(row.name) + ": '" + v + "' is not " + std::string(row.what) + " from " +
             std::to_string(row.min) + " to " + std::to_string(row.max) +
             (row.word.empty() ? "" : " or " + std::string(row.word));
    return false;
  }
  // The setters cast n to int or uint32_t; the range check above is what keeps the cast from
  // losing anything. The word's number is not range-checked.
  row.set_number(o, n);
  return true;
}

// Where the show's scenes begin, in show time, as every run learns them (the
// tests hold a run to it): for the usage, which is read before any run.
struct SceneStartRow {
  std::string_view name;
  int seconds;  // the whole second it begins in
};
// SceneList prints the rows in this order, so they are kept by rising start.
constexpr std::array kSceneStarts = {
    SceneStartRow{"title", 0},      SceneStartRow{"plane", 20},  SceneStartRow{"mirror", 34},
    SceneStartRow{"zoom", 52},      SceneStartRow{"greetings", 68}, SceneStartRow{"voxel", 100},
    SceneStartRow{"warp", 124},     SceneStartRow{"credits", 135}, SceneStartRow{"finale", 157},
};
constexpr std::string_view kShowLength = "2:53.6";

constexpr size_t kUsageWidth = 80;
// The column where the help begins, counted from 0; it leaves 80 - 27 = 53 columns for a line of
// help.
constexpr size_t kHelpColumn = 27;

// Words laid out in lines of at most kUsageWidth columns, each line after the
// first starting at indent.
std::string Wrap(std::string_view text, size_t indent, size_t first_column = 0) {
  std::string out;
  // first_column tells how much of the first line the caller has already written; that text is not
  // in out. MakeUsage passes the length of the option's name and padding.
  size_t column = first_column;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the space before the word: at column 70 a word of 9 letters ends at 80 and fits,
    // one of 10 goes to the next line. At the indent itself there is no break, so a word too long
    // for any line stands alone on one and runs over instead of looping.
    if (column > indent && column + 1 + word.size() > kUsageWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent || (column == indent && !out.empty() && out.back() != ' ')) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out + "\n";
}

std::string SceneList() {
  std::string list;
  for (const SceneStartRow& scene : kSceneStarts) {
    char start[16];
    // Minutes and two-digit seconds, the form --start reads: 68 becomes 1:08 and 157 becomes 2:37.
    std::snprintf(start, sizeof start, "%d:%02d", scene.seconds / 60, scene.seconds % 60);
    list += std::string(list.empty() ? "" : ", ") + std::string(scene.name) + " " + start;
  }
  return list + "; the show ends at " + std::string(kShowLength);
}

// Builds the short usage or the full one from the same rows. The short one puts each option's help
// on one line and returns early with a summary of the keys; the full one adds each row's more,
// wrapped, and goes on to the key, set-up and exit code sections.
std::string MakeUsage(bool full) {
  std::string text =
      "Usage: moltra [OPTION]...\n"
      "Plays moltra, a three-minute VGA demo by VELDORAM, in a window with its music.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    if (full && row.name == "--help-all") continue;
    std::string left = "  " + std::string(row.name);
    if (!row.value.empty()) left += " " + std::string(row.value);
    // Pads to the help column only if at least two spaces remain between the two. "  --screenshot
    // T=FILE.png" is 25 long and just fits; a longer one gets two spaces, and its help starts
    // further right.
    left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : "  ";
    std::string help(row.help);
    if (full && !row.more.empty()) help += ". " + std::string(row.more);
    // The short form is not wrapped, so a help text over 53 columns would make its line wider than
    // 80.
    text += left + (full ? Wrap(help, kHelpColumn, left.size()) : help + "\n");
  }
  text += "\n";
  text += Wrap("Times are show time, counted from the show's first picture after the sound set-up "
               "screens, the same moment in every run: seconds (100, 1:40.5); machine seconds, as a "
               "trace's t, with an m (m100.19); or a scene, where it begins: " + SceneList() + ".", 0);
  if (!full) {
    text +=
        "\n"
        "Keys in the window: Space pause, . next frame, Left and Right 5 s (Shift: 30 s),\n"
        "Page Up and Page Down a scene, Home the start, End the last second, M mute,\n"
        "F11 or Alt+Enter full screen, F12 save the picture, Esc end.\n"
        "\n"
        "Exit status: 0 at the show's end or Esc, 64 for a bad command line. The whole\n"
        "story (the other codes, the set-up screens, --keys): moltra --help-all, or\n"
        "man moltra.\n";
    return text;
  }
  text +=
      "\n"
      "Keys in the window (the emulated PC never sees them):\n"
      "  Space                    pause, or go on\n"
      "  .  ,                     while paused: the next display frame, the one before\n"
      "  I                        the study view: music, palette, machine, scene\n"
      "  Left, Right              5 s back, 5 s on (with Shift: 30 s)\n"
      "  Page Up, Page Down       this scene's start (or the one before), the next's\n"
      "  Home, End                the start of the show; its last second\n"
      "  M                        mute the sound heard, and unmute it\n"
      "  Alt+Enter, F11           full screen on and off\n"
      "  F12                      the picture as a " + SizeText(kWindowPictureSize) + " PNG in the Pictures folder\n"
      "  Esc                      end the show (paused or seeking: at once)\n"
      "A seek back replays the run from power-on, in well under a second; while\n"
      "recording the keys do nothing.\n"
      "\n";
  text += Wrap("The sound set-up screens come first on a terminal (not when recording, not with "
               "--no-setup, not without a terminal), on the terminal's alternate screen: \"Select Sound "
               "Card\" (the system's outputs, or No Sound), then the mixing rate and the output mode. "
               "Arrows, Page Up, Page Down, Home and End move, Enter confirms, Esc cancels them and the "
               "show goes on with what was confirmed. A choice confirmed to the end is remembered in "
               "$XDG_CONFIG_HOME/moltra/sound.conf (~/.config/moltra/sound.conf) and is where they start "
               "next time.", 0);
  // KeyNames supplies the list, so this text needs no edit when a key is added there.
  text += "\n" + Wrap("Key names for --keys: " + KeyNames() + ".", 0);
  text +=
      "\n"
      "Exit codes:\n"
      "  0                        the show ended, Esc, or the window closed\n"
      "  1                        the module player failed (\"MIDAS Error: ...\"), or a\n"
      "                           recording, trace or screenshot could not be written\n"
      "  2, 3, 4, 5, 100          reading moltra.dat failed (\"Runtime error NNN\")\n"
      "  8                        not enough memory (\"Not enough memory.\")\n"
      "  13                       the font in moltra.dat breaks the font's limits\n"
      "  64                       a bad command line, or an output that is an input\n"
      "  128 + N                  ended by signal N (SIGINT 130, SIGTERM 143, SIGHUP\n"
      "                           129, SIGQUIT 131); 141 when the output's reader quit\n";
  return text;
}

}  // namespace


// Built on the first call and kept, so the pointer stays valid until the program ends and must not
// be freed.
const char* UsageText() {
  static const std::string usage = MakeUsage(false);
  return usage.c_str();
}

// A string of its own, kept like the short one; asking for either leaves the other's pointer
// alone.
const char* FullUsageText() {
  static const std::string usage = MakeUsage(true);
  return usage.c_str();
}

namespace {

// Fills o as it reads, so after false it holds whatever came before the fault. A repeated option
// replaces its value, except for --keys and --screenshot, which add to their lists. --help and
// --version only set a flag here: a bad option after them still fails the parse.
bool Parse(int argc, char** argv, Options* o, std::string* error) {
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
    // Needed before argv[++i] below, which would otherwise go past the arguments when the last one
    // is an option that wants a value.
    if (i + 1 >= argc) {
      *error = std::string(arg) + " needs a value";
      return false;
    }
    // The next argument is the value whatever it looks like, so a value may begin with a dash; the
    // ++i keeps the loop from reading it again as an option.
    if (!Apply(*row, argv[++i], o, error)) return false;
  }
  // Runs after the loop because a rule looks at two options: --fps 30 --record a.mp4 has no record
  // path yet when --fps is read.
  for (const Requirement& r : kRequirements) {
    if (r.given(*o) && !r.holds(*o)) {
      *error = std::string(r.message);
      return false;
    }
  }
  std::string why;
  // The dereference relies on two earlier steps: the rule that --size goes with --record has held,
  // so the path is not empty, and SetRecord has accepted that path's format. Move this check above
  // the rules and --size alone would dereference an empty optional.
  if (o->record_width != 0 &&
      !VideoSizeFits(*RecordFormatForPath(o->record_path), {o->record_width, o->record_height}, &why)) {
    *error = "--size: " + why;
    return false;
  }
  return true;
}

// A message quotes what was typed: its control characters escaped, and a value of
// many kilobytes cut to its ends.
std::string Said(const std::string& message) {
  constexpr size_t kLongest = 300, kHead = 200, kTail = 80;
  // Escaping comes before measuring, as an escaped character takes more room than the one typed.
  const std::string shown = Printable(message);
  if (shown.size() <= kLongest) return shown;
  // A message of 5000 characters comes out as 200 + 3 + 80 = 283. The head keeps the option's name
  // and the tail the reason, which the messages put after the quoted value.
  return shown.substr(0, kHead) + "..." + shown.substr(shown.size() - kTail);
}

}  // namespace

// The one way in for callers, and the one place where messages are escaped and shortened, so the
// setters may quote a value as it was typed. On success *error is left alone.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  if (Parse(argc, argv, o, error)) return true;
  *error = Said(*error);
  return false;
}
