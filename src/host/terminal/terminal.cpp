#include "host/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/wall_clock.h"
#include "host/shared/text_screen_ansi.h"
#include "pc/host.h"

namespace {

constexpr int kInputFd = STDIN_FILENO;
// How long a lone ESC byte waits for the rest of an escape sequence.
constexpr int kEscapeWaitMs = 30;

// The set-up screens draw on the terminal's alternate screen, as full-screen
// terminal programs do: leaving it puts back what was there, the shell's lines and
// what the program printed before.
constexpr char kTakeScreen[] = "\x1b[?1049h\x1b[?25l";
constexpr char kGiveBackScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

struct TerminalState {
  bool active = false;
  bool safety_installed = false;
  struct termios saved {};
  struct termios raw {};             // the set-up screens' modes, taken again after a stop
  int output_fd = STDOUT_FILENO;
  std::string input;                 // bytes read, not yet decoded
  std::vector<uint16_t> cells;       // the screen last shown, for a redraw on resize
  int columns = 0, rows = 0;
  struct winsize size {};
};
TerminalState terminal;

volatile std::sig_atomic_t redraw_pending = 0;  // the program was continued after a stop

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: only tcsetattr and write.
void PutBack() {
  WriteAll(terminal.output_fd, kGiveBackScreen, sizeof kGiveBackScreen - 1);
  tcsetattr(kInputFd, TCSANOW, &terminal.saved);
}

void OnFatalSignal(int sig) {
  if (terminal.active) PutBack();
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// A stop (Ctrl-Z, SIGTSTP) gives the terminal back to the shell before the program
// stops. SIGSTOP cannot be caught, so it is on SIGCONT, whatever stopped the program,
// that the set-up screens take the terminal again (the shell has put it back in
// line mode) and are drawn again at the next look for a key.
void OnStop(int) {
  if (terminal.active) PutBack();
  raise(SIGSTOP);
}

void OnContinue(int) {
  if (!terminal.active) return;
  tcsetattr(kInputFd, TCSANOW, &terminal.raw);
  WriteAll(terminal.output_fd, kTakeScreen, sizeof kTakeScreen - 1);
  redraw_pending = 1;
}

// Keeps a signal ignored when the program was started with it ignored.
void CatchUnlessIgnored(int sig, void (*handler)(int)) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void InstallSafety() {
  if (terminal.safety_installed) return;
  terminal.safety_installed = true;
  std::atexit(RestoreTerminal);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, OnFatalSignal);
  CatchUnlessIgnored(SIGTSTP, OnStop);
  CatchUnlessIgnored(SIGCONT, OnContinue);
}

void Show() {
  if (terminal.cells.empty()) return;
  ioctl(terminal.output_fd, TIOCGWINSZ, &terminal.size);
  int term_columns = terminal.size.ws_col ? terminal.size.ws_col : terminal.columns;
  int term_rows = terminal.size.ws_row ? terminal.size.ws_row : terminal.rows;
  std::string out = RenderTextScreen(terminal.cells.data(), terminal.columns, terminal.rows, term_columns, term_rows);
  WriteAll(terminal.output_fd, out.data(), out.size());
}

void Begin() {
  InstallSafety();
  terminal.output_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : kInputFd;
  tcgetattr(kInputFd, &terminal.saved);
  struct termios raw = terminal.saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  // Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals: the first two end the run through
  // the exit chain, a stop gives the terminal back until the program goes on.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  terminal.raw = raw;
  terminal.active = true;
  SetKeyInput(kInputFd);
  tcsetattr(kInputFd, TCSANOW, &raw);
  WriteAll(terminal.output_fd, kTakeScreen, sizeof kTakeScreen - 1);
  terminal.input.clear();
}

void ReadAvailable() {
  char buffer[256];
  ssize_t n;
  while ((n = read(kInputFd, buffer, sizeof buffer)) > 0) terminal.input.append(buffer, static_cast<size_t>(n));
}

uint16_t Key() {
  struct winsize now {};
  if (redraw_pending) {
    redraw_pending = 0;
    Show();  // continued after a stop
  } else if (ioctl(terminal.output_fd, TIOCGWINSZ, &now) == 0 &&
             (now.ws_col != terminal.size.ws_col || now.ws_row != terminal.size.ws_row)) {
    Show();  // the terminal was resized
  }
  ReadAvailable();
  while (!terminal.input.empty()) {
    uint16_t key = 0;
    size_t used = DecodeTerminalKey(terminal.input, false, &key);
    if (used == 0) {
      // The start of an escape sequence: give the rest a moment to arrive.
      struct pollfd p{kInputFd, POLLIN, 0};
      if (poll(&p, 1, kEscapeWaitMs) > 0) ReadAvailable();
      used = DecodeTerminalKey(terminal.input, true, &key);
    }
    terminal.input.erase(0, used);
    if (key) return key;
  }
  return 0;
}

void End() {
  if (!terminal.active) return;
  PutBack();
  terminal.active = false;
  SetKeyInput(-1);
  terminal.cells.clear();
}

}  // namespace

void InstallTerminalHooks(pc::TextHooks* text) {
  pc::TextHooks& host = *text;
  host.has_terminal = [] { return isatty(kInputFd) != 0; };
  host.terminal_begin = Begin;
  host.terminal_key = Key;
  host.terminal_show = [](const uint16_t* cells, int columns, int rows) {
    terminal.cells.assign(cells, cells + columns * rows);
    terminal.columns = columns;
    terminal.rows = rows;
    Show();
  };
  host.terminal_end = End;
}

void RestoreTerminal() { End(); }
