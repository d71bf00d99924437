#include "scenes/scenes.h"

void RunFinale() {}
