// The VGA's register ports. The DAC follows the real card: writing 0x3C8 sets the
// write index and restarts the red/green/blue phase, three writes to 0x3C9 (each
// kept to 6 bits) fill an entry and advance the index; 0x3C7 does the same for
// reads. Reading 0x3C7 tells the mode (3 after a read index, 0 after a write index).
#include "pc/hardware_names.h"
#include "pc/vga.h"

namespace pc {
namespace {

void DacWrite(VgaState& vga, uint8_t value) {
  vga.dac[vga.dac_write_index * 3 + vga.dac_write_phase] = value & 0x3F;
  if (++vga.dac_write_phase == 3) {
    vga.dac_write_phase = 0;
    ++vga.dac_write_index;  // wraps at 256
  }
}

uint8_t DacRead(VgaState& vga) {
  uint8_t value = vga.dac[vga.dac_read_index * 3 + vga.dac_read_phase];
  if (++vga.dac_read_phase == 3) {
    vga.dac_read_phase = 0;
    ++vga.dac_read_index;
  }
  return value;
}

uint8_t InputStatus1(MachineNs t) {
  uint8_t value = 0;
  if (InBlanking(t)) value |= kInputStatusBlanking;
  if (InVerticalRetrace(t)) value |= kInputStatusRetrace;
  return value;
}

}  // namespace

bool VgaOwnsPort(uint16_t port) {
  return (port >= 0x3C0 && port <= 0x3CF) || port == kPortCrtcIndex || port == kPortCrtcData ||
         port == kPortInputStatus1;
}

uint8_t VgaPortIn(uint16_t port) {
  VgaState& vga = Vga();
  switch (port) {
    case kPortDacPixelMask: return vga.pel_mask;
    case kPortDacReadIndex: return vga.dac_reading ? 3 : 0;
    case kPortDacWriteIndex: return vga.dac_write_index;
    case kPortDacData: return DacRead(vga);
    case kPortMiscOutputRead: return vga.misc_output;
    case kPortCrtcIndex: return vga.crtc_index;
    case kPortCrtcData: return vga.crtc_index < vga.crtc.size() ? vga.crtc[vga.crtc_index] : 0xFF;
    case kPortInputStatus1: return InputStatus1(Now());
    default: return 0xFF;
  }
}

void VgaPortOut(uint16_t port, uint8_t value) {
  VgaState& vga = Vga();
  switch (port) {
    case kPortMiscOutputWrite: vga.misc_output = value; break;
    case kPortDacPixelMask: vga.pel_mask = value; break;
    case kPortDacReadIndex:
      vga.dac_read_index = value;
      vga.dac_read_phase = 0;
      vga.dac_reading = true;
      break;
    case kPortDacWriteIndex:
      vga.dac_write_index = value;
      vga.dac_write_phase = 0;
      vga.dac_reading = false;
      break;
    case kPortDacData: DacWrite(vga, value); break;
    case kPortCrtcIndex: vga.crtc_index = value & 0x1F; break;
    case kPortCrtcData:
      if (vga.crtc_index < vga.crtc.size()) vga.crtc[vga.crtc_index] = value;
      break;
    default: break;
  }
}

}  // namespace pc
