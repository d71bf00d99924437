#include "scenes/scenes.h"

void ResetSceneState() {}
