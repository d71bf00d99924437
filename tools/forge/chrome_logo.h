// The group's logo treatment, shared by every picture that carries the name: bold, slightly
// slanted letters with rounded bevels, rendered as a height field and shaded as polished chrome
// lit from above, inside a strong outline with a drop shadow.
//
// render_chrome_logo draws a word into a width x height box (the word is scaled to fit, outline
// included, and centred) at 4x4 samples a pixel. It returns per pixel what a picture needs to
// put the logo into its own palette: how much of the pixel the letters, the outline and the
// shadow cover, and where the chrome's reflection falls (chrome_tone). The reflection runs from
// the ground (warm, dark just below the horizon, brightening downwards) to the sky (white at the
// horizon, deepening upwards), as on chrome lettering of the period.
#pragma once

#include <string_view>
#include <vector>

namespace forge {

struct ChromeStyle {
  double outline_px = 2.0;  // width of the dark ring around the letters, in pixels
  double shadow_dx = 3.0, shadow_dy = 3.0;  // drop-shadow offset, in pixels
  double slant = 0.18;      // horizontal shear per cap height
  double bevel = 0.10;      // bevel width, in cap heights
};

struct ChromePixel {
  double cover = 0.0;    // share of the pixel inside a letter
  double outline = 0.0;  // share inside the outline ring (outside the letters)
  double shadow = 0.0;   // share inside the drop shadow (outside letters and outline)
  double env = 0.0;      // reflection, averaged over the covered samples: -1 ground .. 0 horizon .. 1 sky
  double spec = 0.0;     // highlight 0..1, averaged the same way
};

struct ChromeImage {
  int width = 0, height = 0;
  std::vector<ChromePixel> pixels;
  const ChromePixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

ChromeImage render_chrome_logo(std::string_view word, int width, int height, const ChromeStyle& style = {});

// Where a covered pixel falls on two chrome ramps: the sky ramp (cool, level 1 = white at the
// horizon) or the ground ramp (warm, level 0 = darkest just below the horizon); the highlight is
// already added to the level, which is 0..1.
struct ChromeTone {
  bool ground;
  double level;
};
ChromeTone chrome_tone(const ChromePixel& p);

}  // namespace forge
