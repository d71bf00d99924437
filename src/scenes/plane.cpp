#include "scenes/scenes.h"

void RunPlane() {}
