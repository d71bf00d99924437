// Every way out of the run, as a process: Esc in each scene and each wait, the
// signals while the show runs (headless and on a terminal), and every end seen on
// a pseudo-terminal, which must be left as the shell gave it. In the sanitize
// build each of these processes is also leak-checked at its exit.
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "forge/music/show_timing.h"
#include "harness.h"
#include "media_reader.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
namespace show = forge::show;

const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00";

constexpr double kTick = 65536.0 / 1193182;     // the BIOS tick
constexpr double kFadeStep = 256 * 8 * 1e-6;    // one FadeToWhite step: 2048 colour port accesses
constexpr double kLetterbox = 40 * 359200.0 / 25175000;  // the mirror's 40 display frames
constexpr double kSlack = 0.002;

struct EscCase {
  const char* name;
  double press;         // machine time of the key, s
  double hold;          // how long it is held, s
  const char* scene;    // the scene begun last when the run ends
  double ends_after;    // the run ends at this time or later (a wait without Esc test ends first)
  double latency;       // and at most this long after it
};

// Test names show the case by name, not its bytes.
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

// When the run ends, and in which scene.
struct RunEnd {
  double t = -1;
  int code = -1;
  std::string last_scene;
};

RunEnd ReadEnd(const std::string& trace_path) {
  RunEnd end;
  for (const test::TraceEvent& e : test::ReadTrace(trace_path)) {
    if (e.kind == "scene" && e.phase == "begin") end.last_scene = e.name;
    if (e.kind == "exit") {
      end.t = e.t;
      end.code = e.code;
    }
  }
  return end;
}

class EscEverywhere : public ::testing::TestWithParam<EscCase> {};

// A scene tests Esc every frame and inside SyncFrame's wait; WaitMillis at every poll;
// FadeToWhite after every step. WaitForPosition does not test: Esc held through it ends
// the run at the first test after it (the wait for position 2 is in the sequence's tests).
TEST_P(EscEverywhere, EndsTheRunAtTheNextTestWithCodeZero) {
  const EscCase& c = GetParam();
  test::DataDir dir;
  const std::string keys = " --keys esc@" + std::to_string(c.press) + "+" + std::to_string(c.hold);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + keys + " --trace t.json");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\n");
  const RunEnd end = ReadEnd(dir.File("t.json"));
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(end.last_scene, c.scene);
  const double from = std::max(c.press, c.ends_after);
  EXPECT_GE(end.t, from);
  EXPECT_LE(end.t, from + c.latency);
}

// Times from the show's timeline (tools/forge/music/show_timing.h, checked against a trace by the
// soundtrack's tests); RunPlane begins 55 ticks after position 2, the scenes from the voxel
// flight on where the one before ends.
// clang-format off
INSTANTIATE_TEST_SUITE_P(WaysOut, EscEverywhere, ::testing::Values(
    EscCase{"RunTitle",        8.0,                        0.5, "RunTitle",     0, kTick + kSlack},
    EscCase{"FadeAfterTitle",  show::kTitleFadeEnd - 0.06, 0.5, "RunTitle",     0, kFadeStep + kSlack},
    EscCase{"OpeningPicture",  show::kPosition2 + 1.5,     0.5, "RunTitle",     0, kTick + kSlack},
    EscCase{"RunPlane",        27.0,                       0.5, "RunPlane",     0, kTick + kSlack},
    // The mirror's letterbox makes no test: the first is in its first XOR frame.
    EscCase{"HeldThroughWaitForPosition4", show::kPlaneEnd + 0.1, 1.5, "RunMirror", show::kPosition4,
            kLetterbox + kTick + kSlack},
    EscCase{"RunMirror",       44.0,                       0.5, "RunMirror",    0, kTick + kSlack},
    EscCase{"MirrorSweeps",    show::kMirrorEnd - 0.5,     0.5, "RunMirror",    0, kTick + kSlack},
    EscCase{"HeldThroughWaitForPosition6", show::kMirrorEnd + 0.1, 1.5, "RunZoom", show::kPosition6,
            kSlack},
    EscCase{"RunZoom",         60.0,                       0.5, "RunZoom",      0, kTick + kSlack},
    EscCase{"FadeAfterZoom",   show::kZoomFadeEnd - 0.06,  0.5, "RunZoom",      0, kFadeStep + kSlack},
    EscCase{"HeldThroughWaitForPosition8", show::kZoomFadeEnd + 0.1, 1.5, "RunGreetings", show::kPosition8,
            kSlack},
    EscCase{"RunGreetings",    85.0,                       0.5, "RunGreetings", 0, kTick + kSlack},
    EscCase{"RunVoxel",        112.0,                      0.5, "RunVoxel",     0, kTick + kSlack},
    EscCase{"RunWarp",         130.0,                      0.5, "RunWarp",      0, kTick + kSlack},
    EscCase{"CreditsPage",     show::kWarpEnd + 2.0,       0.5, "RunCredits",   0, kTick + kSlack},
    EscCase{"FinaleLogo",      show::kFinaleLogo + 1.0,    0.5, "RunFinale",    0, kTick + kSlack},
    EscCase{"RunFinale",       show::kFinaleBursts[0] + 1, 0.5, "RunFinale",    0, kTick + kSlack}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Signals. Paced to the wall clock, the run is in its title when the screenshot at
// 1 s of machine time has been written (the title lasts 17 s; on a terminal the set-up
// screens, which pass machine time as the wall clock does, take some of that second); the signal then ends it at the next event. On a
// terminal the kit's set-up screens come first: Esc cancels them and the show goes on.

// Waits for the first set-up screen and cancels it with Esc; false if none came.
bool CancelTheSetUpScreens(test::ChildProcess& child) {
  if (!child.OutputBeforeTheEnd("Select Sound Card")) return false;
  child.Type("\x1b");
  return true;
}

// The set-up screens draw on the terminal's alternate screen and leave it, so what
// was on the terminal's own screen stays; nothing clears that, and without the
// screens the terminal gets no escape sequence at all.
void ExpectTheScreenAsItWas(const std::string& output) {
  const size_t take = output.find("\x1b[?1049h");
  if (take == std::string::npos) {
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    return;
  }
  const size_t give_back = output.rfind("\x1b[?1049l");
  ASSERT_NE(give_back, std::string::npos) << "the alternate screen is not left: " << output;
  EXPECT_GT(give_back, take);
  EXPECT_EQ(output.substr(0, take).find('\x1b'), std::string::npos) << output;
  EXPECT_EQ(output.substr(give_back + 8).find('\x1b'), std::string::npos) << output;
}

// What every end on a terminal must leave: the modes the shell gave, the cursor shown,
// the screen as it was, the last line ended.
void ExpectTheTerminalAsItWas(const test::ChildProcess& child, const test::ChildEnd& end) {
  ExpectTheScreenAsItWas(end.output);
  EXPECT_EQ(end.terminal.c_lflag, child.initial_terminal().c_lflag);
  EXPECT_TRUE(test::TerminalIsCooked(end.terminal));
  EXPECT_TRUE(test::CursorLeftShown(end.output));
  EXPECT_TRUE(end.output.ends_with("\r\n")) << end.output;
  test::ExpectNoSanitizerReport(end.output);
}

struct SignalCase {
  int sig;
  bool terminal;
  bool typed;  // Ctrl-C typed on the terminal rather than sent
};

std::string SignalCaseName(const SignalCase& c) {
  return std::string(c.typed ? "CtrlC" : sigabbrev_np(c.sig)) + (c.terminal ? "OnATerminal" : "Headless");
}

// Test names show the case by name, not its bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << SignalCaseName(c); }

// Sends or types the signal, waits for the end and checks that the run ended through the
// exit path with 128 + the signal, the scene named begun last; returns the end.
test::ChildEnd EndBySignal(test::ChildProcess& child, const SignalCase& c, const std::string& trace,
                           const char* scene) {
  if (c.typed) {
    child.Type("\x03");
  } else {
    child.Signal(c.sig);
  }
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited) << "killed by signal " << end.code;
  EXPECT_EQ(end.code, 128 + c.sig);
  const RunEnd run = ReadEnd(trace);
  EXPECT_EQ(run.code, 128 + c.sig);
  EXPECT_EQ(run.last_scene, scene);
  return end;
}

class SignalsDuringTheShow : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalsDuringTheShow, EndTheRunThroughTheExitHandler) {
  const SignalCase& c = GetParam();
  test::DataDir dir;
  test::ChildProcess child(dir.path, kFixedRun + " --realtime --screenshot 1=mark.png --trace t.json",
                           c.terminal);
  if (c.terminal) {
    ASSERT_TRUE(CancelTheSetUpScreens(child)) << child.Story();
  }
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  const test::ChildEnd end = EndBySignal(child, c, dir.File("t.json"), "RunTitle");
  if (c.terminal) {
    ExpectTheTerminalAsItWas(child, end);
  } else {
    EXPECT_EQ(end.output, "\n");
    test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, SignalsDuringTheShow,
                         ::testing::Values(SignalCase{SIGINT, false, false}, SignalCase{SIGTERM, false, false},
                                           SignalCase{SIGHUP, false, false}, SignalCase{SIGQUIT, false, false},
                                           SignalCase{SIGINT, true, false}, SignalCase{SIGTERM, true, false},
                                           SignalCase{SIGHUP, true, false}, SignalCase{SIGQUIT, true, false},
                                           SignalCase{SIGINT, true, true}),
                         [](const auto& info) { return SignalCaseName(info.param); });

// The set-up screens hold the terminal in raw mode (no echo, keys one at a time, the
// cursor hidden); a signal while they wait for a key gives it back before the exit.
class SignalsDuringTheSetUpScreens : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalsDuringTheSetUpScreens, GiveTheTerminalBack) {
  const SignalCase& c = GetParam();
  test::DataDir dir;
  test::ChildProcess child(dir.path, kFixedRun + " --trace t.json", true);
  ASSERT_TRUE(child.WaitForOutput("Select Sound Card"));
  const test::ChildEnd end = EndBySignal(child, c, dir.File("t.json"), "");  // still in start-up
  ExpectTheTerminalAsItWas(child, end);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, SignalsDuringTheSetUpScreens,
                         ::testing::Values(SignalCase{SIGINT, true, false}, SignalCase{SIGTERM, true, false},
                                           SignalCase{SIGHUP, true, false}, SignalCase{SIGQUIT, true, false},
                                           SignalCase{SIGINT, true, true}),
                         [](const auto& info) { return SignalCaseName(info.param); });

// A stop while the set-up screens wait gives the terminal back to the shell (SIGTSTP, as
// Ctrl-Z sends it; SIGSTOP cannot be caught and leaves it raw); the shell puts it in line
// mode as it takes it; on SIGCONT the screens take it again and are drawn again, and keys
// work as before.
class StopAndContinueDuringTheSetUpScreens : public ::testing::TestWithParam<int> {};

TEST_P(StopAndContinueDuringTheSetUpScreens, TakeTheTerminalAgainAndRedraw) {
  const int stop = GetParam();
  test::DataDir dir;
  test::ChildProcess child(dir.path, kFixedRun + " --realtime --screenshot 1=mark.png --trace t.json", true);
  ASSERT_TRUE(child.WaitForOutput("Select Sound Card"));
  child.Signal(stop);
  ASSERT_TRUE(child.WaitUntilStopped());
  if (stop == SIGTSTP) {
    EXPECT_TRUE(test::TerminalIsCooked(child.TerminalNow()));
    EXPECT_TRUE(test::CursorLeftShown(child.output()));
  }
  child.SetTerminal(child.initial_terminal());  // the shell's line mode
  child.ClearOutput();
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.WaitForOutput("Select Sound Card"));  // drawn again
  const termios raw = child.TerminalNow();
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  child.Type("\x1b");  // read one key at a time again: cancels the screens
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  const test::ChildEnd end = EndBySignal(child, SignalCase{SIGTERM, true, false}, dir.File("t.json"), "RunTitle");
  ExpectTheTerminalAsItWas(child, end);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, StopAndContinueDuringTheSetUpScreens, ::testing::Values(SIGTSTP, SIGSTOP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A signal ignored when the run starts (nohup ignores SIGHUP) stays ignored: the run goes on
// past it, and another signal still ends it.
TEST(WaysOut, ASignalIgnoredAtStartStaysIgnored) {
  test::DataDir dir;
  test::ChildProcess child(dir.path, kFixedRun + " --realtime --screenshot 1=mark.png --screenshot 2=later.png --trace t.json",
                           false, {}, {SIGHUP});
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  child.Signal(SIGHUP);
  ASSERT_TRUE(child.WaitForFile("later.png"));
  const test::ChildEnd end = EndBySignal(child, SignalCase{SIGTERM, false, false}, dir.File("t.json"), "RunTitle");
  EXPECT_EQ(end.output, "\n");
}

// Whether the process catches sig now (its SigCgt in /proc): false once it has ended.
bool Catches(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  }
  return false;
}

// A signal in start-up ends the run through its exit path as later: the handlers are the
// first thing the program sets up, before it reads its command line (here a long one, of
// many scripted keys) or opens any file, so a SIGQUIT then dumps no core.
TEST(WaysOut, ASignalInStartUpEndsTheRunThroughItsExitPath) {
  std::string keys;
  for (int i = 0; i < 168000; ++i) {
    if (i % 12000 == 0) keys += " --keys a@1";
    keys += ",a@" + std::to_string(100 + i / 1000) + "." + std::to_string(1000 + i % 1000).substr(1);
  }
  test::DataDir dir;
  test::ChildProcess child(dir.path, kFixedRun + " --record show.mp4 --trace t.json" + keys, false);
  // Waits on the process itself, as long as it lives (and the guard).
  bool caught = false;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::kWaitGuardS);
  while (!child.Ended() && !(caught = Catches(child.pid(), SIGQUIT)) && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(caught) << child.Story();
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("show.partial.mp4"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("t.json"))));
  child.Signal(SIGQUIT);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited) << "killed by signal " << end.code;
  EXPECT_EQ(end.code, 128 + SIGQUIT);
  EXPECT_EQ(end.output, "\n");
  EXPECT_EQ(ReadEnd(dir.File("t.json")).code, 128 + SIGQUIT);
  EXPECT_FALSE(fs::exists(dir.File("show.mp4")));
  EXPECT_FALSE(fs::exists(dir.File("show.partial.mp4")));
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

// A trace named by a pipe waits for its reader as the run opens it, and a signal ends
// that wait; a signal that ended the run before then (here, as the run starts) does not
// leave its end waiting for a reader that never comes.
TEST(WaysOut, ASignalBeforeATracePipeHasAReaderEndsTheRun) {
  test::DataDir dir;
  ASSERT_EQ(mkfifo(dir.File("t.json").c_str(), 0644), 0);
  test::ChildProcess child(dir.path, kFixedRun + " --start 100 --trace t.json", false);
  const auto guard = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::kWaitGuardS);
  while (!child.Ended() && !Catches(child.pid(), SIGTERM) && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  child.Signal(SIGTERM);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited) << "killed by signal " << end.code;
  EXPECT_EQ(end.code, 128 + SIGTERM);
  const std::string err = test::ReadFile(dir.File(".stderr"));
  EXPECT_NE(err.find("moltra: t.json: the trace was not written: the run ended before a reader opened the pipe"),
            std::string::npos)
      << err;
  test::ExpectNoSanitizerReport(err);
}

// The recorder closes its file after the exit handler has run, whatever ended the run: a
// signal leaves a whole recording up to the end, both streams as long (to an AAC frame).
TEST(WaysOut, ASignalWhileRecordingLeavesAWholeFile) {
  test::DataDir dir;
  test::ChildProcess child(
      dir.path, kFixedRun + " --realtime --record show.mp4 --screenshot 0.3=mark.png --trace t.json", false);
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  child.Signal(SIGINT);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 128 + SIGINT);
  const RunEnd run = ReadEnd(dir.File("t.json"));
  const test::Recording recording = test::ReadRecording(dir.File("show.mp4"), {}, false);
  ASSERT_TRUE(recording.ok) << recording.error;
  constexpr double kFrame = 1796.0 / 125875;  // one display frame
  EXPECT_NEAR(recording.video.end_s, run.t, 2 * kFrame);
  const double audio_end =
      recording.audio.start_s + static_cast<double>(recording.audio.samples) / recording.audio.rate_hz;
  // AAC codes whole frames of 1024 samples: the last one may reach past the end.
  EXPECT_NEAR(audio_end, recording.video.end_s, 1024.0 / 44100 + kFrame);
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

// ---- The window closed, as a window manager closes it: the run ends as the show's own end
// does, through the exit handler with exit code 0. On an X server of the test's own.

class ClosingTheWindow : public ::testing::TestWithParam<bool> {};  // on a terminal

TEST_P(ClosingTheWindow, EndsTheRunWithCodeZero) {
  const bool terminal = GetParam();
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb (scripts/install-deps --test brings it)";
  test::DataDir dir;
  const std::vector<std::string> env = test::WindowRunEnv(x.display());
  test::ChildProcess child(dir.path, "--seed 7 --time-of-day 12:00:00 --screenshot 2=mark.png --trace t.json",
                           terminal, env);
  if (terminal) {
    ASSERT_TRUE(CancelTheSetUpScreens(child)) << child.Story();
  }
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  EXPECT_EQ(test::CloseWindowsOf(x.display(), child.pid()), 1);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0) << end.output << test::ReadFile(dir.File(".stderr"));
  const RunEnd run = ReadEnd(dir.File("t.json"));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.last_scene, "RunTitle");
  if (terminal) {
    ExpectTheTerminalAsItWas(child, end);
  } else {
    EXPECT_EQ(end.output, "\n");
    test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ClosingTheWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnATerminal" : "WithoutATerminal"; });

// A module whose song never reaches order position 2 (an end mark as its third order)
// leaves the sequence waiting for the music for ever, as designed: that wait has no Esc
// test and no time limit. A signal still ends it.
TEST(WaysOut, ASignalEndsAWaitForTheMusicThatNeverEnds) {
  test::DataDir dir;
  {
    std::fstream f(dir.File("vexa.s3m"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(96 + 2);  // the order list follows the 96-byte header
    f.put(static_cast<char>(0xFF));
  }
  // Machine time runs as fast as it can: at 30 s the title is long over.
  test::ChildProcess child(dir.path, kFixedRun + " --screenshot 30=mark.png --trace t.json", false);
  ASSERT_TRUE(child.WaitForFile("mark.png"));
  child.Signal(SIGTERM);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 128 + SIGTERM);
  EXPECT_EQ(end.output, "\n");
  const std::vector<test::TraceEvent> trace = test::ReadTrace(dir.File("t.json"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().kind, "exit");
  EXPECT_GE(trace.back().t, 30.0);
  for (const test::TraceEvent& e : trace) EXPECT_NE(e.kind, "position");
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

// ---- Every other way out, on a terminal: the message, the code, the terminal as it was.
// The set-up screens come once start-up has its blocks, before the module is loaded.

struct TerminalCase {
  const char* name;
  std::function<void(const test::DataDir&)> spoil;
  std::string args;
  bool screens;         // the set-up screens come (and are cancelled with Esc)
  int code;
  std::string message;  // a line the output must hold (ending in \r\n on the terminal)
};

// Test names show the case by name, not its bytes.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class WaysOutOnATerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(WaysOutOnATerminal, LeaveTheTerminalAsItWas) {
  const TerminalCase& c = GetParam();
  test::DataDir dir;
  c.spoil(dir);
  test::ChildProcess child(dir.path, kFixedRun + " " + c.args, true);
  EXPECT_EQ(CancelTheSetUpScreens(child), c.screens);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, c.code) << end.output;
  EXPECT_NE(end.output.find(c.message + "\r\n"), std::string::npos) << end.output;
  ExpectTheTerminalAsItWas(child, end);
}

void Keep(const test::DataDir&) {}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, WaysOutOnATerminal,
    ::testing::Values(
        TerminalCase{"TheShowsEnd", Keep, "", true, 0, ""},
        TerminalCase{"WithoutTheSetUpScreens", Keep, "--no-setup --end 5", false, 0, ""},
        TerminalCase{"Esc", Keep, "--keys esc@30", true, 0, ""},
        TerminalCase{"NotEnoughMemory", Keep, "--memory 201", false, 8, "Not enough memory."},
        TerminalCase{"NotEnoughMemoryForTheMirror", Keep, "--memory 256", true, 8, "Not enough memory."},
        TerminalCase{"NoDataFile", [](auto& d) { fs::remove(d.File("moltra.dat")); }, "", false, 2,
                     "moltra: the show's data files moltra.dat and vexa.s3m are not together in the folder given:"},
        TerminalCase{"DataFileCut", [](auto& d) { fs::resize_file(d.File("moltra.dat"), 400000); }, "", true, 100,
                     "Runtime error 100 at PlaneTexture of moltra.dat (16000 bytes at offset 404383)."},
        TerminalCase{"NoModule", [](auto& d) { fs::remove(d.File("vexa.s3m")); }, "", false, 1,
                     "moltra: the show's data files moltra.dat and vexa.s3m are not together in the folder given:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
