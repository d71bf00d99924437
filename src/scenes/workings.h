// Each scene's own workings as pictures, read from its state as it keeps it: the
// buffers and tables it draws from, with where it looks drawn on them. A viewer
// studying the show sees them beside the picture; nothing here writes the show's
// state. A scene shows a picture of its workings by one entry in the table of
// workings.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace show {

enum class WorkingsColours {
  kDac,   // the pixels are palette indices, shown through the DAC as it stands
  kGrey,  // the pixels are values, 0 black to 255 white
};

struct WorkingsLine {
  int16_t x0, y0, x1, y1;  // in the picture's pixels
};

constexpr int kMaxWorkingsPixels = 65536;
constexpr int kMaxWorkingsLines = 8;

struct WorkingsPicture {
  int width = 0, height = 0;
  WorkingsColours colours = WorkingsColours::kDac;
  std::array<uint8_t, kMaxWorkingsPixels> pixels{};  // row after row
  std::array<WorkingsLine, kMaxWorkingsLines> lines{};  // drawn over the pixels
  int line_count = 0;
};

struct SceneWorking {
  std::string_view scene;  // as the scene starts name it: "voxel" for RunVoxel
  std::string_view name;   // what the picture shows
  // Fills the picture (size, colours, pixels, lines) from the scene's state.
  void (*draw)(WorkingsPicture* picture);
};

// Every scene's entries, in the order a view shows them.
std::span<const SceneWorking> SceneWorkings();

}  // namespace show
