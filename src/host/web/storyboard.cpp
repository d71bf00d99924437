#include "host/web/storyboard.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "host/core/show_clock.h"
#include "pc/machine_time.h"
#include "pc/vga.h"

EM_JS(void, JsStoryboard, (int second, const uint8_t* rgba, int width, int height), {
  Module.host.storyboard(second, rgba, width, height);
});

namespace {

constexpr pc::MachineNs kSecondNs = 1000000000;
constexpr int kAcross = pc::kScanWidth / kStoryboardWidth, kDown = pc::kScanLines / kStoryboardHeight;

struct Storyboard {
  int64_t next_second = 0;  // the next second of show time to show
  std::vector<uint32_t> scan = std::vector<uint32_t>(pc::kScanWidth * pc::kScanLines);
  std::vector<uint8_t> picture = std::vector<uint8_t>(kStoryboardWidth * kStoryboardHeight * 4);
};
Storyboard board;

// The frame on the screen now, each picture pixel the mean of the scan-out's block.
void MakePicture() {
  pc::ScanOutFrame(board.scan.data(), pc::PixelLayout::kRgbaBytes);
  const uint8_t* scan = reinterpret_cast<const uint8_t*>(board.scan.data());
  for (int y = 0; y < kStoryboardHeight; ++y) {
    for (int x = 0; x < kStoryboardWidth; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (int dy = 0; dy < kDown; ++dy) {
          for (int dx = 0; dx < kAcross; ++dx) {
            sum += scan[((y * kDown + dy) * pc::kScanWidth + x * kAcross + dx) * 4 + channel];
          }
        }
        board.picture[(y * kStoryboardWidth + x) * 4 + channel] = static_cast<uint8_t>(sum / (kAcross * kDown));
      }
    }
  }
}

}  // namespace

void ResetStoryboard() { board.next_second = 0; }

void StoryboardFrame() {
  if (!ShowBegun()) return;
  // This frame is on the screen from its retrace to the next one.
  const int64_t frame = pc::Vga().frames_scanned;
  const pc::MachineNs begin = pc::RetraceTime(frame);
  const pc::MachineNs next = pc::RetraceTime(frame + 1);
  bool made = false;
  for (;; ++board.next_second) {
    const pc::MachineNs at = ToMachineTime(board.next_second * kSecondNs);
    if (at >= next) return;
    if (at < begin) continue;  // before the run's first frame in the pre-run
    if (!made) MakePicture();
    made = true;
    JsStoryboard(static_cast<int>(board.next_second), board.picture.data(), kStoryboardWidth, kStoryboardHeight);
  }
}
