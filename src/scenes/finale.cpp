#include "scenes/scenes.h"

void RunFinale() {}

void ResetFinaleState() {}
