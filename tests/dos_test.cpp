// DOS: memory blocks, file reads with DOS error numbers, the exit chain.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "pc/dos_exit.h"
#include "pc/dos_file.h"
#include "pc/dos_memory.h"

namespace {

TEST(DosMemory, BlocksComeFromTheFreeMemoryUntilItRunsOut) {
  test::Bench bench(pc::MachineConfig{.free_memory_kb = 150});
  // Sizes and segments count 16-byte paragraphs, so 4096 asks for 64 KiB.
  uint16_t a = pc::DosAllocate(4096);
  uint16_t b = pc::DosAllocate(4096);
  uint16_t c = pc::DosAllocate(4096);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_EQ(c, 0);  // 3 * 64 KiB > 150 KiB
  // The two big blocks take 128 of the 150 KiB, leaving 22; 625 paragraphs are 10,000 bytes and
  // fit. Blocks lie end to end, so this one starts 2 * 4096 paragraphs after a.
  EXPECT_EQ(pc::DosAllocate(625), a + 8192);  // what is left still serves a small block
  EXPECT_TRUE(pc::DosFree(a));
  EXPECT_FALSE(pc::DosFree(a));
  EXPECT_EQ(pc::DosAllocate(4096), a);  // first fit takes the freed gap
  EXPECT_FALSE(pc::SegmentBlock(0x1234).Valid());
}

TEST(DosMemory, OffsetsWrapInsideTheirBlock) {
  test::Bench bench;
  // Only 10,000 bytes are asked for, yet the block answers to the full range of 16-bit offsets
  // used below.
  pc::Block small = pc::SegmentBlock(pc::DosAllocate(625));
  pc::Block other = pc::SegmentBlock(pc::DosAllocate(4096));
  // The pattern would show a write that ran on past offset 65535 into the next block.
  other.Fill(0, 0xAA, 65536);
  uint16_t offset = 65535;
  small[offset] = 1;
  // The sum is an int, 65536; the cast brings it back to 0.
  small[static_cast<uint16_t>(offset + 1)] = 2;  // wraps to 0
  EXPECT_EQ(small[0], 2);
  // The low byte goes first, so 0x34 lands at 65535 and the high byte 0x12 wraps to 0.
  small.SetWord(65535, 0x1234);
  EXPECT_EQ(small[65535], 0x34);
  EXPECT_EQ(small[0], 0x12);
  EXPECT_EQ(other[0], 0xAA);  // the neighbour is untouched
}

class DosFiles : public ::testing::Test {
 protected:
  std::string dir_ = [] {
    // mkdtemp writes the final name over the X's, so the template must be a writable array.
    char tmpl[] = "/tmp/moltra-dos-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  // TooManyOpenFiles still has its handles open here; POSIX lets open files be removed.
  ~DosFiles() override { std::filesystem::remove_all(dir_); }
  test::Bench bench_;
};

TEST_F(DosFiles, OpenErrorsAreDosErrorNumbers) {
  std::ofstream(dir_ + "/file") << "x";
  mkdir((dir_ + "/dir").c_str(), 0755);
  struct Case {
    std::string name;
    int error;
  };
  // 2 is a missing file, 3 a path whose folder is missing or is itself a file, 5 a folder opened
  // as a file.
  for (const Case& c : {Case{dir_ + "/missing", 2}, Case{dir_ + "/nodir/file", 3}, Case{dir_ + "/file/x", 3},
                        Case{dir_ + "/dir", 5}}) {
    EXPECT_EQ(pc::DosOpenRead(c.name.c_str()).error, c.error) << c.name;
  }
}

TEST_F(DosFiles, ReadsStopShortAtTheEndAndWrapInTheBlock) {
  std::ofstream(dir_ + "/file", std::ios::binary) << "abcdef";
  pc::Block block = pc::SegmentBlock(pc::DosAllocate(4096));
  pc::DosResult open = pc::DosOpenRead((dir_ + "/file").c_str());
  ASSERT_EQ(open.error, 0);
  EXPECT_EQ(pc::DosSeek(open.value, 2).error, 0);
  // From position 2 only "cdef" is left: c and d go to 65534 and 65535, e and f to 0 and 1.
  pc::DosResult r = pc::DosRead(open.value, block, 65534, 100);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 4u);
  EXPECT_EQ(block[65534], 'c');
  EXPECT_EQ(block[1], 'f');
  EXPECT_EQ(pc::DosSeek(open.value, 1000).value, 1000u);  // past the end is no error
  EXPECT_EQ(pc::DosRead(open.value, block, 0, 10).value, 0u);
  EXPECT_EQ(pc::DosClose(open.value).error, 0);
  // The first close gave the handle up, so a second one must fail.
  EXPECT_NE(pc::DosClose(open.value).error, 0);
}

TEST_F(DosFiles, TooManyOpenFiles) {
  std::ofstream(dir_ + "/file") << "x";
  int opened = 0;
  while (pc::DosOpenRead((dir_ + "/file").c_str()).error == 0) ++opened;
  // A DOS program has 20 handles, and the standard devices hold 0 to 4.
  EXPECT_EQ(opened, 15);
  EXPECT_EQ(pc::DosOpenRead((dir_ + "/file").c_str()).error, 4);
}

// With every handle open (5 to 19), the numbers just outside them and the largest are no
// file: each call says "invalid handle" (6) and leaves the open files as they were.
TEST_F(DosFiles, HandlesOutsideTheOpenOnesAreInvalid) {
  std::ofstream(dir_ + "/file") << "x";
  std::vector<uint32_t> open;
  for (pc::DosResult r; (r = pc::DosOpenRead((dir_ + "/file").c_str())).error == 0;) open.push_back(r.value);
  ASSERT_EQ(open.size(), 15u);
  EXPECT_EQ(open.front(), 5u);
  EXPECT_EQ(open.back(), 19u);
  pc::Block block = pc::SegmentBlock(pc::DosAllocate(4096));
  for (uint32_t handle : {0u, 4u, 20u, 21u, 0xFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(pc::DosSeek(handle, 0).error, 6) << handle;
    EXPECT_EQ(pc::DosRead(handle, block, 0, 1).error, 6) << handle;
    EXPECT_EQ(pc::DosClose(handle).error, 6) << handle;
  }
  for (uint32_t handle : open) {
    // Cleared each time, so that an 'x' from the previous handle cannot pass for this one's. Each
    // open has its own position, so each reads the first byte.
    block[0] = 0;
    EXPECT_EQ(pc::DosRead(handle, block, 0, 1).value, 1u) << handle;
    EXPECT_EQ(block[0], 'x') << handle;
    EXPECT_EQ(pc::DosClose(handle).error, 0) << handle;
  }
}

// At namespace scope because the exit hooks capture nothing; it outlives a run, so the test clears
// it first.
std::vector<int> exit_order;

TEST(DosExit, TheChainRunsLastHookedFirstThenTheLinesAfterIt) {
  test::Bench bench;
  exit_order.clear();
  int code = bench.Run([] {
    pc::DosHookExit([] { exit_order.push_back(1); });
    pc::DosHookExit([] {
      exit_order.push_back(2);
      pc::DosReportAtExit(1, "reported while ending");
    });
    // Ending starts with code 5 and its line; hook 2 then runs, adds its own line and changes the
    // code to 1, and hook 1 runs last.
    pc::DosTerminate(5, "after the chain");
  });
  EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
  EXPECT_EQ(code, 1);  // the report made while ending decides the code
  EXPECT_EQ(bench.console, (std::vector<std::string>{"after the chain", "reported while ending"}));
}

TEST(DosExit, AProgramThatReturnsEndsWithZero) {
  test::Bench bench;
  EXPECT_EQ(bench.Run([] {}), 0);
  // A plain return also goes through the exit, which leaves the last event in the trace.
  EXPECT_EQ(bench.trace.back().find("\"event\":\"exit\",\"code\":0") != std::string::npos, true);
}

}  // namespace
