// An animated picture file made of display frames, each shown for as long as it
// was on the screen, looping: GIF (gif_writer.h, delays in hundredths of a
// second), lossless WebP (webp_writer.h) and APNG (apng_writer.h, not in the page),
// both in milliseconds. Frame times are rounded from the clip's own start, so
// durations never drift from the show's and the total is exact to the unit.
//
// The page makes its clips with the same code and the same libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/shared/apng_writer.h"
#include "host/shared/clip_file.h"
#include "host/shared/gif_writer.h"
#include "host/shared/nearest_scale.h"
#include "host/shared/webp_writer.h"
#include "pc/machine_time.h"

struct ClipWriter {
  ClipFile format = ClipFile::kGif;
  GifWriter gif;
  WebpWriter webp;
  ApngPtr apng{nullptr, FreeApng};
  NearestMap map;                // the scan-out into the clip's size
  std::vector<uint8_t> indices;  // a frame at the clip's size
  int64_t unit_ns = 0;           // the file's time unit
  int64_t last_pts = -1;
  int64_t frames = 0;
};

// True when the display frame (the scan-out's DAC indices and the DAC's colours,
// pc::ScanOutIndexed) shows another picture than `shown`, which it then becomes:
// its colours count, not DAC entries it does not show.
bool PictureChanged(const uint8_t* scan_indices, const uint8_t* palette_rgb, std::vector<uint32_t>* shown);

// The scan-out enlarged to width x height (a size the command line checked, a whole
// enlargement of the 320x200 picture: host/core/record_format.h), each pixel the
// scan-out pixel it falls in. Written through fd (the output's partial file; it
// stays the caller's).
bool OpenClipWriter(ClipFile format, int fd, int width, int height, ClipWriter* clip, std::string* error);

// A display frame shown from `at`, counted from the clip's start.
bool WriteClipFrame(ClipWriter* clip, const uint8_t* scan_indices, const uint8_t* palette_rgb, pc::MachineNs at,
                    std::string* error);

// The last frame lasts until `end`; writes the file's end and closes it.
bool CloseClipWriter(ClipWriter* clip, pc::MachineNs end, std::string* error);
// Closes the file as it stands, after a failure: what was written stays.
void AbandonClipWriter(ClipWriter* clip);
