// The recorder: every display frame the VGA scans out, with the music the kit
// rendered in the same machine time, into a video file (.mp4: H.264 and AAC;
// .mkv: lossless FFV1 and FLAC). The file's time is machine time, so picture and
// sound are in step by construction, whatever the host's speed. Or a clip to share
// (.gif, .webp, .apng): the pictures alone, each frame as long as it was shown.
// The encoders are a module the first StartRecorder loads (recorder_module.h).
#pragma once

#include <functional>
#include <string>

#include "host/core/defaults.h"
#include "pc/host.h"
#include "pc/machine_time.h"

namespace recorder {

struct RecordSettings {
  std::string path;
  int fps = 0;           // frames a second, or kNativeFps; 0: the container's default (.mp4 60, .mkv native)
  int width = 0, height = 0;  // 0: the container's default (.mp4 1600x1200 square pixels, .mkv the scan-out's 320x400)
  // Where the recording starts in machine time (a display frame's start);
  // kNever: nothing is recorded until SetRecordSpan says.
  pc::MachineNs start = 0;
  // When the run ends, once known (pc::kNever before): the progress line's total.
  std::function<pc::MachineNs()> run_end;
  // The scene at a time, once known: what a clip is expected to weigh.
  std::function<std::string(pc::MachineNs)> scene_at;
};

// Opens the file and its encoders, and hooks into the host's display frames and
// rendered audio, after whatever the host hooked there (which still runs first).
// Called at power-on, before the program runs; false with a message (the module
// not loaded among the reasons).
bool StartRecorder(const RecordSettings& settings, pc::DisplayHooks* display, pc::SoundHooks* sound,
                   std::string* error);

// Records only machine time [start, end): the file's time 0 is machine time
// start (a display frame's start), its first frame the display frame on the
// screen then, its audio the samples from then on. Called before the machine
// reaches start.
void SetRecordSpan(pc::MachineNs start, pc::MachineNs end);

// Ends both streams with the last display frame, completes the file and prints
// the summary on standard error. False when writing failed at any point (the
// recording stopped there and the run went on). A run ended by a signal (exit
// code above 128) is a cut: whole, but it takes the name only when no file has
// it, and says so. Does nothing when not recording.
bool FinishRecorder(int exit_code, std::string* error);

}  // namespace recorder
