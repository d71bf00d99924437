// What seeking asks of the session (host/core/session.h) that the page does not have: it
// takes no screenshots, and no signal reaches it.
#include "host/core/session.h"

void RewindScreenshots() {}
void PassScreenshotsUntil(pc::MachineNs) {}
void CheckSignals() {}
