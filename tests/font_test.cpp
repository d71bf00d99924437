// The bitmap font: the character mapping, measuring, where glyphs are drawn and
// left out, transparency, glyphs kept inside the frame, and the font chunk's
// header checked at load.
#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/startup.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "harness.h"

using namespace show;

namespace {

// The font order: glyph g is character g - 1 of this string (code page 437).
const std::string kFontOrder = "!'()*,-./0123456789:;?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8F\x8E\x99";

TEST(Font, EveryCodeMapsToItsGlyphOrToNone) {
  for (int code = 0; code < 256; ++code) {
    const size_t at = kFontOrder.find(static_cast<char>(code));
    const int expected = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    EXPECT_EQ(GlyphNumber(static_cast<uint8_t>(code)), expected) << code;
  }
  EXPECT_EQ(GlyphNumber('I'), kSpaceWidthGlyph);
}

TEST(Font, CentredPenHalvesTheWidthAsUnsigned) {
  struct Case {
    uint16_t width;
    int16_t pen;
  };
  for (Case c : {Case{61, 129}, Case{60, 129}, Case{0, 159}, Case{1, 159}, Case{318, 0}, Case{65535, -32608}}) {
    EXPECT_EQ(CentredPen(c.width), c.pen) << c.width;
  }
}

// A font of known shapes: glyph g is w(g) = 2 + g % 10 pixels wide and holds
// the value g, except for the pixels where (row + column) % 5 == 0, which are 0.
class SmallFont : public ::testing::Test {
 protected:
  static constexpr int kH = 16, kW = 11;
  static int Width(int g) { return 2 + g % 10; }
  static uint8_t Pixel(int g, int r, int c) { return (r + c) % 5 == 0 ? 0 : static_cast<uint8_t>(g); }

  void SetUp() override {
    AllocateBlocks();
    BuildTables();
    font.GlyphHeight = kH;
    font.GlyphPitch = kW;
    for (int g = 1; g <= kGlyphCount; ++g) {
      font.GlyphWidths[g] = static_cast<uint8_t>(Width(g));
      for (int r = 0; r < kH; ++r) {
        for (int c = 0; c < kW; ++c) {
          demo.FontBuffer[static_cast<uint16_t>((g - 1) * kH * kW + r * kW + c)] = c < Width(g) ? Pixel(g, r, c) : 0;
        }
      }
    }
    ClearFrame();
  }

  static uint8_t At(int x, int y) { return demo.ScreenBuffer[static_cast<uint16_t>(y * 320 + x)]; }
  // Columns of row y that hold a value other than 0.
  static std::pair<int, int> Span(int y) {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x) {
      if (At(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
  static uint16_t EndColumn() { return demo.TextWidths[kEndColumnSlot]; }

  test::Bench bench_;
};

TEST_F(SmallFont, TheEndColumnCountsGlyphsSpacesAndNothingElse) {
  const int a = Width(GlyphNumber('A')), b = Width(GlyphNumber('B')), i = Width(kSpaceWidthGlyph);
  struct Case {
    const char* text;
    int16_t x;
    int end;
  };
  for (Case c : {Case{"", 0, -1}, Case{"", 7, 6}, Case{"A", 0, a + 1}, Case{"A", 40, 40 + a + 1},
                 Case{"Ab", 0, a + 1}, Case{"AB", 0, a + 2 + b + 1}, Case{"A B", 0, a + 2 + i + 2 + b + 1},
                 Case{" ", 0, i + 1}, Case{"\"#$%&+<=>", 10, 9}, Case{"abcxyz\t\n\x80\xFF", 10, 9},
                 Case{"A", -20, -20 + a + 1}, Case{"A", 318, 318 + a + 1}}) {
    DrawText(c.x, 0, c.text);
    EXPECT_EQ(EndColumn(), static_cast<uint16_t>(c.end)) << '"' << c.text << "\" at " << c.x;
  }
  // Eight spaces between the two words, each as wide as an I and its gap.
  DrawText(0, 0, "PLAYER:");
  const int player = EndColumn() + 1;
  DrawText(0, 0, "MIDAS");
  const int midas = EndColumn() + 1;
  DrawText(0, 0, "PLAYER:        MIDAS");
  EXPECT_EQ(EndColumn(), player + 8 * (i + 2) + midas - 1);
}

TEST_F(SmallFont, SkippedCharactersDrawNothingAndDoNotMoveThePen) {
  DrawText(30, 20, "A");
  std::vector<uint8_t> alone(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes);
  ClearFrame();
  DrawText(30, 20, "Ab\"#$%&+<=>z");
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), demo.ScreenBuffer.Data()));
  ClearFrame();
  DrawText(30, 20, "aAb");
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), demo.ScreenBuffer.Data()));
}

TEST_F(SmallFont, AGlyphIsDrawnOnlyWhollyInsideColumns0To318) {
  const int w = Width(GlyphNumber('8'));  // glyph 18: 10 pixels wide
  struct Case {
    int pen;
    int first, last;  // columns of row 2 that are written, -1 for none
  };
  for (Case c : {Case{320 - w - 1, 320 - w - 1, 318}, Case{320 - w, -1, -1}, Case{319, -1, -1},
                 Case{0, 0, w - 1}, Case{-1, -1, -1}, Case{-w, -1, -1}}) {
    ClearFrame();
    DrawText(static_cast<int16_t>(c.pen), 0, "8");
    EXPECT_EQ(Span(2), std::make_pair(c.first, c.last)) << "pen " << c.pen;  // row 2 has no transparent end pixel
  }
  for (int y = 0; y < 200; ++y) EXPECT_EQ(At(319, y), 0);
}

TEST_F(SmallFont, AGlyphLeftOutStillMovesThePen) {
  const int w8 = Width(GlyphNumber('8')), w1 = Width(GlyphNumber('1'));
  // Left out across the right edge, and the glyph after it too.
  DrawText(static_cast<int16_t>(320 - w8), 0, "81");
  EXPECT_EQ(Span(2), std::make_pair(-1, -1));
  EXPECT_EQ(EndColumn(), 320 - w8 + w8 + 2 + w1 + 1);
  // Left out at a negative pen; the next glyph, at pen 1, is drawn.
  ClearFrame();
  DrawText(static_cast<int16_t>(-(w8 + 1)), 0, "81");
  EXPECT_EQ(Span(2), std::make_pair(1, w1));
}

TEST_F(SmallFont, ZeroPixelsOfAGlyphLeaveTheFrameAsItWas) {
  demo.ScreenBuffer.Fill(0, 99, kFrameBytes);
  const int g = GlyphNumber('W'), w = Width(g);
  DrawText(100, 50, "W");
  for (int r = 0; r < kH; ++r) {
    for (int c = 0; c < w + 2; ++c) {
      const uint8_t expected = c < w && Pixel(g, r, c) != 0 ? static_cast<uint8_t>(g) : 99;
      ASSERT_EQ(At(100 + c, 50 + r), expected) << r << "," << c;
    }
  }
}

TEST_F(SmallFont, RowsOutsideTheFrameAreNeverWritten) {
  const int g = GlyphNumber('M');
  for (int y : {-32768, -100, -16, -15, -5, 0, 184, 185, 190, 199, 200, 1000, 32767}) {
    ClearFrame();
    demo.ScreenBuffer.Fill(kFrameBytes, 77, 65536 - kFrameBytes);
    DrawText(10, static_cast<int16_t>(y), "M");
    for (uint32_t i = kFrameBytes; i < 65536; ++i) ASSERT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(i)], 77) << y;
    int rows_written = 0;
    for (int sy = 0; sy < 200; ++sy) {
      const bool written = Span(sy).first >= 0;
      rows_written += written;
      // Every row written is the glyph's row that lands there.
      if (written) {
        EXPECT_EQ(At(11, sy), Pixel(g, sy - y, 1)) << y;
      }
    }
    EXPECT_EQ(rows_written, std::max(0, std::min(200, y + kH) - std::max(0, y))) << y;
  }
}

TEST_F(SmallFont, DrawGlyphWritesOnlyInsideTheFrame) {
  demo.ScreenBuffer.Fill(kFrameBytes, 77, 65536 - kFrameBytes);
  const int g = GlyphNumber('W');
  for (int16_t x : {int16_t{-5}, int16_t{315}, int16_t{-32768}, int16_t{32767}}) {
    for (int16_t y : {int16_t{-8}, int16_t{195}, int16_t{-32768}, int16_t{32767}}) {
      DrawGlyph(x, y, kW, kH, static_cast<uint16_t>((g - 1) * kH * kW), kW, demo.ScreenBuffer);
    }
  }
  for (uint32_t i = kFrameBytes; i < 65536; ++i) ASSERT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(i)], 77);
  EXPECT_NE(At(0, 0), 0);      // the corner of the glyph at (-5, -8)
  EXPECT_NE(At(319, 199), 0);  // and of the one at (315, 195)
}

// The generated font chunk, loaded from a copy of the data file.
class GeneratedFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(data_.path.c_str()), 0);
    AllocateBlocks();
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  // Overwrites bytes of moltra.dat at offset.
  void Spoil(long offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(data_.File("moltra.dat"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    for (uint8_t b : bytes) f.put(static_cast<char>(b));
  }

  test::DataDir data_;
  test::Bench bench_;
};

TEST_F(GeneratedFont, LoadsAsTheFontOfTheShow) {
  ASSERT_EQ(bench_.Run(LoadFont), 0);
  EXPECT_EQ(font.GlyphHeight * font.GlyphPitch, 176);
  const std::string chunk = test::ReadFile(data_.File("moltra.dat")).substr(0, 9975);
  for (int i = 0; i < 52 * 176; ++i) ASSERT_EQ(demo.FontBuffer[static_cast<uint16_t>(i)], uint8_t(chunk[55 + i]));
  for (int j = 0; j < 768; ++j) ASSERT_EQ(font.FontPalette[j], uint8_t(chunk[55 + 52 * 176 + j]));
  for (int g = 1; g <= kGlyphCount; ++g) {
    const int w = font.GlyphWidths[g];
    EXPECT_GE(w, 2) << g;
    EXPECT_LE(w, 11) << g;
    bool last_column_used = false;
    for (int r = 0; r < font.GlyphHeight; ++r) {
      for (int c = 0; c < font.GlyphPitch; ++c) {
        const uint8_t pixel = demo.FontBuffer[static_cast<uint16_t>((g - 1) * 176 + r * font.GlyphPitch + c)];
        // Texts of later scenes keep only entries 0..31 of the font's palette.
        EXPECT_LE(pixel, 31) << g;
        if (c == w - 1 && pixel != 0) last_column_used = true;
      }
    }
    EXPECT_TRUE(last_column_used) << "glyph " << g << " is narrower than its width";
  }
}

struct BadHeader {
  const char* name;
  long offset;
  std::vector<uint8_t> bytes;
  const char* reason;
};

// Test names show the case by name, not its bytes.
void PrintTo(const BadHeader& c, std::ostream* os) { *os << c.name; }

class BadFontHeaders : public GeneratedFont, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(BadFontHeaders, EndTheRunNamingTheDataFile) {
  const BadHeader& c = GetParam();
  Spoil(c.offset, c.bytes);
  demo.FontBuffer.Fill(0, 0xEE, 65535);
  EXPECT_EQ(bench_.Run(LoadFont), kInvalidDataError);
  ASSERT_FALSE(bench_.console.empty());
  EXPECT_EQ(bench_.console.back(), std::string("Runtime error 013 at FontChunk of moltra.dat: ") + c.reason + ".");
  EXPECT_EQ(demo.FontBuffer[0], 0xEE);  // nothing was unpacked
}

INSTANTIATE_TEST_SUITE_P(
    Font, BadFontHeaders,
    ::testing::Values(BadHeader{"HeightZero", 1, {0}, "glyph height 0"},
                      BadHeader{"PitchZero", 2, {0}, "glyph pitch 0"},
                      BadHeader{"GlyphsLargerThanTheBlock", 1, {16, 13},
                                "52 glyphs of 16 x 13 bytes do not fit in 10000 bytes"},
                      BadHeader{"AGlyphOfWidthZero", 3 + 6, {0}, "glyph 7 is 0 pixels wide, the pitch 11"},
                      BadHeader{"AGlyphWiderThanThePitch", 3 + 51, {12}, "glyph 52 is 12 pixels wide, the pitch 11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratedFont, AnotherShapeOfTheSameSizeLoads) {
  // 11 rows of 16 bytes: the same 176 bytes a glyph, every width within the pitch.
  Spoil(1, {11, 16});
  EXPECT_EQ(bench_.Run(LoadFont), 0);
  EXPECT_EQ(font.GlyphHeight, 11);
  EXPECT_EQ(font.GlyphPitch, 16);
}

}  // namespace
