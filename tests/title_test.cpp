// The title scene: 310 frames of the turning cloud with its words, each frame
// paced by SyncFrame to one timer tick; the words centred on column 159.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "base/demo_state.h"
#include "control/startup.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/bios_timer.h"
#include "pc/host.h"
#include "pc/vga.h"
#include "scenes/scenes.h"
#include "scenes/title.h"

using namespace show;

namespace {

using Frame = std::vector<uint8_t>;

const char* const kTexts[12] = {"VELDRUM", "VOLDRAM", "MELDORA", "PELDOMA",      "VELTOWAN", "FELDRAM",
                                "THIS",    "IS",      "A",       "DEMONSTRATION", "VELDORAM", "PRESENTS"};

// What frame n shows over the cloud: the slot at row 75 and the slot at row 110
// (-1 for none).
std::pair<int, int> Shown(int n) {
  if (n < 200) return {n / 20, -1};
  return {10, n < 220 ? -1 : 11};
}

// The title as the sequence starts it: the music playing, the font loaded and
// its palette up, a cloud in PointCloud, the texts measured and the frame clear.
// Every presented frame is kept with its machine time. The checks run inside
// the program run, before the end of the run returns the blocks.
class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(data_.path.c_str()), 0);
    StartUp();
    SetGraphicsMode();
    LoadFont();
    SetPalette();
    for (int i = 0; i < 256; ++i) {
      demo.PointCloud.X[i] = static_cast<int16_t>((i * 53) % 180 - 90);
      demo.PointCloud.Y[i] = static_cast<int16_t>((i * 97 + 31) % 180 - 90);
      demo.PointCloud.Z[i] = static_cast<int16_t>((i * 151 + 7) % 180 - 90);
    }
    for (int i = 0; i < 12; ++i) SetTextSlot(i, kTexts[i]);
    MeasureTextSlots(12);
    ClearFrame();
    pc::HostHooks& host = pc::Host();
    host.trace.line = [this, keep = host.trace.line](std::string_view json) {
      keep(json);
      if (json.find("\"event\":\"present\"") != std::string_view::npos) {
        const uint8_t* video = pc::Vga().memory.data();
        frames_.emplace_back(video, video + kFrameBytes);
        present_ns_.push_back(pc::Now());
      }
    };
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  // Frame n as the design draws it, composed from the tested pieces.
  static Frame Expected(int n) {
    ClearFrame();
    ProjectPointCloud(static_cast<uint8_t>(n), static_cast<uint8_t>(n), static_cast<uint8_t>(3 * n));
    PlotPointCloud(0);
    auto [first, second] = Shown(n);
    DrawText(CentredPen(demo.TextWidths[first]), 75, demo.TextSlots[first].data());
    if (second >= 0) DrawText(CentredPen(demo.TextWidths[second]), 110, demo.TextSlots[second].data());
    Frame f(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes);
    ClearFrame();
    return f;
  }

  // Leftmost and rightmost columns of text (the font's colours 1..31) in rows y..y+15.
  static std::pair<int, int> TextColumns(const Frame& f, int y) {
    int first = 320, last = -1;
    for (int r = y; r < y + 16; ++r) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t v = f[r * 320 + x];
        if (v >= 1 && v <= 31) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    return {first, last};
  }

  void CheckTheRun();
  void CheckTheWords();

  test::DataDir data_;
  test::Bench bench_;
  std::vector<Frame> frames_;
  std::vector<pc::MachineNs> present_ns_;
};

TEST_F(Title, PresentsEachOf310FramesAsDesignedOnePerTimerTick) {
  ASSERT_EQ(bench_.Run([this] {
    RunTitle();
    CheckTheRun();
  }), 0);
}

void Title::CheckTheRun() {
  EXPECT_EQ(bench_.CountEvents("present"), 310);
  EXPECT_EQ(bench_.CountEvents("sync"), 310);
  ASSERT_EQ(frames_.size(), 310u);
  const int64_t first_tick = pc::TimerTicksBy(present_ns_[0]);
  for (int n = 0; n < 310; ++n) {
    ASSERT_EQ(pc::TimerTicksBy(present_ns_[n]), first_tick + n) << "frame " << n;
    ASSERT_TRUE(frames_[n] == Expected(n)) << "frame " << n;
  }
  // The last SyncFrame waited for the tick after the last frame.
  EXPECT_EQ(pc::TimerTicksBy(pc::Now()), first_tick + 310);
  EXPECT_EQ(title.TitleStage, 3);
  EXPECT_EQ(title.TitleFrame, 310);
  EXPECT_EQ((std::array{title.TitleAngles.A, title.TitleAngles.B, title.TitleAngles.C}),
            (std::array<uint8_t, 3>{310 % 256, 310 % 256, 930 % 256}));
  // The frame is left clear; the screen keeps the last frame.
  EXPECT_TRUE(std::all_of(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes,
                          [](uint8_t v) { return v == 0; }));
  EXPECT_TRUE(std::equal(frames_[309].begin(), frames_[309].end(), pc::Vga().memory.data()));
  // After 256 frames the angles are back at (0, 0, 0): the cloud stands as in frame 0.
  for (int i = 0; i < kFrameBytes; ++i) {
    ASSERT_EQ(frames_[256][i] == kCloudColor && (i / 320 < 75 || i / 320 >= 126),
              frames_[0][i] == kCloudColor && (i / 320 < 75 || i / 320 >= 126)) << i;
  }
}

TEST_F(Title, TheWordsStandCentredOnColumn159) {
  ASSERT_EQ(bench_.Run([this] {
    RunTitle();
    CheckTheWords();
  }), 0);
}

void Title::CheckTheWords() {
  ASSERT_EQ(frames_.size(), 310u);
  struct Case {
    int frame;
    const char* upper;  // at row 75
    const char* lower;  // at row 110, or nullptr
  };
  for (Case c : {Case{0, "VELDRUM", nullptr}, Case{19, "VELDRUM", nullptr}, Case{20, "VOLDRAM", nullptr},
                 Case{199, "DEMONSTRATION", nullptr}, Case{200, "VELDORAM", nullptr},
                 Case{219, "VELDORAM", nullptr}, Case{220, "VELDORAM", "PRESENTS"},
                 Case{309, "VELDORAM", "PRESENTS"}}) {
    const Frame& f = frames_[c.frame];
    for (auto [text, row] : {std::pair{c.upper, 75}, std::pair{c.lower, 110}}) {
      if (text == nullptr) {
        EXPECT_EQ(TextColumns(f, row).second, -1) << "frame " << c.frame << " row " << row;
        continue;
      }
      // Measured as the sequence measures: the end column of the text drawn at (0, 0).
      DrawText(0, 0, text);
      const int width = demo.TextWidths[kEndColumnSlot];
      ClearFrame();
      // The text spans columns x .. x + width - 2, x = 159 - width / 2.
      const int x = 159 - width / 2;
      EXPECT_EQ(TextColumns(f, row), std::make_pair(x, x + width - 2)) << text << " in frame " << c.frame;
      const Frame expected = Expected(c.frame);
      for (int r = row; r < row + 16; ++r) {
        for (int col = 0; col < 320; ++col) {
          ASSERT_EQ(f[r * 320 + col], expected[r * 320 + col]) << text << " in frame " << c.frame;
        }
      }
    }
  }
}

TEST_F(Title, EscHeldEndsTheRunAfterTheFirstFrame) {
  demo.KeyDown[1] = 0x80;
  EXPECT_EQ(bench_.Run(RunTitle), 0);
  EXPECT_EQ(bench_.CountEvents("present"), 1);
  EXPECT_EQ(bench_.CountEvents("sync"), 0);
  EXPECT_EQ(pc::Vga().mode, 3);
}

TEST(TitleRun, TheProgramShowsTheTitleFor310FramesAndSyncs) {
  test::DataDir dir;
  test::ProcessResult r =
      test::RunMoltra(dir.path, "--headless --seed 3 --time-of-day 08:30:00 --trace t.json");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  int presents = 0, syncs = 0;
  bool inside = false;
  for (const std::string& line : test::ReadLines(dir.File("t.json"))) {
    if (line.find("\"name\":\"RunTitle\"") != std::string::npos) inside = line.find("\"begin\"") != std::string::npos;
    if (!inside) continue;
    presents += line.find("\"event\":\"present\"") != std::string::npos;
    syncs += line.find("\"event\":\"sync\"") != std::string::npos;
  }
  EXPECT_EQ(presents, 310);
  EXPECT_EQ(syncs, 310);
}

}  // namespace
