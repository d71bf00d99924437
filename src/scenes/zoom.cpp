#include "scenes/scenes.h"

void RunZoom() {}
