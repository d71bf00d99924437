// The VGA's register ports. The DAC follows the real card: writing 0x3C8 sets the
// write index and restarts the red/green/blue phase, three writes to 0x3C9 (each
// kept to 6 bits) fill an entry and advance the index; 0x3C7 does the same for
// reads. Reading 0x3C7 tells the mode (3 after a read index, 0 after a write index).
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
  if (InBlanking(t)) value |= 0x01;
  if (InVerticalRetrace(t)) value |= 0x08;
  return value;
}

}  // namespace

bool VgaOwnsPort(uint16_t port) {
  return (port >= 0x3C0 && port <= 0x3CF) || (port >= 0x3D4 && port <= 0x3D5) || port == 0x3DA;
}

uint8_t VgaPortIn(uint16_t port) {
  VgaState& vga = Vga();
  switch (port) {
    case 0x3C6: return vga.pel_mask;
    case 0x3C7: return vga.dac_reading ? 3 : 0;
    case 0x3C8: return vga.dac_write_index;
    case 0x3C9: return DacRead(vga);
    case 0x3CC: return vga.misc_output;
    case 0x3D4: return vga.crtc_index;
    case 0x3D5: return vga.crtc_index < vga.crtc.size() ? vga.crtc[vga.crtc_index] : 0xFF;
    case 0x3DA: return InputStatus1(Now());
    default: return 0xFF;
  }
}

void VgaPortOut(uint16_t port, uint8_t value) {
  VgaState& vga = Vga();
  switch (port) {
    case 0x3C2: vga.misc_output = value; break;
    case 0x3C6: vga.pel_mask = value; break;
    case 0x3C7:
      vga.dac_read_index = value;
      vga.dac_read_phase = 0;
      vga.dac_reading = true;
      break;
    case 0x3C8:
      vga.dac_write_index = value;
      vga.dac_write_phase = 0;
      vga.dac_reading = false;
      break;
    case 0x3C9: DacWrite(vga, value); break;
    case 0x3D4: vga.crtc_index = value & 0x1F; break;
    case 0x3D5:
      if (vga.crtc_index < vga.crtc.size()) vga.crtc[vga.crtc_index] = value;
      break;
    default: break;
  }
}

}  // namespace pc
