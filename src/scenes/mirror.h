// The mirror-XOR scene, drawn straight into video memory: a letterbox wipe, 284
// frames of the picture's mirrored halves XORed with a bouncing copy of it, and
// three line sweeps that fill the screen with flat colour.
#pragma once

#include <cstdint>

#include "pc/memory_block.h"

namespace show {

constexpr int kMirrorXorFrames = 284;

struct MirrorState {
  uint16_t symmetric_segment = 0;  // the scene's own DOS block; 0 while not held
  pc::Block SymmetricPicture;
  int16_t ScrollX = 0, ScrollY = 0;  // seam column and horizontal shift; vertical shift in rows
  int16_t ScrollStepX = 0, ScrollStepY = 0;
  int16_t DownRow = 0, UpRow = 0;  // the frame count in the XOR phase; the sweep lines after it
};

extern MirrorState& mirror;

void SetMirrorPalette();

// The pieces of RunMirror, in running order.
void MirrorLetterbox();
void BuildFlippedPicture();
void BuildSymmetricPicture();
void StepScroll();  // steps 1 and 2 of an XOR frame
void DrawXorBand();  // rows 40..160 of video memory from the three pictures
void MirrorXorFrame();
void SweepStep(uint8_t colour);
void EdgedSweepStep();

}  // namespace show
