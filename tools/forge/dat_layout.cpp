#include "dat_layout.h"

#include <stdexcept>
#include <string>

#include "chunks.h"

namespace forge::dat {
namespace {

struct Chunk {
  const char* name;
  std::size_t offset;
  std::size_t size;
  Bytes (*make)();
};

Bytes unread() { return Bytes(kUnreadSize, 0); }

const Chunk kChunks[] = {
    {"font", kFontOffset, kFontSize, font_chunk},
    {"opening picture", kOpeningPictureOffset, kPictureSize, opening_picture},
    {"opening palette", kOpeningPaletteOffset, kPaletteSize, opening_palette},
    {"mirror picture", kMirrorPictureOffset, kPictureSize, mirror_picture},
    {"zoom palette", kZoomPaletteOffset, kPaletteSize, zoom_palette},
    {"greetings picture", kGreetingsPictureOffset, kPictureSize, greetings_picture},
    {"unread stretch", kUnreadOffset, kUnreadSize, unread},
    {"warp table high", kWarpTableHighOffset, kPictureSize, warp_table_high},
    {"warp table low", kWarpTableLowOffset, kPictureSize, warp_table_low},
    {"warp picture", kWarpPictureOffset, kPictureSize, warp_picture},
    {"finale logo", kFinaleLogoOffset, kFinaleLogoSize, finale_logo},
    {"finale palette", kFinalePaletteOffset, kPaletteSize, finale_palette},
    {"plane texture", kPlaneTextureOffset, kPlaneTextureSize, plane_texture},
};

}  // namespace

Bytes assemble() {
  Bytes file;
  file.reserve(kFileSize);
  for (const Chunk& c : kChunks) {
    if (file.size() != c.offset)
      throw std::logic_error(std::string("chunk out of place: ") + c.name);
    Bytes b = c.make();
    if (b.size() != c.size)
      throw std::logic_error(std::string("chunk ") + c.name + " is " + std::to_string(b.size()) +
                             " bytes, not " + std::to_string(c.size));
    file.insert(file.end(), b.begin(), b.end());
  }
  if (file.size() != kFileSize) throw std::logic_error("moltra.dat has the wrong size");
  return file;
}

}  // namespace forge::dat
