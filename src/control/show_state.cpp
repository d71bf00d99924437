/*
 * Defines the one object that holds the show's state and the names by which the other code reaches
 * its parts.
 */
#include "control/show_state.h"

namespace show {

ShowState show_state;

// Each reference is bound once to a member, so assigning a new ShowState over the object resets
// what all of them show without rebinding.
DemoState& demo = show_state.demo;
MusicClockState& music = show_state.music;
FontState& font = show_state.font;
ProjectedPointArrays& ProjectedPoints = show_state.projected_points;
TriangleFillerState& triangle_filler = show_state.triangle_filler;
HeightMapState& height_map = show_state.height_map;
TitleState& title = show_state.title;
PlaneState& plane = show_state.plane;
MirrorState& mirror = show_state.mirror;
ZoomState& zoom = show_state.zoom;
GreetingsState& greetings = show_state.greetings;
VoxelState& voxel = show_state.voxel;
WarpState& warp = show_state.warp;
FinaleState& finale = show_state.finale;

}  // namespace show
