// The window: the display frames the VGA scans out, shown at 4:3 on a renderer
// synchronised to the host display's refresh. The window stays hidden until the
// show first switches to graphics (the set-up screens before it are in the
// terminal, which keeps the keyboard focus).
#pragma once

#include <string>

#include "host/core/options.h"
#include "pc/machine_time.h"

bool OpenWindow(const Options& options, std::string* error);
void CloseWindow();

// The display_frame hook: takes the frame scanned out at this retrace.
void WindowDisplayFrame();

// Presenting: the latest frame is shown once per refresh of the host's display
// when it differs from what is on screen. NextPresentTime is kNever when
// there is nothing to show.
pc::MachineNs NextPresentTime();
void PresentIfDue(pc::MachineNs wall);
// The window was exposed, resized or moved: show the frame again.
void RedrawWindow();

// The player's line: the window's title, and in full screen, while fresh, over
// the picture (drawn by the window only: never in a screenshot or a recording).
void ShowWindowLine(const std::string& line, bool fresh);

void ToggleFullscreen();
// The study view beside the picture (I, --inside).
void ToggleStudyView();
bool StudyViewOpen();
// The line says `note` after it for a few seconds ("... - sound muted"), in the
// title and, in full screen, over the picture; the line shown next after that
// time is without it.
void FlashWindowNote(const std::string& note);
// Writes what is shown, 1600x1200, to the first free moltra-NNNN.png in the
// desktop's Pictures folder (else the current folder), and says its whole path on
// standard error and in the title.
void SaveWindowScreenshot();
