// Large lettering from the glyph designs: a text laid out with each design cell blown up to
// scale_x x scale_y pixels and one design column of space between letters.
#pragma once

#include <string_view>
#include <vector>

#include "common/glyphs.h"

namespace forge {

class Lettering {
 public:
  Lettering(std::string_view text, int scale_x, int scale_y) : sx_(scale_x), sy_(scale_y) {
    int column = 0;
    for (unsigned char c : text) {
      const GlyphDesign* d = GlyphForChar(c);
      if (d) {
        placed_.push_back({d, column});
        column += d->columns + 1;
      } else {
        column += 3;  // a space
      }
    }
    columns_ = column > 0 ? column - 1 : 0;
  }

  int Width() const { return columns_ * sx_; }
  int Height() const { return kDesignRows * sy_; }

  // Whether pixel (x, y), relative to the lettering's top-left corner, is inside a letter.
  bool Covers(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    int column = x / sx_, row = y / sy_;
    for (const Placed& p : placed_)
      if (column >= p.column && column < p.column + p.design->columns)
        return p.design->Set(column - p.column, row);
    return false;
  }

 private:
  struct Placed {
    const GlyphDesign* design;
    int column;
  };
  std::vector<Placed> placed_;
  int columns_ = 0;
  int sx_, sy_;
};

}  // namespace forge
