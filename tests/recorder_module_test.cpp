// The recorder's module (moltra-recorder.so, src/host/recorder/recorder_module.h): the
// program itself links no encoder; the module is found beside the program, then in the
// lib/moltra of an installation; one that is missing or does not load refuses the
// recording, named with the loader's reason, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

TEST(RecorderModule, TheProgramNeedsNoEncoderLibraryToStart) {
  test::DataDir dir;
  const std::string needed = dir.File("needed.txt");
  ASSERT_EQ(std::system(("readelf -d '" MOLTRA_BINARY "' | grep NEEDED >'" + needed + "'").c_str()), 0);
  const std::string libraries = test::ReadFile(needed);
  EXPECT_NE(libraries.find("libSDL2"), std::string::npos) << libraries;
  for (const char* encoder : {"libavformat", "libavcodec", "libavutil", "libswscale", "libswresample", "libwebp", "libgif"}) {
    EXPECT_EQ(libraries.find(encoder), std::string::npos) << libraries;
  }
}

// A copy of the program in root/bin, the module where each case puts it (or a file of
// that name that is none), the data files in root/data.
struct ModuleCase {
  const char* name;
  const char* place;   // from root: bin (beside the program), lib/moltra (installed), or none
  bool whole;          // the module itself, or an empty file in its place
  const char* refusal; // the loader's reason, or empty when the recording is made
};

// Test names show the case by name, not its bytes.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class RecorderModuleIn : public testing::TestWithParam<ModuleCase> {};

TEST_P(RecorderModuleIn, IsLoadedOrTheRecordingRefusedWithNothingWritten) {
  const ModuleCase& c = GetParam();
  test::DataDir root;
  const std::string data = root.File("data"), bin = root.File("bin");
  fs::create_directories(data);
  fs::create_directories(bin);
  for (const char* name : {"moltra.dat", "vexa.s3m"}) fs::rename(root.File(name), data + "/" + name);
  fs::copy_file(MOLTRA_BINARY, bin + "/moltra");
  const std::string module = root.File(std::string(c.place) + "/moltra-recorder.so");
  if (std::string(c.place) != "none") {
    fs::create_directories(fs::path(module).parent_path());
    if (c.whole) {
      fs::copy_file(MOLTRA_RECORDER_MODULE_FILE, module);
    } else {
      std::ofstream{module};
    }
  }
  const std::string earlier = "an earlier clip";
  std::ofstream(data + "/clip.gif") << earlier;
  // Ends at the first Esc test after 1 s, in the title.
  const test::ProcessResult r = test::RunProgramIn(
      bin + "/moltra", data, "--data . --headless --seed 5 --time-of-day 12:00:00 --keys esc@1+60 --record clip.gif",
      root.path);
  if (*c.refusal == '\0') {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("moltra: recorded clip.gif"), std::string::npos) << r.err;
    EXPECT_NE(test::ReadFile(data + "/clip.gif"), earlier);
    return;
  }
  const std::string looked_for = std::string(c.place) == "none" ? root.File("lib/moltra/moltra-recorder.so") : module;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "moltra: clip.gif: cannot record: the recorder's module " + looked_for + " does not load (" + looked_for +
                       ": " + c.refusal + ")\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::ReadFile(data + "/clip.gif"), earlier);
  for (const auto& entry : fs::directory_iterator(data)) {
    EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecorderModule, RecorderModuleIn,
    testing::Values(ModuleCase{"BesideTheProgram", "bin", true, ""},
                    ModuleCase{"Installed", "lib/moltra", true, ""},
                    ModuleCase{"Nowhere", "none", true, "cannot open shared object file: No such file or directory"},
                    ModuleCase{"NotAModule", "bin", false, "file too short"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
