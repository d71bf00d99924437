// The window on a display without a window manager (an X server of the test's
// own): full screen covers the display and Alt+Enter twice leaves the picture as it
// was; a --scale larger than the display is made to fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "x_server.h"

namespace {

struct Screen {
  test::XServer x{"1920x1080x24"};
  std::vector<unsigned long> Picture() const { return test::ScreenPixels(x.display(), 1920, 1080); }
  std::string Xdotool(const std::string& args) const {
    return test::ShellOutput("DISPLAY=" + x.display() + " xdotool " + args);
  }
};

// SDL's software renderer from the start, as the window takes it on Xvfb anyway:
// loading Mesa's OpenGL only to leave it keeps memory the leak check would report.
std::vector<std::string> WindowEnv(const Screen& s) { return test::WindowRunEnv(s.x.display()); }

bool Usable(const Screen& s) { return !s.x.display().empty() && !test::ShellOutput("command -v xdotool").empty(); }

// The window and the X server take their own time to answer a key: a wait ends when
// done() holds (asked at every event of the window), as soon as the program has ended, or
// after the guard.
template <typename Done>
bool WaitUntil(test::WindowWatch& watch, test::ChildProcess& child, Done done) {
  return watch.WaitUntil(done, [&] { return child.Ended(); }, test::kWaitGuardS);
}

bool WaitForTitle(test::WindowWatch& watch, test::ChildProcess& child, const std::string& text) {
  if (WaitUntil(watch, child, [&] { return watch.Title().find(text) != std::string::npos; })) return true;
  ADD_FAILURE() << "the title never held '" << text << "'; it is '" << watch.Title() << "'; " << child.Story();
  return false;
}

std::string Geometry(const Screen& s, const std::string& select) {
  return s.Xdotool(select + " getwindowgeometry %1 | tail -1");
}

// In a full screen of 1920x1080, below the player's line at the top left: what is lit
// inside the centred 1440x1080 picture and what is lit in the bars beside it.
struct FullScreenPixels {
  int inside = 0, outside = 0;
};
FullScreenPixels CountFullScreen(const std::vector<unsigned long>& full) {
  FullScreenPixels n;
  if (full.size() != 1920u * 1080u) return n;
  for (int y = 100; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      if (full[y * 1920 + x] != 0) ++(x >= 240 && x < 1680 ? n.inside : n.outside);
    }
  }
  return n;
}

TEST(WindowScreen, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBackAsItWas) {
  Screen s;
  if (!Usable(s)) GTEST_SKIP() << "no Xvfb or xdotool (scripts/install-deps --test brings them)";
  test::DataDir dir;
  test::ChildProcess child(dir.path, "--seed 7 --time-of-day 12:00:00 --scale 2", false, WindowEnv(s));
  const std::string select = "search --onlyvisible --pid " + std::to_string(child.pid()) + " --name '^moltra'";
  test::WindowWatch watch(s.x.display(), child.pid());
  ASSERT_TRUE(WaitForTitle(watch, child, "moltra - title"));
  s.Xdotool(select + " windowfocus --sync %1 key space");  // paused: the picture stands still
  ASSERT_TRUE(WaitForTitle(watch, child, "paused"));
  std::vector<unsigned long> before = s.Picture();
  ASSERT_TRUE(WaitUntil(watch, child, [&] {
    std::vector<unsigned long> again = s.Picture();
    const bool settled = again == before;
    before = std::move(again);
    return settled;
  })) << "the paused picture does not settle";

  s.Xdotool(select + " windowfocus --sync %1 key alt+Return");
  EXPECT_TRUE(WaitUntil(watch, child, [&] { return Geometry(s, select) == "  Geometry: 1920x1080"; }))
      << Geometry(s, select) << "; " << child.Story();
  // The picture as large as the display's height, centred, the bars black.
  FullScreenPixels full;
  WaitUntil(watch, child, [&] {
    full = CountFullScreen(s.Picture());
    return full.inside > 0 && full.outside == 0;
  });
  EXPECT_GT(full.inside, 0);
  EXPECT_EQ(full.outside, 0) << "the bars are not black";

  s.Xdotool(select + " windowfocus --sync %1 key alt+Return");
  EXPECT_TRUE(WaitUntil(watch, child, [&] { return Geometry(s, select) == "  Geometry: 640x480"; }))
      << Geometry(s, select) << "; " << child.Story();
  EXPECT_TRUE(WaitUntil(watch, child, [&] { return s.Picture() == before; }))
      << "the picture is not as it was before full screen; " << child.Story();
  s.Xdotool(select + " windowfocus --sync %1 key Escape");
  const test::ChildEnd end = child.Wait();
  EXPECT_EQ(end.code, 0) << end.errors;
}

TEST(WindowScreen, AScaleLargerThanTheDisplayIsMadeToFit) {
  Screen s;
  if (!Usable(s)) GTEST_SKIP() << "no Xvfb or xdotool (scripts/install-deps --test brings them)";
  test::DataDir dir;
  test::ChildProcess child(dir.path, "--seed 7 --time-of-day 12:00:00 --scale 8", false, WindowEnv(s));
  const std::string select = "search --onlyvisible --pid " + std::to_string(child.pid()) + " --name '^moltra'";
  test::WindowWatch watch(s.x.display(), child.pid());
  ASSERT_TRUE(WaitForTitle(watch, child, "moltra - title"));
  EXPECT_EQ(s.Xdotool(select + " getwindowgeometry %1 | tail -1"), "  Geometry: 1280x960");
  s.Xdotool(select + " windowfocus --sync %1 key Escape");
  child.Wait();
  EXPECT_NE(test::ReadFile(dir.File(".stderr"))
                .find("moltra: --scale 8 (2560x1920) does not fit the desktop's 1920x1080; --scale 4 (1280x960) instead"),
            std::string::npos)
      << test::ReadFile(dir.File(".stderr"));
}

}  // namespace
