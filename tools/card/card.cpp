// The page's sharing card: a still of the show (an indexed 320x200 PNG from the
// program's --screenshot) as a picture for link previews, WIDTHxHEIGHT with square
// pixels, the 4:3 picture as large as fits, centred on black. As the window draws
// it: enlarged by whole multiples first (each VGA pixel a block of equal pixels),
// then smoothly scaled the rest of the way (libswscale), so every pixel is sharp and
// of one size.
//   card IN.png OUT.png WIDTH HEIGHT
#include <png.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/shared/png_writer.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "card: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: card IN.png OUT.png WIDTH HEIGHT");
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  if (width < 64 || height < 48 || width > 4096 || height > 4096) return Fail("WIDTH and HEIGHT from 64x48 to 4096x4096");

  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) return Fail(std::string(argv[1]) + ": " + in.message);
  in.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  std::vector<uint32_t> still(static_cast<size_t>(in.width) * in.height);
  if (!png_image_finish_read(&in, nullptr, still.data(), 0, nullptr)) return Fail(std::string(argv[1]) + ": " + in.message);
  const int sw = static_cast<int>(in.width), sh = static_cast<int>(in.height);

  // The 4:3 area, and the still enlarged by whole multiples to at least its size.
  const int area_w = std::min(width, height * 4 / 3) & ~1, area_h = (area_w * 3 / 4) & ~1;
  const int fx = (area_w + sw - 1) / sw, fy = (area_h + sh - 1) / sh;
  const int big_w = sw * fx, big_h = sh * fy;
  std::vector<uint32_t> big(static_cast<size_t>(big_w) * big_h);
  for (int y = 0; y < big_h; ++y) {
    for (int x = 0; x < big_w; ++x) big[static_cast<size_t>(y) * big_w + x] = still[(y / fy) * sw + x / fx];
  }
  std::vector<uint32_t> area(static_cast<size_t>(area_w) * area_h);
  SwsContext* scale = sws_getContext(big_w, big_h, AV_PIX_FMT_BGRA, area_w, area_h, AV_PIX_FMT_BGRA, SWS_AREA,
                                     nullptr, nullptr, nullptr);
  if (!scale) return Fail("libswscale refused the sizes");
  const uint8_t* src[] = {reinterpret_cast<const uint8_t*>(big.data())};
  const int src_stride[] = {big_w * 4};
  uint8_t* dst[] = {reinterpret_cast<uint8_t*>(area.data())};
  const int dst_stride[] = {area_w * 4};
  sws_scale(scale, src, src_stride, 0, big_h, dst, dst_stride);
  sws_freeContext(scale);

  std::vector<uint32_t> card(static_cast<size_t>(width) * height, 0);
  const int x0 = (width - area_w) / 2, y0 = (height - area_h) / 2;
  for (int y = 0; y < area_h; ++y) {
    for (int x = 0; x < area_w; ++x) {
      card[static_cast<size_t>(y + y0) * width + x + x0] = area[static_cast<size_t>(y) * area_w + x] & 0xFFFFFF;
    }
  }
  std::string error;
  if (!WriteRgbPng(argv[2], card.data(), width, height, &error)) return Fail(error);
  return 0;
}
