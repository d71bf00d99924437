// A fragmented MP4 written again as an ordinary one: the same packets, with the
// whole index (durations, every sample's place) in a `moov` before the media, so a
// player or a page knows the length at once, can seek anywhere and can start
// playing while the file downloads. The fragmented file is what a recording is
// while it is made, because a cut one still plays; an ordinary one has no use
// until its index is written at the end.
#pragma once

#include <string>

namespace recorder {

// Reads the fragmented MP4 in `from` and writes the ordinary one into `to` (both
// descriptors the caller's, `to` empty and open to read and write); false with a
// message.
bool WriteWholeMp4(int from, int to, std::string* error);

}  // namespace recorder
