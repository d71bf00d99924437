#include "s3m_mutator.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace fuzz {
namespace {

// The S3M header: little-endian counts, the song's settings, the channel table,
// then the order list at 96, the instruments' and the patterns' paragraph
// pointers (file offset / 16).
constexpr size_t kOrderCountAt = 32, kInstrumentCountAt = 34, kPatternCountAt = 36;
constexpr size_t kOrderListAt = 96;
constexpr std::array<size_t, 7> kHeaderBytes = {38, 48, 49, 50, 51, 52, 53};  // flags .. default pan
constexpr size_t kChannelTableAt = 64, kChannels = 32;
constexpr uint8_t kSkipOrder = 254, kEndOrder = 255;

// A sample header's fields, by offset and width.
struct Field {
  size_t at, bytes;
};
constexpr std::array<Field, 11> kSampleFields = {{{0, 1},    // type
                                                  {13, 1},   // data pointer, high byte
                                                  {14, 2},   // data pointer
                                                  {16, 4},   // length
                                                  {20, 4},   // loop begin
                                                  {24, 4},   // loop end
                                                  {28, 1},   // volume
                                                  {30, 1},   // packing
                                                  {31, 1},   // flags: loop, stereo, 16-bit
                                                  {32, 4},   // C-2 rate
                                                  {76, 4}}};  // "SCRS"
constexpr size_t kSampleHeaderBytes = 80;

// Effect commands (A = 1) that move the song or change its pace, and the S
// command's loop and delay forms.
constexpr std::array<uint8_t, 6> kSongCommands = {1, 2, 3, 19, 20, 22};  // A B C S T V

class Module {
 public:
  Module(uint8_t* data, size_t size, uint32_t seed) : d_(data), size_(size), rng_(seed) {}

  size_t Get(size_t at, size_t bytes) const {
    size_t v = 0;
    for (size_t i = 0; i < bytes && at + i < size_; ++i) v |= static_cast<size_t>(d_[at + i]) << (8 * i);
    return v;
  }
  void Set(size_t at, size_t bytes, uint64_t v) {
    for (size_t i = 0; i < bytes && at + i < size_; ++i) d_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  uint32_t Pick(uint32_t n) { return n ? static_cast<uint32_t>(rng_() % n) : 0; }

  size_t Orders() const { return Get(kOrderCountAt, 2); }
  size_t Instruments() const { return Get(kInstrumentCountAt, 2); }
  size_t Patterns() const { return Get(kPatternCountAt, 2); }
  size_t InstrumentPointerAt(size_t i) const { return kOrderListAt + Orders() + 2 * i; }
  size_t PatternPointerAt(size_t i) const { return kOrderListAt + Orders() + 2 * Instruments() + 2 * i; }

  // A value a field of `bytes` bytes could hold that a careless writer or a
  // loader's bounds are likely to meet; `near` is a count or a size it relates to.
  uint64_t Interesting(size_t bytes, uint64_t near) {
    const uint64_t max = bytes >= 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
    const std::array<uint64_t, 10> values = {0, 1, near - 1, near, near + 1, max, max / 2, max / 2 + 1,
                                             size_, rng_()};
    return values[Pick(values.size())] & max;
  }

  void MutateOrderEntry() {
    if (Orders() == 0) return;
    const size_t pats = Patterns();
    const std::array<uint64_t, 6> values = {Pick(static_cast<uint32_t>(pats) + 3), pats, pats + 1, kSkipOrder,
                                            kEndOrder, 0};
    Set(kOrderListAt + Pick(static_cast<uint32_t>(Orders())), 1, values[Pick(values.size())]);
  }

  // A run of the order list, or all of it, set to one value: a song of missing
  // patterns, of skips, of one pattern.
  void FillOrders() {
    const size_t orders = Orders();
    if (orders == 0) return;
    const size_t from = Pick(static_cast<uint32_t>(orders));
    const size_t to = Pick(2) ? orders : from + 1 + Pick(static_cast<uint32_t>(orders - from));
    const size_t pats = Patterns();
    const std::array<uint64_t, 5> values = {pats, pats + Pick(16), kSkipOrder, kEndOrder, Pick(256)};
    const uint64_t v = values[Pick(values.size())];
    for (size_t i = Pick(2) ? 0 : from; i < to; ++i) Set(kOrderListAt + i, 1, v);
  }

  void MutateCount() {
    const std::array<size_t, 3> counts = {kOrderCountAt, kInstrumentCountAt, kPatternCountAt};
    const size_t at = counts[Pick(counts.size())];
    const uint64_t now = Get(at, 2);
    Set(at, 2, Pick(2) ? now + Pick(5) - 2 : Interesting(2, now));
  }

  void MutatePointer() {
    const size_t ins = Instruments(), pats = Patterns();
    if (ins + pats == 0) return;
    const size_t i = Pick(static_cast<uint32_t>(ins + pats));
    const size_t at = i < ins ? InstrumentPointerAt(i) : PatternPointerAt(i - ins);
    const size_t other = Pick(static_cast<uint32_t>(ins + pats));
    const size_t other_at = other < ins ? InstrumentPointerAt(other) : PatternPointerAt(other - ins);
    switch (Pick(3)) {
      case 0: Set(at, 2, Get(other_at, 2)); break;  // two things in one place
      case 1: Set(at, 2, Get(at, 2) + Pick(3) - 1); break;
      default: Set(at, 2, Interesting(2, size_ / 16)); break;
    }
  }

  void MutateSampleHeader() {
    if (Instruments() == 0) return;
    const size_t header = 16 * Get(InstrumentPointerAt(Pick(static_cast<uint32_t>(Instruments()))), 2);
    if (header + kSampleHeaderBytes > size_) return;
    const Field f = kSampleFields[Pick(kSampleFields.size())];
    const uint64_t length = Get(header + 16, 4);
    Set(header + f.at, f.bytes, Pick(4) ? Interesting(f.bytes, length) : Get(header + f.at, f.bytes) ^ (1u << Pick(8)));
  }

  // A pattern begins with its packed length; then rows of events, each a byte
  // (channel in bits 0..4; 32: note and instrument follow, 64: volume, 128: command
  // and its value) or 0 at the end of a row.
  void MutatePattern() {
    if (Patterns() == 0) return;
    const size_t at = 16 * Get(PatternPointerAt(Pick(static_cast<uint32_t>(Patterns()))), 2);
    if (at + 2 > size_) return;
    if (Pick(4) == 0) {
      Set(at, 2, Interesting(2, Get(at, 2)));
      return;
    }
    struct Event {
      size_t at;
      uint8_t what;
    };
    std::vector<Event> events;
    const size_t end = std::min(size_, at + Get(at, 2));
    for (size_t p = at + 2; p < end;) {
      const uint8_t what = d_[p];
      if (what != 0) events.push_back(Event{p, what});
      p += 1 + (what & 32 ? 2 : 0) + (what & 64 ? 1 : 0) + (what & 128 ? 2 : 0);
    }
    if (events.empty()) return;
    const Event e = events[Pick(static_cast<uint32_t>(events.size()))];
    size_t field = e.at + 1;
    const size_t note_at = e.what & 32 ? field : 0;
    field += e.what & 32 ? 2 : 0;
    const size_t volume_at = e.what & 64 ? field : 0;
    field += e.what & 64 ? 1 : 0;
    const size_t command_at = e.what & 128 ? field : 0;
    switch (Pick(4)) {
      case 0:
        if (note_at) Set(note_at, 1, Pick(2) ? Pick(256) : 254);  // a note, or the note cut
        if (note_at) Set(note_at + 1, 1, Interesting(1, Instruments()));
        break;
      case 1:
        if (volume_at) Set(volume_at, 1, Interesting(1, 64));
        break;
      case 2:
        if (command_at) {
          Set(command_at, 1, Pick(2) ? kSongCommands[Pick(kSongCommands.size())] : Pick(32));
          const uint8_t special = static_cast<uint8_t>(Pick(2) ? 0xB0 | Pick(16) : 0xE0 | Pick(16));
          Set(command_at + 1, 1, d_[command_at] == 19 ? special : Interesting(1, Orders()));
        }
        break;
      default:
        d_[e.at] = static_cast<uint8_t>((e.what & 0xE0) | Pick(32));  // another channel
        break;
    }
  }

  void MutateHeaderByte() {
    if (Pick(2)) {
      const size_t at = kHeaderBytes[Pick(kHeaderBytes.size())];
      Set(at, 1, Interesting(1, Get(at, 1)));
    } else {
      Set(kChannelTableAt + Pick(kChannels), 1, Interesting(1, 16));
    }
  }

  // Cut where a sample header or a pattern begins, or just inside it.
  size_t CutAtAStructure() {
    const size_t count = Instruments() + Patterns();
    if (count == 0) return size_;
    const size_t i = Pick(static_cast<uint32_t>(count));
    const size_t at = 16 * Get(i < Instruments() ? InstrumentPointerAt(i) : PatternPointerAt(i - Instruments()), 2);
    const size_t cut = at + Pick(4) * Pick(40);
    return cut > kOrderListAt && cut < size_ ? cut : size_;
  }

  size_t MutateOnce() {
    switch (Pick(9)) {
      case 0: MutateOrderEntry(); break;
      case 1: FillOrders(); break;
      case 2: MutateCount(); break;
      case 3: MutatePointer(); break;
      case 4:
      case 5: MutateSampleHeader(); break;
      case 6: MutatePattern(); break;
      case 7: MutateHeaderByte(); break;
      default: size_ = CutAtAStructure(); break;
    }
    return size_;
  }

 private:
  uint8_t* d_;
  size_t size_;
  std::minstd_rand rng_;
};

}  // namespace

size_t MutateS3m(uint8_t* data, size_t size, size_t max_size, uint32_t seed) {
  if (size < kOrderListAt || max_size < kOrderListAt) return 0;
  Module module(data, std::min(size, max_size), seed);
  size_t new_size = size;
  const uint32_t turns = 1 + module.Pick(3);
  for (uint32_t i = 0; i < turns; ++i) new_size = module.MutateOnce();
  return new_size;
}

}  // namespace fuzz
