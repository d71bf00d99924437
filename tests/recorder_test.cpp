// The recorder: its time line and scaling, its options and errors, and whole
// recordings read back: the streams players see, the same bytes for the same run,
// every frame the display frame of its time, and the music in step with it.
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <tuple>

#include "harness.h"
#include "host/recorder/audio_track.h"
#include "host/recorder/container.h"
#include "host/recorder/timeline.h"
#include "host/shared/nearest_scale.h"
#include "media_reader.h"
#include "pc/vga.h"

namespace {

namespace fs = std::filesystem;
using recorder::FrameRate;
using recorder::kRetraceRate;

const std::string kFixedRun = "--headless --seed 5 --time-of-day 12:00:00";
// Esc held from 19 s ends the run at the first Esc test after that: the music has
// passed order position 2 and the opening picture is up, and every pixel row is
// on two scan lines, as a screenshot shows it.
const std::string kShortRun = kFixedRun + " --keys esc@19+60";

constexpr double kFrameS = 1796.0 / 125875;  // one display frame

// --- The time line ---------------------------------------------------------

TEST(RecorderTimeline, EachOutputFrameShowsTheDisplayFrameOnTheScreenAtItsTime) {
  for (FrameRate rate : {kRetraceRate, FrameRate{60, 1}, FrameRate{24, 1}, FrameRate{71, 1}, FrameRate{240, 1}}) {
    for (int64_t j = 0; j < 50000; ++j) {
      int64_t n = recorder::RetraceShownBy(j, rate);
      // Retrace n at n * 1796/125875 s, frame j at j * den/num s: n <= j < n + 1 in time.
      __int128 frame_time = static_cast<__int128>(j) * rate.den * kRetraceRate.num;
      ASSERT_LE(static_cast<__int128>(n) * kRetraceRate.den * rate.num, frame_time) << j << " at " << rate.num;
      ASSERT_GT(static_cast<__int128>(n + 1) * kRetraceRate.den * rate.num, frame_time) << j << " at " << rate.num;
    }
  }
  // At the VGA's own rate every display frame is one output frame.
  for (int64_t j : {0, 1, 70, 125875, 1000000}) EXPECT_EQ(recorder::RetraceShownBy(j, kRetraceRate), j);
}

TEST(RecorderTimeline, AudioSamplesFollowFramesAndMachineTimeToTheNearestSample) {
  struct Case {
    int64_t frames;
    FrameRate rate;
    int64_t samples;
  };
  // clang-format off
  for (const Case& c : {Case{0, kRetraceRate, 0},
                        Case{1, kRetraceRate, 629},     // 629.24
                        Case{2, kRetraceRate, 1258},    // 1258.48
                        Case{3, kRetraceRate, 1888},    // 1887.72
                        Case{125875, kRetraceRate, 1796 * 44100},
                        Case{60, {60, 1}, 44100},
                        Case{1, {60, 1}, 735},
                        Case{1, {24, 1}, 1838},         // 1837.5: a half goes up
                        Case{3, {24, 1}, 5513},         // 5512.5
                        Case{1, {240, 1}, 184},         // 183.75
                        Case{7, {240, 1}, 1286},        // 1286.25
                        Case{5, {71, 1}, 3106}}) {      // 3105.63
    EXPECT_EQ(recorder::SamplesInFrames(c.frames, c.rate, 44100), c.samples) << c.frames << " at " << c.rate.num;
  }
  // clang-format on
  EXPECT_EQ(recorder::SampleNearest(0, 44100), 0);
  EXPECT_EQ(recorder::SampleNearest(11337, 44100), 0);   // 0.49996 of a sample
  EXPECT_EQ(recorder::SampleNearest(11338, 44100), 1);   // 0.50001
  EXPECT_EQ(recorder::SampleNearest(12499, 40000), 0);   // 0.49996
  EXPECT_EQ(recorder::SampleNearest(12500, 40000), 1);   // a half goes up
  EXPECT_EQ(recorder::SampleNearest(37500, 40000), 2);   // 1.5
  EXPECT_EQ(recorder::SampleNearest(1000000000, 44100), 44100);
  EXPECT_EQ(recorder::SampleNearest(int64_t{86400} * 1000000000, 48000), int64_t{86400} * 48000);
}

TEST(RecorderPicture, EachSourcePixelBecomesABlockAndNothingOutsideIsWritten) {
  // 3x2 source in rows of 4 (one pad pixel); 2x3 blocks into rows of 8 (two pad pixels).
  const uint32_t src[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  std::vector<uint32_t> dst(8 * 6, 0xCAFE);
  ScaleNearest(MakeNearestMap(3, 2, 6, 6), src, 4 * sizeof(uint32_t), dst.data(), 8 * sizeof(uint32_t));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t expected = x < 6 ? src[(y / 3) * 4 + x / 2] : 0xCAFE;
      EXPECT_EQ(dst[y * 8 + x], expected) << x << "," << y;
    }
  }
  // A byte plane, 4x2 as the luma of the H.264 picture: 2x1 into rows of 9.
  const uint8_t bytes[2] = {7, 9};
  std::vector<uint8_t> out(9 * 2, 0xEE);
  ScaleNearest(MakeNearestMap(2, 1, 8, 2), bytes, 2, out.data(), 9);
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 7, 7, 7, 9, 9, 9, 9, 0xEE, 7, 7, 7, 7, 9, 9, 9, 9, 0xEE}));
}

TEST(RecorderContainer, TheExtensionChoosesTheContainer) {
  using recorder::Container;
  EXPECT_EQ(RecordFormatForPath("show.mp4"), Container::kMp4);
  EXPECT_EQ(RecordFormatForPath("/a/b/SHOW.MKV"), Container::kMkv);
  EXPECT_EQ(RecordFormatForPath("x.Mp4"), Container::kMp4);
  for (const char* name : {"show.avi", "mp4", "show.mp4.gz", "", ".mkv2", "showmkv"}) {
    EXPECT_FALSE(RecordFormatForPath(name).has_value()) << name;
  }
}

// --- The audio track, in-process --------------------------------------------

// A FLAC file of audio alone, fed by `feed` with the track, then read back.
test::Recording RecordAudio(const std::string& path, int64_t total,
                            const std::function<void(recorder::Output*, recorder::AudioTrack*)>& feed) {
  recorder::Output out;
  recorder::AudioTrack audio;
  std::string error;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && recorder::CreateOutput(recorder::Container::kMkv, path, &out, &error) &&
            recorder::OpenAudioTrack(&out, recorder::Container::kMkv, &audio, &error) &&
            recorder::OpenOutput(recorder::Container::kMkv, fd, path, &out, &error);
  if (ok) {
    feed(&out, &audio);
    ok = recorder::FinishAudio(&out, &audio, total, &error) && recorder::CloseOutput(&out, &error);
  }
  out.format.reset();
  if (fd >= 0) close(fd);
  test::Recording r;
  if (!ok) {
    r.error = error;
    return r;
  }
  return test::ReadRecording(path, {}, true);
}

// Stereo samples whose values tell their index: left i % 1000 + 1, right its negative.
std::vector<int16_t> Numbered(int count) {
  std::vector<int16_t> s;
  for (int i = 0; i < count; ++i) {
    s.push_back(static_cast<int16_t>(i % 1000 + 1));
    s.push_back(static_cast<int16_t>(-(i % 1000 + 1)));
  }
  return s;
}

const pc::AudioFormat kKitDefault{44100, 2, 16};

void Queue(recorder::AudioTrack* audio, const std::vector<int16_t>& samples, pc::MachineNs first_at) {
  std::string error;
  ASSERT_TRUE(recorder::QueueAudio(audio, samples.data(), samples.size() * 2, kKitDefault, first_at, &error)) << error;
}

TEST(RecorderAudio, SamplesGoWhereTheySoundedWithSilenceBetweenAndNothingPastTheEnd) {
  test::DataDir dir;
  const std::vector<int16_t> a = Numbered(4410), b = Numbered(9000);
  // 0.1 s from time 0; then, after a stop, 9000 samples from 0.3 s, of which the
  // stream keeps the 1770 before its end at sample 15000.
  test::Recording r = RecordAudio(dir.File("a.mkv"), 15000, [&](recorder::Output* out, recorder::AudioTrack* audio) {
    Queue(audio, a, 0);
    std::string error;
    recorder::SendAudio(out, audio, 200000000, &error);
    Queue(audio, b, 300000000);
  });
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.audio.samples, 15000);
  ASSERT_EQ(r.audio.pcm.size(), 30000u);
  for (int64_t i = 0; i < 15000; ++i) {
    int16_t expected = i < 4410 ? a[2 * i] : i >= 13230 ? b[2 * (i - 13230)] : 0;
    ASSERT_EQ(r.audio.pcm[2 * i], expected) << "sample " << i;
    ASSERT_EQ(r.audio.pcm[2 * i + 1], -expected) << "sample " << i;
  }
}

TEST(RecorderAudio, SamplesThatOverlapWhatTheStreamHasAreDropped) {
  test::DataDir dir;
  const std::vector<int16_t> a = Numbered(4410), b = Numbered(4410);
  // The second batch claims to start at 0.05 s, inside the first: its first 2205
  // samples are dropped.
  test::Recording r = RecordAudio(dir.File("o.mkv"), 6615, [&](recorder::Output*, recorder::AudioTrack* audio) {
    Queue(audio, a, 0);
    Queue(audio, b, 50000000);
  });
  ASSERT_EQ(r.audio.samples, 6615) << r.error;
  for (int64_t i = 0; i < 6615; ++i) {
    ASSERT_EQ(r.audio.pcm[2 * i], i < 4410 ? a[2 * i] : b[2 * (i - 2205)]) << "sample " << i;
  }
}

TEST(RecorderAudio, EveryKitFormatBecomes44100HzStereoInItsPlace) {
  // The set-up screens can choose 8-bit, mono and other rates: 1 s of an 8-bit
  // mono square wave at 22050 Hz, from 0.5 s, in a stream of 2 s.
  test::DataDir dir;
  std::vector<uint8_t> wave(22050);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i / 50) % 2 ? 0xC0 : 0x40;
  // In batches of uneven size, as the kit hands over its frames, each stamped
  // as the kit stamps them: the first sample's time rounded up to the nanosecond.
  test::Recording r = RecordAudio(dir.File("w.mkv"), 88200, [&](recorder::Output*, recorder::AudioTrack* audio) {
    std::string error;
    for (size_t s = 0, n = 0; s < wave.size(); s += n) {
      n = std::min<size_t>(wave.size() - s, 400 + (s * 7) % 301);
      pc::MachineNs at = 500000000 + pc::CeilDiv(static_cast<__int128>(s) * 1000000000, 22050);
      ASSERT_TRUE(recorder::QueueAudio(audio, wave.data() + s, n, {22050, 1, 8}, at, &error)) << error;
    }
  });
  ASSERT_EQ(r.audio.samples, 88200) << r.error;
  EXPECT_EQ(r.audio.rate_hz, 44100);
  EXPECT_EQ(r.audio.channels, 2);
  int64_t first = -1, last = -1;
  for (int64_t i = 0; i < 88200; ++i) {
    ASSERT_EQ(r.audio.pcm[2 * i], r.audio.pcm[2 * i + 1]) << "both channels, sample " << i;
    if (std::abs(r.audio.pcm[2 * i]) > 1000) {
      if (first < 0) first = i;
      last = i;
    }
  }
  // Only the wave's edges (441 of them, two samples each) pass near zero: no
  // silence was put between the batches.
  int64_t quiet = std::count_if(r.audio.pcm.begin() + 2 * first, r.audio.pcm.begin() + 2 * last,
                                [](int16_t v) { return std::abs(v) <= 1000; });
  EXPECT_LE(quiet, 2 * 2 * 441);
  // The resampler's filter smears the edges by a few samples.
  EXPECT_NEAR(first, 22050, 32);
  EXPECT_NEAR(last, 66150, 32);
  // Halfway along each step of the wave: its level, 8-bit unsigned centred on 0x80.
  for (int64_t in = 25; in < 22050; in += 50) {
    int expected = (wave[in] - 0x80) * 256;
    ASSERT_NEAR(r.audio.pcm[2 * (22050 + 2 * in)], expected, 800) << "input sample " << in;
  }
}

// --- Options and errors ----------------------------------------------------

TEST(RecorderOptions, BadRecordingOptionsAreUsageErrors) {
  test::DataDir dir;
  for (const char* args : {"--record show.avi", "--record", "--fps 60", "--record a.mp4 --fps 0",
                           "--record a.mp4 --fps 241", "--record a.mkv --fps x"}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " " + args);
    EXPECT_EQ(r.exit_code, 64) << args;
    EXPECT_NE(r.err.find("Try 'moltra --help'"), std::string::npos) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  EXPECT_FALSE(fs::exists(dir.File("a.mp4")));
}

TEST(RecorderOptions, AFileThatCannotBeWrittenFailsBeforeTheShowStarts) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --trace t.json --record no/such/folder/x.mp4");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no/such/folder/x.mp4: cannot write the recording"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");  // not even the empty line of the exit
  EXPECT_TRUE(test::ReadLines(dir.File("t.json")).empty());
}

// --- Whole recordings ------------------------------------------------------

struct RunTrace {
  std::vector<std::string> lines;

  explicit RunTrace(const std::string& path) : lines(test::ReadLines(path)) {}

  static pc::MachineNs Time(const std::string& line) {
    std::smatch m;
    std::regex_search(line, m, std::regex("\"t\":(\\d+)\\.(\\d{6})"));
    return std::stoll(m[1]) * 1000000000 + std::stoll(m[2]) * 1000;
  }
  // The end of the run, to the microsecond the trace gives (the true time is up
  // to 1 us later).
  pc::MachineNs End() const { return Time(lines.back()); }

  struct Position {
    pc::MachineNs t;
    int pos, row;
  };
  std::vector<Position> Positions() const {
    std::vector<Position> out;
    std::smatch m;
    for (const std::string& l : lines) {
      if (std::regex_search(l, m, std::regex("\"event\":\"position\",\"pos\":(\\d+),\"row\":(\\d+)"))) {
        out.push_back({Time(l), std::stoi(m[1]), std::stoi(m[2])});
      }
    }
    return out;
  }
};

// Display frames in a run that ended at `end`: frame 0 at power-on, and one for
// every retrace since. The trace's end is cut to the microsecond.
std::vector<int64_t> DisplayFramesBy(pc::MachineNs end) {
  return {pc::RetracesBy(end) + 1, pc::RetracesBy(end + 999) + 1};
}

int64_t OutputFramesFor(int64_t display_frames, FrameRate rate) {
  int64_t j = 0;
  while (recorder::RetraceShownBy(j, rate) < display_frames) ++j;
  return j;
}

struct Expected {
  std::string video_codec, audio_codec;
  FrameRate rate;
  int width, height, sar_num, sar_den;
};

// What players rely on: the size, shown at 4:3, the frame rate, 44.1 kHz stereo,
// a frame for every display frame (or every 1/fps s), both streams as long.
void CheckStreams(const test::Recording& r, const Expected& e, const RunTrace& trace) {
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.video.codec, e.video_codec);
  EXPECT_EQ(r.audio.codec, e.audio_codec);
  EXPECT_EQ(r.video.width, e.width);
  EXPECT_EQ(r.video.height, e.height);
  EXPECT_EQ(r.video.sar_num * e.sar_den, r.video.sar_den * e.sar_num);
  EXPECT_EQ(r.video.width * r.video.sar_num * 3, r.video.height * r.video.sar_den * 4);  // 4:3
  const double fps = static_cast<double>(e.rate.num) / e.rate.den;
  ASSERT_GT(r.video.rate_den, 0);
  // Matroska keeps the frame time in whole nanoseconds.
  EXPECT_NEAR(static_cast<double>(r.video.rate_num) / r.video.rate_den, fps, 1e-4);
  EXPECT_EQ(r.audio.rate_hz, 44100);
  EXPECT_EQ(r.audio.channels, 2);

  std::vector<int64_t> display = DisplayFramesBy(trace.End());
  std::vector<int64_t> frames = {OutputFramesFor(display[0], e.rate), OutputFramesFor(display[1], e.rate)};
  EXPECT_TRUE(r.video.frames == frames[0] || r.video.frames == frames[1])
      << r.video.frames << " frames for " << display[0] << " display frames";
  // Each frame at its own time (Matroska rounds to the millisecond).
  for (size_t j = 0; j < r.video.times_s.size(); ++j) {
    ASSERT_NEAR(r.video.times_s[j], j / fps, 0.0006) << "frame " << j;
  }
  double video_s = r.video.frames / fps;
  double audio_s = r.audio.start_s + static_cast<double>(r.audio.samples) / r.audio.rate_hz;
  EXPECT_NEAR(r.video.end_s, video_s, 0.0015);  // Matroska: the frame time rounded too
  EXPECT_NEAR(audio_s, video_s, 1 / fps);
  // AAC's encoder delay, 1024 samples, comes before 0: the fragmented MP4's edit list says
  // to skip it, which players do and FFmpeg's reader of fragments leaves to the decoder.
  const double delay_s = e.audio_codec == "aac" ? 1024.0 / 44100 : 0;
  EXPECT_GE(r.audio.start_s, -delay_s - 1e-6);
  EXPECT_LE(r.audio.start_s, 1 / fps);
}

// By default square pixels at 1600x1200 and 60 frames a second, as video sites
// and editors take them.
TEST(Recorder, Mp4StreamsAreWhatPlayersExpect) {
  test::DataDir dir;
  for (const auto& [options, expected] :
       {std::pair{"", Expected{"h264", "aac", {60, 1}, 1600, 1200, 1, 1}},
        std::pair{" --fps native", Expected{"h264", "aac", kRetraceRate, 1600, 1200, 1, 1}},
        std::pair{" --size 640x480 --fps 25", Expected{"h264", "aac", {25, 1}, 640, 480, 1, 1}}}) {
    SCOPED_TRACE(options);
    test::ProcessResult r = test::RunMoltra(dir.path, kShortRun + " --trace t.json --record show.mp4" + options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    RunTrace trace(dir.File("t.json"));
    CheckStreams(test::ReadRecording(dir.File("show.mp4"), {}, false), expected, trace);
    // The summary: frames, duration, size.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("recorded show\\.mp4: \\d+ frames, [0-9.]+ s, [0-9.]+ MB")))
        << r.err;
  }
}

// Six seconds: three MP4 fragments and two Matroska clusters, the sound and the pictures.
TEST(Recorder, TheSameRunGivesTheSameBytes) {
  test::DataDir dir;
  for (const char* ext : {"mp4", "mkv"}) {
    std::string a = std::string("a.") + ext, b = std::string("b.") + ext;
    const std::string run = kFixedRun + " --keys esc@6+60 --record ";
    ASSERT_EQ(test::RunMoltra(dir.path, run + a).exit_code, 0);
    ASSERT_EQ(test::RunMoltra(dir.path, run + b).exit_code, 0);
    std::string first = test::ReadFile(dir.File(a));
    EXPECT_GT(first.size(), 10000u) << ext;
    EXPECT_TRUE(first == test::ReadFile(dir.File(b))) << ext << " files differ";
  }
}

// Libxmp's own rendering of the module with the kit's settings: the samples, and
// the first sample, order position and row of each of its frames.
struct Rendering {
  std::vector<int16_t> pcm;  // interleaved stereo
  struct Mark {
    int64_t first;
    int pos, row;
  };
  std::vector<Mark> marks;

  Rendering(const std::string& module, int64_t samples) {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, module.c_str()) == 0) {
      xmp_start_player(ctx, 44100, 0);
      xmp_frame_info fi{};
      while (static_cast<int64_t>(pcm.size()) / 2 < samples && xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        marks.push_back({static_cast<int64_t>(pcm.size() / 2), fi.pos, fi.row});
        const auto* s = static_cast<const int16_t*>(fi.buffer);
        pcm.insert(pcm.end(), s, s + fi.buffer_size / 2);
      }
      xmp_end_player(ctx);
      xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
  }
  // The frame sample s of the song belongs to.
  const Mark* At(int64_t s) const {
    auto it = std::upper_bound(marks.begin(), marks.end(), s, [](int64_t v, const Mark& m) { return v < m.first; });
    return it == marks.begin() ? nullptr : &*(it - 1);
  }
};

// Where the song starts in the recorded audio: the one offset at which a stretch
// of it, from its first sound on, matches exactly.
int64_t SongOffset(const std::vector<int16_t>& recorded, const std::vector<int16_t>& song) {
  size_t first_sound = 0;
  while (first_sound < song.size() && song[first_sound] == 0) ++first_sound;
  const size_t stretch = 2 * 4096;
  if (first_sound + stretch > song.size()) return -1;
  for (size_t offset = 0; offset + first_sound + stretch <= recorded.size() && offset < 2 * 44100; offset += 2) {
    if (std::equal(song.begin() + first_sound, song.begin() + first_sound + stretch,
                   recorded.begin() + offset + first_sound)) {
      return static_cast<int64_t>(offset / 2);
    }
  }
  return -1;
}

std::vector<uint32_t> ScreenshotAsScanOut(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint32_t> shot = test::ReadPngRgb(path, &w, &h);
  if (w != 320 || h != 200) return {};
  // Each pixel row on two scan lines.
  std::vector<uint32_t> out(320 * 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) out[y * 320 + x] = shot[(y / 2) * 320 + x];
  }
  return out;
}

TEST(Recorder, TheLosslessFileHoldsWhatTheVgaShowedInStepWithTheMusic) {
  test::DataDir dir;
  // A run without the recorder gives the moments to look at.
  ASSERT_EQ(test::RunMoltra(dir.path, kShortRun + " --trace plain.json").exit_code, 0);
  RunTrace plain(dir.File("plain.json"));
  std::vector<RunTrace::Position> positions = plain.Positions();
  ASSERT_FALSE(positions.empty());
  const int64_t last = pc::RetracesBy(plain.End());

  // Display frames to compare: a few along the run, and the two around each
  // scene change at an order position (the last one before it, the first after).
  std::set<int64_t> retraces = {1, 2, 3, last / 3, last / 2, last - 1, last};
  for (const auto& p : positions) {
    int64_t after = pc::RetracesBy(p.t - 1) + 1;
    retraces.insert({after - 1, after});
  }
  // At 60 frames a second: frames showing those display frames, and a run of
  // frames across a display frame that no output frame shows.
  std::set<int64_t> frames60;
  for (int64_t j = 0; recorder::RetraceShownBy(j, {60, 1}) <= last; ++j) {
    int64_t n = recorder::RetraceShownBy(j, {60, 1});
    if (retraces.count(n) || (j >= 600 && j < 614)) {
      frames60.insert(j);
      retraces.insert(n);
    }
  }
  std::string shots;
  for (int64_t n : retraces) shots += " --screenshot " + test::SecondsText(pc::RetraceTime(n)) + "=r" + std::to_string(n) + ".png";

  for (const auto& [name, fps, rate, keep] : {std::tuple{"show.mkv", "", kRetraceRate, retraces},
                                              std::tuple{"show60.mkv", " --fps 60", FrameRate{60, 1}, frames60}}) {
    SCOPED_TRACE(name);
    test::ProcessResult run =
        test::RunMoltra(dir.path, kShortRun + " --trace t.json --record " + name + fps + shots);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    RunTrace trace(dir.File("t.json"));
    // The recorder only watches: the run is the run without it.
    ASSERT_EQ(trace.lines, plain.lines);
    test::Recording rec = test::ReadRecording(dir.File(name), keep, true);
    CheckStreams(rec, {"ffv1", "flac", rate, 320, 400, 5, 3}, trace);
    EXPECT_EQ(rec.pictures.size(), keep.size());
    for (const auto& [j, picture] : rec.pictures) {
      int64_t n = recorder::RetraceShownBy(j, rate);
      std::vector<uint32_t> shot = ScreenshotAsScanOut(dir.File("r" + std::to_string(n) + ".png"));
      ASSERT_EQ(shot.size(), picture.size()) << "frame " << j;
      EXPECT_TRUE(shot == picture) << "frame " << j << " is not display frame " << n;
    }

    // The music: exactly what libxmp renders, from where the song starts.
    Rendering song(dir.File("vexa.s3m"), rec.audio.samples);
    int64_t offset = SongOffset(rec.audio.pcm, song.pcm);
    ASSERT_GE(offset, 0) << "the song is not in the recording";
    EXPECT_LT(offset, 44100 * kFrameS) << "the song starts with the run";
    EXPECT_TRUE(std::all_of(rec.audio.pcm.begin(), rec.audio.pcm.begin() + 2 * offset, [](int16_t v) { return v == 0; }));
    int64_t played = recorder::SampleNearest(trace.End(), 44100) - offset - 1;  // up to the end of the run
    ASSERT_LE(2 * (offset + played), static_cast<int64_t>(rec.audio.pcm.size()));
    EXPECT_TRUE(std::equal(song.pcm.begin(), song.pcm.begin() + 2 * played, rec.audio.pcm.begin() + 2 * offset));

    // Each scene change that waited for an order position: the sample of the
    // recording at its time is in that position and row of the song, and the
    // first video frame that can show the change starts within a frame after it.
    for (const auto& p : positions) {
      int64_t k = recorder::SampleNearest(p.t, 44100);
      bool in_position = false;
      for (int64_t s = k - 1; s <= k + 1; ++s) {
        const Rendering::Mark* m = song.At(s - offset);
        in_position |= m && m->pos == p.pos && m->row == p.row;
      }
      EXPECT_TRUE(in_position) << "position " << p.pos << " row " << p.row << " at sample " << k;
      double audio_s = rec.audio.start_s + static_cast<double>(k) / 44100;
      int64_t n = pc::RetracesBy(p.t - 1) + 1;  // the first display frame after the change
      int64_t j = OutputFramesFor(n, rate);     // the first output frame showing it
      ASSERT_LT(j, static_cast<int64_t>(rec.video.times_s.size()));
      double video_s = rec.video.times_s[j];
      EXPECT_GE(video_s, audio_s - 0.0006);
      EXPECT_LT(video_s - audio_s, 1.0 / (static_cast<double>(rate.num) / rate.den)) << "position " << p.pos;
    }
  }
}

}  // namespace
