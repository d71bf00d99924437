// The sound output through SDL: the kit's samples queued to an audio device from
// the main thread, the queue kept short, and the lead that makes the music's
// status that of what is heard.
#pragma once

#include <cstddef>

// Starts SDL's audio and fills the host's audio hooks. Without an audio device
// (or with SDL's "dummy" driver) the host offers no outputs: the kit then
// detects "No Sound".
void StartSdlAudio();
void EndSdlAudio();

// The bytes to leave out at the start of samples about to be queued so that the
// queue does not hold more than limit: after a stall it would otherwise lag what
// the pictures show for the rest of the run. It then holds target. Whole
// sample frames of frame_bytes.
size_t AudioBytesToDrop(size_t queued, size_t incoming, size_t target, size_t limit, size_t frame_bytes);
