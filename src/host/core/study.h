// The study view's data: what the music, the palette, the machine and the scene
// are doing at the moment on the screen, gathered once here for every front-end
// (the window's panel, the page's). Gathering only reads: the show computes,
// shows, sounds and traces the same with the view open or closed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/module_view.h"
#include "pc/machine_time.h"
#include "pc/port_log.h"
#include "scenes/workings.h"

constexpr int kStudyRowsAround = 6;  // pattern rows shown before and after the one sounding
constexpr int kStudyRows = 2 * kStudyRowsAround + 1;
constexpr int kStudyMaxPictures = 4;

// A point the show waits for in the music: the sequence holds until the order
// position plays (its first row).
struct StudyCue {
  int position = 0, row = 0;
  pc::MachineNs at = pc::kNever;  // when it plays; kNever before the music is known
};

struct StudyChannel {
  int level = 0;            // 0..64, what the channel sounds now
  std::string instrument;   // its sample's name; "" before any has played on it
};

struct StudyMusic {
  bool playing = false;     // no module plays before the set-up screens are done
  int channels = 0;
  std::vector<uint8_t> orders;  // pattern numbers, 254 a marker, 255 the end
  int position = 0, pattern = 0, row = 0;  // sounding now
  int first_row = 0;        // the pattern rows shown: first_row .. first_row + kStudyRows - 1
  // kStudyRows x channels cells, row after row; rows outside the pattern are empty.
  std::vector<kit::PatternCell> cells;
  std::array<StudyChannel, kit::kMaxViewChannels> channel{};
  std::vector<StudyCue> cues;
};

struct StudyPicture {
  std::array<uint8_t, 768> dac{};  // 6-bit red, green, blue of the 256 entries
  int mode = 0;                    // the BIOS video mode
  uint16_t start_address = 0;      // CRTC registers 0x0C and 0x0D
  int max_scan_line = 0;           // CRTC register 9
  std::string scene;               // "" before the first
  int64_t scene_frames = 0;        // display frames since the scene began
  double frames_per_second = 0;    // new pictures a second over the last second
  pc::MachineNs machine_time = 0;
  std::string clock;               // show time as the player's line shows it: "1:42.3"
};

// The machine in the frame on the screen: the period from the retrace before it
// to the retrace that scanned it out.
struct StudyFrame {
  bool known = false;              // false until the period has been seen whole
  int64_t number = 0;              // display frames since power-on
  pc::MachineNs begin = 0, end = 0;
  std::vector<pc::PortAccess> accesses;
  int dropped = 0;
  std::vector<pc::MachineNs> ticks;  // the BIOS timer's ticks in it
  // When the show began to wait (Idle), and of those the ones after it drew.
  std::vector<pc::MachineNs> waits, draws;
};

struct StudyWorking {
  std::string name;
  const show::WorkingsPicture* picture = nullptr;
};

struct StudyModel {
  StudyMusic music;
  StudyPicture picture;
  StudyFrame frame;
  std::vector<StudyWorking> workings;  // the scene's own, in the table's order
};

// A cue as the timeline marks it, its order position and row: "p2 r0".
std::string StudyCueLabel(const StudyCue& cue);

// A cell as a tracker shows it: "C-4 01 64 S83", dots where it is empty.
std::string StudyCellText(const kit::PatternCell& cell);

// What a port access is, for its row in an event view.
enum class StudyAccessKind { kDacIndex, kDacData, kStatus, kCrtc, kOther, kCount };
constexpr int kStudyAccessKinds = static_cast<int>(StudyAccessKind::kCount);
StudyAccessKind StudyKindOf(const pc::PortAccess& access);
// The frame's accesses counted in `columns` equal spans of its time, by kind.
using StudyColumn = std::array<int, kStudyAccessKinds>;
std::vector<StudyColumn> StudyColumns(const StudyFrame& frame, int columns);
// Where the frame's 400 lines are shown, as fractions of its time (the retrace
// and the blanking are before and after).
constexpr double kStudyShownFrom = 37.0 / 449, kStudyShownTo = 437.0 / 449;

// Opens or closes the view's gathering (the machine's port log with it).
void SetStudyOpen(bool open);
bool StudyOpen();
// At every display frame, from the front-end: whether it brought a new picture
// (for the frames a second).
void StudyDisplayFrame(bool changed);
// Everything as it stands at the current machine time.
const StudyModel& GatherStudy();
// What changes most plainly in the view, in one number: the row heard and the DAC.
// A front-end that draws the view less often than every frame draws it again when
// this changes (the pattern scrolls with the music, a fade runs), the rest less often.
uint64_t StudyStamp();
// The one rule for such a front-end: drawn again when the stamp has changed and
// kStudySoonestNs have passed since the view was last drawn (the rows last 136 ms;
// a fade changes the DAC every frame), and otherwise every kStudyLatestNs (the
// levels, the frame's events, the workings). That is at most 15 and at least 5
// times a second.
constexpr pc::MachineNs kStudySoonestNs = 66000000;
constexpr pc::MachineNs kStudyLatestNs = 200000000;
bool StudyRedrawDue(pc::MachineNs since_drawn, uint64_t stamp_drawn);

// The cues the sequence waits for, (position, row) pairs.
const std::vector<StudyCue>& StudyCues();
