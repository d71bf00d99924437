// What the plane, mirror and zoom scenes rely on in the chunks the forge makes
// for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "data/chunks.h"
#include "harness.h"

using namespace show;

namespace {

// Reads the generated moltra.dat once, on first use, and checks its chunks byte by byte against
// what the scenes need. At counts from a chunk's offset, and Entry builds on it to take a palette
// colour from three consecutive bytes. An offset past the end of the file throws from the string's
// at(), so the test fails instead of reading stray memory.
const std::string& Dat() {
  static const std::string dat = test::ReadFile(std::string(MOLTRA_DATA_DIR) + "/moltra.dat");
  return dat;
}

uint8_t At(const Chunk& c, int i) { return static_cast<uint8_t>(Dat().at(c.offset + i)); }

std::array<int, 3> Entry(const Chunk& palette, int i) {
  return {At(palette, 3 * i), At(palette, 3 * i + 1), At(palette, 3 * i + 2)};
}

TEST(SceneChunks, ThePlaneTextureLeavesTheRevealColourToTheTiles) {
  ASSERT_EQ(Dat().size(), kDataFileMinimumSize);
  for (int i = 0; i < kPlaneTexture.size; ++i) ASSERT_NE(At(kPlaneTexture, i), 200) << "texel " << i;
}

TEST(SceneChunks, TheRevealColourIsTheMirrorPalettesOwn200) {
  // The mirror scene sets entry 200 to (33 - 6, 1, 1) under the covered screen.
  EXPECT_EQ(Entry(kOpeningPalette, 200), (std::array<int, 3>{27, 1, 1}));
}

TEST(SceneChunks, TheMirrorPictureStaysOnTheMirrorPalettesRamps) {
  for (int i = 0; i < kMirrorPicture.size; ++i) {
    const uint8_t v = At(kMirrorPicture, i);
    ASSERT_GE(v, 1) << "pixel " << i;
    ASSERT_LE(v, 249) << "pixel " << i;
  }
}

TEST(SceneChunks, TheZoomRampRisesFromBlackBrighterEveryThirdEntry) {
  EXPECT_EQ(Entry(kZoomPalette, 0), (std::array<int, 3>{0, 0, 0}));
  auto luma = [](std::array<int, 3> c) { return 30 * c[0] + 59 * c[1] + 11 * c[2]; };
  // Entries are compared three apart, so direct neighbours may dip. The last i is 124, whose
  // partner 127 ends the 128-entry ramp.
  for (int i = 0; i + 3 < 128; ++i) {
    EXPECT_LT(luma(Entry(kZoomPalette, i)), luma(Entry(kZoomPalette, i + 3))) << i;
  }
}

}  // namespace
