/*
 * Runs the show on the emulated machine with hooks that hash what it displays and plays, then
 * turns the result to text, reads it back and compares two such results. During a run the hooks
 * reach their shared state through the file's `run` pointer, so one run must end before another
 * begins. Frames are hashed as they are displayed, but samples are only gathered then, and are
 * split among the spans once the program has ended. The text writers and `ParseGolden` must agree
 * on the line formats. The comparison relies on two kinds of evidence, the wide span digests and
 * the one-byte checks.
 */
#include "show_digest.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "control/program.h"
#include "control/show_state.h"
#include "host/core/show_clock.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace golden {
namespace {

// A 64-bit hash of bytes, 8 at a time: each word is multiplied in and rotated, so every
// bit of the input reaches every bit of the result (a plain FNV over words would keep a
// change in a word's high bits out of the low ones). Not for adversaries, only for faults.
struct Hash {
  uint64_t value = 0x9e3779b97f4a7c15ull;
  void Word(uint64_t word) {
    // The value carries over from word to word, so the order of the words counts as well as their
    // contents.
    value += word * 0xc2b2ae3d27d4eb4full;
    value = (value << 31 | value >> 33) * 0x9e3779b185ebca87ull;
  }
  // Each call ends with one word for the length and the leftover bytes, even when nothing is left
  // over, so where one `Add` stops and the next begins is part of the hash.
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      Word(word);
    }
    uint64_t tail = bytes - i;  // the length, so that trailing zeros count
    // The length takes the lowest byte and at most 7 bytes follow it, so all fit in 64 bits. Three
    // bytes 01 02 03 give 3 | 01<<8 | 02<<16 | 03<<24 = 0x03020103.
    for (size_t k = 0; i < bytes; ++i, ++k) tail |= uint64_t{p[i]} << (8 * (k + 1));
    Word(tail);
  }
  // The finished value, its bits mixed once more (so any one byte of it will do as a check).
  uint64_t Final() const {
    // Works on a copy, so taking the finished value leaves the running hash as it was.
    uint64_t v = value;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    return v ^ (v >> 33);
  }
};

// What the viewer sees of a display frame: the mode 13h picture, the DAC as the monitor
// shows it (8 bits a component), the mask on the indices, the pixel row each of the 400
// scan lines shows, and the mode.
uint64_t FrameHash() {
  const pc::VgaState& vga = pc::Vga();
  Hash h;
  // 320 x 200 pixels of one byte each.
  h.Add(vga.memory.data(), 64000);
  std::array<uint8_t, 768> shown;
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = pc::Dac6To8(vga.dac[i]);
  h.Add(shown.data(), shown.size());
  std::array<uint16_t, pc::kScanLines> rows;
  for (int line = 0; line < pc::kScanLines; ++line) rows[line] = static_cast<uint16_t>(pc::ScanLineRow(line));
  h.Add(rows.data(), sizeof rows);
  const uint8_t settings[] = {vga.pel_mask, vga.mode};
  h.Add(settings, sizeof settings);
  return h.Final();
}

// What the hooks gather during one run. `span_starts` runs parallel to the spans in `show`:
// `OpenSpan` adds to both, and `DigestSamples` pairs them by index.
struct Run {
  ShowDigest* show;
  Hash span_frames;
  std::vector<pc::MachineNs> span_starts;  // when each span began
  // All the sound of the run as raw bytes, kept whole because it is divided by time only after the
  // last span is known.
  std::vector<uint8_t> samples;
};
// The run in progress, null outside `DigestShow`. The hooks capture nothing and find their state
// here.
Run* run = nullptr;

// Needs an open span. The hash starts afresh afterwards, so a span's digest depends on its own
// frames alone.
void CloseSpan() {
  Span& span = run->show->spans.back();
  span.frame_digest = run->span_frames.Final();
  run->span_frames = Hash{};
}

// Opening a span closes the one before it, so the spans follow each other without overlap. The
// last has no successor, and `DigestShow` closes it.
void OpenSpan(std::string name, pc::MachineNs at) {
  if (!run->show->spans.empty()) CloseSpan();
  Span span;
  span.name = std::move(name);
  // The next frame to be scanned is the first that can belong to the new span.
  span.first_frame = pc::Vga().frames_scanned + 1;
  run->show->spans.push_back(span);
  run->span_starts.push_back(at);
}

// The sample frames in one block, rounded down: 22050 Hz gives 2205. A rate of 0, when no sound
// was rendered, gives 0, which `DigestSamples` takes as no blocks.
int64_t BlockFrames(const ShowDigest& show) { return show.rate_hz / kBlocksPerSecond; }

// The samples, split at the spans' starts and into blocks, once the run has ended.
void DigestSamples(ShowDigest* show, const std::vector<pc::MachineNs>& starts, const std::vector<uint8_t>& bytes) {
  const int64_t frame_bytes = show->bytes_per_sample_frame;
  // The size of a sample frame stays 0 when no sound arrived; the total is then 0 and each span
  // gets zero samples.
  const int64_t total = frame_bytes ? static_cast<int64_t>(bytes.size()) / frame_bytes : 0;
  for (size_t i = 0; i < show->spans.size(); ++i) {
    // The sample frames before the moment, up to all there are: the last span runs to the end.
    auto before = [&](size_t k) {
      if (k >= starts.size()) return total;
      // Machine time to sample frames, rounded down: 1.5 s at 22050 Hz is 33075. The product is
      // formed in 128 bits so that nanoseconds times the rate cannot overflow before the division.
      return std::min(total, static_cast<int64_t>(static_cast<__int128>(starts[k]) * show->rate_hz / 1000000000));
    };
    Span& span = show->spans[i];
    span.first_sample = before(i);
    // The end is computed just as the next span computes its start, so no sample falls between two
    // spans or into both.
    span.samples = before(i + 1) - span.first_sample;
    Hash h;
    h.Add(bytes.data() + span.first_sample * frame_bytes, static_cast<size_t>(span.samples * frame_bytes));
    span.sample_digest = h.Final();
  }
  const int64_t block = BlockFrames(*show);
  // Blocks count from the first sample of the run and take no notice of spans. The last may be
  // short: 5000 sample frames in blocks of 2205 make 2205, 2205 and 590.
  for (int64_t first = 0; block > 0 && first < total; first += block) {
    Hash h;
    h.Add(bytes.data() + first * frame_bytes, static_cast<size_t>(std::min(block, total - first) * frame_bytes));
    show->block_checks.push_back(static_cast<uint8_t>(h.Final()));
  }
}

std::string Hex(uint64_t v) {
  char text[20];
  // Always 16 digits with leading zeros, so the columns keep their width; `ParseGolden` reads them
  // back in base 16.
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

// When a display frame began, as "show time 21.544 s (machine time 21.545 s)".
std::string FrameWhen(const ShowDigest& show, int64_t frame) {
  const pc::MachineNs machine = pc::RetraceTime(frame);
  char text[96];
  // A frame from before the show began comes out with a negative show time.
  std::snprintf(text, sizeof text, "show time %.3f s (machine time %.3f s)",
                static_cast<double>(machine - show.show_began_ns) / 1e9, static_cast<double>(machine) / 1e9);
  return text;
}

// The ranges are half open, so a span without frames matches nothing. Null when no span holds the
// frame.
const Span* SpanOfFrame(const ShowDigest& show, int64_t frame) {
  for (const Span& s : show.spans) {
    if (frame >= s.first_frame && frame < s.first_frame + s.frames) return &s;
  }
  return nullptr;
}

// A sample past the last span's end is put down to the last span; null only when there are no
// spans.
const Span* SpanOfSample(const ShowDigest& show, int64_t sample) {
  for (const Span& s : show.spans) {
    if (sample >= s.first_sample && sample < s.first_sample + s.samples) return &s;
  }
  return show.spans.empty() ? nullptr : &show.spans.back();
}

std::string FrameDifference(const ShowDigest& want, const ShowDigest& got) {
  const size_t frames = std::min(want.frame_checks.size(), got.frame_checks.size());
  int64_t first = -1;
  for (size_t i = 0; i < frames && first < 0; ++i) {
    // Entry 0 is display frame 1, hence the added one.
    if (want.frame_checks[i] != got.frame_checks[i]) first = static_cast<int64_t>(i) + 1;
  }
  // The first span whose digest differs holds the first frame that differs. A check byte
  // is the same by chance one time in 256: then the frame named is a later one of that
  // span, or, when none of its check bytes differ, the span is all that is known.
  const Span* span = nullptr;
  for (size_t i = 0; i < want.spans.size() && !span; ++i) {
    const Span& w = want.spans[i];
    if (i >= got.spans.size() || got.spans[i].name != w.name || got.spans[i].first_frame != w.first_frame ||
        got.spans[i].frames != w.frames || got.spans[i].frame_digest != w.frame_digest) {
      span = &w;
    }
  }
  // The golden spans all match but the run went on to open more: the first extra one is where they
  // part.
  if (!span && got.spans.size() > want.spans.size()) span = &got.spans[want.spans.size()];
  if (!span && first < 0 && want.frame_checks.size() == got.frame_checks.size()) return "";
  std::ostringstream out;
  // The frame is named only when it lies before the end of the first differing span. If that span
  // is frames 101 to 200 and the first differing check byte is frame 250's, the change began
  // earlier and the check bytes missed it, so the span is reported instead.
  if (first >= 0 && (!span || first < span->first_frame + span->frames)) {
    const Span* in = SpanOfFrame(got, first);
    const std::string name = in ? in->name : "no span";
    // The number within the span counts from 0.
    out << "the first display frame that differs is frame " << first << " (frame "
        << (in ? first - in->first_frame : 0) << " of " << name << ") at " << FrameWhen(got, first);
    const Span* golden_in = SpanOfFrame(want, first);
    // The same frame can fall in another scene when the timing has shifted, so the golden span is
    // named too.
    if (golden_in && golden_in->name != name) out << " (a frame of " << golden_in->name << " in the golden run)";
  } else if (span) {
    out << "the display frames of " << span->name << " differ (from frame " << span->first_frame << ", "
        << span->frames << " frames in the golden run)";
  } else {
    // Here spans and shared check bytes agree, and only the number of frames differs.
    out << "the run has " << got.frame_checks.size() << " display frames, the golden run "
        << want.frame_checks.size();
  }
  return out.str();
}

std::string SampleDifference(const ShowDigest& want, const ShowDigest& got) {
  std::ostringstream out;
  // With another rate or sample size, blocks and sample positions no longer stand for the same
  // moments, so nothing further is compared.
  if (want.rate_hz != got.rate_hz || want.bytes_per_sample_frame != got.bytes_per_sample_frame) {
    out << "the sound is " << got.rate_hz << " Hz with " << got.bytes_per_sample_frame
        << " bytes a sample frame, the golden run's " << want.rate_hz << " Hz with " << want.bytes_per_sample_frame;
    return out.str();
  }
  const size_t blocks = std::min(want.block_checks.size(), got.block_checks.size());
  int64_t first = -1;
  for (size_t i = 0; i < blocks && first < 0; ++i) {
    // Blocks, unlike display frames, are numbered from 0.
    if (want.block_checks[i] != got.block_checks[i]) first = static_cast<int64_t>(i);
  }
  const Span* span = nullptr;
  for (size_t i = 0; i < want.spans.size() && !span; ++i) {
    const Span& w = want.spans[i];
    if (i >= got.spans.size() || got.spans[i].first_sample != w.first_sample || got.spans[i].samples != w.samples ||
        got.spans[i].sample_digest != w.sample_digest) {
      span = &w;
    }
  }
  if (!span && first < 0 && want.block_checks.size() == got.block_checks.size()) return "";
  const int64_t block = BlockFrames(want);
  // A block is placed by its first sample frame: at 22050 Hz block 3 starts at 6615 and is shown
  // as 0.3 s to 0.4 s. As with frames, one beyond the first differing span gives way to that span.
  if (first >= 0 && (!span || first * block < span->first_sample + span->samples)) {
    const Span* in = SpanOfSample(got, first * block);
    char when[64];
    std::snprintf(when, sizeof when, "%.1f s to %.1f s", static_cast<double>(first) / kBlocksPerSecond,
                  static_cast<double>(first + 1) / kBlocksPerSecond);
    out << "the first sample block that differs is block " << first << " (" << when << " of the music, in "
        << (in ? in->name : "no span") << ")";
  } else if (span) {
    out << "the samples of " << span->name << " differ (from sample frame " << span->first_sample << ", "
        << span->samples << " in the golden run)";
  } else {
    out << "the run has " << got.block_checks.size() << " sample blocks, the golden run " << want.block_checks.size();
  }
  return out.str();
}

// Each line begins with the number of its first entry, so with `first` at 1 the lines start at 1,
// 65, 129. `ParseGolden` checks these numbers. An empty list writes no line.
void WriteChecks(std::ostringstream& out, char kind, uint32_t seed, const std::vector<uint8_t>& checks,
                 int64_t first) {
  constexpr size_t kPerLine = 64;
  for (size_t i = 0; i < checks.size(); i += kPerLine) {
    out << kind << ' ' << seed << ' ' << first + static_cast<int64_t>(i) << ' ';
    for (size_t k = i; k < std::min(checks.size(), i + kPerLine); ++k) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", checks[k]);
      out << hex;
    }
    out << '\n';
  }
}

// Finds the show with this seed or adds an empty one, so the lines of a seed may come in any
// order. Adding can move the vector's contents, so a pointer from an earlier call must not be kept
// across one that may add.
ShowDigest* ShowOf(std::vector<ShowDigest>* shows, uint32_t seed) {
  for (ShowDigest& s : *shows) {
    if (s.seed == seed) return &s;
  }
  shows->push_back(ShowDigest{});
  shows->back().seed = seed;
  return &shows->back();
}

}  // namespace

ShowDigest DigestShow(uint32_t seed) {
  ShowDigest show;
  show.seed = seed;
  Run state{&show};
  // Must be set before `OpenSpan` and before any hook can fire, since they all go through it.
  run = &state;
  pc::MachineConfig config;
  config.time_of_day_s = kTimeOfDaySeconds;
  config.random_seed = seed;
  pc::PowerOn(config);
  // The show's state is global; starting from a fresh one keeps the previous seed's run from
  // reaching into this one.
  show::show_state = show::ShowState{};
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  ResetShowClock();
  host.display.video_mode = NoteVideoMode;
  // Comes after power-on, because it reads the count of scanned frames, and before the program
  // runs, because the frame hook writes to the last span and needs one to exist.
  OpenSpan("start", 0);
  host.display.frame = [] {
    const uint64_t frame = FrameHash();
    // The span takes in all 64 bits of the frame's hash, while the check list keeps only the low
    // byte.
    run->span_frames.Word(frame);
    ++run->show->spans.back().frames;
    run->show->frame_checks.push_back(static_cast<uint8_t>(frame));
  };
  host.sound.rendered = [](const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs) {
    run->show->rate_hz = format.rate_hz;
    // Two channels of 16 bits make 4 bytes.
    run->show->bytes_per_sample_frame = format.channels * format.bits / 8;
    const auto* p = static_cast<const uint8_t*>(samples);
    run->samples.insert(run->samples.end(), p, p + bytes);
  };
  host.trace.scene = [](const char* name, bool begin) {
    // The end of a scene opens a span as its beginning does, so whatever is displayed between two
    // scenes is counted apart from both.
    OpenSpan(begin ? std::string(name) : "after " + std::string(name), pc::Now());
  };
  show.exit_code = pc::RunProgram(show::ProgramEntry);
  show.show_began_ns = ShowBegan();
  CloseSpan();
  // The hooks go before `run` is cleared, so none is left that would follow a null pointer.
  host = pc::HostHooks{};
  // Needs the rate and sample size that the sound hook stored, and the starts of all the spans.
  DigestSamples(&show, state.span_starts, state.samples);
  run = nullptr;
  return show;
}

std::string TableText(const std::vector<ShowDigest>& shows) {
  std::ostringstream out;
  out << "# The whole show headless (--no-setup --seed S --time-of-day " << kTimeOfDay << "), span by span:\n"
         "# its display frames (video memory, the DAC as shown, the mask, each scan line's row, the mode)\n"
         "# and the music's sample frames, each as one digest; the machine time (ns) the show began at.\n"
         "# Made by scripts/golden-digests.\n"
         "# seed span first_frame frames frame_digest first_sample samples sample_digest\n";
  for (const ShowDigest& show : shows) {
    out << "exit " << show.seed << ' ' << show.exit_code << '\n';
    out << "sound " << show.seed << ' ' << show.rate_hz << ' ' << show.bytes_per_sample_frame << '\n';
    out << "began " << show.seed << ' ' << show.show_began_ns << '\n';
    for (const Span& s : show.spans) {
      // The name is quoted because it can hold a space, as in "after RunPlane"; the other fields
      // are split at blanks.
      out << show.seed << " \"" << s.name << "\" " << s.first_frame << ' ' << s.frames << ' ' << Hex(s.frame_digest)
          << ' ' << s.first_sample << ' ' << s.samples << ' ' << Hex(s.sample_digest) << '\n';
    }
  }
  return out.str();
}

std::string ChecksText(const std::vector<ShowDigest>& shows) {
  std::ostringstream out;
  out << "# A check byte for every display frame (f SEED FIRST_FRAME BYTES) and every tenth of a\n"
         "# second of samples (s SEED FIRST_BLOCK BYTES) of the runs in show.txt, to name the first\n"
         "# that differs. Made by scripts/golden-digests.\n";
  for (const ShowDigest& show : shows) {
    WriteChecks(out, 'f', show.seed, show.frame_checks, 1);
    WriteChecks(out, 's', show.seed, show.block_checks, 0);
  }
  return out.str();
}

// Starts by emptying `shows`. On failure the shows parsed so far stay in it, so the result is to
// be used only when this returns true.
bool ParseGolden(const std::string& table, const std::string& checks, std::vector<ShowDigest>* shows,
                 std::string* error) {
  shows->clear();
  std::istringstream lines(table);
  std::string line;
  int number = 0;
  // Reports the current `line` and `number`, which both loops below share; the count starts again
  // for the second file.
  auto fail = [&](const char* file) {
    *error = std::string(file) + " line " + std::to_string(number) + " does not parse: " + line;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string head;
    in >> head;
    uint32_t seed = 0;
    if (head == "exit" || head == "sound" || head == "began") {
      if (!(in >> seed)) return fail("show.txt");
      ShowDigest* show = ShowOf(shows, seed);
      if (head == "began" && !(in >> show->show_began_ns)) return fail("show.txt");
      if (head == "exit" && !(in >> show->exit_code)) return fail("show.txt");
      if (head == "sound" && !(in >> show->rate_hz >> show->bytes_per_sample_frame)) return fail("show.txt");
      continue;
    }
    const size_t open = line.find('"'), close = line.rfind('"');
    // With a single quote on the line both searches find the same place, so `close <= open`
    // rejects that too.
    if (open == std::string::npos || close <= open) return fail("show.txt");
    seed = static_cast<uint32_t>(std::stoul(head));
    Span span;
    span.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string frame_digest, sample_digest;
    if (!(rest >> span.first_frame >> span.frames >> frame_digest >> span.first_sample >> span.samples >>
          sample_digest)) {
      return fail("show.txt");
    }
    span.frame_digest = std::stoull(frame_digest, nullptr, 16);
    span.sample_digest = std::stoull(sample_digest, nullptr, 16);
    ShowOf(shows, seed)->spans.push_back(span);
  }
  std::istringstream check_lines(checks);
  number = 0;
  while (std::getline(check_lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    char kind = 0;
    uint32_t seed = 0;
    int64_t first = 0;
    std::string hex;
    if (!(in >> kind >> seed >> first >> hex) || hex.size() % 2 || (kind != 'f' && kind != 's')) {
      return fail("checks.txt");
    }
    std::vector<uint8_t>& into = kind == 'f' ? ShowOf(shows, seed)->frame_checks : ShowOf(shows, seed)->block_checks;
    // The line must carry on exactly where the bytes so far end: after 64 frame checks the next
    // must say 65, after 64 block checks 64. A missing, repeated or misplaced line therefore fails
    // rather than shifting all that follow.
    if (first != static_cast<int64_t>(into.size()) + (kind == 'f' ? 1 : 0)) return fail("checks.txt");
    for (size_t i = 0; i < hex.size(); i += 2) into.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return true;
}

// The four comparisons are independent, and each that fails adds one line headed by the seed, so a
// changed exit code does not hide a changed frame.
std::string Differences(const ShowDigest& want, const ShowDigest& got) {
  const std::string seed = "seed " + std::to_string(got.seed) + ": ";
  std::string out;
  if (want.exit_code != got.exit_code) {
    out += seed + "the run ended with " + std::to_string(got.exit_code) + ", the golden run with " +
           std::to_string(want.exit_code) + "\n";
  }
  if (want.show_began_ns != got.show_began_ns) {
    out += seed + "the show began at machine time " + std::to_string(got.show_began_ns) + " ns, in the golden run at " +
           std::to_string(want.show_began_ns) + " ns\n";
  }
  if (std::string frames = FrameDifference(want, got); !frames.empty()) out += seed + frames + "\n";
  if (std::string samples = SampleDifference(want, got); !samples.empty()) out += seed + samples + "\n";
  return out;
}

}  // namespace golden
