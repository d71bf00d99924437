// Where the program finds moltra.dat and vexa.s3m: beside itself, in the data
// folder of an installation (../share/moltra), in the current folder, or where
// --data says; and what it says, before anything else, when they are nowhere.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kQuickRun = "--headless --seed 1 --time-of-day 12:00:00 --keys esc@1";

// An installation of a copy of the program: root/bin/moltra, root/share/moltra,
// and an empty folder to run it from.
struct Installation {
  test::DataDir root;  // holds the data files, moved to where each case puts them
  std::string program = root.File("bin/moltra");
  std::string share = root.File("share/moltra");
  std::string elsewhere = root.File("elsewhere");

  Installation() {
    for (const std::string& folder : {root.File("bin"), share, elsewhere}) fs::create_directories(folder);
    fs::copy_file(MOLTRA_BINARY, program);
  }
  void Put(const std::string& name, const std::string& folder) const {
    fs::copy_file(root.File(name), folder + "/" + name);
  }
  test::ProcessResult Run(const std::string& args) const {
    return test::RunProgramIn(program, elsewhere, args, root.path);
  }
};

TEST(DataFiles, AreFoundInTheInstalledDataFolderFromAnyFolder) {
  Installation in;
  in.Put("moltra.dat", in.share);
  in.Put("vexa.s3m", in.share);
  test::ProcessResult r = test::RunProgramIn(in.program, "/", kQuickRun, in.root.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\n");  // Esc's empty line
}

TEST(DataFiles, BesideTheProgramComeFirstAndTheCurrentFolderLast) {
  Installation in;
  for (const char* name : {"moltra.dat", "vexa.s3m"}) {
    in.Put(name, in.root.File("bin"));
    in.Put(name, in.share);
    in.Put(name, in.elsewhere);
  }
  // A data file cut short in a place shows that place was the one read.
  fs::resize_file(in.root.File("bin/moltra.dat"), 100);
  EXPECT_EQ(in.Run(kQuickRun).exit_code, 100);
  fs::remove(in.root.File("bin/vexa.s3m"));  // a place counts only with both files
  fs::resize_file(in.share + "/moltra.dat", 100);
  EXPECT_EQ(in.Run(kQuickRun).exit_code, 100);
  fs::remove(in.share + "/moltra.dat");
  EXPECT_EQ(in.Run(kQuickRun).exit_code, 0);
  fs::resize_file(in.elsewhere + "/moltra.dat", 100);
  EXPECT_EQ(in.Run(kQuickRun).exit_code, 100);
  // --data is the one place looked in.
  EXPECT_EQ(in.Run("--data '" + in.share + "' " + kQuickRun).exit_code, 2);
  in.Put("moltra.dat", in.share);
  EXPECT_EQ(in.Run("--data ../share/moltra " + kQuickRun).exit_code, 0);
}

struct Missing {
  const char* name;
  std::function<void(const Installation&)> spoil;  // the installed data folder, whole before
  int exit_code;                                    // as the show's own ends: 1 no module, 2 no data file
  std::string share_lacks;
};

// Test names show the case by name, not its bytes.
void PrintTo(const Missing& c, std::ostream* os) { *os << c.name; }

class MissingFiles : public testing::TestWithParam<Missing> {};

// Asked for a recording, a trace and a screenshot: the message comes before any
// of them is made, and before the set-up screens.
TEST_P(MissingFiles, AreNamedWithEveryPlaceLookedInBeforeAnythingIsMade) {
  Installation in;
  in.Put("moltra.dat", in.share);
  in.Put("vexa.s3m", in.share);
  GetParam().spoil(in);
  test::ProcessResult r = in.Run("--record show.mp4 --trace t.json --screenshot 1=a.png");
  EXPECT_EQ(r.exit_code, GetParam().exit_code);
  EXPECT_EQ(r.out, "");
  const std::string none = "no moltra.dat and no vexa.s3m";
  EXPECT_EQ(r.err, "moltra: the show's data files moltra.dat and vexa.s3m are not together in any place looked in:\n"
                   "  " + in.root.File("bin") + " (beside the program): " + none + "\n"
                   "  " + in.share + " (the installed data folder): " + GetParam().share_lacks + "\n"
                   "  " + in.elsewhere + " (the current folder): " + none + "\n"
                   "Build them with 'make', install them with 'make install', or name their folder with --data DIR.\n");
  EXPECT_TRUE(fs::is_empty(in.elsewhere));
}

void Remove(const Installation& in, const char* name) { fs::remove(in.share + "/" + name); }

INSTANTIATE_TEST_SUITE_P(
    DataFiles, MissingFiles,
    testing::Values(
        Missing{"Both",
                [](const Installation& in) {
                  Remove(in, "moltra.dat");
                  Remove(in, "vexa.s3m");
                },
                1, "no moltra.dat and no vexa.s3m"},
        Missing{"TheModule", [](const Installation& in) { Remove(in, "vexa.s3m"); }, 1, "no vexa.s3m"},
        Missing{"TheDataFile", [](const Installation& in) { Remove(in, "moltra.dat"); }, 2, "no moltra.dat"},
        Missing{"ALinkToNowhere",
                [](const Installation& in) {
                  Remove(in, "moltra.dat");
                  fs::create_symlink(in.share + "/gone.dat", in.share + "/moltra.dat");
                },
                2, "no moltra.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFiles, AFolderGivenIsTheOnlyPlaceNamed) {
  Installation in;
  test::ProcessResult r = in.Run("--data nowhere");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "moltra: the show's data files moltra.dat and vexa.s3m are not together in the folder given:\n"
                   "  " + in.elsewhere + "/nowhere (--data): no moltra.dat and no vexa.s3m\n"
                   "Build them with 'make', install them with 'make install', or name their folder with --data DIR.\n");
}

}  // namespace
