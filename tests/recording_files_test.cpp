// The recording's files, as processes: written under a partial name beside the
// target and renamed when closed whole; never made by a run that fails before the
// show, never over a file of the same name before the end; cut by SIGKILL or a full
// disk, kept under the partial name and playable up to the last whole fragment;
// locked against a second run; and a name is always a file's.
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// A run that fails before the show has nothing to record: no file is made, and a
// recording of the same name from before stays as it was (the data files missing are
// found before the recording is opened; this is a failure after).
TEST(RecordingFiles, ARunThatFailsBeforeTheShowMakesNoFileAndLeavesAnOldOne) {
  test::DataDir dir;
  const std::string old_bytes = "an older recording";
  std::ofstream(dir.File("show.mp4")) << old_bytes;
  // Start-up's blocks refused: "Not enough memory." before any set-up screen.
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --memory 201 --record show.mp4");
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_NE(r.err.find("moltra: nothing recorded: the run ended before the show began"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("recorded show.mp4"), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadFile(dir.File("show.mp4")), old_bytes);
  EXPECT_FALSE(fs::exists(dir.File("show.partial.mp4")));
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

}  // namespace
