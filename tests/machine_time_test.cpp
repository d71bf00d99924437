// Machine time: events computed from their index, Idle() skipping to the next
// one, and the cost of a VGA port access.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/bios_timer.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace {

TEST(MachineTime, TimerTicksComeAtThePitRate) {
  // 65536 periods of 1193182 Hz: 54925401.6 ns, rounded up to the first ns after.
  EXPECT_EQ(pc::TimerTickTime(1), 54925402);
  EXPECT_EQ(pc::TimerTicksBy(pc::TimerTickTime(1) - 1), 0);
  EXPECT_EQ(pc::TimerTicksBy(pc::TimerTickTime(1)), 1);
  // An hour has 65543 ticks, and a million ticks do not drift from their index.
  EXPECT_EQ(pc::TimerTicksBy(test::Seconds(3600)), 65543);
  EXPECT_EQ(pc::TimerTicksBy(pc::TimerTickTime(1000000)), 1000000);
  EXPECT_EQ(pc::TimerTicksBy(pc::TimerTickTime(1000000) - 1), 999999);
}

TEST(MachineTime, RetracesComeAt70Hz) {
  // 70 s hold 4906 frames of 359200 dots at 25.175 MHz (70.0863 a second).
  EXPECT_EQ(pc::RetracesBy(test::Seconds(70)), 4906);
  EXPECT_TRUE(pc::InVerticalRetrace(pc::DotTime(pc::kDotsPerFrame)));
  EXPECT_TRUE(pc::InVerticalRetrace(pc::DotTime(pc::kDotsPerFrame + pc::kRetraceDots - 1)));
  EXPECT_FALSE(pc::InVerticalRetrace(pc::DotTime(pc::kDotsPerFrame + pc::kRetraceDots)));
  EXPECT_FALSE(pc::InVerticalRetrace(pc::DotTime(pc::kDotsPerFrame) - 1));
}

TEST(MachineTime, BlankingCoversRetraceBorderAndLineEnds) {
  auto at = [](int64_t line_after_retrace, int64_t dot) {
    return pc::InBlanking(pc::DotTime(pc::kDotsPerFrame + line_after_retrace * pc::kDotsPerLine + dot));
  };
  EXPECT_TRUE(at(0, 0));     // in the retrace
  EXPECT_TRUE(at(36, 10));   // the last border line before the picture
  EXPECT_FALSE(at(37, 10));  // scan line 0 of the picture
  EXPECT_TRUE(at(37, 640));  // horizontal blanking
  EXPECT_FALSE(at(436, 639));
  EXPECT_TRUE(at(437, 0));   // below the picture
}

TEST(MachineTime, IdleAdvancesToTheNextEventOnly) {
  test::Bench bench;
  pc::Idle();
  // The first event after power-on is the end of frame 0's retrace.
  EXPECT_EQ(pc::Now(), pc::DotTime(pc::kRetraceDots));
  pc::Idle();
  EXPECT_EQ(pc::Now(), pc::DotTime(pc::kDotsPerFrame));
  EXPECT_EQ(bench.retraces, 1);
}

// The time core knows no device: whatever is attached to its table runs at each
// event in slot order, and Idle() goes only as far as the pacer lets it.
std::vector<std::string> devices_run;
pc::MachineNs pacer_limit = 0;

TEST(MachineTime, TheEventTableRunsItsDevicesInSlotOrderAsFarAsThePacerLets) {
  test::Bench bench;
  pc::ResetMachineTime();
  devices_run.clear();
  auto at_1000 = [] { return pc::Now() < 1000 ? pc::MachineNs{1000} : pc::kNever; };
  pc::AttachTimedDevice(pc::kSlotMusic, {at_1000, [](pc::MachineNs t) { devices_run.push_back("music"); }});
  pc::AttachTimedDevice(pc::kSlotTimer, {at_1000, [](pc::MachineNs t) { devices_run.push_back("timer"); }});
  pc::SetPacer([](pc::MachineNs target) { return std::min(target, pacer_limit); });
  pacer_limit = 600;
  pc::Idle();
  EXPECT_EQ(pc::Now(), 600);
  EXPECT_TRUE(devices_run.empty());
  pacer_limit = pc::kNever;
  pc::Idle();
  EXPECT_EQ(pc::Now(), 1000);
  EXPECT_EQ(devices_run, (std::vector<std::string>{"timer", "music"}));
  pc::DetachTimedDevice(pc::kSlotTimer);
  pc::DetachTimedDevice(pc::kSlotMusic);
  EXPECT_EQ(pc::NextEventTime(), pc::kNever);
}

TEST(MachineTime, VgaPortAccessCostsOneMicrosecond) {
  test::Bench bench;
  for (int i = 0; i < 1000; ++i) pc::PortIn(0x3DA);
  EXPECT_EQ(pc::Now(), 1000 * pc::kVgaPortAccessNs);
  pc::PortIn(0x61);  // the keyboard controller's ports cost nothing
  EXPECT_EQ(pc::Now(), 1000 * pc::kVgaPortAccessNs);
}

TEST(MachineTime, TheBiosCounterStartsAtTheTimeOfDayAndStartsOverAtMidnight) {
  test::Bench bench(pc::MachineConfig{.time_of_day_s = 23 * 3600 + 59 * 60 + 59});
  uint32_t start = pc::BiosTickCount();
  EXPECT_EQ(start, (86399LL * 1193182 / 65536));
  while (pc::BiosTickCount() >= start) pc::Idle();
  EXPECT_EQ(pc::BiosTickCount(), 0u);
  EXPECT_EQ(pc::BiosMidnightFlag(), 1);
  EXPECT_LT(pc::Now(), test::Seconds(1.1));
}

}  // namespace
