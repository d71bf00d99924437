// The scene procedures, in running order. Each runs its own frame loop and
// returns, or ends the run.
#pragma once

namespace show {

void RunTitle();
void RunPlane();
void RunMirror();
void RunZoom();
void RunGreetings();
void RunVoxel();
void RunWarp();
void RunCredits();
void RunFinale();

}  // namespace show
