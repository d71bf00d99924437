// The window on a display without a window manager (an X server of the test's
// own): full screen covers the display and Alt+Enter twice leaves the picture as it
// was; a --scale larger than the display is made to fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "x_server.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct Screen {
  test::XServer x{"1920x1080x24"};
  std::vector<unsigned long> Picture() const { return test::ScreenPixels(x.display(), 1920, 1080); }
  std::string Xdotool(const std::string& args) const { return Shell("DISPLAY=" + x.display() + " xdotool " + args); }
};

// SDL's software renderer from the start, as the window takes it on Xvfb anyway:
// loading Mesa's OpenGL only to leave it keeps memory the leak check would report.
std::vector<std::string> WindowEnv(const Screen& s) {
  return {"DISPLAY=" + s.x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
          "SDL_FRAMEBUFFER_ACCELERATION=0", "LSAN_OPTIONS=suppressions=" MOLTRA_TESTS_DIR "/lsan.supp"};
}

bool Usable(const Screen& s) { return !s.x.display().empty() && !Shell("command -v xdotool").empty(); }

// Polls the window's title until it holds `text` (a guard of 30 s).
bool WaitForTitle(const Screen& s, const std::string& select, const std::string& text) {
  for (int i = 0; i < 600; ++i) {
    if (s.Xdotool(select + " getwindowname %1 2>/dev/null").find(text) != std::string::npos) return true;
    Shell("sleep 0.05");
  }
  return false;
}

TEST(WindowScreen, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBackAsItWas) {
  Screen s;
  if (!Usable(s)) GTEST_SKIP() << "no Xvfb or xdotool (scripts/install-deps brings them)";
  test::DataDir dir;
  test::ChildProcess child(dir.path, "--seed 7 --time-of-day 12:00:00 --scale 2", false, WindowEnv(s));
  const std::string select = "search --onlyvisible --pid " + std::to_string(child.pid()) + " --name '^moltra'";
  ASSERT_TRUE(WaitForTitle(s, select, "moltra - title"));
  s.Xdotool(select + " windowfocus --sync %1 key space");  // paused: the picture stands still
  ASSERT_TRUE(WaitForTitle(s, select, "paused"));
  Shell("sleep 0.5");
  const std::vector<unsigned long> before = s.Picture();

  s.Xdotool(select + " windowfocus --sync %1 key alt+Return");
  Shell("sleep 0.7");
  EXPECT_EQ(s.Xdotool(select + " getwindowgeometry %1 | tail -1"), "  Geometry: 1920x1080");
  const std::vector<unsigned long> full = s.Picture();
  // The picture as large as the display's height, centred: 1440x1080 from x 240.
  ASSERT_EQ(full.size(), 1920u * 1080u);
  // The player's line is over the top left corner while fresh; below it the bars are black.
  int inside = 0, outside = 0;
  for (int y = 100; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      if (full[y * 1920 + x] != 0) ++(x >= 240 && x < 1680 ? inside : outside);
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "the bars are not black";

  s.Xdotool(select + " windowfocus --sync %1 key alt+Return");
  Shell("sleep 0.7");
  EXPECT_EQ(s.Xdotool(select + " getwindowgeometry %1 | tail -1"), "  Geometry: 640x480");
  EXPECT_TRUE(s.Picture() == before) << "the picture is not as it was before full screen";
  s.Xdotool(select + " windowfocus --sync %1 key Escape");
  EXPECT_EQ(child.Wait().code, 0);
}

TEST(WindowScreen, AScaleLargerThanTheDisplayIsMadeToFit) {
  Screen s;
  if (!Usable(s)) GTEST_SKIP() << "no Xvfb or xdotool (scripts/install-deps brings them)";
  test::DataDir dir;
  test::ChildProcess child(dir.path, "--seed 7 --time-of-day 12:00:00 --scale 8", false, WindowEnv(s));
  const std::string select = "search --onlyvisible --pid " + std::to_string(child.pid()) + " --name '^moltra'";
  ASSERT_TRUE(WaitForTitle(s, select, "moltra - title"));
  EXPECT_EQ(s.Xdotool(select + " getwindowgeometry %1 | tail -1"), "  Geometry: 1280x960");
  s.Xdotool(select + " windowfocus --sync %1 key Escape");
  child.Wait();
  EXPECT_NE(test::ReadFile(dir.File(".stderr"))
                .find("moltra: --scale 8 (2560x1920) does not fit the desktop's 1920x1080; --scale 4 (1280x960) instead"),
            std::string::npos)
      << test::ReadFile(dir.File(".stderr"));
}

}  // namespace
