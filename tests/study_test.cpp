// The study view's data on the headless bench, over the whole show: gathering it
// at every display frame changes nothing the show traces, shows or sounds; at 20
// moments the row it marks is the row then heard (found by playing the module
// aside) and its cells are the module file's own; its palette is the DAC; and a
// frame of a fade holds the DAC writes that made it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/program.h"
#include "harness.h"
#include "host/core/journal.h"
#include "host/core/seek.h"
#include "host/core/study.h"
#include "kit/playback.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

using test::Seconds;

constexpr pc::MachineNs kLeadNs = 50000000;  // rendered ahead of what is heard, as a window does
constexpr int kMoments = 20;
constexpr int kRate = 44100;

struct Moment {
  pc::MachineNs at = 0;
  std::vector<uint8_t> memory, dac;
  // What the view gathered then.
  bool playing = false;
  int position = -1, row = -1, first_row = 0, channels = 0;
  std::vector<kit::PatternCell> marked;  // the cells of the marked row
  std::array<uint8_t, 768> palette{};
  std::string scene;
  pc::MachineNs song_start = 0;  // when the song's first sample sounded
  std::vector<StudyCue> cues;
};

struct FadeFrame {
  std::array<uint8_t, 768> before{}, after{};  // the DAC at the retrace before and at the one after
  std::vector<pc::PortAccess> accesses;
  pc::MachineNs at = 0;
  int index = 0, phase = 0;  // the DAC's write index and phase at the retrace before
};

struct ShowRun {
  int exit_code = -1;
  std::vector<std::string> trace;
  std::vector<uint8_t> audio;
  std::vector<Moment> moments;
  std::vector<FadeFrame> fades;  // frames whose DAC changed, with the view's events
  std::vector<std::string> scenes_seen;
};

ShowRun* run = nullptr;
bool study_open = false;
std::vector<pc::MachineNs> moment_times;
std::array<uint8_t, 768> last_dac{};
int64_t last_frame = -1;  // the display frame last_dac is of
int last_index = 0, last_phase = 0;

void OnDisplayFrame() {
  const pc::VgaState& vga = pc::Vga();
  const pc::MachineNs now = pc::Now();
  // Only from one display frame to the next: a replay passes frames unseen.
  const bool dac_changed = vga.dac != last_dac && pc::RetracesBy(now) == last_frame + 1;
  if (study_open) {
    StudyDisplayFrame(true);
    const StudyModel& m = GatherStudy();
    if (std::find(run->scenes_seen.begin(), run->scenes_seen.end(), m.picture.scene) == run->scenes_seen.end()) {
      run->scenes_seen.push_back(m.picture.scene);
    }
    if (dac_changed && m.frame.known && run->fades.size() < 400) {
      run->fades.push_back(FadeFrame{last_dac, vga.dac, m.frame.accesses, now, last_index, last_phase});
    }
  }
  last_dac = vga.dac;
  last_frame = pc::RetracesBy(now);
  last_index = vga.dac_write_index;
  last_phase = vga.dac_write_phase;
  for (pc::MachineNs t : moment_times) {
    if (t != now) continue;

    Moment mo;
    mo.at = now;
    mo.memory.assign(vga.memory.begin(), vga.memory.end());
    mo.dac.assign(vga.dac.begin(), vga.dac.end());
    if (study_open) {
      const StudyModel& m = GatherStudy();
      mo.playing = m.music.playing;
      mo.position = m.music.position;
      mo.row = m.music.row;
      mo.first_row = m.music.first_row;
      mo.channels = m.music.channels;
      const int marked = m.music.row - m.music.first_row;
      mo.marked.assign(m.music.cells.begin() + marked * m.music.channels,
                       m.music.cells.begin() + (marked + 1) * m.music.channels);
      mo.palette = m.picture.dac;
      mo.scene = m.picture.scene;
      mo.song_start = kit::PlaybackForView().start;
      mo.cues = m.music.cues;
    }
    run->moments.push_back(mo);
  }
}

ShowRun RunShow(bool open) {
  test::DataDir data;
  EXPECT_EQ(chdir(data.path.c_str()), 0);
  ShowRun out;
  run = &out;
  study_open = open;
  last_dac = {};
  last_frame = -1;
  pc::MachineConfig config;
  config.time_of_day_s = 12 * 3600;
  config.random_seed = 7;
  show::ResetProgram();
  pc::HostHooks host;
  host.trace.line = [](std::string_view json) { run->trace.emplace_back(json); };
  host.sound.outputs = [] { return std::vector<std::string>{"Test output"}; };
  host.sound.open = [](int, const pc::AudioFormat&) { return true; };
  host.sound.write = [](const void* samples, size_t bytes) {
    const auto* b = static_cast<const uint8_t*>(samples);
    run->audio.insert(run->audio.end(), b, b + bytes);
  };
  host.sound.lead = [] { return kLeadNs; };
  host.display.frame = OnDisplayFrame;
  ResetJournal();
  SetStudyOpen(open);
  SeekOptions options;
  options.learn_run = true;
  out.exit_code = RunSeekable(SeekProgram{show::ProgramEntry, show::ResetProgram, config}, options, SeekHostHooks{}, host);
  SetStudyOpen(false);
  show::ResetProgram();
  pc::Host() = pc::HostHooks{};
  EXPECT_EQ(chdir("/"), 0);
  run = nullptr;
  return out;
}

// The module as the kit reads it, played aside: the order position and row of
// each frame and the sample it starts at.
struct FrameRow {
  int64_t first_sample;
  int position, row;
};

std::vector<FrameRow> PlayModuleAside(const std::vector<uint8_t>& module) {
  std::vector<FrameRow> frames;
  xmp_context ctx = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(ctx, module.data(), static_cast<long>(module.size())), 0);
  EXPECT_EQ(xmp_start_player(ctx, kRate, 0), 0);
  int64_t samples = 0;
  while (xmp_play_frame(ctx) == 0) {
    xmp_frame_info fi{};
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    frames.push_back(FrameRow{samples, fi.pos, fi.row});
    samples += fi.buffer_size / 4;
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return frames;
}

std::vector<uint8_t> ReadModule() {
  std::ifstream in(std::string(MOLTRA_DATA_DIR) + "/vexa.s3m", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A cell as the S3M file stores it (its packed pattern data), read here on its own.
kit::PatternCell FileCell(const std::vector<uint8_t>& s3m, int pattern, int row, int channel) {
  auto word = [&](size_t at) { return static_cast<size_t>(s3m[at] | s3m[at + 1] << 8); };
  const size_t orders = word(0x20), instruments = word(0x22);
  size_t at = word(0x60 + orders + 2 * instruments + 2 * pattern) * 16 + 2;
  kit::PatternCell cell;
  for (int r = 0; r <= row;) {
    const uint8_t what = s3m[at++];
    if (what == 0) {
      ++r;
      continue;
    }
    kit::PatternCell c;
    if (what & 32) {
      const uint8_t note = s3m[at++];
      if (note == 254) c.key_off = true;
      else if (note < 254) c.note = static_cast<uint8_t>(1 + (note >> 4) * 12 + (note & 15));
      c.instrument = s3m[at++];
    }
    if (what & 64) c.volume = static_cast<int8_t>(s3m[at++]);
    if (what & 128) {
      c.effect = static_cast<char>('A' - 1 + s3m[at++]);
      c.param = s3m[at++];
    }
    if (r == row && (what & 31) == channel) cell = c;
  }
  return cell;
}

class StudyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // 20 display frames spread over the show, from a first run that learns its length.
    moment_times.clear();
    closed_ = new ShowRun(RunShow(false));
    const pc::MachineNs end = Seconds(std::stod(closed_->trace.back().substr(5)));  // the exit event
    for (int i = 0; i < kMoments; ++i) {
      moment_times.push_back(FrameStartAtOrAfter(Seconds(4) + (end - Seconds(5)) * i / kMoments));
    }
    delete closed_;
    closed_ = new ShowRun(RunShow(false));
    open_ = new ShowRun(RunShow(true));
  }
  static void TearDownTestSuite() {
    delete closed_;
    delete open_;
    closed_ = open_ = nullptr;
  }
  static ShowRun* closed_;
  static ShowRun* open_;
};
ShowRun* StudyTest::closed_ = nullptr;
ShowRun* StudyTest::open_ = nullptr;

TEST_F(StudyTest, TheShowIsTheSameWithTheViewOpenTheWholeRun) {
  EXPECT_EQ(open_->exit_code, closed_->exit_code);
  EXPECT_TRUE(open_->trace == closed_->trace) << "the trace differs";
  EXPECT_TRUE(open_->audio == closed_->audio) << "the sound differs";
  EXPECT_GT(open_->audio.size(), 1000000u);
  ASSERT_EQ(open_->moments.size(), static_cast<size_t>(kMoments));
  ASSERT_EQ(closed_->moments.size(), static_cast<size_t>(kMoments));
  for (int i = 0; i < kMoments; ++i) {
    EXPECT_TRUE(open_->moments[i].memory == closed_->moments[i].memory) << "video memory at moment " << i;
    EXPECT_TRUE(open_->moments[i].dac == closed_->moments[i].dac) << "the DAC at moment " << i;
  }
}

TEST_F(StudyTest, TheMarkedRowIsTheOneHeardAndItsCellsAreTheFilesOwn) {
  const std::vector<uint8_t> module = ReadModule();
  const std::vector<FrameRow> frames = PlayModuleAside(module);
  ASSERT_FALSE(frames.empty());
  int checked = 0;
  for (const Moment& m : open_->moments) {
    ASSERT_TRUE(m.playing) << "at " << m.at;
    const int64_t heard = (m.at - m.song_start) * kRate / 1000000000;
    auto f = std::upper_bound(frames.begin(), frames.end(), heard,
                              [](int64_t s, const FrameRow& fr) { return s < fr.first_sample; });
    ASSERT_NE(f, frames.begin());
    --f;
    EXPECT_EQ(m.position, f->position) << "at " << m.at;
    EXPECT_EQ(m.row, f->row) << "at " << m.at;
    const std::vector<uint8_t> orders(module.begin() + 0x60, module.begin() + 0x60 + module[0x20]);
    for (int c = 0; c < m.channels; ++c) {
      const kit::PatternCell want = FileCell(module, orders[m.position], m.row, c);
      const kit::PatternCell& got = m.marked[c];
      EXPECT_EQ(got.note, want.note) << "channel " << c << " at " << m.at;
      EXPECT_EQ(got.key_off, want.key_off) << "channel " << c << " at " << m.at;
      EXPECT_EQ(got.instrument, want.instrument) << "channel " << c << " at " << m.at;
      EXPECT_EQ(got.volume, want.volume) << "channel " << c << " at " << m.at;
      EXPECT_EQ(got.effect, want.effect) << "channel " << c << " at " << m.at;
      EXPECT_EQ(got.param, want.param) << "channel " << c << " at " << m.at;
      ++checked;
    }
  }
  EXPECT_GT(checked, kMoments);
}

TEST_F(StudyTest, ThePaletteGridIsTheDac) {
  for (const Moment& m : open_->moments) {
    EXPECT_TRUE(std::equal(m.palette.begin(), m.palette.end(), m.dac.begin())) << "at " << m.at;
  }
}

TEST_F(StudyTest, AFadeFramesEventsHoldTheDacWritesThatMadeIt) {
  ASSERT_GT(open_->fades.size(), 20u);
  int with_writes = 0;
  for (const FadeFrame& f : open_->fades) {
    // The writes replayed onto the DAC before the frame give the DAC it was shown with.
    // A BIOS mode set in the frame loads the default palette first, without port writes.
    const bool mode_set = f.after == pc::DefaultVgaPalette();
    std::array<uint8_t, 768> dac = mode_set ? pc::DefaultVgaPalette() : f.before;
    // A palette's writes may have begun in the frame before.
    int index = f.index, phase = f.phase, writes = 0;
    for (const pc::PortAccess& a : f.accesses) {
      if (!a.write) continue;
      if (a.port == 0x3C8) {
        index = a.value;
        phase = 0;
      } else if (a.port == 0x3C9) {
        dac[index * 3 + phase] = a.value & 63;
        ++writes;
        if (++phase == 3) {
          phase = 0;
          index = (index + 1) & 255;
        }
      }
    }
    EXPECT_TRUE(dac == f.after) << "a frame whose DAC changed without its writes in the view: " << f.accesses.size() << " accesses, " << writes << " writes, mode set " << mode_set << " at " << f.at;
    with_writes += writes > 0 || mode_set;
  }
  EXPECT_EQ(with_writes, static_cast<int>(open_->fades.size()));
}

TEST_F(StudyTest, TheCuesAreWhereTheSequenceFoundTheMusic) {
  // The trace's position events: where each wait for the music ended.
  std::vector<double> waits;
  for (const std::string& line : open_->trace) {
    if (line.find("\"event\":\"position\"") != std::string::npos) waits.push_back(std::stod(line.substr(5)));
  }
  const std::vector<StudyCue>& cues = open_->moments.back().cues;
  ASSERT_EQ(cues.size(), show::kMusicCues.size());
  ASSERT_EQ(waits.size(), cues.size());
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(cues[i].position, show::kMusicCues[i].position);
    ASSERT_NE(cues[i].at, pc::kNever);
    EXPECT_NEAR(static_cast<double>(cues[i].at) / 1e9, waits[i], 1e-5) << "cue " << i;
  }
}

TEST_F(StudyTest, EachSceneWithWorkingsShowsThem) {
  for (const char* scene : {"title", "plane", "zoom", "greetings", "voxel", "warp", "credits", "finale"}) {
    EXPECT_NE(std::find(open_->scenes_seen.begin(), open_->scenes_seen.end(), scene), open_->scenes_seen.end())
        << scene;
  }
}

}  // namespace
