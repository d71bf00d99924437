/*
 * Compares the VGA state with the copy taken at the last change and refreshes that copy when
 * anything differs.
 */
#include "host/shared/scan_change.h"

#include "pc/vga.h"

bool VgaChangedSinceScan(ScannedVga* scanned) {
  const pc::VgaState& vga = pc::Vga();
  // Called before the test, so no short circuit can skip refreshing the memory copy.
  const bool drawn = pc::VideoMemoryChanged(&scanned->memory);  // and scanned->memory up to date
  if (scanned->valid && !drawn && scanned->mode == vga.mode && scanned->pel_mask == vga.pel_mask &&
      scanned->max_scan_line == vga.crtc[9] && scanned->dac == vga.dac) {
    return false;
  }
  scanned->valid = true;
  scanned->dac = vga.dac;
  scanned->max_scan_line = vga.crtc[9];
  scanned->pel_mask = vga.pel_mask;
  scanned->mode = vga.mode;
  return true;
}
