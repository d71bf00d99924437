// The page's storyboard: while the run learns itself (seeking's pre-run), a small
// picture of the display frame on the screen at each whole second of show time, which
// the timeline shows under the pointer.
#pragma once

constexpr int kStoryboardWidth = 160;   // the scan-out's 320 columns, two to a pixel
constexpr int kStoryboardHeight = 100;  // its 400 scan lines, four to a pixel

void ResetStoryboard();
// At each display frame of the pre-run: the page gets the picture of every second of
// show time that falls within the frame.
void StoryboardFrame();
