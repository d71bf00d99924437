#include "scenes/scenes.h"

void RunCredits() {}

void ResetCreditsState() {}
