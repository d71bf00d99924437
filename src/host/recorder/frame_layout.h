// Where the picture lies in a video frame, and which scan-out pixel each frame
// pixel shows.
//
// The scan-out is 320 pixels by 400 scan lines, shown at 4:3. A frame of square
// pixels holds it as the largest 4:3 area that fits, centred, black around it;
// each frame pixel shows the scan-out pixel it falls in (nearest neighbour), so
// edges stay sharp at any size, and at 1600x1200 each VGA pixel is exactly a 5x6
// block. A frame of the scan-out's own size keeps its pixels as they are and is
// marked 5:3 (5 wide to 3 high) to be shown at 4:3.
//
// For 4:2:0 colour each chroma sample covers 2x2 frame pixels. Where a picture
// pixel is an odd number of frame pixels wide (5 at 1600x1200), a chroma sample
// straddles two of them and takes their mean: the brightness stays exact, and the
// colour of that one frame column is halfway between its two neighbours.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/defaults.h"
#include "host/shared/nearest_scale.h"

namespace recorder {

using ::VideoSize;

// The frame's size, and how it is shown.
struct FrameLayout {
  int width = 0, height = 0;
  int sar_num = 1, sar_den = 1;  // the sample aspect ratio
  int left = 0, top = 0;         // the picture's corner in the frame (both even)
  int picture_width = 0, picture_height = 0;
  NearestMap picture;  // the scan-out pixel each picture pixel shows
};

// A frame of the scan-out's own size (kScanOutSize, shown at 4:3) or any other
// that ValidVideoSize (host/core/record_format.h) takes.
FrameLayout MakeFrameLayout(VideoSize size);

// The picture into an RGB frame (0x00RRGGBB pixels, stride in bytes), black around it.
void FillRgb(const FrameLayout& layout, const uint32_t* scan, uint32_t* frame, int stride);
// The picture's planes at the scan-out's size (4:4:4, 320 columns, 400 lines,
// `plane_stride` bytes apart) into a 4:2:0 frame. `black` holds Y, U, V of black.
void FillYuv420(const FrameLayout& layout, const uint8_t* const planes[3], int plane_stride, const uint8_t black[3],
                uint8_t* const frame[3], const int frame_stride[3]);

}  // namespace recorder
