/*
 * Builds the data file by running one maker per chunk and joining the results. A compile-time
 * check ties the list of makers to the show's chunk table, and Assemble checks each result's size
 * at run time. Together they hold order and sizes to that table.
 */
#include "dat_layout.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "chunks.h"
#include "data/chunks.h"

namespace forge::dat {
namespace {

struct ChunkMaker {
  const show::Chunk& chunk;
  Bytes (*make)();
};

Bytes Unread() { return Bytes(show::kUnreadStretch.size, 0); }

constexpr ChunkMaker kMakers[] = {
    {show::kFontChunk, FontChunk},
    {show::kOpeningPicture, OpeningPicture},
    {show::kOpeningPalette, OpeningPalette},
    {show::kMirrorPicture, MirrorPicture},
    {show::kZoomPalette, ZoomPalette},
    {show::kGreetingsPicture, GreetingsPicture},
    {show::kUnreadStretch, Unread},
    {show::kWarpTableHigh, WarpTableHigh},
    {show::kWarpTableLow, WarpTableLow},
    {show::kWarpPicture, WarpPicture},
    {show::kFinaleLogo, FinaleLogo},
    {show::kFinalePalette, FinalePalette},
    {show::kPlaneTexture, PlaneTexture},
};

// One maker for every chunk of the show's table, in the table's order.
constexpr bool OneMakerEachInOrder() {
  if (std::size(kMakers) != show::kChunks.size()) return false;
  for (size_t i = 0; i < std::size(kMakers); ++i) {
    // Compares addresses, not contents, so each entry must name the table's own chunk object; a
    // copy with equal fields would fail the build.
    if (&kMakers[i].chunk != &show::kChunks[i]) return false;
  }
  return true;
}
static_assert(OneMakerEachInOrder());

}  // namespace

Bytes Assemble() {
  Bytes file;
  file.reserve(show::kDataFileMinimumSize);
  for (const ChunkMaker& m : kMakers) {
    Bytes b = m.make();
    // With no directory in the file, one chunk of the wrong length would shift those after it.
    if (b.size() != m.chunk.size)
      throw std::logic_error(std::string("chunk ") + m.chunk.name + " is " + std::to_string(b.size()) +
                             " bytes, not " + std::to_string(m.chunk.size));
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

}  // namespace forge::dat
