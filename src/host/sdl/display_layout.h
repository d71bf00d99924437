// Where the display frame goes in the window. The VGA's 320x400 scan-out fills a
// 4:3 area (each scan-out pixel is 5:3 wide), the largest that fits, centred. It
// is first enlarged by whole multiples with nearest-neighbour, as large as fits
// in that area, then smoothly scaled the rest of the way: sharp pixels without
// uneven rows or columns at any window size.
#pragma once

#include <cstdint>

#include "host/core/defaults.h"

struct DisplayLayout {
  int x = 0, y = 0, width = 0, height = 0;     // the 4:3 area in the output
  int prescale_width = 0, prescale_height = 0;  // the scan-out at whole multiples
};

DisplayLayout ComputeLayout(int output_width, int output_height);

// With the study view: the picture at the largest whole multiple of 320x240
// that leaves kStudyPanelWidth on its right and kStudyStripHeight below it (at
// least 1x), at the output's top left. The panel takes the height on the right,
// the strip below the picture shows the scene's workings.
constexpr int kStudyPanelWidth = 660;
constexpr int kStudyStripHeight = 300;
DisplayLayout ComputeStudyLayout(int output_width, int output_height);

// The window for --scale N is N times kWindowUnit (host/core/defaults.h). The scale, made smaller where the desktop is smaller than its window (never
// below 1).
int FittingWindowScale(int scale, int desktop_width, int desktop_height);
int DefaultWindowScale(int desktop_width, int desktop_height);
