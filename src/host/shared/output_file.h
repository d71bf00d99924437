// A file the program makes (a recording, a clip, a screenshot, the remembered
// sound set-up) is written under a partial name beside its own ("show.mp4" as
// "show.partial.mp4") and takes its own name only once it is whole, so a run that
// fails or is cut never leaves half a file where a whole one was.
//
// The partial file is always one this run made: created afresh (O_EXCL), never
// through a link or into a device or a pipe, so no one can point it elsewhere in a
// shared folder. It is locked while the run writes it, so a second run on the same
// name is refused; the lock goes with the process. A partial file a killed run left
// behind is the viewer's: it is kept under the first free "show.partial-N.mp4".
#pragma once

#include <string>

struct OutputFile {
  std::string target;   // the name asked for
  std::string partial;  // the name written
  int fd = -1;          // the partial file, open to read and write, and locked
};

// What a message calls the output: "the recording", and what another run is
// doing to it ("recorded"); a null noun leaves it out ("x.png: Is a directory").
struct OutputWords {
  const char* noun = nullptr;
  const char* verb = "written";
};

// "dir/show.partial.mp4" for "dir/show.mp4".
std::string PartialName(const std::string& target);

// Creates and locks the partial file; false with a message (the target a folder
// or no regular file, another run writing it, a partial name that is no file this
// program made, the folder not writable).
bool BeginOutput(const std::string& target, OutputWords words, OutputFile* file, std::string* error);
// Closes the partial file and renames it to the target, replacing an earlier one.
bool CommitOutput(OutputFile* file, std::string* error);
// The same, but only when no file has the target's name: true when renamed. An
// earlier file stays, and the partial file keeps its name.
bool CommitOutputIfNew(OutputFile* file);
// Removes the partial file: there is nothing to keep.
void DiscardOutput(OutputFile* file);
// Closes the partial file and leaves it where it is.
void KeepOutput(OutputFile* file);

