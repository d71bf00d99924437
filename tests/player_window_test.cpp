// The window as a player, on an X server of the test's own, with the keys typed as
// a person types them (xdotool): pause, a frame at a time, seeks back and forth,
// the scene keys, the title saying the scene and the time; Esc while paused ends
// the run with 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "host/core/seek.h"
#include "host/core/when.h"
#include "x_server.h"

namespace {

const std::string kRun = "--seed 7 --time-of-day 12:00:00";

class PlayerWindow {
 public:
  PlayerWindow(const test::XServer& x, test::ChildProcess& child)
      : child_(child),
        watch_(x.display(), child.pid()),
        select_("DISPLAY=" + x.display() + " xdotool search --onlyvisible --pid " + std::to_string(child.pid()) +
                " --name '^moltra'") {}

  std::string Title() { return watch_.Title(); }
  void Type(const std::string& keys) const {
    test::ShellOutput(select_ + " windowfocus --sync %1 key --clearmodifiers --delay 60 " + keys + " 2>/dev/null");
  }
  // Waits for the title to match, at every change of the window; false, with a failure that
  // says why, as soon as the program has ended, or when the guard passes.
  bool WaitForTitle(const std::string& pattern) {
    const std::regex re(pattern);
    if (watch_.WaitUntil([&] { return std::regex_match(title_ = Title(), re); }, [&] { return child_.Ended(); },
                         test::kWaitGuardS)) {
      return true;
    }
    ADD_FAILURE() << "the title never matched " << pattern << "; it is '" << title_ << "'; " << child_.Story();
    return false;
  }
  // The title the last wait saw.
  const std::string& title() const { return title_; }
  // False, with a failure, if the title changes within seconds of wall time.
  bool TitleStaysFor(double seconds) {
    const std::string before = Title();
    if (!watch_.WaitUntil([&] { return (title_ = Title()) != before; }, [&] { return child_.Ended(); }, seconds)) {
      if (!child_.Ended()) return true;
    }
    ADD_FAILURE() << "the title was '" << before << "', then '" << title_ << "'; " << child_.Story();
    return false;
  }

 private:
  test::ChildProcess& child_;
  test::WindowWatch watch_;
  std::string select_;
  std::string title_;
};

std::string Quoted(const std::string& text) { return std::regex_replace(text, std::regex(R"([.+()])"), R"(\$&)"); }

// The run ended at once with 0 through the exit handler, as the show's end does; its trace.
std::vector<test::TraceEvent> ExpectEndedWithZero(test::ChildProcess& child, const test::DataDir& dir) {
  const test::ChildEnd finished = child.Wait();
  EXPECT_TRUE(finished.exited);
  EXPECT_EQ(finished.code, 0) << test::ReadFile(dir.File(".stderr"));
  EXPECT_EQ(finished.output, "\n");
  std::vector<test::TraceEvent> trace = test::ReadTrace(dir.File("t.json"));
  EXPECT_FALSE(trace.empty());
  if (!trace.empty()) {
    EXPECT_EQ(trace.back().kind, "exit");
  }
  return trace;
}

TEST(PlayerWindow, PauseSeeksAndSceneKeysWithTheTitleSayingWhere) {
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb (scripts/install-deps --test brings it)";
  if (test::ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool (scripts/install-deps --test brings it)";
  test::DataDir dir;
  // The run's scene starts and length, from a headless run of the same seed.
  ASSERT_EQ(test::RunMoltra(dir.path, kRun + " --headless --trace straight.json").exit_code, 0);
  std::map<std::string, pc::MachineNs> first_frame;
  pc::MachineNs end = 0;
  for (const test::TraceEvent& e : test::ReadTrace(dir.File("straight.json"))) {
    const pc::MachineNs t = static_cast<pc::MachineNs>(e.t * 1e9 + 0.5);
    if (e.kind == "scene" && e.phase == "begin") first_frame[e.name] = FrameStartAtOrAfter(t);
    if (e.kind == "exit") end = t;
  }
  const std::string length = " / " + ClockText(end);
  auto at = [&](const char* scene, pc::MachineNs t) { return "moltra - " + std::string(scene) + " - " + ClockText(t) + length; };

  const std::vector<std::string> env = test::WindowRunEnv(x.display());
  test::ChildProcess child(dir.path, kRun + " --trace t.json", false, env);
  PlayerWindow window(x, child);
  // Playing: the scene and the time, which moves on.
  ASSERT_TRUE(window.WaitForTitle("moltra - title - 0:0[1-9]\\.\\d" + Quoted(length)));

  // Paused, machine time stands; seeks keep the pause, each exact to the frame.
  window.Type("space");
  ASSERT_TRUE(window.WaitForTitle("moltra - title - 0:\\d\\d\\.\\d" + Quoted(length) + " - paused"));
  const std::string paused = window.title();
  const pc::MachineNs plane = first_frame.at("RunPlane");
  window.Type("Next");
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("plane", plane) + " - paused")));
  window.Type("Right Right");
  const pc::MachineNs ten_on = FrameStartAtOrBefore(FrameStartAtOrBefore(plane + 5000000000) + 5000000000);
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("plane", ten_on) + " - paused")));
  window.Type("shift+Right");
  const pc::MachineNs on = FrameStartAtOrBefore(ten_on + 30000000000);
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("zoom", on) + " - paused")));
  window.Type("Left");
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("zoom", FrameStartAtOrBefore(on - 5000000000)) + " - paused")));
  window.Type("Prior");
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("zoom", first_frame.at("RunZoom")) + " - paused")));
  window.Type("Prior");
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("mirror", first_frame.at("RunMirror")) + " - paused")));
  window.Type("Home");
  ASSERT_TRUE(window.WaitForTitle(Quoted(at("title", first_frame.at("RunTitle")) + " - paused")));
  EXPECT_NE(window.Title(), paused);

  // Going on: the time moves from there; Page Down to the next scene.
  window.Type("space");
  ASSERT_TRUE(window.WaitForTitle("moltra - title - 0:0[1-9]\\.\\d" + Quoted(length)));
  window.Type("Next");
  ASSERT_TRUE(window.WaitForTitle("moltra - plane - 0:2\\d\\.\\d" + Quoted(length)));

  // Right past the end lands on the last frame, paused there; the window stays open.
  window.Type("space");
  ASSERT_TRUE(window.WaitForTitle("moltra - plane - .* - paused"));
  window.Type("End");
  const std::string last_second = "moltra - finale - 2:5\\d\\.\\d" + Quoted(length) + " - paused";
  ASSERT_TRUE(window.WaitForTitle(last_second));
  const std::string before_the_end = window.title();
  window.Type("Right");
  ASSERT_TRUE(window.WaitForTitle("(?!" + Quoted(before_the_end) + "$)" + last_second));
  EXPECT_TRUE(window.TitleStaysFor(1.0));

  // Paused, Esc ends the run at once, as the show's end does.
  window.Type("Escape");
  const std::vector<test::TraceEvent> trace = ExpectEndedWithZero(child, dir);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().code, 0);
  // The seeks are in the trace (a key typed while one runs takes it further,
  // without an event of its own).
  int seeks = 0;
  for (const test::TraceEvent& e : trace) seeks += e.kind == "seek";
  EXPECT_GE(seeks, 1);
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

TEST(PlayerWindow, ClosingTheWindowWhilePausedEndsTheRunAtOnce) {
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb (scripts/install-deps --test brings it)";
  if (test::ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool (scripts/install-deps --test brings it)";
  test::DataDir dir;
  const std::vector<std::string> env = test::WindowRunEnv(x.display());
  test::ChildProcess child(dir.path, kRun + " --trace t.json", false, env);
  PlayerWindow window(x, child);
  ASSERT_TRUE(window.WaitForTitle("moltra - title - 0:0[1-9]\\.\\d / .*"));
  window.Type("space");
  ASSERT_TRUE(window.WaitForTitle("moltra - title - .* - paused"));
  const std::string paused = window.title();
  // Machine time stands: the title stays as it is while the window answers.
  EXPECT_TRUE(window.TitleStaysFor(0.6));
  EXPECT_EQ(test::CloseWindowsOf(x.display(), child.pid()), 1);
  const std::vector<test::TraceEvent> trace = ExpectEndedWithZero(child, dir);
  ASSERT_FALSE(trace.empty());
  // Where the pause held machine time (the title shows it to the tenth).
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(paused, shown, std::regex(R"((\d+):(\d\d\.\d))")));
  const double shown_s = std::stoi(shown[1]) * 60 + std::stod(shown[2]);
  EXPECT_GE(trace.back().t, shown_s);
  EXPECT_LT(trace.back().t, shown_s + 0.1 + 0.01);
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

// Another program destroys the window (xdotool windowclose, not a request to close it):
// the run ends as a close does, says why, and gives the terminal its exit line; Xlib's
// BadWindow does not end the process.
TEST(PlayerWindow, AWindowDestroyedByAnotherProgramEndsTheRunAsAClose) {
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb (scripts/install-deps --test brings it)";
  if (test::ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool (scripts/install-deps --test brings it)";
  for (const char* options : {"", " --inside"}) {
    test::DataDir dir;
    test::ChildProcess child(dir.path, kRun + " --trace t.json" + options, false, test::WindowRunEnv(x.display()));
    PlayerWindow window(x, child);
    ASSERT_TRUE(window.WaitForTitle("moltra - title - 0:0[1-9]\\.\\d / .*"));
    test::ShellOutput("DISPLAY=" + x.display() + " xdotool search --onlyvisible --pid " + std::to_string(child.pid()) +
                      " --name '^moltra' windowclose %1");
    ExpectEndedWithZero(child, dir);
    const std::string err = test::ReadFile(dir.File(".stderr"));
    EXPECT_NE(err.find("moltra: the window was destroyed by another program; the run ends"), std::string::npos)
        << options << ": " << err;
    EXPECT_EQ(err.find("X Error"), std::string::npos) << options << ": " << err;
    test::ExpectNoSanitizerReport(err);
  }
}

}  // namespace
