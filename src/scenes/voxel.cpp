#include "scenes/scenes.h"

void RunVoxel() {}

void ResetVoxelState() {}
