#pragma once

#include <array>
#include <cstdint>

namespace show {

// The scene procedures in the order the program calls them, by the names the
// trace gives them. Known without a run: the command line checks --start and
// --end against them (a test holds them to what a run meets).
inline constexpr std::array<const char*, 9> kSceneProcedures = {
    "RunTitle", "RunPlane", "RunMirror", "RunZoom", "RunGreetings", "RunVoxel", "RunWarp", "RunCredits", "RunFinale"};

// The points of the music the sequence waits for (WaitForPosition): the opening
// picture, the mirror, the zoom and the greetings each begin there.
struct MusicCue {
  uint16_t position, row;
};
inline constexpr MusicCue kOpeningCue{2, 0}, kMirrorCue{4, 0}, kZoomCue{6, 0}, kGreetingsCue{8, 0};
inline constexpr std::array<MusicCue, 4> kMusicCues{kOpeningCue, kMirrorCue, kZoomCue, kGreetingsCue};

// The program entry: the whole show as one straight sequence of steps.
void ProgramEntry();

// The program's state back to its start, for a run from power-on in the same
// process: the kit closed, the show's state at zero.
void ResetProgram();

}  // namespace show
