// The study view's data for the page: the host's study model as one JSON message,
// the scene's pictures left where they lie in the module's memory.
#pragma once

#include <string>

// Gathers the model now and writes it as JSON: the music (orders, the cells of
// the rows shown as a tracker writes them, levels and samples, cues), the picture
// (DAC, mode, start address, scene, frames, time), the frame's accesses counted
// in kStudyMessageColumns spans by kind, and the scene's pictures with the
// address of their pixels.
std::string StudyMessage();

constexpr int kStudyMessageColumns = 320;
