// The group's logo treatment: bold condensed capitals in polished chrome with a bevel, a strong
// outline around them, lit from above. Rendered supersampled in floating point from signed
// distance shapes and reduced to whole pixels; each picture that shows the logo maps the result
// onto its own palette (chrome ramp for the face, outline colours for the rim).
//
// Letters A D E L M O R V are drawn as strokes and bowls; any other character of the show's
// texts falls back to its 5 x 7 glyph design in blocks.
#pragma once

#include <string_view>
#include <vector>

namespace forge {

struct LogoStyle {
  int width = 156, height = 47;  // the picture, in pixels
  double cap_height = 37.0;      // letter height in pixels
  double stroke = 5.5;           // stem thickness in pixels
  double gap = 3.0;              // face-to-face space between letters
  double outline = 2.5;          // rim width around the faces
  double slant = 0.12;           // italic shear: columns per row, leaning right
  double widen = 1.0;            // letter widths times this: above 1 for a wide banner
  double bevel = 2.2;            // how far in from the edge the bevel reaches
  int supersample = 4;           // samples per pixel along each axis
};

// One pixel of the rendered logo. face + rim <= 1; what is left is background.
struct LogoPixel {
  double face = 0.0;       // coverage by the chrome faces
  double rim = 0.0;        // coverage by the outline
  double shade = 0.0;      // chrome brightness 0..1 (dark horizon band to white highlight)
  double rim_shade = 0.0;  // outline brightness 0..1 (its upper edges catch the light)
  double sky = 0.0;        // share of the face that reflects the sky above the horizon line,
                           // for pictures that colour sky and ground apart
};

class LogoImage {
 public:
  LogoImage(int width, int height)
      : width_(width), pixels_(static_cast<std::size_t>(width) * height) {}
  int Width() const { return width_; }
  int Height() const { return static_cast<int>(pixels_.size()) / width_; }
  LogoPixel& At(int x, int y) { return pixels_.at(static_cast<std::size_t>(y) * width_ + x); }
  const LogoPixel& At(int x, int y) const {
    return pixels_.at(static_cast<std::size_t>(y) * width_ + x);
  }

 private:
  int width_;
  std::vector<LogoPixel> pixels_;
};

// The text laid out on one line, centred in the picture.
LogoImage RenderChromeLogo(std::string_view text, const LogoStyle& style);

}  // namespace forge
