#include "scenes/scenes.h"

void RunPlane() {}

void ResetPlaneState() {}
