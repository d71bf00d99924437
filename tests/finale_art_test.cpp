// The finale's pictures as the forge makes them for what the scene does to them: a palette that
// darkens smoothly to black for the blur, a logo in its bright upper range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/chunks.h"
#include "harness.h"

using namespace show;

namespace {

std::vector<uint8_t> Chunk(const ::Chunk& c) {
  const std::string dat = test::ReadFile(std::string(MOLTRA_DATA_DIR) + "/moltra.dat");
  return std::vector<uint8_t>(dat.begin() + c.offset, dat.begin() + c.offset + c.size);
}

int Brightness(const std::vector<uint8_t>& palette, int i) {
  return 30 * palette[3 * i] + 59 * palette[3 * i + 1] + 11 * palette[3 * i + 2];
}

TEST(FinaleArt, ThePaletteIsARampFromBlackThatBrightensWithTheIndex) {
  const std::vector<uint8_t> palette = Chunk(kFinalePalette);
  EXPECT_EQ(Brightness(palette, 0), 0);
  for (int i = 1; i < 256; ++i) {
    ASSERT_GE(Brightness(palette, i), Brightness(palette, i - 1)) << i;
    // Smoothly: no step of more than a few levels in any component.
    for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(palette[3 * i + c] - palette[3 * i - 3 + c]), 2) << i;
  }
  EXPECT_GT(Brightness(palette, 99), 2 * Brightness(palette, 40));  // particles stand out of their trails
  EXPECT_EQ(Brightness(palette, 255), 100 * 63);                    // white at the top
}

TEST(FinaleArt, TheLogoIsDrawnInTheUpperRangeOfTheRamp) {
  const std::vector<uint8_t> logo = Chunk(kFinaleLogo);
  std::vector<uint8_t> lit;
  for (size_t i = 4; i < logo.size(); ++i) {
    if (logo[i]) lit.push_back(logo[i]);
  }
  ASSERT_GT(lit.size(), 156u * 47 / 2);  // a logo with weight
  // Most of it above the particles' colours 70..99, its highlights at white.
  const auto above = std::count_if(lit.begin(), lit.end(), [](uint8_t v) { return v >= 100; });
  EXPECT_GT(2 * above, static_cast<long>(lit.size()));
  EXPECT_EQ(*std::max_element(lit.begin(), lit.end()), 255);
  // Every row and column of the 156 x 47 box but a thin margin holds some of it.
  auto at = [&](int x, int y) { return logo[4 + y * 156 + x]; };
  int rows = 0, columns = 0;
  for (int y = 0; y < 47; ++y)
    rows += std::any_of(logo.begin() + 4 + y * 156, logo.begin() + 4 + (y + 1) * 156, [](uint8_t v) { return v != 0; });
  for (int x = 0; x < 156; ++x) {
    bool any = false;
    for (int y = 0; y < 47; ++y) any = any || at(x, y) != 0;
    columns += any;
  }
  EXPECT_GE(rows, 43);
  EXPECT_GE(columns, 150);
}

}  // namespace
