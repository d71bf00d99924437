// The window destroyed by another program (xdotool windowclose, say), not asked to close:
// Xlib's own handler would end the process at the next request that names it, with
// the terminal left as it was and no exit line. Requests on the gone window are
// let fail quietly instead, and the run ends as a close does.
#pragma once

#include <SDL.h>

// On X11, takes the display's errors about this window from now on; elsewhere
// nothing (Wayland has no other client that can destroy it).
void WatchForWindowGone(SDL_Window* window);
// True once a request failed because the window no longer exists.
bool WindowGone();
// Once the window is closed, before SDL_Quit: what the display still has to say
// about the gone window is taken here, and Xlib's own handler is back.
void StopWatchingWindow();
