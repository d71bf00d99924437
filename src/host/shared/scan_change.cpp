#include "host/shared/scan_change.h"

#include "pc/vga.h"

bool VgaChangedSinceScan(ScannedVga* scanned) {
  const pc::VgaState& vga = pc::Vga();
  if (scanned->valid && scanned->mode == vga.mode && scanned->pel_mask == vga.pel_mask &&
      scanned->max_scan_line == vga.crtc[9] && scanned->dac == vga.dac && scanned->memory == vga.memory) {
    return false;
  }
  scanned->valid = true;
  scanned->memory = vga.memory;
  scanned->dac = vga.dac;
  scanned->max_scan_line = vga.crtc[9];
  scanned->pel_mask = vga.pel_mask;
  scanned->mode = vga.mode;
  return true;
}
