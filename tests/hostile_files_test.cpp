// The two files the show reads but did not write, spoiled: moltra.dat cut inside
// each of its chunks, and a module whose S3M header is damaged. Each ends the run
// with its message and exit code through the exit handler; none crashes or hangs.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/chunks.h"
#include "kit/playback.h"
#include "child_process.h"
#include "harness.h"

using namespace show;

namespace {

namespace fs = std::filesystem;

const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00";
// Each process run here is watched (HostileSoundSettings, DamagedModuleHeader): a file that
// sends the program into a loop or a wait would otherwise hold the machine. The whole
// show takes under 4 s here and under 100 MB resident, under the sanitizers too.
constexpr double kRunLimitS = test::kWaitGuardS;
constexpr long kMemoryLimitMb = 400;

struct CutCase {
  Chunk cut_in;       // the file ends inside this chunk
  Chunk fails;        // the first read past the cut
  const char* scene;  // the scene begun last when the run ends; empty: none
};

// Test names show the case by name, not its bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.cut_in.name; }

// Where in the chunk the file ends: in its middle, or one byte short of its end (for the
// plane's texture, the last chunk, that is the file without its last byte).
enum class CutAt { kMiddle, kLastByte };
void PrintTo(CutAt at, std::ostream* os) { *os << (at == CutAt::kMiddle ? "in the middle" : "at the last byte"); }

class DataFileCutInsideAChunk : public ::testing::TestWithParam<std::tuple<CutCase, CutAt>> {};

// The chunks are read in the show's order: the font, the opening picture and its palette,
// then the plane's texture, the last chunk of the file. So a cut anywhere after the opening
// palette is first met by the plane.
TEST_P(DataFileCutInsideAChunk, EndsAtTheFirstReadPastTheCutWithError100) {
  const auto& [c, at] = GetParam();
  test::DataDir dir;
  const uint32_t cut = c.cut_in.offset + (at == CutAt::kMiddle ? c.cut_in.size / 2 : c.cut_in.size - 1);
  if (at == CutAt::kLastByte && c.cut_in.name == kPlaneTexture.name) {
    ASSERT_EQ(fs::file_size(dir.File(kDataFileName)), cut + 1u) << "the plane's texture ends the file";
  }
  fs::resize_file(dir.File(kDataFileName), cut);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --trace t.json");
  EXPECT_EQ(r.exit_code, 100);
  EXPECT_EQ(r.out, "\nRuntime error 100 at " + std::string(c.fails.name) + " of moltra.dat (" +
                       std::to_string(c.fails.size) + " bytes at offset " + std::to_string(c.fails.offset) +
                       ").\n");
  std::string last_scene;
  for (const test::TraceEvent& e : test::ReadTrace(dir.File("t.json"))) {
    if (e.kind == "scene" && e.phase == "begin") last_scene = e.name;
  }
  EXPECT_EQ(last_scene, c.scene);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(HostileFiles, DataFileCutInsideAChunk, ::testing::Combine(::testing::Values(
    CutCase{kFontChunk,        kFontChunk,      ""},
    CutCase{kOpeningPicture,   kOpeningPicture, "RunTitle"},
    CutCase{kOpeningPalette,   kOpeningPalette, "RunTitle"},
    CutCase{kMirrorPicture,    kPlaneTexture,   "RunPlane"},
    CutCase{kZoomPalette,      kPlaneTexture,   "RunPlane"},
    CutCase{kGreetingsPicture, kPlaneTexture,   "RunPlane"},
    CutCase{kUnreadStretch,    kPlaneTexture,   "RunPlane"},
    CutCase{kWarpTableHigh,    kPlaneTexture,   "RunPlane"},
    CutCase{kWarpTableLow,     kPlaneTexture,   "RunPlane"},
    CutCase{kWarpPicture,      kPlaneTexture,   "RunPlane"},
    CutCase{kFinaleLogo,       kPlaneTexture,   "RunPlane"},
    CutCase{kFinalePalette,    kPlaneTexture,   "RunPlane"},
    CutCase{kPlaneTexture,     kPlaneTexture,   "RunPlane"}),
    ::testing::Values(CutAt::kMiddle, CutAt::kLastByte)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).cut_in.name) +
             (std::get<1>(info.param) == CutAt::kMiddle ? "Middle" : "LastByte");
    });
// clang-format on

TEST(HostileFiles, AnEmptyDataFileFailsAtTheFont) {
  test::DataDir dir;
  fs::resize_file(dir.File(kDataFileName), 0);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun);
  EXPECT_EQ(r.exit_code, 100);
  EXPECT_EQ(r.out, "\nRuntime error 100 at FontChunk of moltra.dat (9975 bytes at offset 0).\n");
}

TEST(HostileFiles, BytesPastTheLastChunkAreNeverRead) {
  test::DataDir dir;
  std::ofstream(dir.File(kDataFileName), std::ios::binary | std::ios::app) << std::string(4096, '\xff');
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\n");
}

// A pipe in place of either file is refused as a folder is, not waited on: opened as a file,
// a pipe with no writer would hold the run for ever.
TEST(HostileFiles, APipeInPlaceOfAFileIsRefusedAtOnce) {
  struct Case {
    const char* file;
    int exit_code;
    std::string out;
  };
  const std::string refused = "\nRuntime error 005 at FontChunk of moltra.dat (9975 bytes at offset 0).\n";
  const std::string unreadable = "\nMIDAS Error: Unable to read file\n";
  for (const Case& c : {Case{kDataFileName, 5, refused}, Case{"vexa.s3m", 1, unreadable}}) {
    test::DataDir dir;
    fs::remove(dir.File(c.file));
    ASSERT_EQ(mkfifo(dir.File(c.file).c_str(), 0644), 0);
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.file;
    EXPECT_EQ(r.out, c.out) << c.file;
  }
}

// A link that loops in place of moltra.dat is there, as a folder is, and refused: access
// denied (DOS error 5), not "no moltra.dat".
TEST(HostileFiles, ALinkThatLoopsIsAccessDenied) {
  test::DataDir dir;
  fs::remove(dir.File(kDataFileName));
  fs::create_symlink("loop.b", dir.File("loop.a"));
  fs::create_symlink("loop.a", dir.File("loop.b"));
  fs::create_symlink("loop.a", dir.File(kDataFileName));
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun);
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(r.out, "\nRuntime error 005 at FontChunk of moltra.dat (9975 bytes at offset 0).\n");
}

// ---- The remembered sound set-up: read only from a regular file of a settings file's
// size, never waited on, never read without end; what is shown of it is escaped.

struct SettingsCase {
  const char* name;
  const char* made;      // "link:TARGET", "fifo", "huge" (a line of 100 MB), or the file's bytes
  std::string message;   // on standard error
  size_t longest_note;   // standard error holds no line longer than this
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class HostileSoundSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HostileSoundSettings, AreANoteAndTheDetectedSound) {
  const SettingsCase& c = GetParam();
  test::DataDir dir;
  const std::string config = dir.File("config/moltra");
  fs::create_directories(config);
  const std::string made = c.made;
  const std::string path = config + "/sound.conf";
  if (made.rfind("link:", 0) == 0) {
    fs::create_symlink(made.substr(5), path);
  } else if (made == "fifo") {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else if (made == "huge") {
    std::ofstream(path) << "output=" << std::string(100000000, 'x');
  } else {
    std::ofstream(path) << made;
  }
  test::ChildProcess child(dir.path, kFixedRun + " --end 1 --trace t.json", false,
                           {"XDG_CONFIG_HOME=" + dir.File("config")});
  const test::ChildEnd end = child.WaitWatched(kRunLimitS, kMemoryLimitMb);
  EXPECT_EQ(end.stopped, "");
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  const std::string err = test::ReadFile(dir.File(".stderr"));
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  size_t line_start = 0;
  for (size_t i = 0; i <= err.size(); ++i) {
    if (i == err.size() || err[i] == '\n') {
      EXPECT_LE(i - line_start, c.longest_note) << err.substr(line_start, 200);
      line_start = i + 1;
    }
  }
  test::ExpectNoSanitizerReport(err);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(HostileFiles, HostileSoundSettings, ::testing::Values(
    SettingsCase{"ALinkToAnEndlessDevice", "link:/dev/zero", "sound.conf is not a regular file; the sound set-up starts", 200},
    SettingsCase{"APipe", "fifo", "sound.conf is not a regular file", 200},
    SettingsCase{"AFolder", "link:.", "sound.conf is not a regular file", 200},
    SettingsCase{"AHugeLine", "huge", "sound.conf is larger than a settings file", 200},
    SettingsCase{"EscapeSequences", "output=x\n\x1b]0;title\x07\x1b[31mred\n", "line 2: '\\x1B]0;title\\x07\\x1B[31mred' is not NAME=VALUE", 250},
    SettingsCase{"ALongLine", "rate_hz=44100\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
                 "line 2: 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not NAME=VALUE", 250}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- The module: the signature is there, the header behind it is not what it says.

struct HeaderCase {
  const char* name;
  uint32_t at;         // offset of the bytes in the file
  std::string bytes;   // written there
  int exit_code;
  std::string out;
};

// Test names show the case by name, not its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class DamagedModuleHeader : public ::testing::TestWithParam<HeaderCase> {};

// Each run is watched (kRunLimitS): a module that sends the player into a loop that
// renders nothing while it allocates would otherwise hold the machine.

TEST_P(DamagedModuleHeader, EndsWithTheKitsErrorOrPlays) {
  const HeaderCase& c = GetParam();
  test::DataDir dir;
  {
    std::fstream f(dir.File("vexa.s3m"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(c.at);
    f.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
  }
  test::ChildProcess child(dir.path, kFixedRun, false);
  const test::ChildEnd end = child.WaitWatched(kRunLimitS, kMemoryLimitMb);
  EXPECT_EQ(end.stopped, "") << "peak " << end.peak_rss_mb << " MB";
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, c.exit_code);
  EXPECT_EQ(end.output, c.out);
  // The kit's line names no file: the one it read is said on standard error.
  const std::string err = test::ReadFile(dir.File(".stderr"));
  EXPECT_EQ(err.find("moltra: the module is " + dir.File("vexa.s3m") + "\n") != std::string::npos, c.exit_code == 1)
      << err;
  test::ExpectNoSanitizerReport(err);
}

const std::string kInvalid = "\nMIDAS Error: Invalid module file\n";

// S3M header: the order, instrument and pattern counts are words at 32, 34 and 36; the type
// byte at 29; initial speed and tempo at 49 and 50; the order list at 96, then the
// instruments' and the patterns' paragraph pointers.
// clang-format off
INSTANTIATE_TEST_SUITE_P(HostileFiles, DamagedModuleHeader, ::testing::Values(
    HeaderCase{"NoOrders",                 32, std::string("\0\0", 2), 1, kInvalid},
    HeaderCase{"TooManyOrders",            32, "\xff\xff",             1, kInvalid},
    HeaderCase{"TooManyInstruments",       34, "\xff\xff",             1, kInvalid},
    HeaderCase{"TooManyPatterns",          36, "\xff\xff",             1, kInvalid},
    HeaderCase{"NoPatterns",               36, std::string("\0\0", 2), 1, kInvalid},
    HeaderCase{"NotAModuleType",           29, "\x01",                 1, kInvalid},
    HeaderCase{"OrderListAllEndMarks",     96, std::string(24, '\xff'), 1, kInvalid},
    HeaderCase{"InstrumentPastTheEnd",    120, "\xff\xff",             1, kInvalid},
    HeaderCase{"PatternPastTheEnd",       160, "\xff\xff",             1, kInvalid},
    // Every order names pattern 22 of a module with 22 (0 to 21): libxmp loads it and
    // then renders no frame of it.
    HeaderCase{"OrderListNamesNoPattern",  96, std::string(22, '\x16'), 1, kInvalid},
    // What libxmp can make sense of plays: speed and tempo 0 are taken as its defaults.
    HeaderCase{"SpeedAndTempoZero",        49, std::string("\0\0", 2), 0, "\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

#if !defined(__SANITIZE_ADDRESS__)
// Memory that runs out while libxmp reads a whole module is the kit's "Not enough
// memory", not a module to blame. In a child of this process whose address space may
// grow no more and whose free heap is taken, so that every allocation the loader makes
// fails. Not under AddressSanitizer, whose allocator reserves its own.
TEST(HostileFiles, MemoryThatRunsOutWhileTheModuleLoadsIsNotEnoughMemory) {
  const std::string module = test::ReadFile(std::string(MOLTRA_DATA_DIR) + "/vexa.s3m");
  const std::vector<uint8_t> bytes(module.begin(), module.end());
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    kit::PlaybackLoad({}, &error);  // the context made while there is memory; nothing loads
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{size, size};
    setrlimit(RLIMIT_AS, &limit);
    while (std::malloc(16) != nullptr) {
    }
    const bool loaded = kit::PlaybackLoad(bytes, &error);
    const std::string said = loaded ? "loaded" : error;
    (void)!write(result[1], said.data(), said.size());
    _exit(0);
  }
  close(result[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = read(result[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(n));
  close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said, kit::kOutOfMemory);
  // With the memory it needs, the same bytes load.
  std::string error;
  EXPECT_TRUE(kit::PlaybackLoad(bytes, &error)) << error;
  kit::PlaybackUnload();
}
#endif

}  // namespace
