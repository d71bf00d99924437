// The fractal height map: the whole build's figures, and DisplacedHeight's table.
#include <gtest/gtest.h>

#include <numeric>

#include "base/demo_state.h"
#include "harness.h"
#include "scenes/height_map.h"

using namespace show;

namespace {

class HeightMap : public test::SceneMachine {
 protected:
  uint8_t At(int x, int y) const {
    return demo.WorkBufferA[HeightMapCell(static_cast<uint16_t>(x), static_cast<uint16_t>(y))];
  }
};

TEST_F(HeightMap, EveryCellIsWrittenOnceWithAHeightIn35To250) {
  demo.WorkBufferA.Fill(0, 0x5A, 65536);  // whatever an earlier scene left
  BuildHeightMap();
  // 65536 heights drawn and no cell left at 0: each of the 65536 cells took one.
  EXPECT_EQ(height_map.heights_drawn, 65536u);
  EXPECT_EQ(height_map.DisplacementIndex, 7);
  int lowest = 0, highest = 0;
  uint64_t sum = 0;
  for (int offset = 0; offset < 65536; ++offset) {
    const uint8_t h = demo.WorkBufferA[static_cast<uint16_t>(offset)];
    ASSERT_GE(h, 35) << offset;
    ASSERT_LE(h, 250) << offset;
    lowest += h == 35;
    highest += h == 250;
    sum += h;
  }
  EXPECT_EQ(lowest, 118);
  EXPECT_EQ(highest, 1224);
  EXPECT_EQ(sum, 10035371u);
}

TEST_F(HeightMap, TheFirstRowAndColumnAndTheNamedCells) {
  BuildHeightMap();
  const std::vector<int> row0 = {39, 35, 35, 35, 35, 42, 49, 56, 63, 70, 78, 86, 94, 102, 110, 118};
  const std::vector<int> column0 = {39, 35, 35, 35, 35, 38, 41, 44, 47, 61, 67, 69, 71, 81, 91, 93};
  std::vector<int> got_row, got_column;
  for (int i = 0; i < 16; ++i) {
    got_row.push_back(At(i, 0));
    got_column.push_back(At(0, i));
  }
  EXPECT_EQ(got_row, row0);
  EXPECT_EQ(got_column, column0);
  struct Case {
    int x, y, height;
  };
  for (Case c : {Case{128, 0, 35}, Case{0, 128, 250}, Case{128, 128, 35}, Case{64, 64, 80},
                 // The whole map's bottom midpoint is its top one; its right midpoint is
                 // (0, 129), which keeps the 250 it was given.
                 Case{128, 256, 35}, Case{256, 128, 250}}) {
    EXPECT_EQ(At(c.x, c.y), c.height) << c.x << "," << c.y;
  }
}

TEST_F(HeightMap, TheRingAddressing) {
  EXPECT_EQ(HeightMapCell(256, 0), HeightMapCell(0, 1));
  EXPECT_EQ(HeightMapCell(0, 256), HeightMapCell(0, 0));
  EXPECT_EQ(HeightMapCell(256, 256), HeightMapCell(0, 1));
  EXPECT_EQ(HeightMapCell(256, 128), HeightMapCell(0, 129));
  EXPECT_EQ(HeightMapCell(322, 701), HeightMapCell(66, 190));
}

TEST(DisplacedHeight, ReadsTheTableCyclicallyFromEntry21) {
  struct Case {
    uint8_t index_before;
    uint16_t sum, size;
    int16_t divisor;
    int height;
    uint8_t index_after;
  };
  for (Case c : {// The whole map's first four heights: its corners are all 0.
                 Case{20, 0, 1024, 2, 35, 21},    // entry 21 = 1: the mean, 0, up to 35
                 Case{21, 0, 1024, 2, 250, 22},   // entry 22 = 0: 512, down to 250
                 Case{22, 0, 1024, 2, 250, 23},   // entry 23 = 0
                 Case{23, 0, 1024, 4, 35, 24},    // entry 24 = 1, the centre
                 Case{5, 300, 8, 4, 77, 6},       // entry 6 = 0: raised by a quarter of the size
                 Case{6, 301, 8, 2, 150, 7},      // entry 7 = 1: 301 / 2 truncated
                 Case{58, 900, 16, 4, 225, 59},   // entry 59 = 1
                 Case{59, 1000, 16, 4, 250, 1}}) {  // after 59 comes entry 1 (= 1)
    height_map.DisplacementIndex = c.index_before;
    EXPECT_EQ(int{DisplacedHeight(c.sum, c.size, c.divisor)}, c.height) << int{c.index_before};
    EXPECT_EQ(height_map.DisplacementIndex, c.index_after);
  }
}

}  // namespace
