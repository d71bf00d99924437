#include "scenes/height_map.h"
#include "scenes/point_cloud.h"
#include "scenes/scenes.h"

void ResetSceneState() {
  ResetPointCloudState();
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
