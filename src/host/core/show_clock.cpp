/*
 * Keeps one machine time, the moment the show began, and converts between machine time and show
 * time by adding or subtracting it. NoteVideoMode sets it once; until ResetShowClock clears it,
 * later mode sets change nothing.
 */
#include "host/core/show_clock.h"

#include <cinttypes>
#include <cstdio>

#include "pc/bios_timer.h"
#include "pc/hardware_names.h"

namespace {

pc::MachineNs show_began = pc::kNever;

}  // namespace

void ResetShowClock() { show_began = pc::kNever; }

void NoteVideoMode(uint8_t mode) {
  if (mode != pc::kVideoMode13h || show_began != pc::kNever) return;
  show_began = pc::Now();
  pc::RescheduleEvents();  // what is due in show time is known from now on
}

bool ShowBegun() { return show_began != pc::kNever; }

pc::MachineNs ShowBegan() { return show_began; }

pc::MachineNs ToShowTime(pc::MachineNs machine) {
  if (machine == pc::kNever) return machine;
  return ShowBegun() ? machine - show_began : 0;
}

pc::MachineNs ToMachineTime(pc::MachineNs show) {
  if (!ShowBegun() || show == pc::kNever) return pc::kNever;
  return show + show_began;
}

std::string WithShowTime(std::string_view json) {
  std::string line(json);
  const pc::MachineNs now = pc::Now();
  // Past this check the difference is not negative, so neither the seconds nor the remainder
  // prints with a minus sign.
  if (!ShowBegun() || now < show_began) return line;
  const size_t after_t = line.find(",\"event\"");
  if (line.rfind("{\"t\":", 0) != 0 || after_t == std::string::npos) return line;
  const pc::MachineNs show = now - show_began;
  char field[48];
  // Whole seconds, then microseconds: 1500000000 ns prints as 1.500000.
  std::snprintf(field, sizeof field, ",\"show\":%" PRId64 ".%06" PRId64, show / 1000000000, show % 1000000000 / 1000);
  line.insert(after_t, field);
  return line;
}

bool AtTimerTick() { return pc::TimerTickTime(pc::TimerTicksBy(pc::Now())) == pc::Now(); }
