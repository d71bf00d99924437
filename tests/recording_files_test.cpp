// The recording's files, as processes: written under a partial name beside the
// target and renamed when closed whole; never made by a run that fails before the
// show, never over a file of the same name before the end; cut by SIGKILL or a full
// disk, kept under the partial name and playable up to the last whole fragment;
// locked against a second run; and a name is always a file's. The partial file is
// always one the run made itself; a finished MP4 is an ordinary one, its index first.
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <utility>

#include "child_process.h"
#include "harness.h"
#include "media_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixedRun = "--headless --seed 5 --time-of-day 12:00:00";
// Ends at the first Esc test after 19 s, with the opening picture up.
const std::string kShortRun = kFixedRun + " --keys esc@19+60";
// Ends at the first Esc test after 1 s, in the title: for what any recording shows.
const std::string kOneSecondRun = kFixedRun + " --keys esc@1+60";
// Killed once the run has passed this much show time (its screenshot written).
constexpr double kKillAtS = 12;

// Time in a fragment of a recording cut short: MP4 cuts one at every key frame (every 2 s);
// FFmpeg's Matroska writer closes a cluster every 5 s at most.
constexpr double kFragmentS = 5;
constexpr double kFrameS = 1796.0 / 125875;

// Reads a recording cut short and decodes all of it: every frame up to the last whole
// fragment decodes (those of the fragment cut may not). Fails the test when it cannot.
test::Recording ReadToTheLastWholeFragment(const std::string& path) {
  const test::Recording r = test::ReadRecording(path, {INT64_MAX}, false);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_GT(r.video.decoded, 0);
  EXPECT_GE(r.video.decoded, r.video.frames - static_cast<int64_t>(kFragmentS / kFrameS)) << r.video.frames;
  return r;
}

// The top-level boxes of an MP4 file, in order, and the movie's duration in its
// `mvhd` (0 when there is none).
struct Mp4Layout {
  std::vector<std::string> boxes;
  uint64_t movie_duration = 0;
};

uint64_t BigEndian(const std::string& bytes, size_t at, int size) {
  uint64_t v = 0;
  for (int i = 0; i < size && at + i < bytes.size(); ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

Mp4Layout ReadMp4Layout(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  Mp4Layout layout;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = BigEndian(bytes, at, 4);
    const std::string type = bytes.substr(at + 4, 4);
    if (size == 1) size = BigEndian(bytes, at + 8, 8);
    if (size < 8) break;
    layout.boxes.push_back(type);
    if (type == "moov") {
      const size_t mvhd = bytes.find("mvhd", at);
      const int version = static_cast<unsigned char>(bytes[mvhd + 4]);
      layout.movie_duration = version == 1 ? BigEndian(bytes, mvhd + 4 + 4 + 8 + 8 + 4, 8)
                                           : BigEndian(bytes, mvhd + 4 + 4 + 4 + 4 + 4, 4);
    }
    at += size;
  }
  return layout;
}

size_t IndexOf(const std::vector<std::string>& boxes, const std::string& type) {
  return static_cast<size_t>(std::find(boxes.begin(), boxes.end(), type) - boxes.begin());
}

TEST(RecordingFiles, AWholeRecordingIsRenamedToItsNameAndNoPartialFileStays) {
  test::DataDir dir;
  for (const char* name : {"show.mp4", "show.mkv"}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kOneSecondRun + " --record " + name);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("moltra: recorded ") + name), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.File(name)));
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
  }
}

// A finished MP4 is an ordinary one: the whole index at the front, with the length
// in it, before the media, and no fragments; a page can seek in it while it loads.
TEST(RecordingFiles, AFinishedMp4HasItsWholeIndexFirst) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, kShortRun + " --record show.mp4");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Mp4Layout layout = ReadMp4Layout(dir.File("show.mp4"));
  ASSERT_LT(IndexOf(layout.boxes, "moov"), layout.boxes.size());
  EXPECT_LT(IndexOf(layout.boxes, "moov"), IndexOf(layout.boxes, "mdat"));
  EXPECT_EQ(IndexOf(layout.boxes, "moof"), layout.boxes.size());
  EXPECT_GT(layout.movie_duration, 0u);
  const test::Recording whole = test::ReadRecording(dir.File("show.mp4"), {}, false);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_NEAR(whole.video.end_s, 19.0, 0.6);
}

// A run that fails before the show (or before --start) has nothing to record: no file is made, and a
// recording of the same name from before stays as it was (the data files missing are
// found before the recording is opened; this is a failure after).
TEST(RecordingFiles, ARunThatFailsBeforeTheShowMakesNoFileAndLeavesAnOldOne) {
  test::DataDir dir;
  const std::string old_bytes = "an older recording";
  std::ofstream(dir.File("show.mp4")) << old_bytes;
  // Start-up's blocks refused: "Not enough memory." before any set-up screen; with
  // --start, that is before the recording's start.
  for (const auto& [start, before] : {std::pair{"", "the show began"}, {" --start 100", "the recording's start (--start)"}}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --memory 201 --record show.mp4" + start);
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_NE(r.err.find(std::string("moltra: nothing recorded: the run ended before ") + before + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("recorded show.mp4"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("show.mp4")), old_bytes);
    EXPECT_FALSE(fs::exists(dir.File("show.partial.mp4")));
  }
}

// Killed where no program can act, the recording stays under its partial name and plays up
// to its last whole fragment (MP4 a fragment a key frame, every 2 s; Matroska a cluster at a
// time). The moment is the run's own: once it has written its screenshot at 12 s.
class KilledWhileRecording : public ::testing::TestWithParam<const char*> {};

TEST_P(KilledWhileRecording, LeavesThePartialFilePlayableToItsLastFragment) {
  const std::string ext = GetParam();
  test::DataDir dir;
  const std::string partial = "show.partial." + ext;
  {
    test::ChildProcess child(dir.path,
                             kFixedRun + " --record show." + ext + " --screenshot " + std::to_string(kKillAtS) +
                                 "=mark.png",
                             false);
    ASSERT_TRUE(child.WaitForFile("mark.png"));
    ASSERT_TRUE(child.WaitForFile(partial));
    child.Signal(SIGKILL);
    const test::ChildEnd end = child.Wait();
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.code, SIGKILL) << end.errors;
  }
  EXPECT_FALSE(fs::exists(dir.File("show." + ext)));
  const test::Recording r = ReadToTheLastWholeFragment(dir.File(partial));
  EXPECT_GT(r.video.end_s, 0.5);
  if (ext == "mp4") {
    const Mp4Layout layout = ReadMp4Layout(dir.File(partial));
    EXPECT_LT(IndexOf(layout.boxes, "moof"), layout.boxes.size());  // fragments, each whole in itself
  }
  // A killed run leaves no lock: the next run on the name records, and the leftover is
  // kept beside it, the same bytes.
  const std::string leftover = test::ReadFile(dir.File(partial));
  test::ProcessResult next = test::RunMoltra(dir.path, kOneSecondRun + " --record show." + ext);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  const std::string kept = "show.partial-1." + ext;
  EXPECT_NE(next.err.find(partial + ", left by a run that did not finish, is kept as " + kept), std::string::npos)
      << next.err;
  EXPECT_TRUE(fs::exists(dir.File("show." + ext)));
  EXPECT_FALSE(fs::exists(dir.File(partial)));
  EXPECT_EQ(test::ReadFile(dir.File(kept)), leftover);
}

INSTANTIATE_TEST_SUITE_P(RecordingFiles, KilledWhileRecording, ::testing::Values("mp4", "mkv"),
                         [](const auto& info) { return std::string(info.param); });

// A small disk of its own (a tmpfs, where this process may mount one), or /dev/full in place
// of the partial file where it may not.
struct SmallDisk {
  std::string path;
  bool mounted = false;
  SmallDisk(const test::DataDir& dir, const std::string& size) : path(dir.File("disk")) {
    fs::create_directory(path);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
};

// The disk fills in the middle: the recording stops, what it holds stays under the partial
// name and plays up to its last whole fragment, the show goes on to its end, and the run
// fails with a message that says where the recording is.
struct DiskCase {
  const char* ext;
  const char* size;  // less than 19 s of the show take in that container
};

// Test names show the case by name, not its bytes.
void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.ext; }

class AFullDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(AFullDisk, StopsTheRecordingAndKeepsWhatItHas) {
  const std::string ext = GetParam().ext;
  test::DataDir dir;
  SmallDisk disk(dir, GetParam().size);
  const std::string partial = "disk/show.partial." + ext;
  if (!disk.mounted) fs::create_symlink("/dev/full", dir.File(partial));
  test::ProcessResult r = test::RunMoltra(dir.path, kShortRun + " --trace t.json --record disk/show." + ext);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("moltra: recording stopped: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("moltra: what was recorded before that is kept in " + partial), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.File("disk/show." + ext)));
  // The show was not cut short: it ended at the Esc after 19 s.
  const std::vector<test::TraceEvent> trace = test::ReadTrace(dir.File("t.json"));
  ASSERT_FALSE(trace.empty());
  EXPECT_GE(trace.back().t, 19.0);
  if (disk.mounted) {
    const test::Recording kept = ReadToTheLastWholeFragment(dir.File(partial));
    EXPECT_GT(kept.video.end_s, 0.5);
    EXPECT_LT(kept.video.end_s, 19.0);
  }
}

INSTANTIATE_TEST_SUITE_P(RecordingFiles, AFullDisk, ::testing::Values(DiskCase{"mp4", "1m"}, DiskCase{"mkv", "8m"}),
                         [](const auto& info) { return std::string(info.param.ext); });

// One run at a time records a name: the second is refused before the show, and the first
// goes on to a whole file.
TEST(RecordingFiles, ASecondRunOnTheSameNameIsRefusedBeforeTheShow) {
  test::DataDir dir;
  test::ChildProcess first(dir.path, kFixedRun + " --realtime --record show.mp4 --screenshot 0.3=mark.png", false);
  ASSERT_TRUE(first.WaitForFile("mark.png"));
  test::ProcessResult second = test::RunMoltra(dir.path, kFixedRun + " --record show.mp4 --trace t2.json");
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.err.find("moltra: show.mp4 is being recorded by another run (show.partial.mp4 is locked)"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_TRUE(test::ReadLines(dir.File("t2.json")).empty());
  first.Signal(SIGINT);
  const test::ChildEnd end = first.Wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 128 + SIGINT);
  EXPECT_TRUE(test::ReadRecording(dir.File("show.mp4"), {}, false).ok);
  EXPECT_FALSE(fs::exists(dir.File("show.partial.mp4")));
}

// A name is a file's, whatever FFmpeg would read in it: "12:30" is no protocol, "pipe:1"
// does not stream into standard output.
TEST(RecordingFiles, ANameIsAlwaysALocalFile) {
  test::DataDir dir;
  for (const char* name : {"12:30.mkv", "pipe:1.mkv", "file:x.mp4"}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kOneSecondRun + " --record " + std::string(name));
    EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, "\n") << name;
    EXPECT_TRUE(test::ReadRecording(dir.File(name), {}, false).ok) << name;
  }
}

// The partial name holding what no run of this program makes (a link, wherever it
// points; a pipe; a folder): the run is refused before the show, nothing is followed,
// written or made, and the thing stays as it was. So is a target that is no file.
struct InTheWay {
  const char* name;
  const char* made;   // what is put at the name: "link:TARGET", "fifo", "folder"
  bool at_partial;    // at the partial name, else at the target's
  const char* message;
};

void PrintTo(const InTheWay& c, std::ostream* os) { *os << c.name; }

class SomethingInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(SomethingInTheWay, RefusesTheRecordingAndFollowsNothing) {
  const InTheWay& c = GetParam();
  for (const std::string ext : {"mp4", "mkv"}) {
    test::DataDir dir;
    std::ofstream(dir.File("empty"));
    const std::string at = dir.File(c.at_partial ? "show.partial." + ext : "show." + ext);
    const std::string made = c.made;
    if (made.rfind("link:", 0) == 0) {
      fs::create_symlink(made.substr(5), at);
    } else if (made == "fifo") {
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
    } else {
      fs::create_directory(at);
    }
    test::ProcessResult r = test::RunMoltra(dir.path, kShortRun + " --record show." + ext + " --trace t.json");
    EXPECT_EQ(r.exit_code, 1) << ext;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << ext << ": " << r.err;
    EXPECT_EQ(r.out, "") << ext;
    EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << ext;
    EXPECT_EQ(fs::file_size(dir.File("empty")), 0u) << ext;
    EXPECT_FALSE(fs::exists(dir.File("gone"))) << ext;
    if (c.at_partial) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("show." + ext)))) << ext;
    }
  }
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RecordingFiles, SomethingInTheWay, ::testing::Values(
    InTheWay{"ALinkToADevice", "link:/dev/null", true, "is in the way: it is a symbolic link, not a file this program made"},
    InTheWay{"ALinkToNowhere", "link:gone", true, "is in the way: it is a symbolic link"},
    InTheWay{"ALinkToAnEmptyFile", "link:empty", true, "is in the way: it is a symbolic link"},
    InTheWay{"APipe", "fifo", true, "is in the way: it is a pipe, not a file this program made"},
    InTheWay{"AFolder", "folder", true, "is in the way: it is a folder"},
    InTheWay{"ATargetThatIsAPipe", "fifo", false, ": cannot write the recording: it is a pipe, not a regular file"},
    InTheWay{"ATargetLinkedToADevice", "link:/dev/null", false, ": cannot write the recording: it is a device"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Any name a file may have is recorded: one of 251 bytes, whose partial name would be too
// long, gets a shortened one; a name with control characters is said escaped.
TEST(RecordingFiles, LongAndOddNamesAreRecordedAndSaidAsTheyCanBeRead) {
  test::DataDir dir;
  for (const std::string& name : {std::string(251, 'x') + ".mp4", std::string("a\x1b[31mb.mkv")}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --end 1 --record '" + name + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(test::ReadRecording(dir.File(name), {}, false).ok) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  }
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
  }
}

// Started with standard input, output and error closed: the first files opened would take
// their numbers, and the show's console lines would land in the recording. They do not.
TEST(RecordingFiles, ARunWithTheStandardDescriptorsClosedRecordsAWholeFile) {
  for (const char* name : {"c.mp4", "c.mkv"}) {
    test::DataDir dir;
    test::ProcessResult r = test::RunMoltraInShell(dir.path, "", kShortRun + " --record " + name + " --trace t.json",
                                                   "<&- >&- 2>&-");
    EXPECT_EQ(r.exit_code, 0) << name;
    const test::Recording whole = test::ReadRecording(dir.File(name), {}, false);
    EXPECT_TRUE(whole.ok) << name << ": " << whole.error;
    EXPECT_GE(test::ReadTrace(dir.File("t.json")).back().t, 19.0) << name;
  }
}

// Cut short by a signal, a recording does not take the place of a whole one from before:
// that stays, the cut is closed whole under the partial name, and the run says so. With
// no file of that name, the cut takes it.
TEST(RecordingFiles, ACutRecordingKeepsAnEarlierOne) {
  test::DataDir dir;
  const std::string earlier = "an earlier recording";
  std::ofstream(dir.File("show.mp4")) << earlier;
  for (const char* name : {"show.mp4", "new.mkv"}) {
    test::ChildProcess child(dir.path, kFixedRun + " --realtime --record " + std::string(name) +
                                           " --screenshot 1=" + name + ".png", false);
    ASSERT_TRUE(child.WaitForFile(std::string(name) + ".png"));
    child.Signal(SIGTERM);
    const test::ChildEnd end = child.Wait();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 128 + SIGTERM);
    const std::string err = test::ReadFile(dir.File(".stderr"));
    EXPECT_NE(err.find("moltra: the recording was cut short by SIGTERM after "), std::string::npos) << err;
    test::ExpectNoSanitizerReport(err);
  }
  EXPECT_EQ(test::ReadFile(dir.File("show.mp4")), earlier);
  EXPECT_TRUE(test::ReadRecording(dir.File("show.partial.mp4"), {}, false).ok);
  EXPECT_TRUE(test::ReadRecording(dir.File("new.mkv"), {}, false).ok);
  EXPECT_FALSE(fs::exists(dir.File("new.partial.mkv")));
}

// A file size limit (ulimit -f) is a write that fails, as on a full disk: said, the
// recording kept under its partial name, the show to its end, no cut screenshot.
TEST(RecordingFiles, AFileSizeLimitIsAFullDisk) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltraInShell(
      dir.path, "ulimit -f 200;", kShortRun + " --record show.mp4 --trace t.json --screenshot 18=s.png", "");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("moltra: recording stopped: writing the recording: File too large"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("moltra: what was recorded before that is kept in show.partial.mp4"), std::string::npos);
  EXPECT_GE(test::ReadTrace(dir.File("t.json")).back().t, 19.0);
  EXPECT_TRUE(fs::exists(dir.File("s.png")));
  EXPECT_FALSE(fs::exists(dir.File("show.mp4")));
}

// Other limits of the shell: a stack limit too tight for the libraries (ulimit -s 64) is
// raised when only the soft one is (ulimit -Ss), else said before anything is made; the
// soft limit of processor time (ulimit -St) ends the run as SIGTERM does, the recording
// closed whole.
struct LimitCase {
  const char* name;
  const char* limit;  // the shell's command before the run
  int exit_code;
  const char* message;  // on standard error
  bool recorded;        // show.mkv is a whole recording
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class AShellLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(AShellLimit, IsRaisedSaidOrAnEnd) {
  const LimitCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's own start-up takes more stack than these limits leave.
  if (std::string(c.limit).find(" -s") != std::string::npos || std::string(c.limit).find(" -Ss") != std::string::npos) {
    GTEST_SKIP() << "not under AddressSanitizer";
  }
#endif
  test::DataDir dir;
  const std::string run = std::string(c.exit_code == 0 ? kOneSecondRun : kFixedRun);
  std::string limit = c.limit;
  // A second of processor time goes as far as the build runs: the sanitizers' needs its
  // time scale of them to reach the show.
  if (limit == "ulimit -St 1;") limit = "ulimit -St " + std::to_string(MOLTRA_TEST_TIME_SCALE) + ";";
  test::ProcessResult r = test::RunMoltraInShell(dir.path, limit, run + " --record show.mkv --trace t.json", "");
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadRecording(dir.File("show.mkv"), {}, false).ok, c.recorded);
  EXPECT_FALSE(fs::exists(dir.File("show.partial.mkv")));
  EXPECT_EQ(fs::exists(dir.File("t.json")), c.exit_code != 1);
  test::ExpectNoSanitizerReport(r.err);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RecordingFiles, AShellLimit, ::testing::Values(
    LimitCase{"ATightStack", "ulimit -s 64;", 1, "moltra: the stack size limit (ulimit -s) of 64 KB is below the 128 KB the program needs", false},
    LimitCase{"ATightSoftStack", "ulimit -Ss 64;", 0, "moltra: recorded show.mkv", true},
    LimitCase{"ProcessorTime", "ulimit -St 1;", 128 + SIGXCPU, "moltra: the recording was cut short by SIGXCPU (the limit of processor time) after ", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

#if !defined(__SANITIZE_ADDRESS__)
// Memory that runs out while the recorder starts or runs (the address space limited: the
// encoders' buffers, their threads, the pictures) is a message and exit code 1, or a
// recording that got what it needed; never a crash, never an empty file left. Not under
// AddressSanitizer, which reserves the address space by terabytes.
TEST(RecordingFiles, MemoryThatRunsOutIsAMessage) {
  for (int mb : {200, 300, 400, 500, 600}) {
    for (const char* ext : {"mp4", "mkv"}) {
      test::DataDir dir;
      const std::string name = std::string("a.") + ext;
      test::ProcessResult r = test::RunMoltraInShell(dir.path, "ulimit -v " + std::to_string(mb << 10) + ";",
                                                     kFixedRun + " --end 5 --record " + name, "");
      SCOPED_TRACE(std::to_string(mb) + " MB, " + name + ": " + r.err);
      EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code;
      if (r.exit_code == 0) {
        EXPECT_TRUE(test::ReadRecording(dir.File(name), {}, false).ok);
      }
      if (r.exit_code == 1) {
        EXPECT_NE(r.err.find("moltra: "), std::string::npos);
      }
      const std::string partial = dir.File(std::string("a.partial.") + ext);
      if (fs::exists(partial)) {
        EXPECT_GT(fs::file_size(partial), 0u);
      }
    }
  }
}
#endif

}  // namespace
