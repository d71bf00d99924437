// An X server of the tests' own (Xvfb) for the window, and what a window manager
// does when a window's close button is pressed.
#pragma once

#include <sys/types.h>

#include <string>

namespace test {

class XServer {
 public:
  XServer();  // starts Xvfb on a free display; display() is empty when it cannot
  ~XServer();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;  // ":N"
};

// Sends WM_DELETE_WINDOW to each top-level window of the process (by _NET_WM_PID);
// returns how many it went to.
int CloseWindowsOf(const std::string& display, pid_t pid);

}  // namespace test
