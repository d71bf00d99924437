#include "scenes/scenes.h"

void RunGreetings() {}

void ResetGreetingsState() {}
