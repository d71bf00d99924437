// The makers of moltra.dat's chunks, one per file. Each returns exactly its chunk's bytes.
#pragma once

#include "common/bytes.h"

namespace forge {

Bytes FontChunk();         // glyph header, widths, pixels and the font palette
Bytes OpeningPicture();    // shown after the title
Bytes OpeningPalette();
Bytes MirrorPicture();     // halves XORed against their mirror image
Bytes ZoomPalette();       // the zoom feedback uses entries 0..127
Bytes GreetingsPicture();  // a height field lit by index
Bytes WarpTableHigh();    // per screen pixel: row in the warp picture
Bytes WarpTableLow();     // per screen pixel: column (0..255) in the warp picture
Bytes WarpPicture();       // tiles seamlessly across its left 256 columns
Bytes FinaleLogo();        // 4 unread bytes, then 156 x 47
Bytes FinalePalette();     // replaces the font palette for the finale
Bytes PlaneTexture();      // 160 x 100

}  // namespace forge
