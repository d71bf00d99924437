// Clips and contact sheets as processes: a .gif, .webp or .apng of a span holds
// every picture the screen showed in it, each the screenshot of its moment
// enlarged, each as long as it was shown (to the file's unit) and the whole exact;
// read back with FFmpeg and, for GIF and WebP, with Pillow as well. A sheet shows
// its frames evenly over the span, each with its time under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "media_reader.h"
#include "pc/vga.h"

namespace {

const std::string kFixedRun = "--headless --seed 5 --time-of-day 12:00:00";
constexpr pc::MachineNs kMs = 1000000;

// A machine time as the options take it: "m67.900000000".
std::string MachineSeconds(pc::MachineNs t) { return "m" + test::SecondsText(t); }

// What a decoder gives: each frame's picture (0x00RRGGBB) and start, and the end.
struct Clip {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> pictures;
  std::vector<pc::MachineNs> starts;
  pc::MachineNs end = 0;
};

Clip ReadWithFfmpeg(const std::string& path) {
  std::set<int64_t> all;
  for (int64_t i = 0; i < 10000; ++i) all.insert(i);
  const test::Recording r = test::ReadRecording(path, all, false);
  EXPECT_TRUE(r.ok) << r.error;
  Clip clip{r.video.width, r.video.height};
  for (const auto& [index, picture] : r.pictures) clip.pictures.push_back(picture);
  for (double t : r.video.times_s) clip.starts.push_back(static_cast<pc::MachineNs>(t * 1000 + 0.5) * kMs);
  clip.end = static_cast<pc::MachineNs>(r.video.end_s * 1000 + 0.5) * kMs;
  return clip;
}

Clip ReadWithPillow(const std::string& dir, const std::string& name) {
  const test::ProcessResult r =
      test::RunProgramIn("/usr/bin/python3", dir, std::string(MOLTRA_TESTS_DIR) + "/decode_clip.py " + name + " raw",
                         dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Clip clip;
  std::smatch m;
  std::regex_search(r.out, m, std::regex("\"width\": (\\d+), \"height\": (\\d+)"));
  if (m.empty()) {
    ADD_FAILURE() << r.out;
    return clip;
  }
  clip.width = std::stoi(m[1]);
  clip.height = std::stoi(m[2]);
  std::regex_search(r.out, m, std::regex("\"durations\": \\[([0-9, ]*)\\]"));
  const std::string list = m[1];
  pc::MachineNs t = 0;
  const std::regex number("\\d+");
  for (std::sregex_iterator i(list.begin(), list.end(), number), end; i != end; ++i) {
    clip.starts.push_back(t);
    t += std::stoll(i->str()) * kMs;
  }
  clip.end = t;
  const std::string raw = test::ReadFile(dir + "/raw");
  const size_t pixels = static_cast<size_t>(clip.width) * clip.height;
  for (size_t at = 0; at + 3 * pixels <= raw.size(); at += 3 * pixels) {
    std::vector<uint32_t> picture(pixels);
    for (size_t p = 0; p < pixels; ++p) {
      const auto* rgb = reinterpret_cast<const uint8_t*>(raw.data() + at + 3 * p);
      picture[p] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    }
    clip.pictures.push_back(std::move(picture));
  }
  return clip;
}

// A 320x200 screenshot enlarged by whole factors.
std::vector<uint32_t> Enlarged(const std::vector<uint32_t>& shot, int width, int height) {
  std::vector<uint32_t> big(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) big[y * width + x] = shot[(y * 200 / height) * 320 + x * 320 / width];
  }
  return big;
}

struct Shown {
  std::vector<uint32_t> picture;  // enlarged
  pc::MachineNs from;             // since the span's start
};

// Across the end of the zoom and the fade to white after it: pictures 43 to 57 ms
// apart, then the fade's steps, one or two display frames each, then white.
constexpr pc::MachineNs kSpanFrom = 67900 * kMs, kSpanTo = 68600 * kMs;

class ClipOfASpan : public ::testing::TestWithParam<const char*> {
 protected:
  // Records the clip with a screenshot at every display frame's start in the span,
  // and gives the pictures shown: the screenshots, each as it first appeared.
  std::vector<Shown> Record(int width, int height, const std::string& size_option) {
    const int64_t first = pc::RetracesBy(kSpanFrom), last = pc::RetracesBy(kSpanTo);
    span_start_ = pc::RetraceTime(first);
    span_end_ = pc::RetraceTime(last);
    std::string shots;
    for (int64_t n = first; n < last; ++n) {
      shots += " --screenshot " + MachineSeconds(pc::RetraceTime(n)) + "=" + std::to_string(n) + ".png";
    }
    name_ = std::string("clip.") + GetParam();
    const test::ProcessResult run = test::RunMoltra(dir_.path, kFixedRun + " --start " + MachineSeconds(kSpanFrom) +
                                                                   " --end " + MachineSeconds(kSpanTo) + size_option +
                                                                   " --record " + name_ + shots);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<Shown> shown;
    for (int64_t n = first; n < last; ++n) {
      int w = 0, h = 0;
      const std::vector<uint32_t> shot = test::ReadPngRgb(dir_.File(std::to_string(n) + ".png"), &w, &h);
      EXPECT_EQ(w, 320);
      std::vector<uint32_t> big = Enlarged(shot, width, height);
      if (shown.empty() || shown.back().picture != big) shown.push_back({std::move(big), pc::RetraceTime(n) - span_start_});
    }
    return shown;
  }

  // Frame for frame the pictures shown, each from its moment to the file's unit
  // (so each lasts as long to twice that), and the whole to the unit.
  void ExpectShown(const Clip& clip, const std::vector<Shown>& shown, pc::MachineNs unit, const char* decoder) {
    SCOPED_TRACE(decoder);
    ASSERT_EQ(clip.pictures.size(), shown.size());
    ASSERT_EQ(clip.starts.size(), shown.size());
    for (size_t k = 0; k < shown.size(); ++k) {
      size_t differ = 0, first = 0;
      for (size_t p = 0; p < clip.pictures[k].size() && p < shown[k].picture.size(); ++p) {
        if (clip.pictures[k][p] != shown[k].picture[p] && differ++ == 0) first = p;
      }
      EXPECT_TRUE(clip.pictures[k] == shown[k].picture)
          << "frame " << k << ": " << differ << " pixels differ, the first at " << first << ": " << std::hex
          << clip.pictures[k][first] << " for " << shown[k].picture[first] << std::dec;
      EXPECT_LE(std::abs(clip.starts[k] - shown[k].from), unit / 2) << "frame " << k;
      const pc::MachineNs next = k + 1 < shown.size() ? shown[k + 1].from : span_end_ - span_start_;
      const pc::MachineNs clip_next = k + 1 < shown.size() ? clip.starts[k + 1] : clip.end;
      EXPECT_LE(std::abs((clip_next - clip.starts[k]) - (next - shown[k].from)), unit) << "frame " << k;
    }
    EXPECT_LE(std::abs(clip.end - (span_end_ - span_start_)), unit / 2);
  }

  test::DataDir dir_;
  std::string name_;
  pc::MachineNs span_start_ = 0, span_end_ = 0;
};

TEST_P(ClipOfASpan, HoldsEveryPictureShownForItsTime) {
  // At the default sizes: a GIF 320x200, the others 640x400.
  const bool gif = std::string(GetParam()) == "gif";
  const std::vector<Shown> shown = gif ? Record(320, 200, "") : Record(640, 400, "");
  // The fade's steps are there, each a picture of its own: 64 steps of the DAC
  // over 115 ms, about 8 display frames.
  int short_frames = 0;
  for (size_t k = 1; k + 1 < shown.size(); ++k) short_frames += shown[k + 1].from - shown[k].from < 30 * kMs;
  EXPECT_GE(short_frames, 7);
  const std::string format = GetParam();
  const pc::MachineNs unit = gif ? 10 * kMs : kMs;
  if (format != "webp") ExpectShown(ReadWithFfmpeg(dir_.File(name_)), shown, unit, "FFmpeg");
  // FFmpeg 5 reads no animated WebP.
  if (format != "apng") ExpectShown(ReadWithPillow(dir_.path, name_), shown, unit, "Pillow");
}

INSTANTIATE_TEST_SUITE_P(Formats, ClipOfASpan, ::testing::Values("gif", "webp", "apng"));

// Each GIF frame whose colours differ from the first's carries its own table: the
// fade's steps and the white after it.
TEST(ClipFiles, AGifWritesALocalColourTableWhereThePaletteChanged) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --start m67.9 --end m68.6 --record fade.gif").exit_code, 0);
  const test::ProcessResult r = test::RunProgramIn(
      "/usr/bin/python3", dir.path, std::string(MOLTRA_TESTS_DIR) + "/decode_clip.py fade.gif raw", dir.path);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("\"local_tables\": (\\d+)"))) << r.out;
  EXPECT_GE(std::stoi(m[1]), 7);  // the fade: about 8 display frames
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("\"loop\": (\\d+)"))) << r.out;
  EXPECT_EQ(m[1], "0");  // over and over
}

TEST(ClipFiles, SizesAreWholeEnlargementsOfThePicture) {
  test::DataDir dir;
  const test::ProcessResult big =
      test::RunMoltra(dir.path, kFixedRun + " --start m60 --end m60.5 --size 1600x1200 --record big.apng");
  ASSERT_EQ(big.exit_code, 0) << big.err;
  const Clip clip = ReadWithFfmpeg(dir.File("big.apng"));
  EXPECT_EQ(clip.width, 1600);
  EXPECT_EQ(clip.height, 1200);
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"--size 640x480 --record a.gif", "is not the 320x200 picture enlarged"},
                        Case{"--size 5120x1600 --record a.webp", "is not the 320x200 picture enlarged"},
                        Case{"--fps 30 --record a.gif", "--fps does not go with a clip"},
                        Case{"--record a.bmp", "does not end in .mp4, .mkv, .gif, .webp or .apng"}}) {
    SCOPED_TRACE(c.args);
    const test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " " + c.args);
    EXPECT_EQ(r.exit_code, 64);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A clip larger than a chat takes is said before it starts, with what it is expected
// to weigh; 10 s of the heaviest scene at the default size is not.
TEST(ClipFiles, OneThatWouldNotFitInTenMegabytesSaysSoFirst) {
  test::DataDir dir;
  const test::ProcessResult big = test::RunMoltra(dir.path, kFixedRun + " --start mirror --end +30 --record big.gif");
  ASSERT_EQ(big.exit_code, 0) << big.err;
  const size_t said = big.err.find("big.gif: about ");
  ASSERT_NE(said, std::string::npos) << big.err;
  EXPECT_NE(big.err.find("MB expected for 30.0 s at 320x200, more than the 10 MB"), std::string::npos) << big.err;
  EXPECT_LT(said, big.err.find("recorded big.gif"));
  const int64_t bytes = static_cast<int64_t>(test::ReadFile(dir.File("big.gif")).size());
  const int64_t expected = std::stoll(big.err.substr(said + 15)) * 1000000;
  EXPECT_LT(std::abs(bytes - expected), bytes / 4) << bytes;
  for (const char* name : {"ten.gif", "ten.webp"}) {
    const test::ProcessResult ten = test::RunMoltra(dir.path, kFixedRun + " --start mirror --end +10 --record " + name);
    EXPECT_EQ(ten.err.find("MB expected"), std::string::npos) << ten.err;
    EXPECT_LT(test::ReadFile(dir.File(name)).size(), 10000000u);
  }
}

// --screenshot SCENE=FILE: the scene's first display frame, as --start takes it; a
// scene the run does not have is said, and the run ends with 1.
TEST(SceneScreenshots, AreTheFirstFrameAfterTheSceneBegins) {
  test::DataDir dir;
  const test::ProcessResult named = test::RunMoltra(
      dir.path, kFixedRun + " --trace t.json --screenshot zoom=zoom.png --screenshot credits=credits.png --end credits");
  ASSERT_EQ(named.exit_code, 0) << named.err;
  std::string shots;
  for (const test::TraceEvent& e : test::ReadTrace(dir.File("t.json"))) {
    if (e.kind != "scene" || e.phase != "begin" || (e.name != "RunZoom" && e.name != "RunCredits")) continue;
    const pc::MachineNs begin = static_cast<pc::MachineNs>(e.t * 1e6 + 0.5) * 1000;
    int64_t n = pc::RetracesBy(begin);
    if (pc::RetraceTime(n) < begin) ++n;
    shots += " --screenshot " + MachineSeconds(pc::RetraceTime(n)) + "=" + e.name + ".png";
  }
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + shots + " --end credits").exit_code, 0);
  EXPECT_EQ(test::ReadFile(dir.File("zoom.png")), test::ReadFile(dir.File("RunZoom.png")));
  EXPECT_EQ(test::ReadFile(dir.File("credits.png")), test::ReadFile(dir.File("RunCredits.png")));
  const test::ProcessResult unknown = test::RunMoltra(dir.path, kFixedRun + " --screenshot nosuch=n.png --end 5");
  EXPECT_EQ(unknown.exit_code, 64);
  EXPECT_NE(unknown.err.find("--screenshot: 'nosuch=n.png': the show has no scene 'nosuch' (title, plane, mirror, zoom, "
                             "greetings, voxel, warp, credits, finale)"),
            std::string::npos)
      << unknown.err;
  // A scene the run ends before is one of the screenshots not taken.
  const test::ProcessResult early = test::RunMoltra(dir.path, kFixedRun + " --screenshot finale=f.png --end 5");
  EXPECT_EQ(early.exit_code, 1);
  EXPECT_NE(early.err.find("screenshots not taken, the run ended first (at 4.994 s): finale=f.png"), std::string::npos)
      << early.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("f.png")));
}

// In the voxel flight each pixel row takes three scan lines and video memory holds
// fewer than 200 rows: a screenshot is the picture shown (the display frame's even
// scan lines, as a 320x200 GIF takes it), equal to the clip's frame of that moment.
TEST(SceneScreenshots, AreThePictureShownInEveryMode) {
  test::DataDir dir;
  const std::string at = MachineSeconds(pc::RetraceTime(pc::RetracesBy(110000 * kMs)));
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --start " + at + " --end +0.1 --record v.gif --screenshot " + at +
                                          "=v.png")
                .exit_code,
            0);
  int w = 0, h = 0;
  const std::vector<uint32_t> shot = test::ReadPngRgb(dir.File("v.png"), &w, &h);
  const Clip clip = ReadWithFfmpeg(dir.File("v.gif"));
  ASSERT_FALSE(clip.pictures.empty());
  EXPECT_TRUE(clip.pictures.front() == shot);
  // The flight's land reaches the bottom of the picture.
  EXPECT_NE(std::count(shot.end() - 320, shot.end(), shot.back()), 320);
}

// A clip that cannot be written whole (a file size limit, as a full disk) is said and
// fails the run; what was written is kept under its partial name and a clip of that
// name from before stays as it was. One in a missing folder is said before the show.
TEST(ClipFiles, OneThatCannotBeWrittenIsSaidAndKeepsAnOldOne) {
  for (const char* ext : {"gif", "webp", "apng"}) {
    SCOPED_TRACE(ext);
    test::DataDir dir;
    const std::string name = std::string("old.") + ext, partial = std::string("old.partial.") + ext;
    std::ofstream(dir.File(name)) << "a clip from before";
    const test::ProcessResult full = test::RunMoltraInShell(
        dir.path, "ulimit -f 100;", kFixedRun + " --start plane --end +5 --record " + name, "");
    EXPECT_EQ(full.exit_code, 1) << full.err;
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find(partial), std::string::npos) << full.err;
    EXPECT_EQ(test::ReadFile(dir.File(name)), "a clip from before");
    EXPECT_TRUE(std::filesystem::exists(dir.File(partial)));

    const test::ProcessResult missing = test::RunMoltra(dir.path, kFixedRun + " --end 5 --record nowhere/x." + ext);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find(std::string("nowhere/x.") + ext + ": cannot write the clip: No such file or directory"),
              std::string::npos)
        << missing.err;
    EXPECT_EQ(missing.out, "") << "the show began";
  }
}

// A run that fails before the show leaves a clip of the same name as it was.
TEST(ClipFiles, ARunThatFailsBeforeTheShowLeavesAnOldClip) {
  test::DataDir dir;
  for (const char* name : {"old.gif", "old.webp", "old.apng"}) {
    std::ofstream(dir.File(name)) << "a clip from before";
    const test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --memory 201 --record " + name);
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_EQ(test::ReadFile(dir.File(name)), "a clip from before");
  }
}

// --end +SECONDS: the span ends that long after its start, at the frame on the screen then.
TEST(ClipFiles, AnEndAfterTheStartGivesThatLength) {
  test::DataDir dir;
  const test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --start m60 --end +2.5 --record two.apng");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const pc::MachineNs start = pc::RetraceTime(pc::RetracesBy(60000 * kMs));
  const pc::MachineNs end = pc::RetraceTime(pc::RetracesBy(start + 2500 * kMs));
  EXPECT_LE(std::abs(ReadWithFfmpeg(dir.File("two.apng")).end - (end - start)), kMs / 2);
}

TEST(ContactSheet, ShowsItsFramesEvenlyOverTheSpanWithTheirTimes) {
  test::DataDir dir;
  const pc::MachineNs start = pc::RetraceTime(pc::RetracesBy(60000 * kMs));
  const pc::MachineNs end = pc::RetraceTime(pc::RetracesBy(66000 * kMs));
  std::string shots;
  std::vector<pc::MachineNs> at;
  for (int i = 0; i < 12; ++i) {
    at.push_back(pc::RetraceTime(pc::RetracesBy(start + (end - start) * i / 12)));
    shots += " --screenshot " + MachineSeconds(at.back()) + "=" + std::to_string(i) + ".png";
  }
  const test::ProcessResult r =
      test::RunMoltra(dir.path, kFixedRun + " --start m60 --end m66 --sheet sheet.png" + shots);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  int width = 0, height = 0;
  const std::vector<uint32_t> sheet = test::ReadPngRgb(dir.File("sheet.png"), &width, &height);
  // Four across and three down, 320x200 each, 8 pixels apart, a caption under each.
  ASSERT_EQ(width, 8 + 4 * 328);
  const int band = (height - 8) / 3;
  ASSERT_GT(band, 200 + 16);
  std::vector<std::vector<uint32_t>> captions;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    int w = 0, h = 0;
    const std::vector<uint32_t> shot = test::ReadPngRgb(dir.File(std::to_string(i) + ".png"), &w, &h);
    ASSERT_EQ(shot.size(), 320u * 200);
    const int left = 8 + (i % 4) * 328, top = 8 + (i / 4) * band;
    int differ = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) differ += sheet[(top + y) * width + left + x] != shot[y * 320 + x];
    }
    EXPECT_EQ(differ, 0);
    // The caption: something written, centred under the picture.
    std::vector<uint32_t> caption;
    int first = 320, last = -1;
    for (int y = top + 200; y < top + band; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t p = sheet[y * width + left + x];
        caption.push_back(p);
        if (p) first = std::min(first, x), last = std::max(last, x);
      }
    }
    ASSERT_GE(last, first);
    EXPECT_LE(std::abs((first + last) / 2 - 160), 2);
    captions.push_back(caption);
  }
  // Times 0.5 s apart read differently.
  for (int i = 1; i < 12; ++i) EXPECT_NE(captions[i], captions[i - 1]) << i;
}

}  // namespace
