// The headless host: no window and no audio device. Machine time runs as fast as
// the host computes, or paced to the wall clock with --realtime.
#pragma once

#include "host/core/options.h"
#include "pc/host.h"

// Fills the pacing section.
void StartHeadlessHost(const Options& options, pc::PacingHooks* pacing);
