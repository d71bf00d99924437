// When the show needs the music, in machine time: seconds from the start of the show, which is
// the start of the song. The scenes are paced by the BIOS tick (65536 / 1193182 s = 54.925 ms:
// every frame's SyncFrame waits at least to the next tick) and by display frames (WaitRetrace,
// 70.086 a second); palette loops cost 1 us a port access (a FadeToWhite, 64 * 256 * 8 of
// them, is 0.131 s). The song runs at speed 6 and libxmp renders 44100 * 2.5 / tempo samples a
// tick, truncated, so an order at tempo 110 lasts 384 * 1002 / 44100 = 8.7249 s.
//
// The show waits for order positions 2, 4, 6 and 8 after the title, the plane, the mirror and
// the zoom. Each must begin between 0.1 and 1.0 s after that scene ends (and after the fade
// that follows the title and the zoom): the music then leads every cut and no wait is skipped.
// From position 8 on nothing waits; the sections are timed to begin a little before the scenes.
//
// The figures are a headless run's (--trace), at the kit's default mixing rate of 44100 Hz;
// the greetings are 571 frames of one tick each.
#pragma once

#include <cstdint>

namespace forge::show {

// ---- The scenes before the waits.
// Title: 310 frames of one tick each end at tick 310. WaitRetrace and FadeToWhite follow.
inline constexpr double kTitleEnd = 17.027;
inline constexpr double kTitleFadeEnd = 17.167;
// Position 2 (the opening picture) begins in tick 317. The picture's WaitMillis(3000) then ends
// 55 ticks later, at tick 372, and the plane's 255 frames end at tick 627.
inline constexpr double kPosition2 = 17.450;
inline constexpr int kPosition2Tick = 317;
inline constexpr double kPlaneEnd = 34.438;
// Mirror, from position 4: 40 letterbox steps of one display frame, 284 XOR frames of one tick
// each (a retrace wait, then the tick), 80 display frames of sweeps.
inline constexpr double kPosition4 = 34.900;
inline constexpr double kMirrorEnd = 52.164;
// Zoom, from position 6 (in tick 957): 286 frames end at tick 958 + 285 = 1243; a fade follows.
inline constexpr double kPosition6 = 52.567;
inline constexpr int kPosition6Tick = 957;
inline constexpr double kZoomEnd = 68.272;
inline constexpr double kZoomFadeEnd = 68.403;
// Position 8: the greetings, in tick 1253, so their 571 frames end at tick 1824.
inline constexpr double kPosition8 = 68.833;
inline constexpr int kPosition8Tick = 1253;

// ---- The scenes after position 8, one after another.
inline constexpr double kGreetingsEnd = 100.184;  // 571 frames
inline constexpr double kVoxelEnd = 124.955;      // 451 frames
inline constexpr double kWarpEnd = 135.940;       // 200 frames
inline constexpr double kCreditsEnd = 157.581;    // pauses of 2 + 92 + 3 * 73 + 2 * 15 + 51 ticks
// Finale: 40 display frames of black, the logo for 46 ticks, then 200 frames. The first of them
// waits 7 ticks (the 2 ms a row of the music clock, for the rows since the warp's last frame);
// each burst blacks the screen for 40 display frames, and its particles show from the frame after.
inline constexpr double kFinaleLogo = 158.149;
inline constexpr double kFinaleBursts[3] = {164.996, 169.005, 173.015};
inline constexpr double kFinaleEnd = 173.619;

// ---- The bars at which the song's sections begin (sixteen rows a bar, four bars an order).
inline constexpr int kFlightBar = 48;
inline constexpr int kWarpBar = 62;
inline constexpr int kCreditsBar = 68;
inline constexpr int kFinaleBar = 78;
inline constexpr int kBurstBars[3] = {81, 83, 85};

// ---- The tempi that put them there.
inline constexpr std::uint8_t kInitialTempo = 110;  // title, opening: positions 2 and 4
// The mirror holds back in its last bar, under the sweeps, to reach position 6.
inline constexpr std::uint8_t kMirrorTempi[8] = {110, 110, 110, 110, 110, 110, 110, 100};
inline constexpr std::uint8_t kZoomTempo = 118;       // position 8
inline constexpr std::uint8_t kGreetingsTempo = 123;  // 16 bars: the flight at 100.04 s
inline constexpr std::uint8_t kFlightTempo = 135;     // 14 bars: the warp at 124.91 s
inline constexpr std::uint8_t kWarpTempo = 131;       // 6 bars: the credits at 135.89 s
inline constexpr std::uint8_t kCreditsTempo = 108;    // 10 bars: the finale at 158.10 s
inline constexpr std::uint8_t kFinaleTempo = 105;     // 3 bars: the first burst at 164.96 s
inline constexpr std::uint8_t kBurstTempo = 120;      // 2 bars a burst; the song ends at 178.94 s

}  // namespace forge::show
