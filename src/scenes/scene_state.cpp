#include "scenes/point_cloud.h"
#include "scenes/scenes.h"

void ResetSceneState() {
  ResetPointCloudState();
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
