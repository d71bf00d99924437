#include "scenes/scenes.h"

void RunVoxel() {}
