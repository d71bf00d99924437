// From sections to patterns. A song is written as sections of whole bars, each with its tempo
// and the parts its channels play; the sections are joined into one track a channel, the tempo
// changes go into a channel of their own, and the result is cut into 64-row patterns played in
// order. Sections need not end on a pattern boundary; the ones a listener must meet at a given
// order position are checked by whoever writes them (see song.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "music/score.h"

namespace forge::score {

struct Section {
  std::string name;
  int bars = 0;
  // The tempo of each bar; one value is the tempo of all of them.
  std::vector<std::uint8_t> tempo;
  // (channel, track): each track is `bars` bars long; a channel left out is silent.
  std::vector<std::pair<int, Track>> parts;
};

// One track a channel for the whole song. Throws when a part is not as long as its section.
std::vector<Track> Join(const std::vector<Section>& sections, int channels);

// The tempo changes: a T command on the first row of every bar whose tempo differs from the bar
// before (the first bar from `initial`, the module's own).
Track TempoTrack(const std::vector<Section>& sections, std::uint8_t initial);

// 64-row patterns, one after another; the song must fill the last one.
std::vector<s3m::Pattern> Cut(const std::vector<Track>& tracks);

// The patterns with repeats taken out, and the order list that plays them. A pattern equal to
// an earlier one is played from the earlier one; a tempo command on the first row of the tempo
// channel counts as equal to none where the song is at that tempo already.
struct Ordered {
  std::vector<s3m::Pattern> patterns;
  std::vector<std::uint8_t> orders;
};
Ordered Reuse(const std::vector<s3m::Pattern>& patterns, int tempo_channel, std::uint8_t initial_tempo);

// The bar at which each section starts.
std::vector<int> SectionBars(const std::vector<Section>& sections);

}  // namespace forge::score
