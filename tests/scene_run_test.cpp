// Scenes in the whole program, run headless in machine time as a process: each
// scene's frames and SyncFrame calls as counted in the trace, and the ends that
// a scene of its own can cause.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "harness.h"

namespace {

// Runs the program as a child process with a fixed seed and time of day, then judges it by its
// exit code, its output and the trace it leaves in a fresh data folder. One test tallies presents
// and syncs per scene through CountByScene. The other varies --memory and checks how far the run
// got before it ended.
const std::string kFixedRun = "--headless --seed 3 --time-of-day 12:00:00";

struct Counts {
  int presents = 0, syncs = 0;
  bool operator==(const Counts&) const = default;
};

// Presents and syncs between each scene's begin and end.
std::map<std::string, Counts> CountByScene(const std::vector<std::string>& lines) {
  std::map<std::string, Counts> counts;
  std::string scene;
  const std::regex begin("\"name\":\"(\\w+)\",\"phase\":\"begin\"");
  for (const std::string& l : lines) {
    std::smatch m;
    if (std::regex_search(l, m, begin)) {
      scene = m[1];
      // Indexing alone creates a zero entry, so a scene that draws nothing still differs from one
      // that never began.
      counts[scene];
    } else if (l.find("\"phase\":\"end\"") != std::string::npos) {
      // With no current scene, presents and syncs between scenes are counted for none.
      scene.clear();
    } else if (!scene.empty()) {
      counts[scene].presents += l.find("\"event\":\"present\"") != std::string::npos;
      counts[scene].syncs += l.find("\"event\":\"sync\"") != std::string::npos;
    }
  }
  return counts;
}

TEST(SceneRun, EachSceneDrawsItsFramesPacedAsDesigned) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --trace t.json");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::map<std::string, Counts> counts = CountByScene(test::ReadLines(dir.File("t.json")));
  const std::map<std::string, Counts> expected = {
      {"RunPlane", {255, 255}},
      {"RunMirror", {0, 284}},  // straight into video memory
      {"RunZoom", {286, 286}},
  };
  for (const auto& [scene, c] : expected) {
    // Checked first because at() below would throw on a missing scene.
    ASSERT_TRUE(counts.count(scene)) << scene;
    EXPECT_EQ(counts.at(scene), c) << scene << ": " << counts.at(scene).presents << " presents, "
                                   << counts.at(scene).syncs << " syncs";
  }
}

// Both refusals give the same exit code and text, so mirror_begins is what tells a failure at
// start-up from one inside the mirror scene.
struct MemoryCase {
  int kb;
  int exit_code;
  std::string out;
  bool mirror_begins;
};

class SceneMemory : public ::testing::TestWithParam<MemoryCase> {};

// Start-up takes 12913 paragraphs (201.8 KB), the mirror 4096 more (265.8 KB in all).
TEST_P(SceneMemory, TheMirrorsOwnBlockIsRefusedBetweenStartUpAndItsNeed) {
  const MemoryCase& c = GetParam();
  test::DataDir dir;
  test::ProcessResult r =
      test::RunMoltra(dir.path, kFixedRun + " --memory " + std::to_string(c.kb) + " --trace t.json");
  EXPECT_EQ(r.exit_code, c.exit_code) << c.kb;
  EXPECT_EQ(r.out, c.out) << c.kb;
  const std::vector<std::string> lines = test::ReadLines(dir.File("t.json"));
  bool in_mirror = false, began = false;
  int drawn = 0;
  for (const std::string& l : lines) {
    if (l.find("\"name\":\"RunMirror\",\"phase\":\"begin\"") != std::string::npos) in_mirror = began = true;
    if (l.find("\"name\":\"RunMirror\",\"phase\":\"end\"") != std::string::npos) in_mirror = false;
    if (in_mirror && (l.find("\"present\"") != std::string::npos || l.find("\"sync\"") != std::string::npos)) {
      ++drawn;
    }
  }
  EXPECT_EQ(began, c.mirror_begins) << c.kb;
  // The 201 KB case also exits with 8 but never reaches the mirror, so it skips these checks. For
  // the others the begin line must be directly followed by the exit line, the last in the trace.
  if (c.exit_code == 8 && began) {
    EXPECT_EQ(drawn, 0) << "nothing drawn by the scene";
    EXPECT_NE(lines.back().find("\"event\":\"exit\",\"code\":8"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("\"name\":\"RunMirror\",\"phase\":\"begin\""), std::string::npos);
  }
}

// The sizes sit on both sides of each limit, at 64 paragraphs per KB. 201 KB is 12864, short of
// the 12913 for start-up, while 202 KB is 12928. With the mirror's block the need is 17009: 265 KB
// gives 16960 and 266 KB gives 17024.
INSTANTIATE_TEST_SUITE_P(SceneRun, SceneMemory,
                         ::testing::Values(MemoryCase{201, 8, "Not enough memory.\n\n", false},
                                           MemoryCase{202, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{256, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{265, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{266, 0, "\n", true}),
                         [](const auto& info) { return std::to_string(info.param.kb) + "KB"; });

}  // namespace
