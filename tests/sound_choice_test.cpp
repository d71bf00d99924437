// The sound set-up: skipped when recording or asked to (--no-setup), so that the
// show starts at once; the choice the screens confirmed remembered for the next run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "harness.h"

namespace {

const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00 --keys esc@20";

// On a terminal the screens would come first; these runs go straight to the show,
// whose machine time is then the same as without a terminal.
TEST(SoundChoice, RecordingAndNoSetupShowNoScreens) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --trace plain.json").exit_code, 0);
  for (const char* options : {"--record show.mkv --size 320x240", "--no-setup"}) {
    SCOPED_TRACE(options);
    test::ChildProcess child(dir.path, kFixedRun + " --trace t.json " + options, true);
    const test::ChildEnd end = child.Wait();
    EXPECT_EQ(end.code, 0) << end.output;
    EXPECT_EQ(end.output.find("Select Sound Card"), std::string::npos) << end.output;
    EXPECT_EQ(test::ReadFile(dir.File("t.json")), test::ReadFile(dir.File("plain.json")));
  }
}

}  // namespace

#include "host/cli/sound_settings.h"
#include "host/core/options.h"
#include "kit/player.h"
#include "kit/settings.h"
#include "pc/host.h"

namespace {

// The settings folder of a run: XDG_CONFIG_HOME pointing into a scratch folder.
struct ConfigHome {
  test::DataDir dir;
  std::string saved;
  bool had;
  ConfigHome() {
    const char* v = std::getenv("XDG_CONFIG_HOME");
    had = v != nullptr;
    saved = v ? v : "";
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
  }
  ~ConfigHome() {
    if (had) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    pc::Host() = pc::HostHooks{};
  }
};

// A host with two outputs; the kit's detection as PlayerSetDefaults makes it.
kit::KitSettings Detected(const Options& options, std::vector<std::string> outputs) {
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  host.sound.outputs = [outputs] { return outputs; };
  InstallSoundSettings(options, &host.sound);
  kit::PlayerSetDefaults();
  return kit::Settings();
}

TEST(SoundChoice, TheConfirmedChoiceIsWhereTheNextRunStarts) {
  ConfigHome home;
  EXPECT_EQ(SoundSettingsPath(), home.dir.path + "/moltra/sound.conf");
  Options options;
  kit::KitSettings first = Detected(options, {"Speakers", "Headphones"});
  EXPECT_EQ(first.card, 0);  // nothing remembered: the default output
  pc::Host().sound.confirmed({"Headphones", {22050, 1, 8}});

  kit::KitSettings next = Detected(options, {"Speakers", "Headphones"});
  EXPECT_EQ(next.card, 1);
  EXPECT_EQ(next.mixing_rate_hz, 22050);
  EXPECT_EQ(next.output_mode, kit::OutputMode::kMono8);

  // Gone: the default output, with the rest as remembered.
  testing::internal::CaptureStderr();
  kit::KitSettings gone = Detected(options, {"Speakers"});
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gone.card, 0);
  EXPECT_EQ(gone.mixing_rate_hz, 22050);
  EXPECT_NE(note.find("'Headphones' remembered in " + SoundSettingsPath() + " is not there now"), std::string::npos)
      << note;

  // --sound takes the output's place; a recording starts from the detected sound.
  options.sound = "none";
  EXPECT_TRUE(kit::IsNoSound(Detected(options, {"Speakers", "Headphones"}).card));
  Options recording;
  recording.record_path = "show.mp4";
  kit::KitSettings recorded = Detected(recording, {"Speakers", "Headphones"});
  EXPECT_EQ(recorded.card, 0);
  EXPECT_EQ(recorded.mixing_rate_hz, kit::kDefaultMixingRate);
}

TEST(SoundChoice, ADamagedSettingsFileIsLeftAsItIsAndNamed) {
  ConfigHome home;
  std::filesystem::create_directories(home.dir.path + "/moltra");
  { std::ofstream(SoundSettingsPath()) << "output=Headphones\nrate_hz=fast\n"; }
  testing::internal::CaptureStderr();
  kit::KitSettings s = Detected(Options{}, {"Speakers", "Headphones"});
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.card, 0);
  EXPECT_NE(note.find(SoundSettingsPath() + ", line 2: 'rate_hz=fast'"), std::string::npos) << note;
  EXPECT_EQ(test::ReadFile(SoundSettingsPath()), "output=Headphones\nrate_hz=fast\n");
}

TEST(SoundChoice, SoundNamesAnOutputTheHostHas) {
  pc::Host() = pc::HostHooks{};
  pc::Host().sound.outputs = [] { return std::vector<std::string>{"Speakers"}; };
  std::string error;
  EXPECT_TRUE(CheckSoundOutput("Speakers", pc::Host().sound, &error));
  EXPECT_TRUE(CheckSoundOutput("none", pc::Host().sound, &error));
  EXPECT_FALSE(CheckSoundOutput("Headphones", pc::Host().sound, &error));
  EXPECT_EQ(error, "--sound: no output named 'Headphones'; the outputs are:\n  Speakers\n  none");
  pc::Host() = pc::HostHooks{};
}

}  // namespace
