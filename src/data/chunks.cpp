/*
 * Reads one chunk of the data file into a DOS block or plain memory. Both LoadChunk overloads pass
 * their own read call to ReadChunk, which does the rest; a failure ends the run, so callers have
 * no error to handle.
 */
#include "data/chunks.h"

#include <cstdio>

#include "base/exit.h"
#include "pc/dos_file.h"

namespace show {
namespace {

// The place named in the error line: which chunk of which file.
[[noreturn]] void IoErrorStop(int error, const Chunk& chunk) {
  char place[160];
  std::snprintf(place, sizeof place, "%s of %s (%u bytes at offset %u)", chunk.name, kDataFileName,
                static_cast<unsigned>(chunk.size), static_cast<unsigned>(chunk.offset));
  EndRunWithRuntimeError(error, place);
}

// Open, seek, read, close; each step checked.
template <typename ReadFn>
void ReadChunk(const Chunk& chunk, ReadFn read) {
  pc::DosResult open = pc::DosOpenRead(kDataFileName);
  if (open.error) IoErrorStop(open.error, chunk);
  const uint32_t handle = open.value;
  pc::DosResult r = pc::DosSeek(handle, chunk.offset);
  // Later steps are skipped after an error, so r keeps the first one.
  if (!r.error) r = read(handle);
  // Reaching the end of the file is no DOS error, only a smaller count: in a file of 420000 bytes
  // PlaneTexture, at 404383, yields 15617 of its 16000.
  if (!r.error && r.value < chunk.size) r.error = kShortReadError;
  if (r.error) {
    pc::DosClose(handle);
    IoErrorStop(r.error, chunk);
  }
  r = pc::DosClose(handle);
  if (r.error) IoErrorStop(r.error, chunk);
}

}  // namespace

void LoadChunk(const Chunk& chunk, pc::Block dest) {
  ReadChunk(chunk, [&](uint32_t handle) { return pc::DosRead(handle, dest, 0, chunk.size); });
}

void LoadChunk(const Chunk& chunk, uint8_t* dest) {
  ReadChunk(chunk, [&](uint32_t handle) { return pc::DosReadInto(handle, dest, chunk.size); });
}

}  // namespace show
