// The hosts' limits and defaults, each said once: the command line checks against
// them, the usage text and the hosts take them from here.
#pragma once

#include <cstdint>

#include "pc/dos_memory.h"

// A picture's or a window's size in pixels.
struct VideoSize {
  int width = 0;
  int height = 0;
};

// The window: a whole multiple of 320x240, 3 (960x720) unless the desktop is smaller.
constexpr VideoSize kWindowUnit{320, 240};
constexpr int kDefaultWindowScale = 3;
constexpr int kMaxWindowScale = 8;
// F12's picture of the window: the scan-out at exactly 5x3, so every pixel keeps its shape.
constexpr VideoSize kWindowPictureSize{1600, 1200};

// Recordings. The scan-out's own size is the .mkv's default (shown at 4:3); the
// .mp4's is 1600x1200, where each VGA pixel is exactly a 5x6 block.
constexpr VideoSize kScanOutSize{320, 400};
constexpr VideoSize kDefaultMp4Size{1600, 1200};
constexpr VideoSize kMinVideoSize{320, 240}, kMaxVideoSize{3840, 2880};
// The lossless encoder keeps about 148 bytes a pixel: a larger .mkv frame than 1280x960 is refused.
constexpr int64_t kMaxLosslessPixels = 1280 * 960;
constexpr int kMaxRecordFps = 240;
constexpr int kNativeFps = -1;  // the VGA's own 125875/1796 frames a second, every display frame (.mkv's default)
constexpr int kDefaultMp4Fps = 60;

// Clips (.gif, .webp, .apng): the 320x200 picture enlarged by whole factors of 1 to
// kMaxClipFactor across and down. 640x400 as DOS pictures are shared, and a GIF
// 320x200, since its compression grows with the pixels: a 10 s GIF of the mirror
// scene is 18 MB at 640x400 and 7 MB at 320x200, WebP's 7 MB at either
// (docs/clips.md has every scene's figures).
constexpr VideoSize kClipPicture{320, 200};
constexpr int kMaxClipFactor = 8;
constexpr VideoSize kDefaultClipSize{640, 400};
constexpr VideoSize kDefaultGifSize = kClipPicture;

// The machine: free conventional memory for DOS blocks (pc's default) and its most.
constexpr int kDefaultMemoryKb = pc::kDefaultFreeMemoryKb;
constexpr int kMaxMemoryKb = 576;

// A scripted key is held this long unless its +HOLD says.
constexpr int64_t kDefaultKeyHoldNs = 100000000;  // 0.1 s
