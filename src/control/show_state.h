// The show's whole state in one aggregate: every layer's and every scene's, each
// zero when the program starts, as the scenes rely on. The pieces are reached
// under their own names (demo, music, font, plane, ...), which refer into it.
//
// To put the show back to the start of the program, with the machine switched on
// afresh by pc::PowerOn:
//
//   show::show_state = show::ShowState{};
#pragma once

#include "base/demo_state.h"
#include "base/music_clock.h"
#include "gfx/font.h"
#include "scenes/finale.h"
#include "scenes/greetings.h"
#include "scenes/height_map.h"
#include "scenes/mirror.h"
#include "scenes/plane.h"
#include "scenes/point_cloud.h"
#include "scenes/title.h"
#include "scenes/triangle_filler.h"
#include "scenes/voxel.h"
#include "scenes/warp.h"
#include "scenes/zoom.h"

namespace show {

struct ShowState {
  DemoState demo;
  MusicClockState music;
  FontState font;
  ProjectedPointArrays projected_points;
  TriangleFillerState triangle_filler;
  HeightMapState height_map;
  TitleState title;
  PlaneState plane;
  MirrorState mirror;
  ZoomState zoom;
  GreetingsState greetings;
  VoxelState voxel;
  WarpState warp;
  FinaleState finale;
};

extern ShowState show_state;

}  // namespace show
