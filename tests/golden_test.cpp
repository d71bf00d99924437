// The whole show against the golden digests committed in tests/golden: every display frame
// and every sample of the runs with seeds 1 and 7 as they were when the table was made
// (scripts/golden-digests makes it again, for a change meant to change the show).
#include <gtest/gtest.h>

#include "golden/show_digest.h"
#include "harness.h"
#include "scene_capture.h"

namespace {

TEST(Golden, EveryFrameAndSampleOfTheShowAsCommitted) {
  std::vector<golden::ShowDigest> want;
  std::string error;
  ASSERT_TRUE(golden::ParseGolden(test::ReadFile(MOLTRA_TESTS_DIR "/golden/show.txt"),
                                  test::ReadFile(MOLTRA_TESTS_DIR "/golden/checks.txt"), &want, &error))
      << error;
  test::InDataDir data;
  for (uint32_t seed : golden::kSeeds) {
    const golden::ShowDigest run = golden::DigestShow(seed);
    const golden::ShowDigest* golden_run = nullptr;
    for (const golden::ShowDigest& g : want) golden_run = g.seed == seed ? &g : golden_run;
    ASSERT_NE(golden_run, nullptr) << "seed " << seed << " is not in tests/golden/show.txt";
    EXPECT_EQ(run.exit_code, 0);
    const std::string differences = golden::Differences(*golden_run, run);
    EXPECT_TRUE(differences.empty()) << differences
                                     << "(for a change meant to change the show, scripts/golden-digests makes the "
                                        "table again)";
  }
}

}  // namespace
