// A contact sheet: a PNG of kSheetFrames display frames evenly spaced over a span,
// in a grid, each 320x200 (the scan-out's lines in pairs) with its show time written
// under it in the show's own font, read from its data file.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "pc/host.h"
#include "pc/machine_time.h"

namespace recorder {

constexpr int kSheetColumns = 4, kSheetRows = 3;
constexpr int kSheetFrames = kSheetColumns * kSheetRows;

// The span of the whole run once known (pc::kNever before): a sheet without
// SetSheetSpan takes its frames from it.
using RunSpan = std::function<std::pair<pc::MachineNs, pc::MachineNs>()>;

// Checks that the file can be written, reads the font from the data file and hooks into
// the host's display frames, after what is there. False with a message.
bool StartSheet(const std::string& path, const std::string& data_file, const RunSpan& whole_run,
                pc::DisplayHooks* display, std::string* error);
// The span the frames are taken from; frame i at start + i * (end - start) / N.
// Called before the machine reaches start.
void SetSheetSpan(pc::MachineNs start, pc::MachineNs end);
// Writes the sheet of the frames taken (a run that ended early leaves the rest
// black), under its partial name and renamed when whole. False with a message.
// Nothing when not asked.
bool FinishSheet(std::string* error);

}  // namespace recorder
