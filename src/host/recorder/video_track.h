// The video stream: display frames laid out in a frame of the chosen size
// (host/recorder/frame_layout.h) and encoded, H.264 in 4:2:0 YUV for .mp4, FFV1
// in the scan-out's own RGB for .mkv.
//
// Two stages, each meant for its own thread: MakePicture turns a scan-out into
// the encoder's picture, EncodePicture encodes it. Each stage has its own members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/recorder/container.h"
#include "host/recorder/frame_layout.h"
#include "host/recorder/timeline.h"

namespace recorder {

// Pictures made and waiting to be encoded, at most.
constexpr size_t kPicturesWaiting = 2;

// Output frames [first, first + count) show `frame`.
struct Picture {
  SharedFrame frame;
  int64_t first = 0;
  int64_t count = 0;
};

struct VideoTrack {
  FrameRate rate = kRetraceRate;  // output frames a second
  FrameLayout layout;
  // The picture stage.
  ScalerPtr to_yuv;               // H.264: the scan-out to 4:4:4 YUV at its own size
  FramePtr yuv;
  std::vector<uint32_t> last_scan;  // the scan-out of the last picture made, and the picture:
  SharedFrame last_picture;         // a display frame the same as the one before is not made again
  BufferPoolPtr pictures;         // whole pictures, reused once the encoder lets go
  int picture_bytes = 0;
  int64_t planned = 0;            // output frames given a picture
  // The encoding stage.
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  PacketPtr packet;
  int64_t frames = 0;             // output frames sent to the encoder
};

bool OpenVideoTrack(Output* out, Container container, FrameRate rate, VideoSize size, VideoTrack* video,
                    std::string* error);

// Display frame `retrace` (kScanWidth x kScanLines, 0x00RRGGBB) has started: the
// output frames whose time falls while it is on the screen, and their picture
// when there are any.
bool MakePicture(VideoTrack* video, int64_t retrace, const uint32_t* scan, Picture* picture, std::string* error);

bool EncodePicture(Output* out, VideoTrack* video, const Picture& picture, std::string* error);

// Drains the encoder.
bool FinishVideo(Output* out, VideoTrack* video, std::string* error);

}  // namespace recorder
