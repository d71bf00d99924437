/*
 * Turns a song written in sections into patterns and an order list. Join lays the sections end to
 * end as one track per channel, and TempoTrack makes a track of the same length holding the tempo
 * commands. Cut slices equally long tracks into patterns, and Reuse drops repeats and gives the
 * order as indices into what is left.
 */
#include "music/arrangement.h"

#include <stdexcept>

namespace forge::score {

std::vector<Track> Join(const std::vector<Section>& sections, int channels) {
  std::vector<Track> out(static_cast<std::size_t>(channels));
  for (const Section& s : sections) {
    const std::size_t rows = static_cast<std::size_t>(s.bars) * kRowsPerBar;
    // Channels the section leaves out keep these rests, so every channel grows by the same number
    // of rows, as Cut demands.
    std::vector<Track> part(static_cast<std::size_t>(channels), Rest(static_cast<int>(rows)));
    std::vector<bool> used(static_cast<std::size_t>(channels), false);
    for (const auto& [channel, track] : s.parts) {
      if (channel < 0 || channel >= channels) throw std::invalid_argument(s.name + ": no such channel");
      if (used[channel]) throw std::invalid_argument(s.name + ": a channel given twice");
      if (track.size() != rows)
        throw std::invalid_argument(s.name + ": a part of " + std::to_string(track.size()) + " rows in a section of " +
                                    std::to_string(rows));
      part[channel] = track;
      used[channel] = true;
    }
    for (int c = 0; c < channels; ++c) out[c] = out[c] + part[c];
  }
  return out;
}

Track TempoTrack(const std::vector<Section>& sections, std::uint8_t initial) {
  Track out;
  std::uint8_t current = initial;
  for (const Section& s : sections) {
    if (s.tempo.size() != 1 && s.tempo.size() != static_cast<std::size_t>(s.bars))
      throw std::invalid_argument(s.name + ": one tempo, or one a bar");
    for (int b = 0; b < s.bars; ++b) {
      const std::uint8_t t = s.tempo.size() == 1 ? s.tempo[0] : s.tempo[b];
      if (t < 33) throw std::invalid_argument(s.name + ": tempo below 33");
      Track bar = Rest(kRowsPerBar);
      // Only a change writes a command: from an initial 125, bars at 125, 125, 130, 130 get a
      // single T, on the first row of the third bar.
      if (t != current) {
        bar[0].command = s3m::Effect('T');
        bar[0].info = t;
        current = t;
      }
      out = out + bar;
    }
  }
  return out;
}

std::vector<s3m::Pattern> Cut(const std::vector<Track>& tracks) {
  if (tracks.empty() || tracks[0].size() % s3m::kRows)
    throw std::invalid_argument("the song does not fill its last pattern");
  const std::size_t patterns = tracks[0].size() / s3m::kRows;
  std::vector<s3m::Pattern> out(patterns);
  for (std::size_t c = 0; c < tracks.size(); ++c) {
    if (tracks[c].size() != tracks[0].size()) throw std::invalid_argument("channels of different lengths");
    // With 64-row patterns, row 130 of a track lands in pattern 2, row 2.
    for (std::size_t r = 0; r < tracks[c].size(); ++r)
      out[r / s3m::kRows].At(static_cast<int>(r % s3m::kRows), static_cast<int>(c)) = tracks[c][r];
  }
  return out;
}

namespace {

bool SameCell(const s3m::Cell& a, const s3m::Cell& b) {
  return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.command == b.command &&
         a.info == b.info;
}

// The pattern with its first tempo cell stating the tempo the pattern starts at; `tempo` goes
// on to the tempo at its end.
s3m::Pattern Normalised(s3m::Pattern p, int tempo_channel, std::uint8_t* tempo) {
  // p is a copy, so stating the tempo here leaves the caller's pattern as it was.
  s3m::Cell& first = p.At(0, tempo_channel);
  if (first.command != s3m::Effect('T')) {
    first.command = s3m::Effect('T');
    first.info = *tempo;
  }
  // The last T in the pattern wins; a pattern with none of its own hands on the tempo it started
  // at.
  for (int r = 0; r < s3m::kRows; ++r) {
    const s3m::Cell& c = p.At(r, tempo_channel);
    if (c.command == s3m::Effect('T')) *tempo = c.info;
  }
  return p;
}

}  // namespace

Ordered Reuse(const std::vector<s3m::Pattern>& patterns, int tempo_channel, std::uint8_t initial_tempo) {
  if (tempo_channel < 0 || tempo_channel >= s3m::kMaxChannels) throw std::invalid_argument("no such tempo channel");
  Ordered out;
  std::vector<s3m::Pattern> seen;  // normalised, one for each pattern kept
  std::uint8_t tempo = initial_tempo;
  for (const s3m::Pattern& p : patterns) {
    // The tempo carries over from one pattern to the next, so they must be visited in song order.
    // Equal cells entered at 125 and at 140 compare as different, unless row 0 sets its own tempo.
    const s3m::Pattern n = Normalised(p, tempo_channel, &tempo);
    std::size_t i = 0;
    for (; i < seen.size(); ++i) {
      bool same = true;
      for (int r = 0; r < s3m::kRows && same; ++r)
        for (int c = 0; c < s3m::kMaxChannels && same; ++c) same = SameCell(seen[i].rows[r][c], n.rows[r][c]);
      if (same) break;
    }
    // With no match, i is the old size of seen and so the new pattern's index; both lists grow
    // together.
    if (i == seen.size()) {
      seen.push_back(n);
      out.patterns.push_back(p);
    }
    if (i > 255) throw std::invalid_argument("more than 255 patterns");
    out.orders.push_back(static_cast<std::uint8_t>(i));
  }
  return out;
}

std::vector<int> SectionBars(const std::vector<Section>& sections) {
  std::vector<int> out;
  int bar = 0;
  for (const Section& s : sections) {
    // Taken before the addition, so sections of 4, 8 and 4 bars give 0, 4 and 12.
    out.push_back(bar);
    bar += s.bars;
  }
  return out;
}

}  // namespace forge::score
