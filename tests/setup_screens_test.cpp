// The kit's set-up screens, driven by keys typed at given machine times on a fake
// terminal that keeps every screen drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "kit/player.h"
#include "kit/settings.h"
#include "pc/bios_timer.h"
#include "pc/dos_exit.h"
#include "pc/host.h"

namespace {

constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kHome = 0x4700, kEnd = 0x4F00;
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kLetterX = 0x2D78;

struct Typed {
  double at_s;
  uint16_t key;
};

using Screen = std::vector<uint16_t>;  // 80x25 cells

struct FakeTerminal {
  std::vector<Typed> typed;
  size_t next = 0;
  std::vector<Screen> shown;
  int begins = 0, ends = 0;
  bool active = false;
};
FakeTerminal fake;

std::string Row(const Screen& s, int y) {
  std::string row;
  for (int x = 0; x < 80; ++x) row += static_cast<char>(s[y * 80 + x] & 0xFF);
  return row;
}

bool Has(const Screen& s, const std::string& text) {
  for (int y = 0; y < 25; ++y) {
    if (Row(s, y).find(text) != std::string::npos) return true;
  }
  return false;
}

// The attribute of the first character of text where it is on the screen.
int AttributeOf(const Screen& s, const std::string& text) {
  for (int y = 0; y < 25; ++y) {
    size_t x = Row(s, y).find(text);
    if (x != std::string::npos) return s[y * 80 + x] >> 8;
  }
  return -1;
}

class SetupScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = FakeTerminal{};
    pc::HostHooks& host = pc::Host();
    host.sound.outputs = [] { return outputs_; };
    host.text.has_terminal = [] { return true; };
    host.text.terminal_begin = [] {
      ++fake.begins;
      fake.active = true;
    };
    host.text.terminal_end = [] {
      ++fake.ends;
      fake.active = false;
    };
    host.text.terminal_show = [](const uint16_t* cells, int columns, int rows) {
      ASSERT_EQ(columns, 80);
      ASSERT_EQ(rows, 25);
      EXPECT_TRUE(fake.active);
      fake.shown.emplace_back(cells, cells + columns * rows);
    };
    host.text.terminal_key = []() -> uint16_t {
      if (fake.next < fake.typed.size() && pc::Now() >= test::Seconds(fake.typed[fake.next].at_s)) {
        return fake.typed[fake.next++].key;
      }
      return 0;
    };
    kit::PlayerSetDefaults();
  }

  // Types the keys a tenth of a second apart from 0.1 s on.
  void Type(std::vector<uint16_t> keys) {
    for (size_t i = 0; i < keys.size(); ++i) fake.typed.push_back({0.1 * (i + 1), keys[i]});
  }
  int Configure() {
    int result = -1;
    EXPECT_EQ(bench_.Run([&] { result = kit::PlayerConfigure(); }), 0);
    return result;
  }
  // From the detected defaults and a fresh terminal.
  int ConfigureFresh(const std::vector<uint16_t>& keys) {
    fake = FakeTerminal{};
    kit::PlayerSetDefaults();
    Type(keys);
    return Configure();
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Screen& s : fake.shown) {
      for (const char* t : {"Select Sound Card", "Mixing Rate", "Output Mode"}) {
        if (Has(s, t) && (titles.empty() || titles.back() != t)) titles.emplace_back(t);
      }
    }
    return titles;
  }

  static inline std::vector<std::string> outputs_ = {"Speakers", "Headphones"};
  test::Bench bench_;
};

TEST_F(SetupScreens, ConfirmingEveryScreenKeepsTheDetectedDefaults) {
  Type({kEnter, kEnter, kEnter});
  EXPECT_EQ(Configure(), 1);
  const kit::KitSettings& s = kit::Settings();
  EXPECT_EQ(s.card, 0);
  EXPECT_EQ(s.mixing_rate_hz, 44100);
  EXPECT_EQ(s.output_mode, kit::OutputMode::kStereo16);
  // Each screen only once the one before was confirmed.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Select Sound Card", "Mixing Rate", "Output Mode"}));
  EXPECT_EQ(fake.shown.size(), 3u);
  EXPECT_EQ(fake.begins, 1);
  EXPECT_EQ(fake.ends, 1);
  EXPECT_EQ(fake.next, 3u);
}

struct ChoiceCase {
  const char* name;
  std::vector<uint16_t> keys;
  int card;
  int rate_hz;
  kit::OutputMode mode;
};

TEST_F(SetupScreens, TheArrowsChooseEnterConfirms) {
  for (const ChoiceCase& c : {
           ChoiceCase{"Moves", {kDown, kEnter, kUp, kEnter, kDown, kDown, kEnter}, 1, 32000,
                      kit::OutputMode::kStereo8},
           ChoiceCase{"StopsAtTheEnds", {kUp, kUp, kEnter, kDown, kDown, kDown, kDown, kDown, kEnter, kEnd, kDown, kEnter},
                      0, 48000, kit::OutputMode::kMono8},
           ChoiceCase{"HomeAndEnd", {kEnter, kHome, kEnter, kEnd, kUp, kEnter}, 0, 11025, kit::OutputMode::kStereo8},
           ChoiceCase{"LettersDoNothing", {kLetterX, kEnter, kLetterX, kEnter, kLetterX, kEnter}, 0, 44100,
                      kit::OutputMode::kStereo16},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConfigureFresh(c.keys), 1);
    const kit::KitSettings& s = kit::Settings();
    EXPECT_EQ(s.card, c.card);
    EXPECT_EQ(s.mixing_rate_hz, c.rate_hz);
    EXPECT_EQ(s.output_mode, c.mode);
    EXPECT_EQ(fake.next, c.keys.size());
  }
}

struct CancelCase {
  const char* name;
  std::vector<uint16_t> keys;
  int card;
  int rate_hz;
  size_t screens;
};

// Esc cancels: what was confirmed before stays, the highlighted choice does not.
TEST_F(SetupScreens, EscCancelsKeepingWhatWasConfirmed) {
  for (const CancelCase& c : {
           CancelCase{"OnTheCard", {kDown, kEsc}, 0, 44100, 1},
           CancelCase{"OnTheRate", {kDown, kEnter, kDown, kEsc}, 1, 44100, 2},
           CancelCase{"OnTheMode", {kEnter, kUp, kEnter, kDown, kEsc}, 0, 32000, 3},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConfigureFresh(c.keys), 0);
    const kit::KitSettings& s = kit::Settings();
    EXPECT_EQ(s.card, c.card);
    EXPECT_EQ(s.mixing_rate_hz, c.rate_hz);
    EXPECT_EQ(s.output_mode, kit::OutputMode::kStereo16);
    EXPECT_EQ(Titles().size(), c.screens);
    EXPECT_EQ(fake.ends, 1);
  }
}

TEST_F(SetupScreens, NoSoundNeedsNoRateOrMode) {
  Type({kEnd, kEnter});
  EXPECT_EQ(Configure(), 1);
  EXPECT_TRUE(kit::IsNoSound(kit::Settings().card));
  EXPECT_EQ(Titles(), std::vector<std::string>{"Select Sound Card"});
}

TEST_F(SetupScreens, WithoutATerminalTheyAreSkippedAsCancelled) {
  pc::Host().text.has_terminal = [] { return false; };
  Type({kDown, kEnter});
  EXPECT_EQ(Configure(), 0);
  EXPECT_EQ(fake.begins, 0);
  EXPECT_TRUE(fake.shown.empty());
  EXPECT_EQ(fake.next, 0u);
  EXPECT_EQ(pc::Now(), 0);
  EXPECT_EQ(kit::Settings().card, 0);
}

// The waits for keys go through Idle(): the machine's clock and its BIOS tick
// counter run while a person chooses.
TEST_F(SetupScreens, TheTimeSpentChoosingPassesOnTheMachine) {
  fake.typed = {{2.0, kEnter}, {3.5, kEnter}, {5.0, kEnter}};
  EXPECT_EQ(Configure(), 1);
  EXPECT_GE(pc::Now(), test::Seconds(5.0));
  EXPECT_LT(pc::Now(), test::Seconds(5.02));
  EXPECT_EQ(pc::BiosTickCount(), 91u);  // 5 s of 18.2 ticks
}

int ends_seen_by_earlier_exit_proc = -1;
void EarlierExitProc() { ends_seen_by_earlier_exit_proc = fake.ends; }

// An end of the run while the screens are up (a signal, closing the window) gives
// the terminal back before the exit procedures hooked earlier run.
TEST_F(SetupScreens, AnEndOfTheRunInTheScreensGivesTheTerminalBackFirst) {
  ends_seen_by_earlier_exit_proc = -1;
  pc::Host().pacing.poll = [] {
    if (pc::Now() >= test::Seconds(1.0) && !pc::DosTerminating()) pc::DosTerminate(130);
  };
  Type({kDown});
  int code = bench_.Run([] {
    pc::DosHookExit(EarlierExitProc);
    kit::PlayerConfigure();
  });
  EXPECT_EQ(code, 130);
  EXPECT_EQ(fake.ends, 1);
  EXPECT_EQ(ends_seen_by_earlier_exit_proc, 1);
}

TEST_F(SetupScreens, TheyLookLikeADosSetUpProgram) {
  Type({kDown, kEnter, kEsc});
  Configure();
  ASSERT_EQ(fake.shown.size(), 3u);
  const Screen& first = fake.shown[0];
  // The title centred on the top line, the help on the bottom one.
  EXPECT_EQ(Row(first, 0).find("MIDAS Sound System v0.40a configuration"), 20u);
  EXPECT_NE(Row(first, 24).find("Enter Confirm"), std::string::npos);
  EXPECT_NE(Row(first, 24).find("Esc Cancel"), std::string::npos);
  // A framed box (code page 437 double lines) around the cards and "No Sound".
  EXPECT_TRUE(Has(first, "\xC9\xCD"));
  EXPECT_TRUE(Has(first, "\xCD\xBC"));
  EXPECT_TRUE(Has(first, "Speakers"));
  EXPECT_TRUE(Has(first, "Headphones"));
  EXPECT_TRUE(Has(first, "No Sound"));
  // The choice is highlighted and the highlight follows the arrows.
  EXPECT_NE(AttributeOf(first, "Speakers"), AttributeOf(first, "Headphones"));
  EXPECT_EQ(AttributeOf(fake.shown[1], "Headphones"), AttributeOf(first, "Speakers"));
  // The next screen names the card chosen, and its rates in hertz, 44100 chosen.
  const Screen& rates = fake.shown[2];
  EXPECT_TRUE(Has(rates, "Headphones"));
  for (const char* hz : {"11025 Hz", "22050 Hz", "32000 Hz", "44100 Hz", "48000 Hz"}) EXPECT_TRUE(Has(rates, hz));
  EXPECT_EQ(AttributeOf(rates, "44100 Hz"), AttributeOf(first, "Speakers"));
}

TEST_F(SetupScreens, OutputModesAreNamed) {
  Type({kEnter, kEnter, kEsc});
  Configure();
  for (const char* mode : {"16-bit stereo", "16-bit mono", "8-bit stereo", "8-bit mono"}) {
    EXPECT_TRUE(Has(fake.shown.back(), mode)) << mode;
  }
}

TEST_F(SetupScreens, ALongListScrollsAndNamesBeyondAsciiShowAsQuestionMarks) {
  outputs_.clear();
  for (int i = 1; i <= 20; ++i) outputs_.push_back("Output " + std::to_string(100 + i));
  outputs_[0] = "Haut-parleurs int\xC3\xA9gr\xC3\xA9s";
  Type({kEnd, kEsc});
  Configure();
  outputs_ = {"Speakers", "Headphones"};
  ASSERT_EQ(fake.shown.size(), 2u);
  EXPECT_TRUE(Has(fake.shown[0], "Haut-parleurs int?gr?s"));
  EXPECT_FALSE(Has(fake.shown[0], "No Sound"));
  EXPECT_TRUE(Has(fake.shown[0], "\x19"));  // more below
  EXPECT_TRUE(Has(fake.shown[1], "No Sound"));
  EXPECT_FALSE(Has(fake.shown[1], "Haut-parleurs"));
  EXPECT_TRUE(Has(fake.shown[1], "\x18"));  // more above
}

}  // namespace
