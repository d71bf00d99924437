// moltra.dat: raw chunks back to back at fixed offsets, no header or directory. The
// layout is the one the show reads (src/data/chunks.h); the forge fills it.
#pragma once

#include "common/bytes.h"

namespace forge::dat {

// Builds the whole file; throws std::logic_error if a chunk maker returns the wrong size.
Bytes Assemble();

}  // namespace forge::dat
