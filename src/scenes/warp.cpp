#include "scenes/scenes.h"

void RunWarp() {}

void ResetWarpState() {}
