// The command line: what each option sets, and the message for each bad value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "host/core/defaults.h"
#include "host/core/options.h"
#include "host/core/record_format.h"

namespace {

// Turns a list of strings into the argc and argv that ParseOptions takes. The list is taken by
// value, so the pointers into it last only until this returns. Options must therefore hold its own
// copies of any text it keeps, as the tests read the paths afterwards.
bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  // The program's name fills argv[0], so args holds only what follows it on a command line.
  std::vector<char*> argv = {const_cast<char*>("moltra")};
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// One command line that must be refused, without the program's name, and the complete message
// expected for it.
struct BadLine {
  std::vector<std::string> args;
  std::string message;
};

// GoogleTest finds this by argument type and uses it to show the failing case as the command line
// that was typed.
void PrintTo(const BadLine& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

class BadOptions : public testing::TestWithParam<BadLine> {};

// The message is compared whole, so any change of wording, limits or scene names in the parser has
// to be made in the table below too.
TEST_P(BadOptions, AreRefusedWithTheirMessage) {
  Options o;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().args, &o, &error));
  EXPECT_EQ(error, GetParam().message);
}

// Many values sit just past a limit: scale 9, seed 4294967296 (2^32), memory 577. Others fail on a
// combination, whichever option comes first. For a .gif, 640x480 fails because 480 / 200 is 2.4;
// for a .webp, 2880x200 needs a factor of 9. 1600x1200 is even and in range, but its 1920000
// pixels exceed the .mkv limit of 1228800. In the last case the kept text is 16 + 184 = 200
// characters before the dots and 79 + 1 = 80 after.
INSTANTIATE_TEST_SUITE_P(
    Messages, BadOptions,
    testing::Values(
        BadLine{{"--bogus"}, "unknown option '--bogus'"},
        BadLine{{"--scale"}, "--scale needs a value"},
        BadLine{{"--scale", "9"}, "--scale: '9' is not a number from 1 to 8"},
        BadLine{{"--seed", "-1"}, "--seed: '-1' is not a number from 0 to 4294967295"},
        BadLine{{"--seed", "4294967296"}, "--seed: '4294967296' is not a number from 0 to 4294967295"},
        BadLine{{"--memory", "577"}, "--memory: '577' is not a number of KB from 0 to 576"},
        BadLine{{"--memory", "1e3"}, "--memory: '1e3' is not a number of KB from 0 to 576"},
        BadLine{{"--record", "a.mp4", "--fps", "0"},
                "--fps: '0' is not a number of frames a second from 1 to 240 or native"},
        BadLine{{"--record", "a.mp4", "--fps", "Native"},
                "--fps: 'Native' is not a number of frames a second from 1 to 240 or native"},
        BadLine{{"--record", "a.mp4", "--size", "641x480"},
                "--size: 641x480 is not an even width and height from 320x240 to 3840x2880"},
        BadLine{{"--record", "a.mp4", "--size", "640x"}, "--size: '640x' is not a width and height (640x400)"},
        BadLine{{"--record", "a.mp4", "--size", "0x400"}, "--size: '0x400' is not a width and height (640x400)"},
        BadLine{{"--record", "a.mp4", "--size", "3842x2880"},
                "--size: 3842x2880 is not an even width and height from 320x240 to 3840x2880"},
        BadLine{{"--record", "a.gif", "--size", "640x480"},
                "--size: 640x480 is not the 320x200 picture enlarged by whole factors of 1 to 8 across and down "
                "(320x200, 640x400, 1600x1200, ...)"},
        BadLine{{"--record", "a.webp", "--size", "2880x200"},
                "--size: 2880x200 is not the 320x200 picture enlarged by whole factors of 1 to 8 across and down "
                "(320x200, 640x400, 1600x1200, ...)"},
        BadLine{{"--record", "a.apng", "--fps", "30"},
                "--fps does not go with a clip, which takes every frame the picture changes"},
        BadLine{{"--start", "+5"}, "--start: '+5' is not a time (100, 1:40.5, m100.19) or a scene's name (title, plane, "
                "mirror, zoom, greetings, voxel, warp, credits, finale)"},
        BadLine{{"--end", "+0"},
                "--end: '+0' is not a time (100, 1:40.5, m100.19), a length after the start (+10) or a "
                "scene's name (title, plane, mirror, zoom, greetings, voxel, warp, credits, finale)"},
        BadLine{{"--end", "++1"},
                "--end: '++1' is not a time (100, 1:40.5, m100.19), a length after the start (+10) or a "
                "scene's name (title, plane, mirror, zoom, greetings, voxel, warp, credits, finale)"},
        BadLine{{"--end", "+-1"},
                "--end: '+-1' is not a time (100, 1:40.5, m100.19), a length after the start (+10) or a "
                "scene's name (title, plane, mirror, zoom, greetings, voxel, warp, credits, finale)"},
        BadLine{{"--sheet", "s.jpg"}, "--sheet: 's.jpg' is not named .png"},
        BadLine{{"--record", "a.mkv", "--size", "1600x1200"},
                "--size: 1600x1200 is too large for a lossless .mkv, whose encoder keeps about 148 bytes a pixel: "
                "at most 1228800 pixels (1280x960)"},
        BadLine{{"--size", "640x480"}, "--size goes with --record"},
        BadLine{{"--headless", "--scale", "4"}, "--scale goes with a window; --headless has none"},
        BadLine{{"--fullscreen", "--headless"}, "--fullscreen goes with a window; --headless has none"},
        BadLine{{"--headless", "--sound", "Speakers"}, "--sound goes with a window; --headless has no sound output"},
        BadLine{{"--headless", "--volume", "50"}, "--volume goes with a window; --headless has no sound output"},
        BadLine{{"--realtime"}, "--realtime goes with --headless (a window always keeps to the wall clock)"},
        BadLine{{"--fps", "30"}, "--fps goes with --record"},
        BadLine{{"--record", "show.avi"}, "--record: 'show.avi' does not end in .mp4, .mkv, .gif, .webp or .apng"},
        BadLine{{"--time-of-day", "24:00:00"}, "--time-of-day: '24:00:00' is not HH:MM:SS"},
        BadLine{{"--time-of-day", "12:00:00x"}, "--time-of-day: '12:00:00x' is not HH:MM:SS"},
        BadLine{{"--screenshot", "5"}, "--screenshot: '5' is not TIME=FILE.png or SCENE=FILE.png (100=a.png, m100.19=a.png, voxel=a.png)"},
        BadLine{{"--screenshot", "-1=a.png"}, "--screenshot: '-1=a.png' is not TIME=FILE.png or SCENE=FILE.png (100=a.png, m100.19=a.png, voxel=a.png)"},
        BadLine{{"--screenshot", "5=x.jpg"}, "--screenshot: 'x.jpg' does not end in .png (a screenshot is a PNG)"},
        BadLine{{"--volume", "101"}, "--volume: '101' is not a number from 0 to 100"},
        BadLine{{"--sound", ""}, "--sound: an output's name, or none"},
        BadLine{{"--keys", "esc"}, "--keys: 'esc' is not NAME@SECONDS"},
        BadLine{{"--keys", "esc@1,nokey@2"}, "--keys: unknown key 'nokey'"},
        BadLine{{"--keys", "esc@1+x"}, "--keys: bad time in 'esc@1+x'"},
        BadLine{{"--data", ""}, "--data: '' names no folder (--data . is the current one)"},
        BadLine{{"--trace", ""}, "--trace: '' names no file"},
        // What was typed is quoted with its control characters escaped, a huge value cut.
        BadLine{{"--seed", "1\n--end\x1b[2J"}, "--seed: '1\\x0A--end\\x1B[2J' is not a number from 0 to 4294967295"},
        BadLine{{std::string(100000, 'x')}, "unknown option '" + std::string(184, 'x') + "..." + std::string(79, 'x') + "'"}));

// Three lines are parsed, each into its own Options, so no value can carry over from one to the
// next.
TEST(Options, EachOptionSetsWhatItNames) {
  Options o;
  std::string error;
  // Takes limits that must still be accepted: the largest 32-bit seed, no memory at all and the
  // last second of the day. Asking for help and the version does not stop the other options from
  // being set.
  ASSERT_TRUE(Parse({"--headless", "--realtime", "--seed", "4294967295", "--memory", "0", "--time-of-day",
                     "23:59:59", "--keys", "esc@12.5,space@1+0.5", "--screenshot", "2.5=a.png", "--screenshot",
                     "1=b.png", "--trace", "t.json", "--record", "v.mkv", "--fps", "60", "-h", "--version"},
                    &o, &error))
      << error;
  EXPECT_TRUE(o.headless && o.realtime && o.help && o.version);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.memory_kb, 0);
  EXPECT_EQ(o.time_of_day_s, 23 * 3600 + 59 * 60 + 59);
  // One --keys value holds a list separated by commas, each entry being NAME@SECONDS with an
  // optional +SECONDS for how long the key is held.
  ASSERT_EQ(o.keys.size(), 2u);
  EXPECT_EQ(o.keys[0].code, 0x01);
  // Times are kept in whole nanoseconds: 12.5 s is 12500000000, which is more than 32 bits can
  // hold.
  EXPECT_EQ(o.keys[0].at_ns, 12500000000);
  EXPECT_EQ(o.keys[0].hold_ns, 100000000);  // 0.1 s unless told
  EXPECT_EQ(o.keys[1].hold_ns, 500000000);
  // Unlike most options here, a repeated --screenshot adds an entry instead of replacing the last
  // one.
  ASSERT_EQ(o.screenshots.size(), 2u);  // in the order given; the session sorts them
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.screenshots[0].at_ns, 2500000000);
  EXPECT_EQ(o.trace_path, "t.json");
  EXPECT_EQ(o.record_path, "v.mkv");
  EXPECT_EQ(o.record_fps, 60);
  Options n;
  // 1920x1080 is not a whole enlargement of 320x200, as 1080 / 200 is 5.4. An .mp4 takes it all
  // the same, because it asks only for even sides within the range.
  ASSERT_TRUE(Parse({"--record", "v.mp4", "--fps", "native", "--size", "1920x1080"}, &n, &error)) << error;
  // The word native is stored as a special value in the same field that otherwise holds a number
  // of frames a second.
  EXPECT_EQ(n.record_fps, kNativeFps);
  EXPECT_EQ(n.record_width, 1920);
  EXPECT_EQ(n.record_height, 1080);
  Options clip;
  // The file's ending is matched whatever its case, unlike the word native. 1600x1200 is 5 times
  // the picture across and 6 times down, so the two factors of a clip may differ.
  ASSERT_TRUE(Parse({"--record", "c.GIF", "--size", "1600x1200", "--start", "voxel", "--end", "+2.5", "--sheet",
                     "s.png"},
                    &clip, &error))
      << error;
  EXPECT_EQ(clip.record_width, 1600);
  // An end given with + is stored as a length in after, and at stays empty, since the length
  // counts from the start. This has to be an ASSERT because the next line reads through both
  // optionals.
  ASSERT_TRUE(clip.end && clip.end->after);
  EXPECT_EQ(*clip.end->after, 2500000000);
  EXPECT_FALSE(clip.end->at);
  EXPECT_EQ(clip.sheet_path, "s.png");
}

// The defaults the README gives are the code's (host/core/defaults.h): a figure
// changed there and not in the README fails here.
TEST(Options, TheReadmeGivesTheDefaultsTheCodeHas) {
  const std::string readme = test::ReadFile(std::string(MOLTRA_TESTS_DIR) + "/../README.md");
  // Each saying joins fixed words from the README to a figure built from the constants. Rewording
  // one of these sentences in the README therefore fails the test just as a wrong figure does.
  const std::vector<std::string> sayings = {
      "| F12 | save the picture as a " + SizeText(kWindowPictureSize) + " PNG",
      "`.mp4` is " + SizeText(kDefaultMp4Size) + " at " + std::to_string(kDefaultMp4Fps),
      "--scale 2 for a " + SizeText({2 * kWindowUnit.width, 2 * kWindowUnit.height}) + " window",
  };
  // Line breaks become spaces in a copy, so a saying that is wrapped in the README is still found.
  // Each break gives exactly one space, so a continued line that is indented would not match.
  std::string flat = readme;
  for (char& c : flat) {
    if (c == '\n') c = ' ';
  }
  // EXPECT rather than ASSERT, so one run names every saying that is out of date.
  for (const std::string& saying : sayings) EXPECT_NE(flat.find(saying), std::string::npos) << saying;
}

}  // namespace
