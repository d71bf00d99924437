#include "scenes/scenes.h"

void RunWarp() {}
