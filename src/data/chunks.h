// The data file: raw chunks back to back, no header. Each chunk is read by its
// user at the moment it needs it; every read opens and closes the file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/memory_block.h"

namespace show {

constexpr const char* kDataFileName = "moltra.dat";

struct Chunk {
  const char* name;
  uint16_t size;
  uint32_t offset = 0;  // where the chunks before it end
};

// Each chunk starts where the one before it ends.
constexpr auto LayOut(std::array<Chunk, 13> chunks) {
  uint32_t end = 0;
  for (Chunk& c : chunks) {
    c.offset = end;
    end += c.size;
  }
  return chunks;
}

// moltra.dat in file order: the one place its layout is written.
inline constexpr std::array<Chunk, 13> kChunks = LayOut({{
    {"FontChunk", 9975},
    {"OpeningPicture", 64000},
    {"OpeningPalette", 768},
    {"MirrorPicture", 64000},
    {"ZoomPalette", 768},
    {"GreetingsPicture", 64000},
    {"UnreadStretch", 768},  // nothing reads these bytes
    {"WarpTableHigh", 64000},
    {"WarpTableLow", 64000},
    {"WarpPicture", 64000},
    {"FinaleLogo", 7336},
    {"FinalePalette", 768},
    {"PlaneTexture", 16000},
}});

constexpr uint32_t kDataFileMinimumSize = kChunks.back().offset + kChunks.back().size;
static_assert(kDataFileMinimumSize == 420383);

// The entry of that name; a name not in the table does not compile.
consteval const Chunk& ChunkNamed(std::string_view name) {
  for (const Chunk& c : kChunks) {
    if (name == c.name) return c;
  }
  throw "no chunk of that name";
}

inline constexpr const Chunk& kFontChunk = ChunkNamed("FontChunk");
inline constexpr const Chunk& kOpeningPicture = ChunkNamed("OpeningPicture");
inline constexpr const Chunk& kOpeningPalette = ChunkNamed("OpeningPalette");
inline constexpr const Chunk& kMirrorPicture = ChunkNamed("MirrorPicture");
inline constexpr const Chunk& kZoomPalette = ChunkNamed("ZoomPalette");
inline constexpr const Chunk& kGreetingsPicture = ChunkNamed("GreetingsPicture");
inline constexpr const Chunk& kUnreadStretch = ChunkNamed("UnreadStretch");
inline constexpr const Chunk& kWarpTableHigh = ChunkNamed("WarpTableHigh");
inline constexpr const Chunk& kWarpTableLow = ChunkNamed("WarpTableLow");
inline constexpr const Chunk& kWarpPicture = ChunkNamed("WarpPicture");
inline constexpr const Chunk& kFinaleLogo = ChunkNamed("FinaleLogo");
inline constexpr const Chunk& kFinalePalette = ChunkNamed("FinalePalette");
inline constexpr const Chunk& kPlaneTexture = ChunkNamed("PlaneTexture");

// Reads the chunk from the data file into the block from offset 0. Any failure
// is the I/O error stop, naming the chunk: the DOS error number (2 not found,
// 3 path not found, 4 too many files, 5 access denied) or 100 for a short read.
void LoadChunk(const Chunk& chunk, pc::Block dest);
// The same into memory of the program's own (a palette buffer).
void LoadChunk(const Chunk& chunk, uint8_t* dest);

constexpr int kShortReadError = 100;

}  // namespace show
