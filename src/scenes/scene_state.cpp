/*
 * Gathers the reset calls for the nine scenes and three helper modules, so that one call covers
 * them all.
 */
#include "scenes/height_map.h"
#include "scenes/point_cloud.h"
#include "scenes/scenes.h"
#include "scenes/triangle_filler.h"

void ResetSceneState() {
  ResetPointCloudState();
  ResetTriangleFillerState();
  ResetHeightMapState();
  ResetTitleState();
  ResetPlaneState();
  ResetMirrorState();
  ResetZoomState();
  ResetGreetingsState();
  ResetVoxelState();
  ResetWarpState();
  ResetCreditsState();
  ResetFinaleState();
}
