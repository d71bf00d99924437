#include "kit/player.h"

namespace kit {

// The set-up screens run in the host's terminal; without one they are skipped as
// if cancelled.
int PlayerConfigure() { return 0; }

}  // namespace kit
