#include "scenes/scenes.h"

void RunTitle() {}

void ResetTitleState() {}
