// The golden digests of the whole show, for seeds 1 and 7, run in the current folder
// (which holds the data files):
//   golden_digests --write DIR   writes DIR/show.txt and DIR/checks.txt
//   golden_digests --check DIR   says what first differs from them; exit 1 when anything does
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "show_digest.h"

namespace {

// Opening is what sets the result here: a missing file leaves the stream failed, while an empty
// one still reads as good. `*ok` is only ever lowered, so one flag can be passed through several
// reads and checked once after the last.
std::string Read(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  *ok = *ok && in.good();
  return text.str();
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes what is still buffered, so a write that fails only at the flush shows in the
  // `good()` below.
  out.close();
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "--write") != 0 && std::strcmp(argv[1], "--check") != 0)) {
    std::cerr << "usage: golden_digests --write DIR | --check DIR\n";
    return 64;
  }
  const std::string dir = argv[2];
  std::vector<golden::ShowDigest> runs;
  // Both modes need the fresh digests, so the show runs once for each seed before either file is
  // touched.
  for (uint32_t seed : golden::kSeeds) runs.push_back(golden::DigestShow(seed));
  if (std::strcmp(argv[1], "--write") == 0) {
    // The `||` stops at the first failure: when show.txt cannot be written, checks.txt is not
    // tried.
    if (!Write(dir + "/show.txt", golden::TableText(runs)) || !Write(dir + "/checks.txt", golden::ChecksText(runs))) {
      std::cerr << "golden_digests: cannot write into " << dir << '\n';
      return 1;
    }
    return 0;
  }
  bool ok = true;
  const std::string table = Read(dir + "/show.txt", &ok), checks = Read(dir + "/checks.txt", &ok);
  std::vector<golden::ShowDigest> golden_runs;
  std::string error;
  if (!ok || !golden::ParseGolden(table, checks, &golden_runs, &error)) {
    std::cerr << "golden_digests: " << (ok ? error : "cannot read " + dir + "/show.txt and checks.txt") << '\n';
    return 1;
  }
  std::string differences;
  for (const golden::ShowDigest& run : runs) {
    const golden::ShowDigest* want = nullptr;
    // Keeps the last golden run with this seed; `want` stays null when there is none, which is
    // itself reported as a difference.
    for (const golden::ShowDigest& g : golden_runs) want = g.seed == run.seed ? &g : want;
    differences += want ? golden::Differences(*want, run) : "seed " + std::to_string(run.seed) + ": not in the table\n";
  }
  std::cout << (differences.empty() ? "every frame and sample as in the golden digests\n" : differences);
  return differences.empty() ? 0 : 1;
}
