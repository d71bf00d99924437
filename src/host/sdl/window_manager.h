// Whether a window manager looks after the window. Full screen is a request to
// it (_NET_WM_STATE_FULLSCREEN); on an X display without one nobody answers, so
// the window must be made to cover the display itself.
#pragma once

#include <SDL.h>

// True on X11 without a window manager (no _NET_SUPPORTING_WM_CHECK on the
// root window); false on Wayland and elsewhere, where the compositor is one.
bool WithoutWindowManager(SDL_Window* window);
