/*
 * Turns output and desktop sizes into integer picture sizes and window scales, keeping no state
 * between calls. An output with no area gets the all-zero layout.
 */
#include "host/sdl/display_layout.h"

#include <algorithm>

#include "pc/vga.h"

DisplayLayout ComputeLayout(int output_width, int output_height) {
  DisplayLayout l;
  if (output_width <= 0 || output_height <= 0) return l;
  // Cross-multiplying compares the shape with 4:3 without fractions: 1920x1080 gives 5760 > 4320,
  // so the height limits and the area is 1440x1080 at x 240.
  if (output_width * 3 > output_height * 4) {
    l.height = output_height;
    l.width = output_height * 4 / 3;
  } else {
    l.width = output_width;
    l.height = output_width * 3 / 4;
  }
  l.x = (output_width - l.width) / 2;
  l.y = (output_height - l.height) / 2;
  // Each axis takes its own multiple: 1440x1080 gives 4 x 320 by 2 x 400. Below one scan-out it
  // stays at 1x.
  l.prescale_width = pc::kScanWidth * std::max(1, l.width / pc::kScanWidth);
  l.prescale_height = pc::kScanLines * std::max(1, l.height / pc::kScanLines);
  return l;
}

DisplayLayout ComputeStudyLayout(int output_width, int output_height) {
  DisplayLayout l;
  if (output_width <= 0 || output_height <= 0) return l;
  // 1920x1080 leaves 1260x780, so the scale is 3.
  const int scale = std::max(1, std::min((output_width - kStudyPanelWidth) / kWindowUnit.width,
                                         (output_height - kStudyStripHeight) / kWindowUnit.height));
  l.width = scale * kWindowUnit.width;
  l.height = scale * kWindowUnit.height;
  l.prescale_width = pc::kScanWidth * std::max(1, l.width / pc::kScanWidth);
  l.prescale_height = pc::kScanLines * std::max(1, l.height / pc::kScanLines);
  return l;
}

int FittingWindowScale(int scale, int desktop_width, int desktop_height) {
  while (scale > 1 && (scale * kWindowUnit.width > desktop_width || scale * kWindowUnit.height > desktop_height)) {
    --scale;
  }
  return scale;
}

int DefaultWindowScale(int desktop_width, int desktop_height) {
  return FittingWindowScale(kDefaultWindowScale, desktop_width, desktop_height);
}
