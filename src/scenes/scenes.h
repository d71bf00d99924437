// The scene procedures, in running order. Each runs its own frame loop and
// returns, or ends the run.
#pragma once

void RunTitle();
void RunPlane();
void RunMirror();
void RunZoom();
void RunGreetings();
void RunVoxel();
void RunWarp();
void RunCredits();
void RunFinale();

// Every scene's state back to its start-of-program zero (for tests that run the
// show more than once in one process). Each scene file defines its own.
void ResetSceneState();
void ResetTitleState();
void ResetPlaneState();
void ResetMirrorState();
void ResetZoomState();
void ResetGreetingsState();
void ResetVoxelState();
void ResetWarpState();
void ResetCreditsState();
void ResetFinaleState();

