#include "data/chunks.h"

#include <array>
#include <cstdio>

#include "base/exit.h"
#include "pc/dos_file.h"

namespace show {
namespace {

constexpr std::array<const Chunk*, 12> kChunks = {
    &kFontChunk,     &kOpeningPicture, &kOpeningPalette, &kMirrorPicture, &kZoomPalette, &kGreetingsPicture,
    &kWarpTableHigh, &kWarpTableLow,   &kWarpPicture,    &kFinaleLogo,    &kFinalePalette, &kPlaneTexture};

// The place named in the error line: which chunk of which file.
[[noreturn]] void IoErrorStop(int error, const char* file_name, uint32_t offset, uint16_t count) {
  const char* name = "data";
  for (const Chunk* c : kChunks) {
    if (c->offset == offset) name = c->name;
  }
  char place[160];
  std::snprintf(place, sizeof place, "%s of %s (%u bytes at offset %u)", name, file_name,
                static_cast<unsigned>(count), static_cast<unsigned>(offset));
  EndRunWithRuntimeError(error, place);
}

// Open, seek, read, close; each step checked.
template <typename ReadFn>
void ReadChunk(const char* file_name, uint32_t offset, uint16_t count, ReadFn read) {
  pc::DosResult open = pc::DosOpenRead(file_name);
  if (open.error) IoErrorStop(open.error, file_name, offset, count);
  const uint32_t handle = open.value;
  pc::DosResult r = pc::DosSeek(handle, offset);
  if (!r.error) r = read(handle);
  if (!r.error && r.value < count) r.error = kShortReadError;
  if (r.error) {
    pc::DosClose(handle);
    IoErrorStop(r.error, file_name, offset, count);
  }
  r = pc::DosClose(handle);
  if (r.error) IoErrorStop(r.error, file_name, offset, count);
}

}  // namespace

void LoadChunk(const char* file_name, uint32_t offset, pc::Block dest, uint16_t dest_offset, uint16_t count) {
  ReadChunk(file_name, offset, count,
            [&](uint32_t handle) { return pc::DosRead(handle, dest, dest_offset, count); });
}

void LoadChunk(const char* file_name, uint32_t offset, uint8_t* dest, uint16_t count) {
  ReadChunk(file_name, offset, count, [&](uint32_t handle) { return pc::DosReadInto(handle, dest, count); });
}

}  // namespace show
