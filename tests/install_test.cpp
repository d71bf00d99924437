// The installation: what `make install` puts where, and the installed program
// playing the show from any folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, PutsEachPieceWhereADebianUserExpectsItAndThePlayerFindsItsData) {
  test::DataDir prefix;  // the copies of the data files it starts with are not looked at
  fs::remove(prefix.File("moltra.dat"));
  fs::remove(prefix.File("vexa.s3m"));
  // As make install installs: the program stripped.
  const std::string install = "cmake --install '" MOLTRA_BUILD_DIR "' --strip --prefix '" + prefix.path + "' >'" +
                              prefix.File("install.log") + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << test::ReadFile(prefix.File("install.log"));
  for (const char* file : {"bin/moltra", "share/moltra/moltra.dat", "share/moltra/vexa.s3m",
                           "share/applications/moltra.desktop", "share/man/man1/moltra.1",
                           "share/icons/hicolor/48x48/apps/moltra.png", "share/icons/hicolor/256x256/apps/moltra.png"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix.File(file))) << file;
  }
  const std::string sections = "readelf -S --wide '" + prefix.File("bin/moltra") + "' | grep -q '\\.debug_'";
  EXPECT_NE(std::system(sections.c_str()), 0) << "the installed program keeps its debug symbols";
  EXPECT_EQ(std::system(("desktop-file-validate '" + prefix.File("share/applications/moltra.desktop") + "'").c_str()),
            0);
  // The manual page is the usage, set out: it renders and names the options.
  const std::string man = "MANWIDTH=100 man -l '" + prefix.File("share/man/man1/moltra.1") + "' >'" +
                          prefix.File("man.txt") + "' 2>&1";
  EXPECT_EQ(std::system(man.c_str()), 0);
  EXPECT_NE(test::ReadFile(prefix.File("man.txt")).find("--headless"), std::string::npos);

  test::ProcessResult r = test::RunProgramIn(prefix.File("bin/moltra"), "/",
                                             "--headless --seed 1 --time-of-day 12:00:00 --trace '" +
                                                 prefix.File("t.json") + "'",
                                             prefix.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::ReadLines(prefix.File("t.json")).back(), "{\"t\":173.619193,\"show\":173.619193,\"event\":\"exit\",\"code\":0}");
}

}  // namespace
