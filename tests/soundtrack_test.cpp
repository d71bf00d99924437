// vexa.s3m against the show it is written for: the order positions the sequence waits for begin
// just after the scenes before them end, the later sections begin with their scenes, the song
// outlasts the finale, and libopenmpt reads the same module that libxmp plays.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "forge/music/show_timing.h"
#include "harness.h"

namespace {

namespace show = forge::show;

const std::string kModule = std::string(MOLTRA_DATA_DIR) + "/vexa.s3m";
constexpr double kTick = 65536.0 / 1193182.0;  // the BIOS timer tick, s

// When every row of the song begins, as libxmp plays it: the first sample of the row's first
// tick, in seconds at the mixing rate.
struct SongClock {
  std::map<int, double> row_start;  // position * 64 + row
  std::vector<double> order_start;
  double end = 0.0;                 // the last sample, before the song starts over
  int orders_played = 0;
  double ending_rms_db = 0.0;       // the last 100 ms of the show, the finale's end


  explicit SongClock(int rate) {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, kModule.c_str()) != 0 || xmp_start_player(ctx, rate, 0) != 0) {
      xmp_free_context(ctx);
      return;
    }
    long long samples = 0;
    const long long ending_from = static_cast<long long>((show::kFinaleEnd - 0.1) * rate);
    const long long ending_to = static_cast<long long>(show::kFinaleEnd * rate);
    double ending_energy = 0.0;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &fi);
      if (fi.loop_count > 0) break;
      const int key = fi.pos * 64 + fi.row;
      if (!row_start.count(key)) row_start[key] = static_cast<double>(samples) / rate;
      if (fi.pos >= static_cast<int>(order_start.size())) order_start.resize(fi.pos + 1, -1.0);
      if (order_start[fi.pos] < 0) order_start[fi.pos] = static_cast<double>(samples) / rate;
      const auto* pcm = static_cast<const std::int16_t*>(fi.buffer);
      for (int i = 0; i < fi.buffer_size / 4; ++i)
        if (samples + i >= ending_from && samples + i < ending_to)
          ending_energy += static_cast<double>(pcm[2 * i]) * pcm[2 * i] + static_cast<double>(pcm[2 * i + 1]) * pcm[2 * i + 1];
      samples += fi.buffer_size / 4;  // 16-bit stereo
    }
    ending_rms_db = 10 * std::log10(ending_energy / (2.0 * (ending_to - ending_from)) / (32768.0 * 32768.0) + 1e-30);
    end = static_cast<double>(samples) / rate;
    orders_played = static_cast<int>(order_start.size());
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }

  // The start of bar b, sixteen rows a bar.
  double Bar(int b) const {
    auto it = row_start.find((b / 4) * 64 + (b % 4) * 16);
    return it == row_start.end() ? -1.0 : it->second;
  }
};

const SongClock& Clock44100() {
  static const SongClock clock(44100);
  return clock;
}

struct Wait {
  int position;
  double scene_end;  // the scene before the wait
  double ready;      // when the sequence is ready to wait: after the fade, if one follows
  double target;     // when the song is written to reach the position
};

const Wait kWaits[] = {
    {2, show::kTitleEnd, show::kTitleFadeEnd, show::kPosition2},
    {4, show::kPlaneEnd, show::kPlaneEnd, show::kPosition4},
    {6, show::kMirrorEnd, show::kMirrorEnd, show::kPosition6},
    {8, show::kZoomEnd, show::kZoomFadeEnd, show::kPosition8},
};

TEST(Soundtrack, WaitedForPositionsBeginJustAfterTheirScenesEnd) {
  const SongClock& clock = Clock44100();
  ASSERT_GT(clock.orders_played, 8);
  for (const Wait& w : kWaits) {
    const double start = clock.order_start[w.position];
    EXPECT_GE(start, w.ready + 0.1) << "position " << w.position << " would be passed before the wait";
    EXPECT_LE(start, w.scene_end + 1.0) << "position " << w.position << " keeps the screen waiting";
    EXPECT_NEAR(start, w.target, 0.001) << "position " << w.position;
  }
}

TEST(Soundtrack, ScenesEndWhereTheirTicksSay) {
  // The scene ends follow from the ticks in which the positions begin; this checks that the
  // song still starts them in those ticks and that the figures agree with the frame counts.
  const SongClock& clock = Clock44100();
  ASSERT_GT(clock.orders_played, 8);
  struct Case {
    const char* what;
    int position;
    int tick;
    int ticks_to_end;
    double end;
  };
  const Case cases[] = {
      {"plane: 3 s of picture, 255 frames", 2, show::kPosition2Tick, 55 + 255, show::kPlaneEnd},
      {"zoom: 286 frames", 6, show::kPosition6Tick, 1 + 285, show::kZoomEnd},
      {"greetings: 571 frames", 8, show::kPosition8Tick, 571, show::kGreetingsEnd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(clock.order_start[c.position] / kTick), c.tick) << c.what;
    EXPECT_NEAR((c.tick + c.ticks_to_end) * kTick, c.end, 0.001) << c.what;
  }
  EXPECT_NEAR(310 * kTick, show::kTitleEnd, 0.001);
}

TEST(Soundtrack, LaterSectionsBeginWithTheirScenes) {
  // Nothing waits after position 8: each section is written to begin up to a quarter of a
  // second before its scene, never noticeably after it.
  const SongClock& clock = Clock44100();
  struct Case {
    const char* what;
    int bar;
    double scene;
  };
  const Case cases[] = {
      {"flight", show::kFlightBar, show::kGreetingsEnd},
      {"warp", show::kWarpBar, show::kVoxelEnd},
      {"credits", show::kCreditsBar, show::kWarpEnd},
      {"finale, the logo", show::kFinaleBar, show::kFinaleLogo},
      {"first burst", show::kBurstBars[0], show::kFinaleBursts[0]},
      {"second burst", show::kBurstBars[1], show::kFinaleBursts[1]},
      {"third burst", show::kBurstBars[2], show::kFinaleBursts[2]},
  };
  for (const Case& c : cases) {
    const double start = clock.Bar(c.bar);
    ASSERT_GE(start, 0.0) << c.what;
    EXPECT_GE(start, c.scene - 0.25) << c.what;
    EXPECT_LE(start, c.scene + 0.05) << c.what;
  }
}

TEST(Soundtrack, SongOutlastsTheFinaleAndEndsOnItsLastOrder) {
  const SongClock& clock = Clock44100();
  EXPECT_GT(clock.end, show::kFinaleEnd + 0.5);
  // The song's ending is written to have died away when the show ends, not to be cut off.
  EXPECT_LT(clock.ending_rms_db, -50.0) << "the last 100 ms of the show";
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module(ctx, kModule.c_str()), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  int played = 0;
  for (int i = 0; i < mi.mod->len; ++i) played += mi.mod->xxo[i] < mi.mod->pat;
  EXPECT_EQ(clock.orders_played, played) << "every order is played once, in order";
  // libxmp's own scan of the song does not truncate the ticks, so it comes out a little longer.
  EXPECT_NEAR(mi.seq_data[0].duration / 1000.0, clock.end, 0.25);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

TEST(Soundtrack, WaitsHoldAtEveryMixingRateOfTheSetUpScreens) {
  // libxmp truncates the samples of a tick, so the song runs a little faster at low rates.
  for (int rate : {11025, 22050, 32000, 48000}) {
    const SongClock clock(rate);
    ASSERT_GT(clock.orders_played, 8) << rate;
    for (const Wait& w : kWaits) {
      const double start = clock.order_start[w.position];
      EXPECT_GE(start, w.ready + 0.1) << "position " << w.position << " at " << rate << " Hz";
      EXPECT_LE(start, w.scene_end + 1.0) << "position " << w.position << " at " << rate << " Hz";
    }
    EXPECT_GT(clock.end, show::kFinaleEnd) << rate;
  }
}

std::vector<char> ReadModule() {
  std::ifstream in(kModule, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned U16(const std::vector<char>& b, std::size_t at) {
  return static_cast<unsigned char>(b.at(at)) | (static_cast<unsigned char>(b.at(at + 1)) << 8);
}

TEST(Soundtrack, StaysWithinScreamTracker3Limits) {
  const std::vector<char> b = ReadModule();
  ASSERT_GE(b.size(), 96u);
  int channels = 0;
  for (int ch = 0; ch < 32; ++ch) channels += static_cast<unsigned char>(b[64 + ch]) < 16;
  EXPECT_GE(channels, 1);
  EXPECT_LE(channels, 16);
  const unsigned orders = U16(b, 32), samples = U16(b, 34);
  for (unsigned s = 0; s < samples; ++s) {
    const std::size_t h = 16u * U16(b, 96 + orders + 2 * s);
    const unsigned long length = U16(b, h + 16) | (static_cast<unsigned long>(U16(b, h + 18)) << 16);
    const bool sixteen = b.at(h + 31) & 4;
    EXPECT_LE(length * (sixteen ? 2 : 1), 64000u) << "sample " << s << " is longer than the tracker keeps";
    const unsigned c2spd = U16(b, h + 32);
    EXPECT_EQ(U16(b, h + 34), 0u) << "sample " << s << ": C2Spd above 65535";
    EXPECT_GE(c2spd, 8363u / 2) << "sample " << s;
  }
}

std::string Metadata(openmpt_module* m, const char* key) {
  const char* v = openmpt_module_get_metadata(m, key);
  std::string s = v ? v : "";
  openmpt_free_string(v);
  return s;
}

TEST(Soundtrack, LibopenmptReadsTheSameScreamTracker320Module) {
  const std::vector<char> bytes = ReadModule();
  ASSERT_FALSE(bytes.empty());
  int error = 0;
  const char* message = nullptr;
  openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                         nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                         &message, nullptr);
  ASSERT_NE(m, nullptr) << "error " << error << ": " << (message ? message : "");
  openmpt_free_string(message);
  EXPECT_EQ(Metadata(m, "type"), "s3m");
  EXPECT_EQ(Metadata(m, "tracker").rfind("Scream Tracker 3.20", 0), 0u) << Metadata(m, "tracker");
  EXPECT_EQ(Metadata(m, "warnings"), "");
  EXPECT_NEAR(openmpt_module_get_duration_seconds(m), Clock44100().end, 1.0);

  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module(ctx, kModule.c_str()), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  std::vector<int> xmp_orders, openmpt_orders;
  for (int i = 0; i < mi.mod->len; ++i)
    if (mi.mod->xxo[i] < mi.mod->pat) xmp_orders.push_back(mi.mod->xxo[i]);
  for (int i = 0; i < openmpt_module_get_num_orders(m); ++i) openmpt_orders.push_back(openmpt_module_get_order_pattern(m, i));
  EXPECT_EQ(openmpt_orders, xmp_orders);
  EXPECT_EQ(openmpt_module_get_num_channels(m), mi.mod->chn);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  openmpt_module_destroy(m);
}

// ---- The show itself, once its scenes run: from a headless run's trace.

struct TraceTimes {
  std::map<std::string, double> begin, end;
  std::map<int, std::pair<double, int>> position;  // pos: (time, row)
};

TraceTimes ReadTrace(const std::string& path) {
  TraceTimes t;
  const std::regex scene("\"t\":([0-9.]+),(?:\"show\":[0-9.]+,)?\"event\":\"scene\",\"name\":\"(\\w+)\",\"phase\":\"(\\w+)\"");
  const std::regex position("\"t\":([0-9.]+),(?:\"show\":[0-9.]+,)?\"event\":\"position\",\"pos\":(\\d+),\"row\":(\\d+)");
  for (const std::string& line : test::ReadLines(path)) {
    std::smatch m;
    if (std::regex_search(line, m, scene)) (m[3] == "begin" ? t.begin : t.end)[m[2]] = std::stod(m[1]);
    if (std::regex_search(line, m, position)) t.position[std::stoi(m[2])] = {std::stod(m[1]), std::stoi(m[3])};
  }
  return t;
}

TEST(Soundtrack, TheShowMeetsEveryPositionItWaitsFor) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, "--headless --seed 1 --time-of-day 12:00:00 --trace t.json");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const TraceTimes t = ReadTrace(dir.File("t.json"));
  struct Case {
    const char* scene;
    int position;
    double expected_end;
  };
  const Case cases[] = {{"RunTitle", 2, show::kTitleEnd},
                        {"RunPlane", 4, show::kPlaneEnd},
                        {"RunMirror", 6, show::kMirrorEnd},
                        {"RunZoom", 8, show::kZoomEnd}};
  for (const Case& c : cases) {
    ASSERT_TRUE(t.begin.count(c.scene) && t.end.count(c.scene) && t.position.count(c.position)) << c.scene;
    const auto [when, row] = t.position.at(c.position);
    EXPECT_EQ(row, 0) << c.scene << " ends after position " << c.position << " began";
    EXPECT_GE(when - t.end.at(c.scene), 0.1) << c.scene;
    EXPECT_LE(when - t.end.at(c.scene), 1.0) << c.scene;
    EXPECT_NEAR(t.end.at(c.scene), c.expected_end, kTick) << c.scene << " no longer ends where the song expects";
  }
  // After position 8 nothing waits: the times add up from scene to scene.
  const char* later[] = {"RunGreetings", "RunVoxel", "RunWarp", "RunCredits", "RunFinale"};
  const double ends[] = {show::kGreetingsEnd, show::kVoxelEnd, show::kWarpEnd, show::kCreditsEnd, show::kFinaleEnd};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(t.end.count(later[i])) << later[i];
    EXPECT_NEAR(t.end.at(later[i]), ends[i], kTick) << later[i] << " no longer ends where the song expects";
  }
}

}  // namespace
