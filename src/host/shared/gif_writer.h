// Animated GIF through giflib: each frame 8-bit indices with the DAC's 256
// colours, the first frame's as the file's colour table and a frame's own table
// wherever its colours differ from those; only the rectangle that changed is
// stored when the colours stayed, the rest left as it was. (FFmpeg's GIF encoder
// cuts the table to fewer colours than the picture uses.)
//
// A frame's delay is known once the next frame comes, so each is written then.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GifFileClose {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

struct GifWriter {
  int fd = -1;
  int write_errno = 0;  // why the file's last write failed, if it did
  std::unique_ptr<GifFileType, GifFileClose> file;
  int width = 0, height = 0;
  std::vector<uint8_t> global_palette;  // the file's table (the first frame's colours)
  std::vector<uint8_t> shown;           // the picture a viewer has after the frames written
  std::vector<uint8_t> pending, pending_palette;  // the frame waiting for its delay
  int64_t pending_at = -1;              // its time, in hundredths of a second
};

// Written through fd (the output's partial file; it stays the caller's).
bool OpenGif(int fd, int width, int height, GifWriter* gif, std::string* error);
// A frame (width x height indices, 768 bytes of colours) from `at` hundredths of a second.
bool AddGifFrame(GifWriter* gif, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at, std::string* error);
// The last frame lasts until `end`; the file is completed and closed.
bool CloseGif(GifWriter* gif, int64_t end, std::string* error);
