/*
 * Runs the scene in three phases on one frame counter: a turning point cloud alone, then the cloud
 * behind a textured floor with timed texts, then the cloud cut off from the top. Set-up puts the
 * picture in WorkBufferB and the strings in the text slots; each floor frame copies a window of
 * that picture to WorkBufferA, where the triangle filler reads its texture. A frame draws with the
 * current angles and counters, then steps them and ends in the shared tail.
 */
#include "scenes/greetings.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "scenes/scenes.h"
#include "scenes/triangle_filler.h"

namespace show {
namespace {

constexpr int kGreetingsTextCount = 10;
// The index is the text slot: 0 is the heading, and 1..9 are picked by GreetTextTimer, so a new
// greeting also needs a higher timer limit.
constexpr const char* kGreetingsTexts[kGreetingsTextCount] = {
    "GREETINGS:", "QUENTRALS", "ROOF STOMPERS", "COPPER TIDES", "GLIMMERWAVE",
    "ZORBE",      "TRELLOWIN", "KASTRIN",       "AND EVERYBODY", "AT HARBORIA"};

constexpr uint16_t kPictureStride = 320;
constexpr int16_t kHeadingRow = 12;
constexpr int16_t kGreetingRow = 58;

void StepAngles(AngleTriple& angles, int a, int b, int c) {
  angles.A = StepAngle(angles.A, a);
  angles.B = StepAngle(angles.B, b);
  angles.C = StepAngle(angles.C, c);
}

void FrameTail() {
  PresentFrame();
  ClearFrame();
  EscTest();
  SyncFrame();
}

void DrawCloud(int32_t top) {
  const AngleTriple& g = greetings.GreetAngles;
  ProjectPointCloud(g.A, g.B, g.C);
  PlotPointCloud(top);
}

// The triangle holding the higher, farther corner first, so the nearer one's
// blocks cover its lifted ones; equal rows draw Q first.
void DrawFloor() {
  // Corners 1 and 2 lie on the shared edge, so comparing 0 with 3 orders the two triangles. With B
  // at 0 their rows are 150 and 183, and P goes first.
  if (greetings.FloorScreenCorners[0].y < greetings.FloorScreenCorners[3].y) {
    FillFloorTriangle(0, 1, 2);  // P
    FillFloorTriangle(1, 2, 3);  // Q
  } else {
    FillFloorTriangle(1, 2, 3);
    FillFloorTriangle(0, 1, 2);
  }
}

// A step that carries the position past its bounds is turned round for the next one.
void StepWindow(uint16_t& position, int8_t& step, uint16_t last) {
  position = static_cast<uint16_t>(position + step);
  // From 30 in steps of 2, X turns at 258 and at 0. The overshoot is still used: columns 258..317
  // fit the 320-byte row, and the unsigned position never passes below 0.
  if (position < 2 || position > last) step = static_cast<int8_t>(-step);
}

}  // namespace

void CopyWindow() {
  for (uint16_t r = 0; r < kFloorTextureSize; ++r) {
    for (uint16_t c = 0; c < kFloorTextureSize; ++c) {
      demo.WorkBufferA[static_cast<uint16_t>(kFloorTextureSize * r + c)] = demo.WorkBufferB[static_cast<uint16_t>(
          kPictureStride * (greetings.WindowY + r) + greetings.WindowX + c)];
    }
  }
}

void ProjectFloorCorners() {
  const AngleTriple& a = greetings.FloorAngles;
  for (int k = 0; k < 4; ++k) {
    const FloorCorner& corner = kFloorCorners[k];
    const Rotated r = RotatePoint(corner.x, corner.y, corner.z, a.A, a.B, a.C);
    // d stays within 166..334 and the products within 16 bits; signed division
    // truncates toward zero.
    const auto d = static_cast<int16_t>(r.z2 + 250);
    greetings.FloorScreenCorners[k].x = static_cast<int16_t>(static_cast<int16_t>(r.x3 * 200) / d + 159);
    greetings.FloorScreenCorners[k].y = static_cast<int16_t>(static_cast<int16_t>((80 + r.y3) * 200) / d + 99);
  }
}

void FillFloorTriangle(int k0, int k1, int k2) {
  const auto& s = greetings.FloorScreenCorners;
  const auto& c = kFloorCorners;
  FillTexturedTriangle(demo.WorkBufferA, 0, kFloorTextureSize, {s[k0].x, s[k0].y}, {s[k1].x, s[k1].y},
                       {s[k2].x, s[k2].y}, {c[k0].u, c[k0].v}, {c[k1].u, c[k1].v}, {c[k2].u, c[k2].v},
                       greetings.FloorDrop);
}

void SetUpGreetings() {
  GreetingsState& g = greetings;
  g.FloorAngles = AngleTriple{};
  g.WindowX = 30;
  g.WindowY = 30;
  g.WindowStepX = 2;
  g.WindowStepY = 2;
  g.GreetFrame = 0;
  g.GreetTextTimer = 0;
  g.FloorDrop = 50;

  FillPointCloud();

  for (int i = 0; i < kGreetingsTextCount; ++i) SetTextSlot(i, kGreetingsTexts[i]);
  LoadChunk(kGreetingsPicture, demo.WorkBufferB);
  MeasureTextSlots(kGreetingsTextCount);
  ClearFrame();

  // 0..31 keep the font's colours; 32..255 a magenta ramp from (8, 0, 8) to (63, 0, 63).
  SetPalette();
  for (int i = 32; i <= 255; ++i) SetColor(i, i / 4, 0, i / 4);
}

void GreetingsPhase1Frame() {
  DrawCloud(0);
  StepAngles(greetings.GreetAngles, 1, 1, 3);
  ++greetings.GreetFrame;
  FrameTail();
}

void GreetingsPhase2Frame() {
  GreetingsState& g = greetings;
  CopyWindow();
  ProjectFloorCorners();
  DrawCloud(0);
  DrawFloor();
  if (g.GreetTextTimer < 200) DrawCentredSlot(0, kHeadingRow);
  // Timer values 0..179 give slots 1..9; 45, for instance, gives 45 / 20 + 1 = 3.
  if (g.FloorDrop == 0 && g.GreetTextTimer < 180) DrawCentredSlot(g.GreetTextTimer / 20 + 1, kGreetingRow);

  g.FloorAngles.B = StepAngle(g.FloorAngles.B, 3);
  StepWindow(g.WindowX, g.WindowStepX, 257);
  StepWindow(g.WindowY, g.WindowStepY, 137);
  StepAngles(g.GreetAngles, 1, 1, 3);
  if (g.FloorDrop > 0) --g.FloorDrop;
  // This tests the value just decremented, so the timer already reads 1 in the first frame drawn
  // with no drop, and the first greeting lasts 19 frames, the others 20.
  if (g.FloorDrop == 0) ++g.GreetTextTimer;
  ++g.GreetFrame;
  // From frame 321 on the floor sinks by one row, taken back at the next frame's end.
  if (g.GreetFrame > 320) ++g.FloorDrop;
  FrameTail();
}

// GreetFrame runs on from 370, so the first cut is already at row 101. From 470 on the limit
// exceeds 199 and no point is plotted.
void GreetingsPhase3Frame() {
  // Only rows strictly below GreetFrame - 270 keep their points.
  DrawCloud(greetings.GreetFrame - 269);
  StepAngles(greetings.GreetAngles, 1, 1, 3);
  greetings.GreetFrame = static_cast<uint16_t>(greetings.GreetFrame + 2);
  FrameTail();
}

void RunGreetings() {
  SetUpGreetings();
  while (greetings.GreetFrame != 100) GreetingsPhase1Frame();
  // Restarted for the floor phase only; the last phase needs the 370 this one ends on.
  greetings.GreetFrame = 0;
  while (greetings.GreetFrame != 370) GreetingsPhase2Frame();
  while (greetings.GreetFrame <= 570) GreetingsPhase3Frame();
}

}  // namespace show
