// FFmpeg's reads and writes on a file this program opened itself (the partial
// file, created afresh and locked), so FFmpeg never opens a name of its own: a
// second pass over the output (moving an MP4's index to the front) reads the same
// file through its descriptor.
#pragma once

#include "host/recorder/ffmpeg_handles.h"

namespace recorder {

// An I/O context on fd from offset 0 (the descriptor stays the caller's); nullptr
// when memory runs out.
AVIOContext* NewFileIo(int fd, bool write);
// Flushes what is written and frees the context; a negative AVERROR when a write failed.
int FreeFileIo(AVIOContext** io);
// The format writes or reads through `io` on fd; whatever it opens again for
// another pass is fd too.
void UseFileIo(AVFormatContext* format, int fd, AVIOContext* io);

}  // namespace recorder
