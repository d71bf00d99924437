// Where a recording is written while it is made. Never over the file it is to
// become: under a name beside it that says it is partial (show.mp4 is written as
// show.partial.mp4, which plays as it is), renamed to its own name only once the
// recording is closed whole. The partial file is locked while a run writes it, so a
// second run asking for the same name is refused; the lock goes with the process,
// so a run that was killed leaves none behind.
#pragma once

#include <string>

namespace recorder {

struct PartialFile {
  std::string target;   // the name asked for
  std::string partial;  // the name written
  int lock_fd = -1;     // holds the lock on the partial file
};

// "dir/show.partial.mp4" for "dir/show.mp4".
std::string PartialName(const std::string& target);

// Creates and locks the partial file; false with a message when another run holds
// it or it cannot be made. A partial file a killed run left unlocked is kept under
// the first free "show.partial-N.mp4", with a line on standard error that says so.
bool ClaimPartial(const std::string& target, PartialFile* file, std::string* error);
// Renames the partial file to the target (replacing it) and lets go of the lock.
bool CommitPartial(PartialFile* file, std::string* error);
// Removes the partial file: nothing was recorded.
void DiscardPartial(PartialFile* file);
// Leaves the partial file where it is: what it holds is all there is.
void KeepPartial(PartialFile* file);

}  // namespace recorder
