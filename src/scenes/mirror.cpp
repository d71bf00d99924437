#include "scenes/scenes.h"

void RunMirror() {}

void ResetMirrorState() {}
