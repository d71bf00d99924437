// The show's music, vexa.s3m.
#pragma once

#include "s3m_writer.h"

namespace forge {

s3m::Module make_song();

}  // namespace forge
