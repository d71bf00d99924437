/*
 * Serialises a Module into the bytes of a Scream Tracker 3 file, and turns note text into the
 * tracker's note byte. WriteModule appends from front to back: it reserves zeroed pointer slots
 * and sample headers, then patches each once the block it names has a position. Pointers are
 * stored as offsets divided by 16, so a block must be padded before the next one's position is
 * taken. Limits are checked along the way and broken ones throw, so a caller gets a whole module
 * or none.
 */
#include "music/s3m_writer.h"

#include <stdexcept>

namespace forge::s3m {
namespace {

constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kSampleHeaderSize = 80;
constexpr std::size_t kPanTableSize = 32;
constexpr std::uint8_t kPanTablePresent = 0xFC;
// Marks a pan table entry as set; the low four bits hold the position, so pan 3 is stored as 0x23.
constexpr std::uint8_t kPanValid = 0x20;
constexpr std::uint8_t kUltraClick = 16;
constexpr std::uint16_t kUnsignedSamples = 2;
constexpr std::uint8_t kStereo = 0x80;
constexpr std::uint8_t kOrderEnd = 0xFF;
constexpr std::uint8_t kUnusedChannel = 0xFF;
constexpr std::uint8_t kSampleFlagLoop = 1, kSampleFlag16Bit = 4;

void PadToParagraph(Bytes& out) {
  while (out.size() % 16) out.push_back(0);
}

// Turns a file offset into a 16-bit parapointer: 0x1230 becomes 0x123. The reach is 0xFFFF * 16 =
// 1,048,560 bytes. An unaligned offset is a logic_error because it means padding was skipped in
// this code, whatever the module holds.
std::uint16_t Paragraph(std::size_t offset) {
  if (offset % 16) throw std::logic_error("unaligned parapointer");
  if (offset / 16 > 0xFFFF) throw std::invalid_argument("module too large for 16-bit parapointers");
  return static_cast<std::uint16_t>(offset / 16);
}

void CheckText(std::string_view what, std::string_view text, std::size_t max) {
  if (text.size() > max) throw std::invalid_argument(std::string(what) + " too long: " + std::string(text));
}

// Codes each row as one entry per used channel followed by a zero byte, so an empty row costs one
// byte. The length stored in front counts its own two bytes: an empty pattern is 2 + 64 = 66.
Bytes PackPattern(const Pattern& p, std::size_t channels) {
  Bytes out(2, 0);  // packed length, filled in below
  for (int r = 0; r < kRows; ++r) {
    for (std::size_t ch = 0; ch < kMaxChannels; ++ch) {
      const Cell& c = p.rows[r][ch];
      // Note and instrument share one flag and are written as a pair, so an instrument alone goes
      // out with kNoNote as its note byte.
      bool has_note = c.note != kNoNote || c.instrument != 0;
      bool has_volume = c.volume != kNoVolume;
      bool has_command = c.command != 0;
      // This has to come before the channel check: empty cells beyond the module's channels are
      // normal, and only used ones are an error.
      if (!has_note && !has_volume && !has_command) continue;
      if (ch >= channels) throw std::invalid_argument("pattern uses a channel the module lacks");
      if (has_volume && c.volume > 64) throw std::invalid_argument("volume above 64");
      // Channel 3 with a note and a volume gives 3 + 0x20 + 0x40 = 0x63. At least one flag is set
      // here, so the byte can't be mistaken for the zero that ends a row.
      out.push_back(static_cast<std::uint8_t>(ch | (has_note ? 0x20 : 0) | (has_volume ? 0x40 : 0) |
                                              (has_command ? 0x80 : 0)));
      if (has_note) {
        out.push_back(c.note);
        out.push_back(c.instrument);
      }
      if (has_volume) out.push_back(c.volume);
      if (has_command) {
        out.push_back(c.command);
        out.push_back(c.info);
      }
    }
    out.push_back(0);  // end of row
  }
  if (out.size() > 0xFFFF) throw std::invalid_argument("packed pattern too large");
  PutU16(out, 0, static_cast<std::uint16_t>(out.size()));
  return out;
}

void AppendSampleData(Bytes& out, const Sample& s) {
  for (std::int16_t v : s.pcm) {
    if (s.sixteen_bit) {
      // Flipping the top bit shifts signed to unsigned: -32768 becomes 0 and 0 becomes 0x8000. The
      // low byte is stored first.
      std::uint16_t u = static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) ^ 0x8000);
      out.push_back(static_cast<std::uint8_t>(u & 0xFF));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    } else {
      int r = (v + 128) >> 8;  // round to the nearest 8-bit level
      // Rounding lifts 32767 to 128, which would become 256 below and wrap to 0, turning a peak
      // into a full swing the other way.
      if (r > 127) r = 127;
      out.push_back(static_cast<std::uint8_t>(r + 128));
    }
  }
}

}  // namespace

std::uint8_t ParseNote(std::string_view t) {
  if (t == "---" || t == "...") return kNoNote;
  if (t == "^^^") return kNoteCut;
  static constexpr std::string_view kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
  if (t.size() == 3 && t[2] >= '0' && t[2] <= '7') {
    // The index of the two-letter name is the semitone: "F#" is the seventh pair, so "F#3" gives
    // 0x36. Flats aren't in the table and throw.
    for (std::size_t i = 0; i < 12; ++i)
      if (kNames.substr(2 * i, 2) == t.substr(0, 2))
        return static_cast<std::uint8_t>(((t[2] - '0') << 4) | i);
  }
  throw std::invalid_argument("not a note: " + std::string(t));
}

Bytes WriteModule(const Module& m) {
  CheckText("title", m.title, 27);
  if (m.channels.empty() || m.channels.size() > kMaxChannels)
    throw std::invalid_argument("a module has 1 to 32 channels");
  if (m.orders.empty()) throw std::invalid_argument("empty order list");
  for (std::uint8_t o : m.orders)
    if (o >= m.patterns.size()) throw std::invalid_argument("order names a missing pattern");
  // The limit of 200 patterns, with the check above, also keeps every order below 0xFF, the value
  // that ends the list.
  if (m.patterns.size() > 200 || m.samples.size() > 99)
    throw std::invalid_argument("too many patterns or samples");

  // The stored order list ends with 0xFF and has an even length.
  Bytes orders(m.orders.begin(), m.orders.end());
  orders.push_back(kOrderEnd);
  // Three orders and the end mark make four bytes; four orders make five and get a second mark.
  if (orders.size() % 2) orders.push_back(kOrderEnd);

  Bytes out(kHeaderSize, 0);
  PutText(out, 0, 28, m.title);
  PutU8(out, 28, 0x1A);
  PutU8(out, 29, 16);  // module type: Scream Tracker 3
  PutU16(out, 32, static_cast<std::uint16_t>(orders.size()));
  PutU16(out, 34, static_cast<std::uint16_t>(m.samples.size()));
  PutU16(out, 36, static_cast<std::uint16_t>(m.patterns.size()));
  PutU16(out, 38, 0);  // flags
  PutU16(out, 40, kTrackerVersion);
  PutU16(out, 42, kUnsignedSamples);
  PutText(out, 44, 4, "SCRM");
  PutU8(out, 48, m.global_volume);
  PutU8(out, 49, m.initial_speed);
  PutU8(out, 50, m.initial_tempo);
  // The mask keeps the volume out of the stereo bit: 48 is stored as 0xB0.
  PutU8(out, 51, static_cast<std::uint8_t>(kStereo | (m.master_volume & 0x7F)));
  PutU8(out, 52, kUltraClick);
  PutU8(out, 53, kPanTablePresent);
  PutU16(out, 62, 0);  // no special data
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch) {
    if (ch < m.channels.size()) {
      if (m.channels[ch].setting > 15 || m.channels[ch].pan > 15)
        throw std::invalid_argument("bad channel setting or pan");
      PutU8(out, 64 + ch, m.channels[ch].setting);
    } else {
      PutU8(out, 64 + ch, kUnusedChannel);
    }
  }
  out.insert(out.end(), orders.begin(), orders.end());

  // The slots for samples come first and those for patterns follow, so with two samples the first
  // pattern's slot is at pointers + 4.
  const std::size_t pointers = out.size();
  out.resize(out.size() + 2 * (m.samples.size() + m.patterns.size()), 0);
  for (std::size_t ch = 0; ch < kPanTableSize; ++ch)
    out.push_back(ch < m.channels.size() ? static_cast<std::uint8_t>(kPanValid | m.channels[ch].pan) : 0);
  PadToParagraph(out);

  // Sample headers; their data pointers are filled in once the data has a place.
  std::vector<std::size_t> header_at;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    CheckText("sample name", s.name, 27);
    CheckText("sample file name", s.filename, 12);
    if (s.pcm.empty()) throw std::invalid_argument("sample without data: " + s.name);
    if (s.pcm.size() * (s.sixteen_bit ? 2 : 1) > kMaxSampleBytes) throw std::invalid_argument("sample too long: " + s.name);
    // loop_end is exclusive, so it may equal the number of frames.
    if (s.looped && (s.loop_begin >= s.loop_end || s.loop_end > s.pcm.size()))
      throw std::invalid_argument("loop outside its sample: " + s.name);
    if (s.volume > 64) throw std::invalid_argument("sample volume above 64: " + s.name);
    PutU16(out, pointers + 2 * i, Paragraph(out.size()));
    std::size_t h = out.size();
    header_at.push_back(h);
    // The header's 80 bytes are a multiple of 16, so the next header, or the first pattern, is
    // aligned without padding.
    out.resize(h + kSampleHeaderSize, 0);
    PutU8(out, h + 0, 1);  // a digital sample
    PutText(out, h + 1, 12, s.filename);
    PutU32(out, h + 16, static_cast<std::uint32_t>(s.pcm.size()));
    PutU32(out, h + 20, s.looped ? s.loop_begin : 0);
    PutU32(out, h + 24, s.looped ? s.loop_end : 0);
    PutU8(out, h + 28, s.volume);
    PutU8(out, h + 30, 0);  // not packed
    PutU8(out, h + 31, static_cast<std::uint8_t>((s.looped ? kSampleFlagLoop : 0) |
                                                  (s.sixteen_bit ? kSampleFlag16Bit : 0)));
    PutU32(out, h + 32, s.c2spd);
    PutText(out, h + 48, 28, s.name);
    PutText(out, h + 76, 4, "SCRS");
  }

  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    PutU16(out, pointers + 2 * (m.samples.size() + i), Paragraph(out.size()));
    Bytes packed = PackPattern(m.patterns[i], m.channels.size());
    out.insert(out.end(), packed.begin(), packed.end());
    PadToParagraph(out);
  }

  // Sample data. The tracker also records where each sample sat in the sound card's memory;
  // that address is never zero for a sample the tracker saved, so we fill in the running
  // position, in 32-byte units, of a card that holds the samples one after another.
  std::uint32_t card_memory = 32;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    std::size_t at = out.size();
    // Sample data has a 24-bit pointer, split into a high byte and a low word: offset 0x123450 is
    // paragraph 0x12345, stored as 0x01 and 0x2345.
    if (at / 16 > 0xFFFFFF) throw std::invalid_argument("module too large");
    std::size_t h = header_at[i];
    PutU8(out, h + 13, static_cast<std::uint8_t>((at / 16) >> 16));
    PutU16(out, h + 14, static_cast<std::uint16_t>((at / 16) & 0xFFFF));
    if (card_memory / 32 > 0xFFFF) throw std::invalid_argument("samples exceed sound card memory");
    PutU16(out, h + 40, static_cast<std::uint16_t>(card_memory / 32));
    AppendSampleData(out, s);
    // Each sample takes whole 32-byte units: 100 frames of 16 bits are 200 bytes and take 224. The
    // first sample is then at unit 1 and the next at unit 8.
    card_memory += static_cast<std::uint32_t>((s.pcm.size() * (s.sixteen_bit ? 2 : 1) + 31) / 32 * 32);
    PadToParagraph(out);
  }
  return out;
}

}  // namespace forge::s3m
