// The installation: what `make install` puts where, and the installed program
// playing the show from any folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, PutsEachPieceWhereADebianUserExpectsItAndThePlayerFindsItsData) {
  test::DataDir prefix;  // the copies of the data files it starts with are not looked at
  fs::remove(prefix.File("moltra.dat"));
  fs::remove(prefix.File("vexa.s3m"));
  // As make install installs: the program stripped.
  const std::string install = "cmake --install '" MOLTRA_BUILD_DIR "' --strip --prefix '" + prefix.path + "' >'" +
                              prefix.File("install.log") + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << test::ReadFile(prefix.File("install.log"));
  for (const char* file : {"bin/moltra", "lib/moltra/moltra-recorder.so", "share/moltra/moltra.dat", "share/moltra/vexa.s3m",
                           "share/applications/moltra.desktop", "share/man/man1/moltra.1",
                           "share/icons/hicolor/48x48/apps/moltra.png", "share/icons/hicolor/256x256/apps/moltra.png"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix.File(file))) << file;
  }
  for (const char* binary : {"bin/moltra", "lib/moltra/moltra-recorder.so"}) {
    const std::string sections = "readelf -S --wide '" + prefix.File(binary) + "' | grep -q '\\.debug_'";
    EXPECT_NE(std::system(sections.c_str()), 0) << binary << " keeps its debug symbols";
  }
  EXPECT_EQ(std::system(("desktop-file-validate '" + prefix.File("share/applications/moltra.desktop") + "'").c_str()),
            0);
  // The manual page is the usage, set out: it renders and names the options.
  const std::string man = "MANWIDTH=100 man -l '" + prefix.File("share/man/man1/moltra.1") + "' >'" +
                          prefix.File("man.txt") + "' 2>&1";
  EXPECT_EQ(std::system(man.c_str()), 0);
  EXPECT_NE(test::ReadFile(prefix.File("man.txt")).find("--headless"), std::string::npos);

  test::ProcessResult r = test::RunProgramIn(prefix.File("bin/moltra"), "/",
                                             "--headless --seed 1 --time-of-day 12:00:00 --trace '" +
                                                 prefix.File("t.json") + "'",
                                             prefix.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::ReadLines(prefix.File("t.json")).back(), "{\"t\":173.619193,\"show\":173.619193,\"event\":\"exit\",\"code\":0}");
  // It records with the recorder it loads from lib/moltra (to the first Esc test after 1 s).
  r = test::RunProgramIn(prefix.File("bin/moltra"), prefix.path, "--headless --keys esc@1+60 --record clip.gif", prefix.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(prefix.File("clip.gif")) && fs::file_size(prefix.File("clip.gif")) > 0);
}

// Each make target installs what it needs and no more: `make run` no test or browser
// packages. What the targets ask of scripts/install-deps, and what that asks of apt
// on a system that has nothing yet (dpkg and apt stood in for, the list written down).
TEST(Install, EachMakeTargetAsksOnlyForWhatItNeeds) {
  const std::string source = MOLTRA_TESTS_DIR "/..";
  test::DataDir dir;
  const std::string log = dir.File("make.log");
  struct Target {
    const char* name;
    const char* asks;  // the install-deps calls in `make -n`, in order
  };
  for (const Target& t : {Target{"run", "scripts/install-deps\n"}, Target{"install", "scripts/install-deps\n"},
                          Target{"test", "scripts/install-deps --test\nscripts/install-deps\n"},
                          Target{"web", "scripts/install-deps\nscripts/install-deps --web\n"}}) {
    const std::string command = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C '" + source + "' " + t.name +
                                " 2>/dev/null | grep -o 'scripts/install-deps[^;&|]*' >'" + log + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << t.name;
    EXPECT_EQ(test::ReadFile(log), t.asks) << t.name;
  }

  const std::string stubs = dir.File("stubs");
  fs::create_directory(stubs);
  const auto stub = [&](const char* name, const std::string& body) {
    std::ofstream(stubs + "/" + name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(stubs + "/" + name, fs::perms::owner_all);
  };
  stub("dpkg-query", "exit 1");
  stub("apt-get", "echo \"$@\" >>'" + dir.File("apt.log") + "'");
  stub("sudo", "exec \"$@\"");
  struct Mode {
    const char* argument;
    std::vector<const char*> wanted, unwanted;
  };
  const std::vector<const char*> browsers = {"chromium", "firefox-esr", "emscripten"};
  for (const Mode& m : {Mode{"", {"libsdl2-dev", "libxmp-dev", "help2man"},
                             {"libgtest-dev", "xvfb", "xdotool", "ffmpeg", "chromium", "firefox-esr", "emscripten"}},
                        Mode{"--test", {"libsdl2-dev", "libgtest-dev", "libbenchmark-dev", "xvfb"}, browsers}}) {
    fs::remove(dir.File("apt.log"));
    const std::string command = "PATH='" + stubs + "':\"$PATH\" '" + source + "/scripts/install-deps' " + m.argument +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << m.argument;
    std::string asked = " " + test::ReadFile(dir.File("apt.log"));
    std::replace(asked.begin(), asked.end(), '\n', ' ');
    for (const char* p : m.wanted) {
      EXPECT_NE(asked.find(std::string(" ") + p + " "), std::string::npos) << m.argument << ": " << p;
    }
    for (const char* p : m.unwanted) {
      EXPECT_EQ(asked.find(std::string(" ") + p + " "), std::string::npos) << m.argument << ": " << p;
    }
  }
}

}  // namespace
