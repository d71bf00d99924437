/*
 * Starts a private Xvfb and lets a test watch, read and close the windows that a child process
 * opens on it. The server picks its own display number and reports it through a pipe, and the
 * other functions take that display's name and open their own connections to it. Windows are
 * matched to a process by their _NET_WM_PID and looked for only among the root's direct children.
 * Waiting is driven by X events, with a short poll so that the child's end and the time limit are
 * noticed too.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace test {

// Blocks until the server has reported its display number or closed the pipe. If the pipe, the
// fork or the server's start fails, display_ gets no name, which callers can test for.
XServer::XServer(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null_out = open("/dev/null", O_WRONLY);
    dup2(null_out, 1);
    dup2(null_out, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when Xvfb could not be run. Ending here closes the child's write end, so the
    // parent reads end of file and leaves display_ unset.
    _exit(127);
  }
  // The parent's own copy of the write end must go first, or the read below would never see end of
  // file when the child dies without writing.
  close(fds[1]);
  // Xvfb writes its display number and a newline once it takes clients.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

namespace {

// The window's _NET_WM_PID, or -1.
long WindowPid(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data && items == 1) {
    // Xlib hands back 32-bit properties as an array of unsigned long, even where a long has 64
    // bits.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

// _NET_WM_NAME (UTF-8) as SDL sets it, else WM_NAME.
std::string WindowName(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length is counted in 32-bit units, so 1024 allows a title of up to 4096 bytes.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), items);
  }
  if (data) XFree(data);
  if (name.empty()) {
    char* plain = nullptr;
    if (XFetchName(d, w, &plain) && plain) name = plain;
    if (plain) XFree(plain);
  }
  return name;
}

// Errors about windows that went away between the query and the look are no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

WindowWatch::WindowWatch(const std::string& display, pid_t pid) : pid_(pid) {
  // Xlib's default handler ends the process on an error. The handler is process-wide and stays in
  // place after this object is gone.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(display.c_str());
  if (!display_) return;
  Window root = DefaultRootWindow(display_), parent = 0;
  // Asked for before the query, so a window created in between is still reported by a
  // CreateNotify.
  XSelectInput(display_, root, SubstructureNotifyMask);
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) Watch(children[i]);
    if (children) XFree(children);
  }
  XFlush(display_);
}

WindowWatch::~WindowWatch() {
  if (display_) XCloseDisplay(display_);
}

void WindowWatch::Watch(unsigned long window) {
  XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask);
}

std::string WindowWatch::Title() {
  if (!display_) return "";
  Window root = DefaultRootWindow(display_), parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::string title;
  if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && title.empty(); ++i) {
      XWindowAttributes a{};
      if (WindowPid(display_, children[i]) != pid_ || !XGetWindowAttributes(display_, children[i], &a) ||
          a.map_state != IsViewable) {
        continue;
      }
      const std::string name = WindowName(display_, children[i]);
      if (name.rfind("moltra", 0) == 0) title = name;
    }
    if (children) XFree(children);
  }
  return title;
}

bool WindowWatch::WaitUntil(const std::function<bool()>& done, const std::function<bool()>& ended, double timeout_s) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    if (done()) return true;
    // Checked after done(), so a condition met just as the child ends still counts. Without a
    // display done() is asked once, and the connection below is never touched.
    if (ended() || std::chrono::steady_clock::now() > give_up || !display_) return false;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    // Events that Xlib has already queued no longer make the socket readable, hence XPending
    // first. The 50 ms limit brings the loop back to done() and ended() when no event comes.
    if (XPending(display_) == 0) poll(&p, 1, 50);
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == CreateNotify) Watch(e.xcreatewindow.window);
    }
  }
}

int CloseWindowsOf(const std::string& display, pid_t pid) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window root = DefaultRootWindow(d), parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  int sent = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = children[i];
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, children[i], False, NoEventMask, &e);
        ++sent;
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
  }
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

// Row by row from the top left: pixel (x, y) is at y * width + x, so (240, 100) on a 1920-wide
// screen is at 192240. Empty if the display or the image cannot be had.
std::vector<unsigned long> ScreenPixels(const std::string& display, int width, int height) {
  std::vector<unsigned long> pixels;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return pixels;
  if (XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, width, height, AllPlanes, ZPixmap)) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return pixels;
}

std::vector<std::string> WindowRunEnv(const std::string& display) {
  return {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
          "SDL_FRAMEBUFFER_ACCELERATION=0", "LSAN_OPTIONS=suppressions=" MOLTRA_TESTS_DIR "/lsan.supp"};
}

// Only trailing newlines and spaces are cut; leading ones stay, as in "  Geometry: 640x480". The
// command's exit status is dropped, so a failed command shows only by what it printed.
std::string ShellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace test
