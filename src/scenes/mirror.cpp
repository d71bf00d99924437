#include "scenes/scenes.h"

void RunMirror() {}
