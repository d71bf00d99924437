#include "scenes/scenes.h"

void RunCredits() {}
