// The opening palette's ramps. The opening picture, the plane texture and the plane's tile
// reveal (index 200) are all seen through this one palette, so the three share its layout.
#pragma once

namespace forge::opening {

inline constexpr int kBlack = 0;
inline constexpr int kSkyFirst = 1, kSkyLast = 63;      // night sky: navy, violet, magenta, orange glow
inline constexpr int kCoolFirst = 64, kCoolLast = 95;   // chrome and stars: dark navy to white
inline constexpr int kWarmFirst = 96, kWarmLast = 159;  // sun and gold: maroon, orange, gold, pale yellow
inline constexpr int kLandFirst = 160, kLandLast = 199; // hills and shore: near black to dusky violet
inline constexpr int kReveal = 200;                     // the plane's tiles; the mirror's 200 too
inline constexpr int kStoneFirst = 201, kStoneLast = 255;  // indigo to lavender

}  // namespace forge::opening
