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

void PowerOn(const MachineConfig& config) { PowerOn(config, HostHooks{}); }

void PowerOn(const MachineConfig& config, const HostHooks& hooks) {
  ForgetDosFiles();
  PowerOnAgain(config, hooks);
}

void PowerOnAgain(const MachineConfig& config, const HostHooks& hooks) {
  Host() = hooks;
  ResetMachineTime();
  ResetBiosTimer(config.time_of_day_s);
  ResetClock(config.time_of_day_s, config.random_seed);
  ResetVga();
  ResetInterrupts();
  ResetKeyboard();
  ResetDosMemory(config.free_memory_kb);
  ResetDosExit();
  CloseAllDosFiles();
  SetDosFolder(config.dos_folder);
  // Each device takes its slot of the event table; the host's comes last.
  AttachBiosTimer();
  AttachRetrace();
  AttachKeyboard();
  AttachHost();
  // The machine starts in the text mode DOS left.
  Vga().mode = kVideoModeText;
}

}  // namespace pc
