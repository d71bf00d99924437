// moltra.dat: raw chunks back to back, no header or directory. The layout is the
// show's own table (src/data/chunks.h, kChunks); the forge fills it.
#pragma once

#include "common/bytes.h"

namespace forge::dat {

// Builds the whole file; throws std::logic_error if a chunk maker returns the wrong size.
Bytes Assemble();

}  // namespace forge::dat
