// The show's music, vexa.s3m.
#pragma once

#include "music/s3m_writer.h"

namespace forge {

s3m::Module MakeSong();

}  // namespace forge
