#include "pc/machine.h"

#include "pc/bios_timer.h"
#include "pc/clock.h"
#include "pc/dos_exit.h"
#include "pc/dos_file.h"
#include "pc/hardware_names.h"
#include "pc/host.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/vga.h"

namespace pc {
namespace {

MachineNs HostNextEvent() {
  HostHooks& h = Host();
  return h.next_event ? h.next_event() : kNever;
}

void HostRunUntil(MachineNs t) {
  HostHooks& h = Host();
  if (h.run_until) h.run_until(t);
}

}  // namespace

void PowerOn(const MachineConfig& config) {
  ResetMachineTime();
  ResetBiosTimer(config.time_of_day_s);
  ResetClock(config.time_of_day_s, config.random_seed);
  ResetVga();
  ResetInterrupts();
  ResetKeyboard();
  ResetDosMemory(config.free_memory_kb);
  ResetDosExit();
  CloseAllDosFiles();
  AttachKeyboard();
  AttachTimedDevice(kSlotHost, TimedDevice{HostNextEvent, HostRunUntil});
  // The machine starts in the text mode DOS left.
  Vga().mode = kVideoModeText;
}

}  // namespace pc
