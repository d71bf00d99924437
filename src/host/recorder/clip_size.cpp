#include "host/recorder/clip_size.h"

#include <array>
#include <cmath>
#include <string_view>

namespace recorder {
namespace {

// Bytes a second of each scene at the format's default size: 10 s from the scene's
// start, seed 1 (GIF at 320x200, WebP and APNG at 640x400).
struct SceneRate {
  std::string_view scene;
  double gif, webp, apng;
};
constexpr std::array<SceneRate, 9> kRates = {{
    {"title", 15784, 7535, 27974},
    {"plane", 202064, 81272, 148871},
    {"mirror", 726792, 703510, 813884},
    {"zoom", 121518, 17253, 97729},
    {"greetings", 24258, 16720, 39330},
    {"voxel", 141778, 57427, 92841},
    {"warp", 220203, 269011, 357442},
    {"credits", 414, 378, 499},
    {"finale", 66656, 63898, 72994},
}};
// How the bytes grow with the pixels beyond the default size, as measured from
// 320x200 to 640x400 and 1600x1200: GIF's LZW sees each enlarged row again, WebP
// finds the repeats, PNG's filters half of them.
constexpr double kGifGrowth = 0.62, kWebpGrowth = 0.15, kApngGrowth = 0.55;
constexpr pc::MachineNs kStep = 100000000;  // the span is looked at every 0.1 s

}  // namespace

int64_t ExpectedClipBytes(RecordFormat format, VideoSize size, pc::MachineNs start, pc::MachineNs end,
                          const std::function<std::string(pc::MachineNs)>& scene_at) {
  double bytes = 0;
  for (pc::MachineNs t = start; t < end; t += kStep) {
    const std::string scene = scene_at(t);
    for (const SceneRate& r : kRates) {
      if (r.scene != scene) continue;
      const double rate = format == RecordFormat::kGif ? r.gif : format == RecordFormat::kWebp ? r.webp : r.apng;
      bytes += rate * static_cast<double>(std::min(kStep, end - t)) / 1e9;
    }
  }
  const VideoSize base = DefaultVideoSize(format);
  const double growth =
      format == RecordFormat::kGif ? kGifGrowth : format == RecordFormat::kWebp ? kWebpGrowth : kApngGrowth;
  const double pixels = static_cast<double>(size.width) * size.height / (static_cast<double>(base.width) * base.height);
  return static_cast<int64_t>(bytes * std::pow(pixels, growth));
}

}  // namespace recorder
