#include "host/sdl/window_gone.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

struct Watch {
  Display* display = nullptr;  // none when no window is watched
  unsigned long window = 0;
  bool gone = false;
  XErrorHandler previous = nullptr;
};
Watch watch;

int OnXError(Display* display, XErrorEvent* e) {
  // A request that names the window fails with BadWindow or BadDrawable; once it
  // is gone, the renderer's requests on what belonged to it fail with their own.
  if (e->resourceid == watch.window && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    watch.gone = true;
  }
  if (watch.gone) return 0;
  return watch.previous ? watch.previous(display, e) : 0;
}

}  // namespace

void WatchForWindowGone(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watch = Watch{info.info.x11.display, info.info.x11.window, false, nullptr};
  watch.previous = XSetErrorHandler(OnXError);
}

bool WindowGone() { return watch.gone; }

void StopWatchingWindow() {
  if (!watch.display) return;
  // The errors of the window's own destruction come here, not at SDL_Quit's close.
  XSync(watch.display, False);
  XSetErrorHandler(watch.previous);
  watch = Watch{};
}
