// The page's clips: a run of its own (a second module on the page, unpaced) records
// a span to a .gif or .webp in the module's file system with the recorder's clip
// writer, the same code and libraries as the program's, so the page's clip is the
// program's, frame for frame.
#pragma once

#include <string>

#include "host/core/options.h"
#include "pc/host.h"
#include "pc/machine_time.h"

// Opens the clip (options.record_path, its --size) and hooks into the display
// frames, after what is there; false with a message.
bool StartWebClip(const Options& options, pc::DisplayHooks* display, std::string* error);
// The span, once the run knows it.
void SetWebClipSpan(pc::MachineNs start, pc::MachineNs end);
// Completes the file; false with a message. Nothing when no clip is made.
bool FinishWebClip(std::string* error);
