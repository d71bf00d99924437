// An X server of the tests' own (Xvfb) for the window, and what a window manager
// does when a window's close button is pressed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace test {

class XServer {
 public:
  // Starts Xvfb on a free display with a screen of that size (WIDTHxHEIGHTxDEPTH);
  // display() is empty when it cannot.
  explicit XServer(const std::string& screen = "1280x1024x24");
  ~XServer();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;  // ":N"
};

// The visible top-level window of a process on a display (the one whose title begins with
// "moltra"), watched through the X server's own events: it is created, mapped, moved,
// resized, or a property such as its title changes.
class WindowWatch {
 public:
  WindowWatch(const std::string& display, pid_t pid);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // Its title now; empty while it has none.
  std::string Title();
  // Asks done() now and again at every event of the process's windows, and every 50 ms for
  // what no event tells (the pixels): true once it holds; false as soon as ended() says the
  // process has ended, or when timeout_s of wall time have passed.
  bool WaitUntil(const std::function<bool()>& done, const std::function<bool()>& ended, double timeout_s);

 private:
  void Watch(unsigned long window);
  _XDisplay* display_ = nullptr;
  pid_t pid_;
};

// Sends WM_DELETE_WINDOW to each top-level window of the process (by _NET_WM_PID);
// returns how many it went to.
int CloseWindowsOf(const std::string& display, pid_t pid);

// The screen's pixels, row after row (empty when the display cannot be opened).
std::vector<unsigned long> ScreenPixels(const std::string& display, int width, int height);

// The environment of a run in a window on that display: drawn in software (an OpenGL
// driver keeps memory to the end of the process, which the sanitize build's leak check
// would report; so does D-Bus, tests/lsan.supp), the sound on SDL's dummy driver.
std::vector<std::string> WindowRunEnv(const std::string& display);

// What a shell command prints on standard output, without the trailing newline and
// spaces (for xdotool and the like).
std::string ShellOutput(const std::string& command);

}  // namespace test
