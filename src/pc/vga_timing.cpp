// Display timing as a pure function of machine time, and the scan-out of one
// display frame at the start of every vertical retrace.
#include "pc/host.h"
#include "pc/vga.h"

namespace pc {
namespace {

MachineNs NextRetraceEventTime() {
  int64_t dots = DotsBy(Now());
  int64_t frame = dots / kDotsPerFrame;
  int64_t in_frame = dots % kDotsPerFrame;
  // The next edge: the end of this retrace, or the start of the next one.
  int64_t edge = in_frame < kRetraceDots ? frame * kDotsPerFrame + kRetraceDots
                                         : (frame + 1) * kDotsPerFrame;
  return DotTime(edge);
}

void RunRetraceUntil(MachineNs t) {
  VgaState& vga = Vga();
  int64_t due = RetracesBy(t);
  while (vga.frames_scanned < due) {
    ++vga.frames_scanned;
    HostHooks& host = Host();
    if (host.display.frame) host.display.frame();
  }
}

}  // namespace

int64_t DotsBy(MachineNs t) {
  return static_cast<int64_t>(static_cast<__int128>(t) * kDotClockHz / 1000000000);
}

MachineNs DotTime(int64_t dot) {
  return CeilDiv(static_cast<__int128>(dot) * 1000000000, kDotClockHz);
}

bool InVerticalRetrace(MachineNs t) { return DotsBy(t) % kDotsPerFrame < kRetraceDots; }

bool InBlanking(MachineNs t) {
  int64_t in_frame = DotsBy(t) % kDotsPerFrame;
  int line = static_cast<int>((kRetraceStartLine + in_frame / kDotsPerLine) % kLinesPerFrame);
  return line >= kVisibleLines || in_frame % kDotsPerLine >= kVisibleDots;
}

int64_t RetracesBy(MachineNs t) { return DotsBy(t) / kDotsPerFrame; }

MachineNs RetraceTime(int64_t n) { return DotTime(n * kDotsPerFrame); }

void AttachRetrace() { AttachTimedDevice(kSlotRetrace, TimedDevice{NextRetraceEventTime, RunRetraceUntil}); }

}  // namespace pc
