// The credits: still pages of text in the bitmap font at fixed waits, with no
// animation and no music sync. Four role pages under the heading, then a closing
// page that builds up line by line. The palette is the font's, set by the
// sequence; the last page stays on the screen when the scene returns.
#include "base/demo_state.h"
#include "base/music_clock.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "scenes/scenes.h"

namespace show {
namespace {

enum CreditText {
  kHeading,
  kCode,
  kCarvonti,
  kTorvik,
  kSuna,
  kGfx,
  kMusic,
  kHalveron,
  kPlayer,
  kVeldoram,
  kDenies,
  kKnowledge,
};

constexpr const char* kCreditTexts[kTextSlotCount] = {
    "CREDITS:",
    "CODE",
    "CARVONTI",
    "TORVIK",
    "SUNA",
    "GFX",
    "MUSIC",
    "HALVERON",
    "PLAYER:        MIDAS",  // eight spaces: 20 characters, a full slot
    "VELDORAM",
    "DENIES",
    "KNOWLEDGE"};

constexpr int16_t kRoleColumn = 20;   // role words start here
constexpr int16_t kNameColumn = 159;  // names start at the screen's middle, not centred
constexpr int16_t kHeadingRow = 40;

void Draw(int16_t x, int16_t y, CreditText text) { DrawText(x, y, demo.TextSlots[text].data()); }

void DrawHeading() { DrawCentredSlot(kHeading, kHeadingRow); }

// A role page after the first: heading, role word, one name; up in one piece.
void ShowRolePage(CreditText role, CreditText name) {
  ClearFrame();
  DrawHeading();
  Draw(kRoleColumn, 90, role);
  Draw(kNameColumn, 90, name);
  PresentFrame();
  WaitMillis(4000);
}

}  // namespace

void RunCredits() {
  for (int i = 0; i < kTextSlotCount; ++i) SetTextSlot(i, kCreditTexts[i]);
  MeasureTextSlots(kTextSlotCount);  // at the top-left corner: cleared before anything is shown
  ClearFrame();

  // Page 1: the heading alone for a moment, then the code credits.
  DrawHeading();
  PresentFrame();
  WaitMillis(100);
  Draw(kRoleColumn, 90, kCode);
  Draw(kNameColumn, 90, kCarvonti);
  Draw(kNameColumn, 110, kTorvik);
  Draw(kNameColumn, 130, kSuna);
  PresentFrame();
  WaitMillis(5000);

  ShowRolePage(kGfx, kSuna);  // the third coder also did the graphics
  ShowRolePage(kMusic, kHalveron);

  ClearFrame();
  DrawHeading();
  DrawCentredSlot(kPlayer, 90);
  PresentFrame();
  WaitMillis(4000);

  ClearFrame();
  PresentFrame();  // blank at once, no wait

  // The closing page keeps each line while the next is added.
  DrawCentredSlot(kVeldoram, 60);
  PresentFrame();
  WaitMillis(800);
  DrawCentredSlot(kDenies, 90);
  PresentFrame();
  WaitMillis(800);
  DrawCentredSlot(kKnowledge, 120);
  PresentFrame();
  WaitMillis(2800);
}

}  // namespace show
