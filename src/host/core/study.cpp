/*
 * Fills one shared model from the player, the VGA state, the port log and the scene's workings
 * each time GatherStudy is called. Between gathers, StudyDisplayFrame queues the times of new
 * pictures, which GatherPicture counts as the frame rate. SetStudyOpen turns that queue and the
 * machine's port log on and off together. StudyStamp and StudyRedrawDue let a front-end decide
 * when another gather is worth drawing.
 */
#include "host/core/study.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "control/program.h"
#include "host/core/seek.h"
#include "host/core/show_clock.h"
#include "host/core/when.h"
#include "kit/playback.h"
#include "pc/bios_timer.h"
#include "pc/vga.h"

namespace {

constexpr pc::MachineNs kSecondNs = 1000000000;

struct StudyState {
  bool open = false;
  std::deque<pc::MachineNs> new_pictures;  // display frames with a new picture, the last second's
  StudyModel model;
  // Made at the first gather and then reused: the model's workings point into it, so what they
  // show changes with the next gather.
  std::unique_ptr<std::array<show::WorkingsPicture, kStudyMaxPictures>> pictures;
};
StudyState study;

void GatherMusic(StudyMusic* m) {
  const kit::PlaybackView playback = kit::PlaybackForView();
  m->playing = playback.playing && kit::ModuleLoaded();
  // With nothing playing, the other fields keep what the last gather left, so readers check
  // playing first.
  if (!m->playing) return;
  const kit::PlayerStatus& status = kit::PlaybackStatus();
  m->channels = kit::ModuleChannels();
  // Read once and kept; later gathers find it filled.
  if (m->orders.empty()) m->orders = kit::ModuleOrders();
  m->position = status.position;
  m->pattern = status.pattern;
  m->row = status.row;
  // May be negative near the top of a pattern: at row 2 it is -4, and the first four rows of cells
  // stay empty.
  m->first_row = status.row - kStudyRowsAround;
  m->cells.assign(static_cast<size_t>(kStudyRows) * m->channels, kit::PatternCell{});
  const int rows = kit::PatternRows(status.pattern);
  for (int r = 0; r < kStudyRows; ++r) {
    const int row = m->first_row + r;
    if (row < 0 || row >= rows) continue;
    for (int c = 0; c < m->channels; ++c) m->cells[r * m->channels + c] = kit::ModuleCell(status.pattern, row, c);
  }
  const kit::ChannelsNow& now = kit::ChannelsSounding();
  for (int c = 0; c < m->channels; ++c) {
    m->channel[c].level = now[c].volume;
    m->channel[c].instrument = kit::InstrumentName(now[c].instrument);
  }
  m->cues = StudyCues();
}

void GatherPicture(StudyPicture* p) {
  const pc::VgaState& vga = pc::Vga();
  p->dac = vga.dac;
  p->mode = vga.mode;
  // Register 0x0C is the high byte: 0x3E and 0x80 give 0x3E80.
  p->start_address = static_cast<uint16_t>(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]);
  p->max_scan_line = vga.crtc[0x09];
  const pc::MachineNs now = pc::Now();
  p->machine_time = now;
  p->clock = ClockText(ToShowTime(now));
  p->scene = SceneAt(now);
  p->scene_frames = 0;
  for (const SceneStart& s : SceneStarts()) {
    // A scene may start more than once, so the last matching start in the list that is not after
    // now wins. Without learned starts the count stays 0.
    if (s.name == p->scene && s.at <= now) p->scene_frames = pc::RetracesBy(now) - pc::RetracesBy(s.at);
  }
  while (!study.new_pictures.empty() && study.new_pictures.front() <= now - kSecondNs) study.new_pictures.pop_front();
  // The queue spans exactly one second by now, so its size is already a rate: 35 entries mean 35 a
  // second.
  p->frames_per_second = static_cast<double>(study.new_pictures.size());
}

void GatherFrame(StudyFrame* f) {
  const pc::PortFrameLog& log = pc::PortLogOfFrameShown();
  f->known = log.frame >= 0;
  f->number = pc::RetracesBy(pc::Now());
  f->begin = pc::RetraceTime(f->number - 1);
  f->end = pc::RetraceTime(f->number);
  f->accesses.assign(log.accesses.begin(), log.accesses.begin() + (f->known ? log.count : 0));
  f->dropped = log.dropped + log.waits_dropped;
  f->waits.clear();
  f->draws.clear();
  for (int i = 0; f->known && i < log.wait_count; ++i) {
    f->waits.push_back(log.waits[i].at);
    if (log.waits[i].drew) f->draws.push_back(log.waits[i].at);
  }
  f->ticks.clear();
  // Starting from the tick count just before begin takes in a tick that falls exactly on begin,
  // while one on end is left to the next frame. So a tick on a boundary is listed once.
  for (int64_t k = pc::TimerTicksBy(f->begin - 1) + 1; pc::TimerTickTime(k) < f->end; ++k) {
    f->ticks.push_back(pc::TimerTickTime(k));
  }
}

void GatherWorkings(std::vector<StudyWorking>* workings, const std::string& scene) {
  workings->clear();
  if (!study.pictures) study.pictures = std::make_unique<std::array<show::WorkingsPicture, kStudyMaxPictures>>();
  for (const show::SceneWorking& w : show::SceneWorkings()) {
    if (w.scene != scene || workings->size() == kStudyMaxPictures) continue;
    show::WorkingsPicture* picture = &(*study.pictures)[workings->size()];
    // The buffer still holds the last gather's lines, so its count goes back to zero before the
    // scene draws.
    picture->line_count = 0;
    w.draw(picture);
    workings->push_back(StudyWorking{std::string(w.name), picture});
  }
}

}  // namespace

std::string StudyCueLabel(const StudyCue& cue) {
  return "p" + std::to_string(cue.position) + " r" + std::to_string(cue.row);
}

std::string StudyCellText(const kit::PatternCell& c) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  char note[8] = "...", ins[8] = "..", vol[8] = "..", fx[8] = "...";
  if (c.key_off) std::snprintf(note, sizeof note, "^^^");
  else if (c.note) std::snprintf(note, sizeof note, "%s%d", kNames[(c.note - 1) % 12], (c.note - 1) / 12 % 10);
  if (c.instrument) std::snprintf(ins, sizeof ins, "%02d", c.instrument % 100);
  // Volume 0 is a real value and shows as 00; only a negative one means the cell has none.
  if (c.volume >= 0) std::snprintf(vol, sizeof vol, "%02d", c.volume);
  if (c.effect) std::snprintf(fx, sizeof fx, "%c%02X", c.effect, c.param);
  return std::string(note) + " " + ins + " " + vol + " " + fx;
}

StudyAccessKind StudyKindOf(const pc::PortAccess& a) {
  if (a.port == 0x3C7 || a.port == 0x3C8) return StudyAccessKind::kDacIndex;
  if (a.port == 0x3C9) return StudyAccessKind::kDacData;
  if (a.port == 0x3DA) return StudyAccessKind::kStatus;
  if (a.port == 0x3D4 || a.port == 0x3D5) return StudyAccessKind::kCrtc;
  return StudyAccessKind::kOther;
}

std::vector<StudyColumn> StudyColumns(const StudyFrame& f, int columns) {
  std::vector<StudyColumn> counts(std::max(1, columns), StudyColumn{});
  const double span = static_cast<double>(std::max<pc::MachineNs>(1, f.end - f.begin));
  for (const pc::PortAccess& a : f.accesses) {
    // With a span of 1000 ns and 10 columns, an access 250 ns in falls in column 2. The clamp puts
    // one at the very end in the last column instead of past it.
    const int c = std::clamp(static_cast<int>((a.at - f.begin) / span * columns), 0, columns - 1);
    ++counts[c][static_cast<int>(StudyKindOf(a))];
  }
  return counts;
}

void SetStudyOpen(bool open) {
  study.open = open;
  pc::SetPortLogging(open);
  // Times from before a closing must not count towards the rate when the view opens again.
  if (!open) study.new_pictures.clear();
}

bool StudyOpen() { return study.open; }

// Times are added in rising order, so the oldest is at the front and dropping can stop at the
// first one still within the second.
void StudyDisplayFrame(bool changed) {
  if (!study.open) return;
  const pc::MachineNs now = pc::Now();
  // A seek back starts the count afresh.
  if (!study.new_pictures.empty() && study.new_pictures.back() > now) study.new_pictures.clear();
  if (changed) study.new_pictures.push_back(now);
  while (study.new_pictures.size() > 1 && study.new_pictures.front() <= now - kSecondNs) study.new_pictures.pop_front();
}

// The picture comes before the workings, which are chosen by the scene name it finds. The returned
// reference is to the shared model, overwritten by the next call.
const StudyModel& GatherStudy() {
  StudyModel& m = study.model;
  GatherMusic(&m.music);
  GatherPicture(&m.picture);
  GatherFrame(&m.frame);
  GatherWorkings(&m.workings, m.picture.scene);
  return m;
}

uint64_t StudyStamp() {
  // FNV-1a over the position, the row and the DAC.
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  const kit::PlayerStatus& status = kit::PlaybackStatus();
  add(static_cast<uint8_t>(status.position));
  add(static_cast<uint8_t>(status.row));
  for (uint8_t v : pc::Vga().dac) add(v);
  return h;
}

bool StudyRedrawDue(pc::MachineNs since_drawn, uint64_t stamp_drawn) {
  // At 50 ms the answer is no, at 100 ms it depends on the stamp, at 200 ms it is yes. The stamp
  // is computed only in the middle case.
  return since_drawn >= kStudyLatestNs || (since_drawn >= kStudySoonestNs && StudyStamp() != stamp_drawn);
}

// Built anew at each call, so start times appear once the music is known. The list is shared: a
// caller that keeps it copies it, as GatherMusic does.
const std::vector<StudyCue>& StudyCues() {
  static std::vector<StudyCue> cues;
  cues.clear();
  for (const show::MusicCue& cue : show::kMusicCues) {
    cues.push_back(StudyCue{cue.position, cue.row, kit::PositionStartTime(cue.position)});
  }
  return cues;
}
