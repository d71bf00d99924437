// The SDL host: the show in a window with sound, machine time paced to the wall
// clock, host keys to the emulated keyboard controller.
#pragma once

#include <string>

#include "host/core/options.h"
#include "host/core/seek.h"
#include "pc/host.h"

// Opens the video (false with SDL's reason when there is no display), the window
// (hidden until the show's graphics start) and the sound, and fills the pacing,
// display and sound sections.
bool StartSdlHost(const Options& options, pc::PacingHooks* pacing, pc::DisplayHooks* display, pc::SoundHooks* sound,
                  std::string* error);
void EndSdlHost();

// What the window does around a seek: the sound fades out and in again, the
// window answers its keys and closing while the seek runs.
SeekHostHooks SdlSeekHooks();
