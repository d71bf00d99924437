// The makers of moltra.dat's chunks, one per file. Each returns exactly its chunk's bytes.
#pragma once

#include "bytes.h"

namespace forge {

Bytes font_chunk();         // glyph header, widths, pixels and the font palette
Bytes opening_picture();    // shown after the title
Bytes opening_palette();
Bytes mirror_picture();     // halves XORed against their mirror image
Bytes zoom_palette();       // the zoom feedback uses entries 0..127
Bytes greetings_picture();  // a height field lit by index
Bytes warp_table_high();    // per screen pixel: row in the warp picture
Bytes warp_table_low();     // per screen pixel: column (0..255) in the warp picture
Bytes warp_picture();       // tiles seamlessly across its left 256 columns
Bytes finale_logo();        // 4 unread bytes, then 156 x 47
Bytes finale_palette();     // replaces the font palette for the finale
Bytes plane_texture();      // 160 x 100

}  // namespace forge
