// The forge's data files: moltra.dat's layout and the invariants the show relies on, vexa.s3m as
// Scream Tracker 3.20 writes a module and as libxmp plays it, and the same bytes on every run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/chunks.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The build supplies this folder as a macro. The tests read from it and send the forge's own
// output to temporary folders.
const fs::path kDataDir = MOLTRA_DATA_DIR;

// A file that cannot be opened gives an empty vector rather than an error, so callers have to
// check the size or emptiness before trusting a comparison.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is read on the first call and kept for the whole run. Tests index it with unchecked [],
// which is why they assert its size first.
const Bytes& Dat() {
  static const Bytes b = ReadAll(kDataDir / "moltra.dat");
  return b;
}

const Bytes& S3m() {
  static const Bytes b = ReadAll(kDataDir / "vexa.s3m");
  return b;
}

// Low byte first: 0x34 0x12 reads as 0x1234. at() throws past the end, so a bad offset taken from
// the file itself fails the test instead of reading stray memory.
unsigned U16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
unsigned long U32(const Bytes& b, std::size_t at) { return U16(b, at) | (static_cast<unsigned long>(U16(b, at + 2)) << 16); }

// ---- moltra.dat

constexpr std::size_t kDatSize = 420383;

TEST(ForgeDat, HasTheShowsSizeAndLeavesTheUnreadStretchZero) {
  ASSERT_EQ(Dat().size(), kDatSize);
  for (std::size_t i = 203511; i < 203511 + 768; ++i) ASSERT_EQ(Dat()[i], 0) << "offset " << i;
}

TEST(ForgeDat, FontMeetsTheGlyphInvariants) {
  ASSERT_EQ(Dat().size(), kDatSize);
  // Byte 1 is the height, byte 2 the pitch, and the 52 widths follow in bytes 3 to 54. The pixels
  // therefore start at 55.
  const unsigned h = Dat()[1], w = Dat()[2];
  EXPECT_GE(h, 1u);
  // 55 header bytes + 52 * 176 pixel bytes + 768 palette bytes = 9975.
  EXPECT_EQ(h * w, 176u) << "the 9975-byte chunk holds the font exactly";
  EXPECT_LE(52 * h * w, 10000u);
  for (unsigned g = 1; g <= 52; ++g) {
    const unsigned width = Dat()[2 + g];
    EXPECT_GE(width, 1u) << "glyph " << g;
    EXPECT_LE(width, w) << "glyph " << g;
    // Every glyph shows something, and nothing outside its width (which would never be drawn).
    const std::size_t glyph = 55 + (g - 1) * h * w;
    int shown = 0;
    for (unsigned r = 0; r < h; ++r)
      for (unsigned c = 0; c < w; ++c) {
        const std::uint8_t px = Dat()[glyph + r * w + c];
        // ADD_FAILURE does not stop the test, so one run reports all stray pixels.
        if (px && c >= width) ADD_FAILURE() << "glyph " << g << " has a pixel at column " << c;
        shown += px != 0;
      }
    EXPECT_GT(shown, 0) << "glyph " << g << " is empty";
  }
}

TEST(ForgeDat, PalettesHoldSixBitComponents) {
  struct Case {
    const char* name;
    std::size_t offset;
  };
  // The font's palette follows its last glyph, at 55 + 9152 = 9207.
  const Case cases[] = {{"font", 55 + 52 * 176}, {"opening", 73975}, {"zoom", 138743}, {"finale", 403615}};
  ASSERT_EQ(Dat().size(), kDatSize);
  for (const Case& c : cases)
    for (std::size_t i = 0; i < 768; ++i)
      ASSERT_LE(Dat()[c.offset + i], 63) << c.name << " palette, byte " << i;
}

TEST(ForgeDat, PointColourStandsOutOnBlackInTheFontPalette) {
  ASSERT_EQ(Dat().size(), kDatSize);
  const std::size_t pal = 55 + 52 * 176;
  // Three bytes per entry, so entry 200 occupies bytes 600 to 602 of the palette.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Dat()[pal + k], 0) << "entry 0 is black";
    EXPECT_GE(Dat()[pal + 3 * 200 + k], 48) << "entry 200 is bright";
  }
}

// ---- vexa.s3m

TEST(ForgeModule, HeaderIsWrittenAsScreamTracker320Does) {
  struct Field {
    const char* what;
    std::size_t offset;
    unsigned expected;
    // Bits outside the mask are ignored; this lets the stereo bit be checked without fixing the
    // volume it shares a byte with.
    unsigned mask;
  };
  const Field fields[] = {
      {"end of title", 28, 0x1A, 0xFF},       {"module type", 29, 16, 0xFF},
      {"tracker version (low)", 40, 0x20, 0xFF}, {"tracker version (high)", 41, 0x13, 0xFF},
      {"unsigned samples", 42, 2, 0xFF},      {"initial speed", 49, 6, 0xFF},
      {"initial tempo", 50, 110, 0xFF},       {"stereo bit of master volume", 51, 0x80, 0x80},
      {"ultra-click removal", 52, 16, 0xFF},  {"default pan table present", 53, 0xFC, 0xFF},
  };
  // Guards the unchecked reads below; the fixed header is 96 bytes long.
  ASSERT_GE(S3m().size(), 96u);
  for (const Field& f : fields) EXPECT_EQ(S3m()[f.offset] & f.mask, f.expected) << f.what;
  EXPECT_EQ(std::string(S3m().begin() + 44, S3m().begin() + 48), "SCRM");
}

struct Layout {
  unsigned orders, instruments, patterns;
  std::size_t instrument_pointers, pattern_pointers, pan_table;
};

// The tables lie back to back after the 96-byte header: one byte per order, then two per pointer.
// With 10 orders and 4 instruments, the instrument pointers start at 106 and the pattern pointers
// at 114.
Layout ReadLayout() {
  Layout l{U16(S3m(), 32), U16(S3m(), 34), U16(S3m(), 36), 0, 0, 0};
  l.instrument_pointers = 96 + l.orders;
  l.pattern_pointers = l.instrument_pointers + 2 * l.instruments;
  l.pan_table = l.pattern_pointers + 2 * l.patterns;
  return l;
}

TEST(ForgeModule, OrderListPlaysPastPosition8WithoutMarkers) {
  const Layout l = ReadLayout();
  EXPECT_EQ(l.orders % 2, 0u) << "the stored order list has an even length";
  unsigned played = 0;
  bool ended = false;
  for (unsigned i = 0; i < l.orders; ++i) {
    const unsigned o = S3m().at(96 + i);
    EXPECT_NE(o, 0xFEu) << "skip marker at order " << i;
    // The loop goes on after the end marker so that what follows is checked too: more 0xFF padding
    // passes, a pattern number fails.
    if (o == 0xFF) {
      ended = true;
      continue;
    }
    EXPECT_FALSE(ended) << "a pattern after the end marker, order " << i;
    EXPECT_LT(o, l.patterns) << "order " << i;
    ++played;
  }
  EXPECT_GT(played, 8u);  // the show waits for position 8; soundtrack_test.cpp checks the length
}

TEST(ForgeModule, PatternsAreSixtyFourRowsWithoutJumpsOrBreaks) {
  const Layout l = ReadLayout();
  for (unsigned p = 0; p < l.patterns; ++p) {
    // Pointers count 16-byte units, so 0x20 means offset 512. The packed length stored there
    // includes its own two bytes, hence the start at + 2 and the end at + length.
    const std::size_t at = 16u * U16(S3m(), l.pattern_pointers + 2 * p);
    const std::size_t end = at + U16(S3m(), at);
    std::size_t i = at + 2;
    int rows = 0;
    while (i < end) {
      // A zero byte ends a row. Otherwise the flag bits tell how many bytes follow: 0x20 adds two,
      // 0x40 one and 0x80 two, so 0xA3 is followed by four.
      const std::uint8_t what = S3m().at(i++);
      if (what == 0) {
        ++rows;
        continue;
      }
      if (what & 0x20) i += 2;
      if (what & 0x40) i += 1;
      if (what & 0x80) {
        // The command is read without advancing; the step of two below passes it and its
        // parameter.
        const std::uint8_t command = S3m().at(i);
        EXPECT_NE(command, 2) << "pattern jump in pattern " << p;
        EXPECT_NE(command, 3) << "pattern break in pattern " << p;
        i += 2;
      }
    }
    // A length that cuts an event short leaves i beyond end, which the loop condition alone would
    // not reveal.
    EXPECT_EQ(i, end) << "pattern " << p << " ends inside an event";
    EXPECT_EQ(rows, 64) << "pattern " << p;
  }
}

TEST(ForgeModule, SamplesAreScrsWithCardAddressesAndSeamlessLoops) {
  const Layout l = ReadLayout();
  ASSERT_GE(l.instruments, 4u);
  for (unsigned s = 0; s < l.instruments; ++s) {
    const std::size_t h = 16u * U16(S3m(), l.instrument_pointers + 2 * s);
    // The header is 80 bytes with its tag in the last four; this check covers the unchecked reads
    // below.
    ASSERT_LE(h + 80, S3m().size());
    EXPECT_EQ(std::string(S3m().begin() + h + 76, S3m().begin() + h + 80), "SCRS") << "sample " << s;
    EXPECT_EQ(S3m()[h], 1) << "sample " << s << " is a digital sample";
    EXPECT_NE(U16(S3m(), h + 40), 0u) << "sample " << s << " has a sound card address";
    EXPECT_GT(U32(S3m(), h + 32), 0u) << "sample " << s << " C2Spd";
    EXPECT_LE(S3m()[h + 28], 64) << "sample " << s << " volume";
    const unsigned long length = U32(S3m(), h + 16);
    const bool sixteen = S3m()[h + 31] & 4;
    // The 24-bit data pointer keeps its high byte first, then a low-byte-first word, again in
    // 16-byte units: 1 and 0x0002 give 0x10002 * 16 = 0x100020.
    const std::size_t data = 16u * ((static_cast<std::size_t>(S3m()[h + 13]) << 16) | U16(S3m(), h + 14));
    ASSERT_GT(length, 0u);
    // Length counts samples, so 16-bit data takes twice as many bytes.
    ASSERT_LE(data + length * (sixteen ? 2 : 1), S3m().size()) << "sample " << s;
    // Bit 0 marks a looped sample; the remaining checks do not apply without it.
    if (!(S3m()[h + 31] & 1)) continue;
    const unsigned long begin = U32(S3m(), h + 20), end = U32(S3m(), h + 24);
    ASSERT_LT(begin, end) << "sample " << s;
    ASSERT_LE(end, length) << "sample " << s;
    // The seam check reads the sample before the loop start, so begin cannot be 0.
    ASSERT_GT(begin, 0u);
    // Stored unsigned; as signed, in units of full scale.
    auto value = [&](unsigned long i) {
      return sixteen ? (static_cast<int>(U16(S3m(), data + 2 * i)) - 32768) / 32768.0
                     : (static_cast<int>(S3m()[data + i]) - 128) / 128.0;
    };
    // For 8-bit data, a byte of 130 gives 2 / 128 = 0.016 and passes, while 131 gives 0.023 and
    // fails.
    EXPECT_LT(std::abs(value(begin)), 0.02) << "sample " << s << " loops from a zero crossing";
    // The loop jumps from end - 1 back to begin. If end - 1 is close to begin - 1, that jump
    // sounds like the ordinary step into begin.
    EXPECT_LT(std::abs(value(end - 1) - value(begin - 1)), 0.02)
        << "sample " << s << " runs into its loop start as it runs into its loop end";
  }
}

// Members are initialised in declaration order, so ctx has to stay before loaded. The destructor
// also runs when an ASSERT leaves the test early, and releases the module only if loading
// succeeded.
struct XmpModule {
  xmp_context ctx = xmp_create_context();
  int loaded = xmp_load_module(ctx, (kDataDir / "vexa.s3m").c_str());
  ~XmpModule() {
    if (loaded == 0) xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
};

TEST(ForgeModule, LibxmpLoadsItAsScreamTracker320AtSpeed6Tempo110) {
  XmpModule m;
  ASSERT_EQ(m.loaded, 0);
  xmp_module_info mi;
  xmp_get_module_info(m.ctx, &mi);
  EXPECT_GT(mi.mod->len, 8);
  EXPECT_EQ(mi.mod->spd, 6);
  EXPECT_EQ(mi.mod->bpm, 110);
  EXPECT_NE(std::string(mi.mod->type).find("Scream Tracker 3.20"), std::string::npos) << mi.mod->type;
  // The pace changes from section to section; soundtrack_test.cpp checks it against the show.
}

TEST(ForgeModule, EveryOrderIsAudibleAndNothingClips) {
  XmpModule m;
  ASSERT_EQ(m.loaded, 0);
  // Format 0 means signed 16-bit stereo, which the cast of the buffer below relies on.
  ASSERT_EQ(xmp_start_player(m.ctx, 44100, 0), 0);
  std::vector<double> energy, frames;
  int peak = 0;
  xmp_frame_info fi;
  for (;;) {
    ASSERT_EQ(xmp_play_frame(m.ctx), 0);
    xmp_get_frame_info(m.ctx, &fi);
    // Leaving before the sums are updated keeps the first frame of the repeat out of the totals.
    if (fi.loop_count > 0) break;
    if (fi.pos >= static_cast<int>(energy.size())) {
      energy.resize(fi.pos + 1, 0.0);
      frames.resize(fi.pos + 1, 0.0);
    }
    const auto* s = static_cast<const std::int16_t*>(fi.buffer);
    // buffer_size is in bytes; half of it is the number of samples, both channels counted.
    for (int i = 0; i < fi.buffer_size / 2; ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      energy[fi.pos] += static_cast<double>(s[i]) * s[i];
    }
    frames[fi.pos] += fi.buffer_size / 2;
  }
  xmp_end_player(m.ctx);
  // -1 dB puts the limit at a peak of about 29204 out of 32768.
  EXPECT_LT(20 * std::log10(peak / 32768.0), -1.0) << "peak sample " << peak;
  ASSERT_GT(energy.size(), 8u);
  for (std::size_t p = 0; p < energy.size(); ++p) {
    // Energy is already squared, so the factor is 10, not 20; -30 dB is an RMS of about 1036. A
    // position that was passed over has 0 / 0 here, and the resulting NaN fails the comparison.
    const double rms_db = 10 * std::log10(energy[p] / frames[p] / (32768.0 * 32768.0));
    EXPECT_GT(rms_db, -30.0) << "order " << p << " is nearly silent";
  }
}

// ---- running the forge

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "forge_test.XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so path is set from t only afterwards.
    if (!mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder");
    path = t;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Single quotes make the shell take spaces and symbols literally. The text must not contain a
// single quote, since none is escaped.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  q += s;
  q += '\'';
  return q;
}

// Runs the forge with the given argument line (already quoted); returns its exit status and
// leaves what it wrote to standard error in `err`.
int RunForge(const std::string& args, const fs::path& err) {
#ifdef FORGE_BINARY
  std::string cmd = Quoted(FORGE_BINARY);
  cmd += ' ';
  cmd += args;
  // Standard error is redirected last, so args can carry a redirection of standard output. The
  // folder of err must already exist.
  cmd += " 2>";
  cmd += Quoted(err.string());
  const int status = std::system(cmd.c_str());
  // system() returns a wait status, not the exit code; a forge ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  (void)args;
  (void)err;
  return -1;
#endif
}

TEST(Forge, WritesTheSameBytesOnEveryRun) {
#ifndef FORGE_BINARY
  // The skip returns from the test here, before RunForge's -1 could count as a failure.
  GTEST_SKIP() << "FORGE_BINARY is not defined for this test program";
#endif
  TempDir a, b;
  ASSERT_EQ(RunForge(Quoted(a.path.string()), a.path / "err"), 0);
  ASSERT_EQ(RunForge(Quoted(b.path.string()), b.path / "err"), 0);
  for (const char* name : {"moltra.dat", "vexa.s3m"}) {
    const Bytes first = ReadAll(a.path / name), second = ReadAll(b.path / name);
    // Two missing files would both read as empty and compare equal.
    ASSERT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == second) << name << " differs between two runs";
    EXPECT_TRUE(first == ReadAll(kDataDir / name)) << name << " differs from the build's copy";
  }
}

TEST(Forge, PrintsTheChunkTableThatLaysOutTheFile) {
#ifndef FORGE_BINARY
  GTEST_SKIP() << "FORGE_BINARY is not defined for this test program";
#endif
  TempDir d;
  // The > stands outside the quotes so that the shell acts on it.
  ASSERT_EQ(RunForge("--chunks >" + Quoted((d.path / "table").string()), d.path / "err"), 0);
  std::ifstream table(d.path / "table");
  std::string name;
  uint32_t offset = 0, size = 0, end = 0;
  size_t n = 0;
  // Reading stops at the end or at the first malformed entry; the count after the loop catches a
  // table cut short.
  while (table >> name >> offset >> size) {
    ASSERT_LT(n, show::kChunks.size());
    EXPECT_EQ(name, show::kChunks[n].name);
    // end starts at 0, so the first chunk must too; a first chunk of 9975 bytes puts the second at
    // 9975.
    EXPECT_EQ(offset, end) << name << " does not start where the chunk before it ends";
    EXPECT_EQ(size, show::kChunks[n].size) << name;
    end = offset + size;
    ++n;
  }
  EXPECT_EQ(n, show::kChunks.size());
  EXPECT_EQ(end, ReadAll(kDataDir / "moltra.dat").size());
}

TEST(Forge, FailsWithAMessageWhenItCannotWrite) {
#ifndef FORGE_BINARY
  GTEST_SKIP() << "FORGE_BINARY is not defined for this test program";
#endif
  TempDir d;
  { std::ofstream(d.path / "plain_file") << "x"; }
  struct Case {
    const char* what;
    std::string args;
  };
  const Case cases[] = {
      {"missing folder", Quoted((d.path / "missing").string())},
      {"a file, not a folder", Quoted((d.path / "plain_file").string())},
      {"no folder given", ""},
  };
  for (const Case& c : cases) {
    // Each run truncates this file, so a message from an earlier case cannot pass for a later one.
    const fs::path err = d.path / "err";
    EXPECT_NE(RunForge(c.args, err), 0) << c.what;
    EXPECT_GT(fs::file_size(err), 0u) << c.what << ": no message";
  }
  // The forge has to refuse a missing folder, not create it.
  EXPECT_FALSE(fs::exists(d.path / "missing"));
}

}  // namespace
