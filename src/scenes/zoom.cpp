#include "scenes/scenes.h"

void RunZoom() {}

void ResetZoomState() {}
