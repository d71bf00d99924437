// The kit's set-up screens: a DOS-style text screen in the host's terminal with
// one menu at a time (sound card, then mixing rate and output mode as far as the
// card needs them), each shown only once the one before was confirmed. Keys come
// through the host as the BIOS gives them; every wait for one goes through Idle(),
// so the time spent here passes on the machine.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/player.h"
#include "kit/settings.h"
#include "kit/text_screen.h"
#include "pc/dos_exit.h"
#include "pc/hardware_names.h"
#include "pc/host.h"
#include "pc/machine_time.h"

namespace kit {
namespace {

constexpr const char* kTitle = "MIDAS Sound System v0.40a configuration";

// Attributes: background << 4 | foreground, in the VGA's colour numbers.
constexpr uint8_t kDesktop = 0x1F;    // white on blue
constexpr uint8_t kSummary = 0x1E;    // yellow on blue
constexpr uint8_t kBar = 0x70;        // black on light grey: title and help lines
constexpr uint8_t kBarKey = 0x74;     // red on light grey: key names in the help line
constexpr uint8_t kDialog = 0x70;     // black on light grey
constexpr uint8_t kFrame = 0x7F;      // white on light grey
constexpr uint8_t kSelected = 0x1F;   // white on blue: the highlighted choice
constexpr uint8_t kShadow = 0x08;     // dark grey on black

constexpr OutputMode kOutputModes[] = {OutputMode::kStereo16, OutputMode::kMono16, OutputMode::kStereo8,
                                       OutputMode::kMono8};

constexpr int kMaxVisibleItems = 12;
constexpr int kMaxLabelLength = 48;
constexpr int kMinInnerWidth = 30;

// The BIOS keyboard service gives the scan code in the high byte, ASCII in the low.
constexpr uint8_t kAsciiEnter = 0x0D, kAsciiEsc = 0x1B;
constexpr uint8_t kAsciiExtendedKey = 0xE0;  // the grey keys' ASCII byte (0 for the keypad's)

struct Menu {
  const char* title = "";
  std::vector<std::string> items;
  int choice = 0;
  int top = 0;  // first item shown when the list scrolls
};

struct SetupState {
  bool open = false;
  TextScreen screen;
  std::string summary;  // the choices confirmed so far
};
SetupState setup;

// Host names are UTF-8; the text screen shows code page 437, so anything beyond
// ASCII becomes '?' (one for each character, not for each byte).
std::string ScreenLabel(const std::string& name) {
  std::string label;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) label += static_cast<char>(c);
    else if (c >= 0xC0) label += '?';
  }
  if (label.size() > kMaxLabelLength) label.resize(kMaxLabelLength);
  return label;
}

void DrawBackground() {
  TextScreen& s = setup.screen;
  FillText(s, 0, 0, kTextColumns, kTextRows, ' ', kDesktop);
  FillText(s, 0, 0, kTextColumns, 1, ' ', kBar);
  WriteCentred(s, 0, kTitle, kBar);
  WriteCentred(s, 2, setup.summary, kSummary);
  FillText(s, 0, kTextRows - 1, kTextColumns, 1, ' ', kBar);
  int x = 2;
  for (auto [text, attribute] : {std::pair{"\x18\x19", kBarKey}, std::pair{" Select    ", kBar},
                                 std::pair{"Enter", kBarKey}, std::pair{" Confirm    ", kBar},
                                 std::pair{"Esc", kBarKey}, std::pair{" Cancel", kBar}}) {
    WriteText(s, x, kTextRows - 1, text, attribute);
    x += static_cast<int>(std::string_view(text).size());
  }
}

void DrawMenu(const Menu& menu) {
  TextScreen& s = setup.screen;
  DrawBackground();
  const int count = static_cast<int>(menu.items.size());
  const int visible = std::min(count, kMaxVisibleItems);
  int inner = std::max(kMinInnerWidth, static_cast<int>(std::string_view(menu.title).size()) + 6);
  for (const std::string& item : menu.items) inner = std::max(inner, static_cast<int>(item.size()) + 6);
  const int width = inner + 2, height = visible + 4;
  const int x = (kTextColumns - width) / 2, y = 1 + (kTextRows - 2 - height) / 2;

  FillText(s, x, y, width, height, ' ', kDialog);
  DrawFrame(s, x, y, width, height, kFrame);
  std::string title = std::string(" ") + menu.title + " ";
  WriteText(s, x + (width - static_cast<int>(title.size())) / 2, y, title, kDialog);
  for (int i = 0; i < visible; ++i) {
    const int item = menu.top + i;
    const uint8_t attribute = item == menu.choice ? kSelected : kDialog;
    FillText(s, x + 2, y + 2 + i, width - 4, 1, ' ', attribute);
    WriteText(s, x + 3, y + 2 + i, menu.items[item], attribute);
  }
  if (menu.top > 0) WriteText(s, x + width - 1, y + 2, "\x18", kFrame);
  if (menu.top + visible < count) WriteText(s, x + width - 1, y + 1 + visible, "\x19", kFrame);
  ShadeText(s, x + width, y + 1, 2, height, kShadow);
  ShadeText(s, x + 2, y + height, width, 1, kShadow);

  pc::Host().text.terminal_show(s.cells.data(), kTextColumns, kTextRows);
}

uint16_t WaitForKey() {
  pc::HostHooks& host = pc::Host();
  for (;;) {
    if (uint16_t key = host.text.terminal_key()) return key;
    pc::Idle();
  }
}

// Moves the choice; the list scrolls to keep it in view.
void MoveChoice(Menu& menu, int to) {
  const int count = static_cast<int>(menu.items.size());
  menu.choice = std::clamp(to, 0, count - 1);
  if (menu.choice < menu.top) menu.top = menu.choice;
  if (menu.choice >= menu.top + kMaxVisibleItems) menu.top = menu.choice - kMaxVisibleItems + 1;
}

// True when Enter confirmed menu.choice, false on Esc.
bool RunMenu(Menu& menu) {
  MoveChoice(menu, menu.choice);
  for (;;) {
    DrawMenu(menu);
    const uint16_t key = WaitForKey();
    const uint8_t ascii = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
    if (ascii == kAsciiEnter) return true;
    if (ascii == kAsciiEsc) return false;
    if (ascii != 0 && ascii != kAsciiExtendedKey) continue;  // a character key: nothing to do
    if (scan == pc::kScanUp) MoveChoice(menu, menu.choice - 1);
    if (scan == pc::kScanDown) MoveChoice(menu, menu.choice + 1);
    if (scan == pc::kScanHome || scan == pc::kScanPageUp) MoveChoice(menu, 0);
    if (scan == pc::kScanEnd || scan == pc::kScanPageDown) {
      MoveChoice(menu, static_cast<int>(menu.items.size()) - 1);
    }
  }
}

void AddToSummary(const std::string& text) {
  setup.summary += setup.summary.empty() ? text : "   " + text;
}

// The screens in their order; 1 when all that the card needs were confirmed.
int RunScreens() {
  KitSettings& settings = Settings();

  Menu card{"Select Sound Card"};
  for (const std::string& name : SoundCards()) card.items.push_back(ScreenLabel(name));
  card.choice = std::clamp(settings.card, 0, static_cast<int>(card.items.size()) - 1);
  if (!RunMenu(card)) return 0;
  settings.card = card.choice;
  AddToSummary(card.items[card.choice]);
  if (IsNoSound(settings.card)) return 1;  // nothing more to set for silence

  Menu rate{"Mixing Rate"};
  for (int hz : kMixingRates) {
    rate.items.push_back(std::to_string(hz) + " Hz");
    if (hz == settings.mixing_rate_hz) rate.choice = static_cast<int>(rate.items.size()) - 1;
  }
  if (!RunMenu(rate)) return 0;
  settings.mixing_rate_hz = kMixingRates[rate.choice];
  AddToSummary(rate.items[rate.choice]);

  Menu mode{"Output Mode"};
  for (OutputMode m : kOutputModes) {
    mode.items.emplace_back(OutputModeName(m));
    if (m == settings.output_mode) mode.choice = static_cast<int>(mode.items.size()) - 1;
  }
  if (!RunMenu(mode)) return 0;
  settings.output_mode = kOutputModes[mode.choice];
  return 1;
}

void CloseScreens() {
  if (!setup.open) return;
  setup.open = false;
  pc::DosUnhookExit(CloseScreens);
  pc::Host().text.terminal_end();
}

bool TerminalUsable() {
  pc::HostHooks& host = pc::Host();
  return host.text.has_terminal && host.text.terminal_begin && host.text.terminal_key && host.text.terminal_show &&
         host.text.terminal_end && host.text.has_terminal();
}

}  // namespace

int PlayerConfigure() {
  // Without a terminal the screens are skipped as if cancelled.
  if (!TerminalUsable()) return 0;
  setup = SetupState{};
  setup.open = true;
  // Any end of the run while the screens are up gives the terminal back first.
  pc::DosHookExit(CloseScreens);
  pc::Host().text.terminal_begin();
  int confirmed = RunScreens();
  CloseScreens();
  pc::HostHooks& host = pc::Host();
  if (confirmed && host.sound.confirmed) host.sound.confirmed(CurrentSoundChoice());
  return confirmed;
}

}  // namespace kit
