// The data file: raw chunks at fixed offsets, no header. Each chunk is read by
// its user at the moment it needs it; every read opens and closes the file.
#pragma once

#include <cstdint>

#include "pc/memory_block.h"

namespace show {

constexpr const char* kDataFileName = "moltra.dat";
constexpr uint32_t kDataFileMinimumSize = 420383;

struct Chunk {
  const char* name;
  uint32_t offset;
  uint16_t size;
};

constexpr Chunk kFontChunk{"FontChunk", 0, 9975};
constexpr Chunk kOpeningPicture{"OpeningPicture", 9975, 64000};
constexpr Chunk kOpeningPalette{"OpeningPalette", 73975, 768};
constexpr Chunk kMirrorPicture{"MirrorPicture", 74743, 64000};
constexpr Chunk kZoomPalette{"ZoomPalette", 138743, 768};
constexpr Chunk kGreetingsPicture{"GreetingsPicture", 139511, 64000};
constexpr Chunk kUnreadStretch{"UnreadStretch", 203511, 768};  // nothing reads these bytes
constexpr Chunk kWarpTableHigh{"WarpTableHigh", 204279, 64000};
constexpr Chunk kWarpTableLow{"WarpTableLow", 268279, 64000};
constexpr Chunk kWarpPicture{"WarpPicture", 332279, 64000};
constexpr Chunk kFinaleLogo{"FinaleLogo", 396279, 7336};
constexpr Chunk kFinalePalette{"FinalePalette", 403615, 768};
constexpr Chunk kPlaneTexture{"PlaneTexture", 404383, 16000};

// Reads count bytes from offset of the file into the block at dest_offset (the
// offset wraps in the block). Any failure is the I/O error stop: the DOS error
// number (2 not found, 3 path not found, 4 too many files, 5 access denied) or
// 100 for a short read.
void LoadChunk(const char* file_name, uint32_t offset, pc::Block dest, uint16_t dest_offset, uint16_t count);
// The same into memory of the program's own (a palette buffer).
void LoadChunk(const char* file_name, uint32_t offset, uint8_t* dest, uint16_t count);

constexpr int kShortReadError = 100;

}  // namespace show
