// scripts/check-layers on the real tree and on small made-up trees: the order of
// the folders, a header and its source counted as one file, the one sideways
// include allowed.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The folder comes from the build as an absolute or relative literal; everything below reaches the
// script and the real tree through it.
const std::string kScript = std::string(MOLTRA_TESTS_DIR) + "/../scripts/check-layers";

// A scratch folder, removed afterwards.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char name[] = "/tmp/moltra-layers-XXXXXX";
    // mkdtemp writes the unique suffix over the six X's in place, so the name has to be a writable
    // array and not a string literal.
    path = mkdtemp(name);
  }
  ~ScratchDir() {
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// What one run of the script gave back. exit_code is -1 when the script did not exit by itself,
// for instance when a signal ended it, so it matches neither 0 nor 1.
struct Checked {
  int exit_code;
  std::string out, err;
};

// Runs the script on src, its output kept in the scratch folder.
Checked Check(const std::string& src, const ScratchDir& scratch) {
  // The two output files lie in the scratch folder next to a made-up tree's src, not inside it, so
  // the script does not meet them among the files it is run on.
  const std::string out = scratch.path + "/out", err = scratch.path + "/err";
  const std::string command = "'" + kScript + "' '" + src + "' >'" + out + "' 2>'" + err + "'";
  // std::system returns a wait status, not the exit code: an exit with 1 arrives here as 256 on
  // Linux, hence the macros below. It also waits for the command, so both output files are
  // complete when they are read.
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadFile(out), test::ReadFile(err)};
}

TEST(Layers, TheTreeIncludesOnlyDownwards) {
  ScratchDir scratch;
  const Checked r = Check(std::string(MOLTRA_TESTS_DIR) + "/../src", scratch);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The exit code and the empty error output would also fit a script that looked at nothing; a
  // line for scenes shows that it did walk the tree.
  EXPECT_NE(r.out.find("scenes   -> "), std::string::npos) << r.out;
}

// One file to write, its path relative to src. With an empty includes string the file is created
// but includes nothing, as base/x.h below.
struct File {
  const char* path;
  const char* includes;  // comma-separated
};

// A made-up tree and the verdict expected on it. The message needs to be only a part of the error
// output, but an empty one demands that the error output be empty too.
struct TreeCase {
  const char* name;
  std::vector<File> files;
  int exit_code;
  const char* message;  // in the error output; empty: none
};

// Test names show the case by name, not its bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

// Files named only as include targets need no entry of their own, since the test creates them
// empty. In the case of base/x and base/y no single file closes a circle: x.cpp includes y.h and
// y.cpp includes x.h. The circle appears only once each header is merged with its source.
const TreeCase kTrees[] = {
    {"down the order", {{"scenes/a.cpp", "gfx/b.h,data/c.h,base/d.h"}, {"gfx/b.h", "data/c.h,pc/e.h"}}, 0, ""},
    {"gfx may use data", {{"gfx/b.cpp", "data/c.h"}}, 0, ""},
    {"data may not use gfx", {{"data/c.cpp", "gfx/b.h"}}, 1, "data reaches sideways to gfx: data/c"},
    {"a scene reaching the sequence", {{"scenes/a.cpp", "control/p.h"}}, 1, "scenes reaches up to control"},
    {"the machine reaching the kit", {{"pc/e.cpp", "kit/k.h"}}, 1, "pc reaches up to kit"},
    {"a header and its source as one file",
     {{"base/x.h", ""}, {"base/x.cpp", "base/y.h"}, {"base/y.cpp", "base/x.h"}},
     1,
     "files include each other: base/x, base/y"},
    {"a folder outside the order", {{"extra/z.cpp", "pc/e.h"}}, 1, "extra/ is in no layer"},
    {"the hosts and main on top",
     {{"main.cpp", "host/core/h.h,host/sdl/s.h,control/p.h"}, {"host/sdl/w.cpp", "host/core/h.h,kit/k.h"}},
     0,
     ""},
    {"a front-end on the core and what the front-ends share",
     {{"host/recorder/r.cpp", "host/core/c.h,host/shared/s.h"}, {"host/core/c.cpp", "host/shared/s.h"}},
     0,
     ""},
    {"a front-end reaching another",
     {{"host/sdl/w.cpp", "host/recorder/r.h"}},
     1,
     "the front-end host/sdl reaches the front-end host/recorder: host/sdl/w includes host/recorder/r"},
    {"the core reaching a front-end",
     {{"host/core/s.cpp", "host/terminal/t.h"}},
     1,
     "host/core reaches the front-end host/terminal: host/core/s includes host/terminal/t"},
    {"what the front-ends share reaching the core", {{"host/shared/k.cpp", "host/core/o.h"}}, 1,
     "host/shared reaches up to host/core"},
    {"a file of host in no folder", {{"host/h.cpp", "pc/e.h"}}, 1, "host/h is in no folder of host/"},
};

class LayersOfATree : public ::testing::TestWithParam<TreeCase> {};

// Writes the case's files under a fresh src, one include directive for each name in the list, then
// compares the script's exit code and error output with the case.
TEST_P(LayersOfATree, AreChecked) {
  const TreeCase& c = GetParam();
  ScratchDir dir;
  const std::string src = dir.path + "/src";
  for (const File& f : c.files) {
    const fs::path path = fs::path(src) / f.path;
    fs::create_directories(path.parent_path());
    std::ofstream out(path);
    std::string list = f.includes;
    // Cuts the list at its commas. For "gfx/b.h,data/c.h" the first pass takes characters 0 to 6
    // and goes on at 8; the second finds no comma, uses the size 16 as the end, and 17 stops the
    // loop. An empty list makes no pass.
    for (size_t at = 0; at < list.size();) {
      size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      const std::string target = list.substr(at, comma - at);
      out << "#include \"" << target << "\"\n";
      const fs::path target_path = fs::path(src) / target;
      fs::create_directories(target_path.parent_path());
      // Only a missing target is created, so a file written earlier keeps its includes. The other
      // order works as well: gfx/b.h, made empty here for scenes/a.cpp, is opened again and filled
      // by its own entry.
      if (!fs::exists(target_path)) std::ofstream(target_path) << "";
      at = comma + 1;
    }
  }
  const Checked r = Check(src, dir);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  if (*c.message) {
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err, "");
  }
}

// The hooks in force and their whole set are the machine's and the core's: a
// front-end fills the sections it is given.
TEST(Layers, OnlyTheMachineAndTheCoreNameTheHooksInForce) {
  // The files here include nothing, so no rule about the order of folders can refuse them; the
  // verdict depends on the line naming the hooks and on where the file lies.
  struct Case {
    const char* path;
    bool refused;
  };
  for (const Case& c : {Case{"host/sdl/w.cpp", true}, Case{"main.cpp", true}, Case{"host/core/run.cpp", false},
                        Case{"kit/k.cpp", false}}) {
    ScratchDir dir;
    const fs::path path = fs::path(dir.path) / "src" / c.path;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // script runs.
    std::ofstream(path) << "void F() { pc::Host() = pc::HostHooks{}; }\n";
    const Checked r = Check(dir.path + "/src", dir);
    EXPECT_EQ(r.exit_code, c.refused ? 1 : 0) << c.path << ": " << r.err;
    // Checked in both directions: a refusal must be for this reason, and an accepted file must not
    // draw the message.
    EXPECT_EQ(r.err.find("names the hooks in force") != std::string::npos, c.refused) << c.path << ": " << r.err;
  }
}

// GoogleTest wants unique test names without spaces, so only letters and digits are kept: "gfx may
// use data" becomes gfxmayusedata. Two cases whose names differ only in spaces or punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(Trees, LayersOfATree, ::testing::ValuesIn(kTrees),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
