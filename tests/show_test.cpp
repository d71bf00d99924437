// The whole show as a process, headless with a fixed seed, from the title to the finale and the
// exit: every scene in order with its designed number of frames, the four waits for the music,
// the closing line, and a second run that is the same to the last frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

const std::string kFixedRun = "--headless --seed 1 --time-of-day 12:00:00";

struct SceneFrames {
  const char* name;
  int frames;    // SyncFrames between the scene's begin and end
  int presents;  // PresentFrames in the same span
};

// In running order.
// clang-format off
const SceneFrames kScenes[] = {
    {"RunTitle",     310, 310},
    {"RunPlane",     255, 255},
    {"RunMirror",    284,   0},   // straight into video memory
    {"RunZoom",      286, 286},
    {"RunGreetings", 571, 571},
    {"RunVoxel",     451,   0},   // the strip straight into video memory
    {"RunWarp",      200,   0},   // the lookup straight into video memory
    {"RunCredits",     0,   9},   // still pages: nine presents, no SyncFrame
    {"RunFinale",    200, 205},   // the start's black, the logo, 200 frames, three bursts
};
// clang-format on

struct SceneSpan {
  std::string name;
  double begin = 0, end = 0;
  int syncs = 0, presents = 0;
  std::vector<int> positions_before;  // order positions waited for since the last scene
};

std::vector<SceneSpan> Scenes(const std::vector<test::TraceEvent>& trace) {
  std::vector<SceneSpan> out;
  bool open = false;
  std::vector<int> positions;
  for (const test::TraceEvent& e : trace) {
    if (e.kind == "scene" && e.phase == "begin") {
      out.push_back({e.name, e.t, e.t, 0, 0, positions});
      positions.clear();
      open = true;
    } else if (e.kind == "scene" && e.phase == "end" && open) {
      out.back().end = e.t;
      open = false;
    } else if (e.kind == "position") {
      EXPECT_EQ(e.row, 0);
      positions.push_back(e.pos);
    } else if (open) {
      out.back().syncs += e.kind == "sync";
      out.back().presents += e.kind == "present";
    }
  }
  return out;
}

TEST(Show, RunsFromTheTitleToTheFinaleAndExitsTheSameEveryTime) {
  test::DataDir dir;
  test::ProcessResult first = test::RunMoltra(dir.path, kFixedRun + " --trace a.json");
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "\n");  // one empty line on the text screen
  const std::vector<test::TraceEvent> trace = test::ReadTrace(dir.File("a.json"));
  ASSERT_FALSE(trace.empty());

  const std::vector<SceneSpan> scenes = Scenes(trace);
  ASSERT_EQ(scenes.size(), std::size(kScenes));
  const std::vector<std::vector<int>> waits = {{}, {2}, {4}, {6}, {8}, {}, {}, {}, {}};
  for (size_t i = 0; i < scenes.size(); ++i) {
    const SceneFrames& want = kScenes[i];
    EXPECT_EQ(scenes[i].name, want.name);
    EXPECT_EQ(scenes[i].positions_before, waits[i]) << want.name;
    EXPECT_EQ(scenes[i].syncs, want.frames) << want.name;
    EXPECT_EQ(scenes[i].presents, want.presents) << want.name;
  }
  const SceneSpan& credits = scenes[7];
  const SceneSpan& finale = scenes[8];
  EXPECT_NEAR(credits.end - credits.begin, 21.6, 0.06);  // 394 ticks of waits
  EXPECT_EQ(finale.begin, credits.end);                  // no wait for the music between them
  EXPECT_GT(finale.end - finale.begin, 200 * 0.0549);

  // The run ends as the finale returns.
  EXPECT_EQ(trace.back().kind, "exit");
  EXPECT_EQ(trace.back().code, 0);
  EXPECT_EQ(trace.back().t, finale.end);

  // Twice more with a screenshot of the finale's last frame, which stays up until its SyncFrame
  // ends the run: the same trace and the same picture each time.
  double last_present = 0;
  for (const test::TraceEvent& e : trace) {
    if (e.kind == "present") last_present = e.t;
  }
  const std::string shot = " --screenshot " + std::to_string((last_present + finale.end) / 2);
  test::RunMoltra(dir.path, kFixedRun + " --trace b.json" + shot + "=b.png");
  test::RunMoltra(dir.path, kFixedRun + " --trace c.json" + shot + "=c.png");
  EXPECT_EQ(test::ReadFile(dir.File("a.json")), test::ReadFile(dir.File("b.json")));
  EXPECT_EQ(test::ReadFile(dir.File("b.json")), test::ReadFile(dir.File("c.json")));
  const std::string picture = test::ReadFile(dir.File("b.png"));
  EXPECT_FALSE(picture.empty());
  EXPECT_EQ(picture, test::ReadFile(dir.File("c.png")));
}

}  // namespace
