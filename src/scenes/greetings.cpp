#include "scenes/scenes.h"

void RunGreetings() {}
