#include "scenes/mirror.h"

#include "base/blocks.h"
#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "pc/vga.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int kBandTop = 40, kBandBottom = 160;
constexpr uint8_t kSweepEdgeColor = 45;

void FillVideoRow(int16_t row, uint8_t colour) {
  pc::VideoMemory().Fill(static_cast<uint16_t>(320 * row), colour, 320);
}

}  // namespace

void SetMirrorPalette() {
  // Ramps of blue, violet-to-red and red-to-black; i / 2 truncates.
  SetColor(0, 1, 1, 1);
  for (int i = 1; i <= 62; ++i) SetColor(i, 1 + i / 2, 1, i);
  for (int i = 63; i <= 125; ++i) {
    const int c = (i - 62) / 2;
    SetColor(i, 31 + c, 31 - c, 63 - c);
  }
  for (int i = 126; i <= 188; ++i) {
    const int c = (i - 126) / 2;
    SetColor(i, 61 - c, 1, 32 - c);
  }
  for (int i = 189; i <= 249; ++i) {
    const int c = (i - 188) / 2;
    SetColor(i, 33 - c, 1, 1);
  }
  for (int i = 250; i <= 255; ++i) SetColor(i, 0, 0, 0);
}

void MirrorLetterbox() {
  for (int16_t r = 0; r < 40; ++r) {
    FillVideoRow(r, 0);
    FillVideoRow(static_cast<int16_t>(199 - r), 0);
    WaitRetrace();
  }
}

void BuildFlippedPicture() {
  // The ranges are 1..200 and 1..320: row y holds the bytes from 320y + 1 on, so
  // column 0 takes the first pixel of row y + 1 and row 0 is not built.
  for (int y = 1; y <= 200; ++y) {
    for (int k = 1; k <= 320; ++k) {
      demo.WorkBufferA[static_cast<uint16_t>(320 * y + 320 - k)] = demo.WorkBufferB[static_cast<uint16_t>(320 * y + k)];
    }
  }
}

void BuildSymmetricPicture() {
  pc::Block s = mirror.SymmetricPicture;
  for (int y = 1; y <= 200; ++y) {
    for (int k = 160; k <= 320; ++k) {
      s[static_cast<uint16_t>(320 * y + k)] = demo.WorkBufferB[static_cast<uint16_t>(320 * y + k - 160)];
    }
  }
  for (int y = 1; y <= 200; ++y) {
    for (int k = 1; k <= 159; ++k) {
      s[static_cast<uint16_t>(320 * y + k)] = demo.WorkBufferA[static_cast<uint16_t>(320 * y + k + 160)];
    }
  }
}

void StepScroll() {
  mirror.ScrollX = static_cast<int16_t>(mirror.ScrollX + mirror.ScrollStepX);
  mirror.ScrollY = static_cast<int16_t>(mirror.ScrollY + mirror.ScrollStepY);
  // The position past the bound is drawn; the next frame moves back.
  if (mirror.ScrollX > 255 || mirror.ScrollX < 55) mirror.ScrollStepX = static_cast<int16_t>(-mirror.ScrollStepX);
  if (mirror.ScrollY > 26 || mirror.ScrollY < -39) mirror.ScrollStepY = static_cast<int16_t>(-mirror.ScrollStepY);
}

void DrawXorBand() {
  pc::Block video = pc::VideoMemory();
  const pc::Block s = mirror.SymmetricPicture, a = demo.WorkBufferA, b = demo.WorkBufferB;
  const int16_t scroll_x = mirror.ScrollX;
  // Every offset is 16 bits and wraps: ScrollY = -40 reads before the start of a block.
  const uint16_t q = static_cast<uint16_t>(320 * mirror.ScrollY);
  for (int r = kBandTop; r <= kBandBottom; ++r) {
    const uint16_t o = demo.RowOffset[r];
    // Right of the seam, two pixels a word; ScrollX is even, so the pairs end at column 319.
    for (int c = scroll_x; c <= 318; c += 2) {
      const uint16_t pair = static_cast<uint16_t>(s.Word(static_cast<uint16_t>(o + c + 2)) ^
                                                  b.Word(static_cast<uint16_t>(q + o + c + 2 - scroll_x)));
      video.SetWord(static_cast<uint16_t>(o + c), pair);
    }
    // Left of it, two columns back: from the last pixel of row r - 1 to column
    // ScrollX - 2, so column ScrollX - 1 keeps what it showed.
    for (int k = 1; k <= scroll_x; ++k) {
      video[static_cast<uint16_t>(o + k - 2)] =
          s[static_cast<uint16_t>(o + k)] ^ a[static_cast<uint16_t>(q + o + k - scroll_x)];
    }
  }
}

void MirrorXorFrame() {
  StepScroll();
  WaitRetrace();
  DrawXorBand();
  ++mirror.DownRow;
  SyncFrame();  // its wait makes the frame's Esc test
}

void SweepStep(uint8_t colour) {
  --mirror.UpRow;
  FillVideoRow(static_cast<int16_t>(mirror.UpRow + 1), colour);
  if (mirror.DownRow % 2 != 0) WaitRetrace();
  FillVideoRow(mirror.DownRow, colour);
  ++mirror.DownRow;
  EscTest();
}

void EdgedSweepStep() {
  --mirror.UpRow;
  FillVideoRow(static_cast<int16_t>(mirror.UpRow + 1), 15);
  if (mirror.DownRow % 2 != 0) WaitRetrace();
  FillVideoRow(static_cast<int16_t>(mirror.UpRow - 1), kSweepEdgeColor);
  FillVideoRow(mirror.DownRow, 15);
  // In the last step this is row 200, in the unseen bytes behind the picture.
  FillVideoRow(static_cast<int16_t>(mirror.DownRow + 1), kSweepEdgeColor);
  ++mirror.DownRow;
  EscTest();
}

void RunMirror() {
  // Not cleared: the bytes the build does not write keep what the block held.
  TakeSceneBlock(&mirror.symmetric_segment, &mirror.SymmetricPicture);
  LoadChunk(kMirrorPicture, demo.WorkBufferB);
  MirrorLetterbox();
  BuildFlippedPicture();
  BuildSymmetricPicture();
  mirror.ScrollX = 60;
  mirror.ScrollY = 10;
  mirror.ScrollStepX = -2;
  mirror.ScrollStepY = 2;
  SetMirrorPalette();

  mirror.DownRow = 1;
  while (mirror.DownRow != kMirrorXorFrames + 1) MirrorXorFrame();

  mirror.UpRow = 160;
  mirror.DownRow = 40;
  while (mirror.DownRow != 130) SweepStep(7);
  mirror.UpRow = 100;
  while (mirror.DownRow != 160) SweepStep(15);
  while (mirror.DownRow != 200) EdgedSweepStep();

  ReturnBlock(&mirror.symmetric_segment, &mirror.SymmetricPicture);
  SetColor(0, 9, 0, 18);
}

}  // namespace show
