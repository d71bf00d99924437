// The particle finale: the logo melts upward through a blur of rows 50..149 and,
// every 63 frames, bursts into particles that fly out from their pixels for 30
// frames, leaving blurred trails. 200 frames, then the run ends.
#pragma once

#include <array>
#include <cstdint>

namespace show {

constexpr int kMaxParticles = 2000;
constexpr int16_t kDeadOriginY = 255;  // OriginY of a particle that has died
constexpr int16_t kBurstInterval = 63;
constexpr int16_t kFinaleFrames = 200;
constexpr int16_t kMaxRadius = 30;
constexpr int kBurstPauseRetraces = 40;
constexpr int kBlurFirstRow = 50, kBlurLastRow = 149;

// Records 1..2000 as parallel arrays of one field each; entry 0 is not used.
struct ParticleArrays {
  using Field = std::array<int16_t, kMaxParticles + 1>;
  Field Colour{}, Step{}, Radius{}, Direction{}, ScreenX{}, ScreenY{}, OriginX{}, OriginY{};
};

struct FinaleState {
  // Round(256 * cos(i)) and Round(256 * sin(i)) of i radians, i = 0..359.
  std::array<int16_t, 360> Cos360{}, Sin360{};
  ParticleArrays Particles;
  int16_t ParticleCount = 0;  // records 1..ParticleCount are in use
  int16_t FinaleFrame = 0;
  // Frames since the last burst. Not reset by the scene: it starts from the
  // program's zero.
  int16_t BurstCounter = 0;
};

extern FinaleState& finale;

void BuildFinaleTables();
void SetRampPalette();
// Every lit pixel of the frame becomes a particle (at most 2000, spread evenly
// over all the lit pixels when there are more); then the screen goes black for
// 40 display frames.
void SpawnParticles();
// One frame: blur, present, a burst every 63 frames, the particles, the Esc test
// and SyncFrame.
void StepFinale();
// Each particle one step out; plots it as a pair while 50 < ScreenY < 150.
void MoveParticles();
// Rows 50..149 in place: each pixel becomes the sum of itself and its right, left
// and lower neighbours, divided by 4, less 1 when above 0.
void BlurBand();
// colour into (x, y) and the byte after it, unclipped.
void PlotPair(int16_t x, int16_t y, uint8_t colour);

}  // namespace show
