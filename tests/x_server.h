// An X server of the tests' own (Xvfb) for the window, and what a window manager
// does when a window's close button is pressed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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
