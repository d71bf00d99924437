// The layout of moltra.dat: raw chunks back to back at fixed offsets, no header or directory.
#pragma once

#include <cstddef>

#include "bytes.h"

namespace forge::dat {

inline constexpr std::size_t kPictureSize = 320 * 200;
inline constexpr std::size_t kPaletteSize = 768;

inline constexpr std::size_t kFontOffset = 0;
inline constexpr std::size_t kFontSize = 9975;
inline constexpr std::size_t kOpeningPictureOffset = kFontOffset + kFontSize;  // 9975
inline constexpr std::size_t kOpeningPaletteOffset = kOpeningPictureOffset + kPictureSize;
inline constexpr std::size_t kMirrorPictureOffset = kOpeningPaletteOffset + kPaletteSize;
inline constexpr std::size_t kZoomPaletteOffset = kMirrorPictureOffset + kPictureSize;
inline constexpr std::size_t kGreetingsPictureOffset = kZoomPaletteOffset + kPaletteSize;
inline constexpr std::size_t kUnreadOffset = kGreetingsPictureOffset + kPictureSize;  // nothing reads it
inline constexpr std::size_t kUnreadSize = 768;
inline constexpr std::size_t kWarpTableHighOffset = kUnreadOffset + kUnreadSize;
inline constexpr std::size_t kWarpTableLowOffset = kWarpTableHighOffset + kPictureSize;
inline constexpr std::size_t kWarpPictureOffset = kWarpTableLowOffset + kPictureSize;
inline constexpr std::size_t kFinaleLogoOffset = kWarpPictureOffset + kPictureSize;
inline constexpr std::size_t kFinaleLogoSize = 4 + 156 * 47;
inline constexpr std::size_t kFinalePaletteOffset = kFinaleLogoOffset + kFinaleLogoSize;
inline constexpr std::size_t kPlaneTextureOffset = kFinalePaletteOffset + kPaletteSize;
inline constexpr std::size_t kPlaneTextureSize = 160 * 100;
inline constexpr std::size_t kFileSize = kPlaneTextureOffset + kPlaneTextureSize;

// The offsets the show reads from.
static_assert(kOpeningPictureOffset == 9975);
static_assert(kOpeningPaletteOffset == 73975);
static_assert(kMirrorPictureOffset == 74743);
static_assert(kZoomPaletteOffset == 138743);
static_assert(kGreetingsPictureOffset == 139511);
static_assert(kUnreadOffset == 203511);
static_assert(kWarpTableHighOffset == 204279);
static_assert(kWarpTableLowOffset == 268279);
static_assert(kWarpPictureOffset == 332279);
static_assert(kFinaleLogoOffset == 396279);
static_assert(kFinalePaletteOffset == 403615);
static_assert(kPlaneTextureOffset == 404383);
static_assert(kFileSize == 420383);

// Builds the whole file; throws std::logic_error if a chunk maker returns the wrong size.
Bytes assemble();

}  // namespace forge::dat
