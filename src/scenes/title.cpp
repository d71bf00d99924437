#include "scenes/scenes.h"

void RunTitle() {}
