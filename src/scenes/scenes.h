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

// Every scene's state back to its start-of-program zero.
void ResetSceneState();
