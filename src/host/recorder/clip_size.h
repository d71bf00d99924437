// What a clip is expected to weigh, from what 10 s of each scene took when measured
// (scripts/bench-clips, docs/clips.md): said before a clip starts when it would be
// more than a chat takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/core/record_format.h"
#include "pc/machine_time.h"

namespace recorder {

// What chats and forums take, and what a clip of any scene's 10 s at its format's
// default size stays within.
constexpr int64_t kShareableClipBytes = 10000000;

// Bytes for the span [start, end) at the size; scene_at names the scene at a time.
int64_t ExpectedClipBytes(RecordFormat format, VideoSize size, pc::MachineNs start, pc::MachineNs end,
                          const std::function<std::string(pc::MachineNs)>& scene_at);

}  // namespace recorder
