// The credits: what each page shows, how long it stays, and Esc in every wait.
#include <gtest/gtest.h>

#include <string>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/keyboard_handler.h"
#include "control/startup.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "scene_capture.h"
#include "scenes/scenes.h"

using namespace show;

namespace {

constexpr int kCentred = -1000;  // x of a text drawn centred on column 159

struct Placement {
  const char* text;
  int x, y;
};

struct Page {
  std::vector<Placement> texts;
  int ticks_shown;  // ticks until the next present, or until the scene returns
};

const Placement kHeading{"CREDITS:", kCentred, 40};

// What the screen shows at each present, in order.
const std::vector<Page> kPages = {
    {{kHeading}, 2},
    {{kHeading, {"CODE", 20, 90}, {"CARVONTI", 159, 90}, {"TORVIK", 159, 110}, {"SUNA", 159, 130}}, 92},
    {{kHeading, {"GFX", 20, 90}, {"SUNA", 159, 90}}, 73},
    {{kHeading, {"MUSIC", 20, 90}, {"HALVERON", 159, 90}}, 73},
    {{kHeading, {"PLAYER:        MIDAS", kCentred, 90}}, 73},
    {{}, 0},
    {{{"VELDORAM", kCentred, 60}}, 15},
    {{{"VELDORAM", kCentred, 60}, {"DENIES", kCentred, 90}}, 15},
    {{{"VELDORAM", kCentred, 60}, {"DENIES", kCentred, 90}, {"KNOWLEDGE", kCentred, 120}}, 51},
};

uint16_t Measure(const char* text) {
  DrawText(0, 0, text);
  return demo.TextWidths[kEndColumnSlot];
}

// The page drawn afresh from its placements, as the frame should hold it.
std::vector<uint8_t> Expected(const Page& page) {
  std::vector<int> xs;
  for (const Placement& p : page.texts) xs.push_back(p.x == kCentred ? 159 - Measure(p.text) / 2 : p.x);
  ClearFrame();
  for (size_t i = 0; i < xs.size(); ++i) {
    DrawText(static_cast<int16_t>(xs[i]), static_cast<int16_t>(page.texts[i].y), page.texts[i].text);
  }
  return std::vector<uint8_t>(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000);
}

// The machine as the sequence leaves it for the credits: mode 13h, the font and its palette,
// the keyboard handler in place.
void PrepareCredits() {
  AllocateBlocks();
  BuildTables();
  SetGraphicsMode();
  LoadFont();
  SetPalette();
  pc::DosSetVector(9, KeyboardHandler);
}

class Credits : public ::testing::Test {
 protected:
  void SetUp() override { PrepareCredits(); }
  test::InDataDir dir_;
  test::Bench bench_;
  test::PresentRecorder recorder_{bench_};
};

TEST_F(Credits, EveryPageShowsItsTextsForItsTime) {
  ASSERT_EQ(bench_.Run(RunCredits), 0);
  const uint32_t end_tick = pc::BiosTickCount();
  const pc::MachineNs end = pc::Now();
  const auto& shown = recorder_.presents;
  ASSERT_EQ(shown.size(), kPages.size());
  int total_ticks = 0;
  for (size_t i = 0; i < kPages.size(); ++i) {
    // Measuring drew at the top-left corner: never seen, the frame is cleared first.
    EXPECT_TRUE(shown[i].frame == Expected(kPages[i])) << "page " << i;
    EXPECT_EQ(shown[i].Lit() == 0, kPages[i].texts.empty()) << "page " << i;
    const uint32_t next_tick = i + 1 < shown.size() ? shown[i + 1].tick : end_tick;
    EXPECT_EQ(next_tick - shown[i].tick, static_cast<uint32_t>(kPages[i].ticks_shown)) << "page " << i;
    total_ticks += kPages[i].ticks_shown;
  }
  // The waits add up to 21.5 s of requests; whole ticks make it 394 (21.6 s).
  EXPECT_EQ(total_ticks, 394);
  EXPECT_NEAR((end - shown[0].t) / 1e9, 21.6, 0.06);
  // The closing page stays in the frame and on the screen.
  EXPECT_TRUE(std::vector<uint8_t>(pc::Vga().memory.begin(), pc::Vga().memory.begin() + 64000) == shown.back().frame);
}

TEST_F(Credits, ThePlayerLineHasEightSpacesAndIsCentredWithThem) {
  ASSERT_EQ(bench_.Run(RunCredits), 0);
  EXPECT_EQ(std::string(demo.TextSlots[8].data()), "PLAYER:        MIDAS");
  const int space = font.GlyphWidths[kSpaceWidthGlyph] + 2;
  EXPECT_EQ(demo.TextWidths[8], (Measure("PLAYER:") + 1) + 8 * space + (Measure("MIDAS") + 1) - 1);
}

// Esc pressed part-way through each of the eight waits ends the run there.
class CreditsEsc : public ::testing::TestWithParam<int> {};

TEST_P(CreditsEsc, EndsTheRunInTheWait) {
  // The present that each wait follows: every page but the blank one.
  const int after_present[8] = {0, 1, 2, 3, 4, 6, 7, 8};
  const int present = after_present[GetParam()];
  test::InDataDir dir;
  pc::MachineNs key;
  {
    test::Bench reference;
    test::PresentRecorder recorder(reference);
    PrepareCredits();
    reference.Run(RunCredits);
    key = recorder.presents.at(present).t + test::Seconds(0.03);
  }
  test::Bench bench;
  test::PresentRecorder recorder(bench);
  PrepareCredits();
  pc::KeyboardScheduleKey(key, test::Seconds(0.1), 0x01);
  EXPECT_EQ(bench.Run(RunCredits), 0);
  EXPECT_EQ(recorder.presents.size(), static_cast<size_t>(present + 1));
  EXPECT_EQ(pc::Now(), key);  // at the poll that the key's interrupt woke
  EXPECT_EQ(bench.CountEvents("exit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Credits, CreditsEsc, ::testing::Range(0, 8));

}  // namespace
