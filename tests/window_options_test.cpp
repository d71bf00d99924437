// The window's options, and the program without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"
#include "host/core/options.h"

namespace {

bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  std::vector<char*> argv = {const_cast<char*>("moltra")};
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(WindowOptions, ScaleAndFullScreen) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({}, &o, &error));
  EXPECT_EQ(o.scale, 0);  // the default: 960x720, or less to fit the desktop
  EXPECT_FALSE(o.fullscreen);
  ASSERT_TRUE(Parse({"--scale", "2", "--fullscreen"}, &o, &error)) << error;
  EXPECT_EQ(o.scale, 2);
  EXPECT_TRUE(o.fullscreen);
  for (const char* bad : {"0", "9", "-1", "2x", ""}) {
    Options b;
    EXPECT_FALSE(Parse({"--scale", bad}, &b, &error)) << bad;
    EXPECT_NE(error.find("--scale"), std::string::npos);
  }
  EXPECT_FALSE(Parse({"--scale"}, &o, &error));
}

// Without a display the show runs headless and says so on standard error; the
// text screen (standard output) is the show's alone.
TEST(WindowOptions, WithoutADisplayTheShowRunsHeadlessAndSaysSo) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
    unsetenv(name);
  }
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, "--seed 7 --time-of-day 12:00:00 --trace t.json");
  for (const Saved& s : saved) {
    if (s.set) setenv(s.name, s.value.c_str(), 1);
  }
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\n");
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
  // Headless is machine time: the whole sequence ran to its end.
  EXPECT_NE(test::ReadLines(dir.File("t.json")).back().find("\"event\":\"exit\",\"code\":0"), std::string::npos);

  // A DISPLAY with no X server behind it is named; only the drivers the environment
  // names are tried, and no library's chatter (a Wayland library's about
  // XDG_RUNTIME_DIR) comes before the program's own line.
  struct Named {
    const char* wayland;  // WAYLAND_DISPLAY, or none
    const char* said;
  };
  for (const Named& n : {Named{nullptr, "moltra: no display (no X server answers at DISPLAY=:987; "},
                         Named{"wayland-9", "moltra: no display (no X server answers at DISPLAY=:987 nor a Wayland "
                                            "compositor at WAYLAND_DISPLAY=wayland-9; "}}) {
    setenv("DISPLAY", ":987", 1);
    if (n.wayland) setenv("WAYLAND_DISPLAY", n.wayland, 1);
    else unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("XDG_RUNTIME_DIR");
    // SDL opens D-Bus looking for a display, which keeps memory to the end.
    setenv("LSAN_OPTIONS", "suppressions=" MOLTRA_TESTS_DIR "/lsan.supp", 1);
    test::ProcessResult named = test::RunMoltra(dir.path, "--seed 7 --time-of-day 12:00:00 --keys esc@1");
    for (const Saved& s : saved) {
      if (s.set) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
    unsetenv("LSAN_OPTIONS");
    EXPECT_EQ(named.exit_code, 0) << named.err;
    EXPECT_TRUE(named.err.starts_with(n.said)) << named.err;
    // The Wayland name without the folder it lives in: the reason, in the program's words.
    if (n.wayland) {
      EXPECT_NE(named.err.find("XDG_RUNTIME_DIR, where Wayland's socket is, is not set"), std::string::npos)
          << named.err;
    }
  }
}

}  // namespace
