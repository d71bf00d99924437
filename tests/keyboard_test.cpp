// The keyboard controller: scan codes at their machine time through vector 9.
#include <gtest/gtest.h>

#include "harness.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/ports.h"

namespace {

std::vector<std::pair<pc::MachineNs, uint8_t>> received;
bool send_eoi = true;

void RecordingHandler() {
  received.emplace_back(pc::Now(), pc::PortIn(0x60));
  if (send_eoi) pc::PortOut(0x20, 0x20);
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    send_eoi = true;
    pc::DosSetVector(9, RecordingHandler);
  }
  test::Bench bench_;
};

TEST_F(Keyboard, KeysArriveAtTheirTimeAsMakeAndBreak) {
  pc::KeyboardScheduleKey(test::Seconds(0.5), test::Seconds(0.1), 0x01);
  pc::KeyboardScheduleKey(test::Seconds(0.2), test::Seconds(0.1), 0xE048);
  while (pc::Now() < test::Seconds(1)) pc::Idle();
  using R = std::pair<pc::MachineNs, uint8_t>;
  EXPECT_EQ(received, (std::vector<R>{{test::Seconds(0.2), 0xE0}, {test::Seconds(0.2), 0x48},
                                      {test::Seconds(0.3), 0xE0}, {test::Seconds(0.3), 0xC8},
                                      {test::Seconds(0.5), 0x01}, {test::Seconds(0.6), 0x81}}));
}

// A script of many keys given in any order: each byte at its time, those of one time in
// the order scheduled (a key's make before its break, a key's prefix before its code).
TEST_F(Keyboard, ManyKeysInAnyOrderArriveByTimeThenInTheOrderGiven) {
  constexpr int kKeys = 2000;
  for (int i = kKeys - 1; i >= 0; --i) pc::KeyboardScheduleKey(test::Seconds(0.001 * (i / 2)), 0, 0xE048);
  while (pc::Now() < test::Seconds(2)) pc::Idle();
  ASSERT_EQ(received.size(), 4u * kKeys);
  for (size_t i = 0; i < received.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(received[i].first, received[i - 1].first) << i;
    }
    static constexpr uint8_t kBytes[] = {0xE0, 0x48, 0xE0, 0xC8};
    EXPECT_EQ(received[i].second, kBytes[i % 4]) << i;
  }
}

TEST_F(Keyboard, NoFurtherByteUntilTheEndOfInterrupt) {
  send_eoi = false;
  pc::KeyboardScheduleKey(test::Seconds(0.1), test::Seconds(0.1), 0x39);
  while (pc::Now() < test::Seconds(0.5)) pc::Idle();
  EXPECT_EQ(received.size(), 1u);
  pc::PortOut(0x20, 0x20);
  pc::Idle();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].second, 0xB9);
}

TEST_F(Keyboard, TheBiosHandlerIsThereAtPowerOn) {
  test::Bench fresh;
  EXPECT_EQ(pc::DosGetVector(9), pc::BiosKeyboardHandler);
  pc::KeyboardScheduleKey(0, test::Seconds(0.1), 0x1C);
  while (pc::Now() < test::Seconds(0.3)) pc::Idle();  // taken and acknowledged, nothing stuck
  EXPECT_EQ(pc::PortIn(0x60), 0x9C);
}

}  // namespace
