#include "dat_layout.h"

#include <array>
#include <stdexcept>
#include <string>

#include "chunks.h"
#include "data/chunks.h"

namespace forge::dat {
using namespace ::show;  // the chunk table
namespace {

struct ChunkMaker {
  const show::Chunk& chunk;
  Bytes (*make)();
};

Bytes Unread() { return Bytes(kUnreadStretch.size, 0); }

const ChunkMaker kMakers[] = {
    {kFontChunk, FontChunk},
    {kOpeningPicture, OpeningPicture},
    {kOpeningPalette, OpeningPalette},
    {kMirrorPicture, MirrorPicture},
    {kZoomPalette, ZoomPalette},
    {kGreetingsPicture, GreetingsPicture},
    {kUnreadStretch, Unread},
    {kWarpTableHigh, WarpTableHigh},
    {kWarpTableLow, WarpTableLow},
    {kWarpPicture, WarpPicture},
    {kFinaleLogo, FinaleLogo},
    {kFinalePalette, FinalePalette},
    {kPlaneTexture, PlaneTexture},
};

// The show's table lies back to back and ends where the file must.
constexpr bool BackToBack() {
  constexpr std::array<const show::Chunk*, 13> order = {
      &kFontChunk,     &kOpeningPicture, &kOpeningPalette, &kMirrorPicture, &kZoomPalette,
      &kGreetingsPicture, &kUnreadStretch, &kWarpTableHigh, &kWarpTableLow, &kWarpPicture,
      &kFinaleLogo,    &kFinalePalette,  &kPlaneTexture};
  uint32_t end = 0;
  for (const show::Chunk* c : order) {
    if (c->offset != end) return false;
    end += c->size;
  }
  return end == kDataFileMinimumSize;
}
static_assert(BackToBack());

}  // namespace

Bytes Assemble() {
  Bytes file;
  file.reserve(kDataFileMinimumSize);
  for (const ChunkMaker& m : kMakers) {
    if (file.size() != m.chunk.offset) throw std::logic_error(std::string("chunk out of place: ") + m.chunk.name);
    Bytes b = m.make();
    if (b.size() != m.chunk.size)
      throw std::logic_error(std::string("chunk ") + m.chunk.name + " is " + std::to_string(b.size()) +
                             " bytes, not " + std::to_string(m.chunk.size));
    file.insert(file.end(), b.begin(), b.end());
  }
  if (file.size() != kDataFileMinimumSize) throw std::logic_error("moltra.dat has the wrong size");
  return file;
}

}  // namespace forge::dat
