// The recorder as a module of its own (moltra-recorder.so): the encoders and the
// libraries they bring (FFmpeg, libwebp, giflib) are loaded the first time a
// recording or a clip is asked for (recorder_loader.cpp), so that a run that records
// nothing, or a command line refused, never pays for loading them. Its one entry
// gives the calls of recorder.h; what it calls back (the machine, the host's core and
// shared code) it finds in the program, which exports it.
#pragma once

#include <string>

#include "pc/machine_time.h"

namespace pc {
struct DisplayHooks;
struct SoundHooks;
}  // namespace pc

namespace recorder {

struct RecordSettings;  // recorder.h

struct RecorderCalls {
  bool (*start)(const RecordSettings& settings, pc::DisplayHooks* display, pc::SoundHooks* sound, std::string* error);
  void (*set_span)(pc::MachineNs start, pc::MachineNs end);
  bool (*finish)(int exit_code, std::string* error);
};

}  // namespace recorder

// The module's entry, by this name (kRecorderEntry) the one symbol it exports.
extern "C" const recorder::RecorderCalls* moltra_recorder_calls();
inline constexpr char kRecorderEntry[] = "moltra_recorder_calls";
