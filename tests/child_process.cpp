/*
 * Starts the program under test by fork and exec, on a pseudo-terminal or on a pipe, and lets a
 * test follow it until it ends. The waits are loops that check their condition, Running() and a
 * steady-clock deadline, then call ReadSome for a few milliseconds; that paces the loop and also
 * empties the pipe or terminal, so the child does not block on a full one. Running() reaps the
 * child into status_ and ended_, so status_ describes an ending only once Running() has returned
 * false. Output gathers in output_, and bytes can still be unread when the child has ended, which
 * is why Wait drains the descriptor afterwards.
 */
#include "child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace test {
namespace {

constexpr auto kGuard = std::chrono::duration<double>(kWaitGuardS);

[[noreturn]] void ExecMoltra(const std::string& dir, const std::string& args, const std::vector<std::string>& env,
                             const std::vector<int>& ignored) {
  // putenv keeps the pointer it is given, so each setting gets a copy of its own that is never
  // freed; execv hands on the changed environment.
  for (const std::string& setting : env) putenv(strdup(setting.c_str()));
  // SIG_IGN survives execv, whereas a handler would be reset to the default.
  for (int sig : ignored) signal(sig, SIG_IGN);
  std::vector<std::string> words{MOLTRA_BINARY, "--data", "."};
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  // The pointers are taken only once words is complete, as a later push_back could move the
  // strings.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
  // Reached only when chdir or execv failed. _exit skips the exit handlers and stdio buffers
  // copied from the test process; 127 is the code shells give for a command not found.
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& dir, const std::string& args, bool terminal,
                           const std::vector<std::string>& env, const std::vector<int>& ignored)
    : dir_(dir) {
  if (terminal) {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    // Read before the fork, so the child cannot have changed the settings yet.
    tcgetattr(slave, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      // TIOCSCTTY needs a session leader without a controlling terminal, which setsid makes of the
      // child.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
      close(master);
      close(slave);
      ExecMoltra(dir, args, env, ignored);
    }
    out_fd_ = master;
    slave_fd_ = slave;
  } else {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int null_in = open("/dev/null", O_RDONLY);
      const int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null_in, 0);
      dup2(pipe_fds[1], 1);
      dup2(err, 2);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
      ExecMoltra(dir, args, env, ignored);
    }
    // While the parent held a writing end too, the pipe would never reach end of file after the
    // child's end.
    close(pipe_fds[1]);
    out_fd_ = pipe_fds[0];
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (slave_fd_ >= 0) close(slave_fd_);
}

bool ChildProcess::Running() {
  if (ended_) return false;
  // WNOHANG returns 0 while the child lives, and without WUNTRACED a stopped child also counts as
  // running. Once reaped, ended_ keeps the pid from being waited for again.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

std::string ChildProcess::Errors() const {
  std::ifstream in(dir_ + "/.stderr", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ChildProcess::Story() {
  std::string story;
  if (Running()) {
    story = "it still runs";
  } else if (WIFEXITED(status_)) {
    story = "it ended with exit code " + std::to_string(WEXITSTATUS(status_));
  } else {
    story = "it was ended by signal " + std::to_string(WTERMSIG(status_));
  }
  // On a terminal standard error is in the output.
  const std::string errors = slave_fd_ >= 0 ? output_ : Errors();
  return story + (errors.empty() ? "; nothing on standard error" : "; standard error:\n" + errors);
}

bool ChildProcess::Failed(const std::string& waited_for) {
  while (ReadSome(0)) {
  }
  ADD_FAILURE() << "waiting for " << waited_for << ": " << Story();
  return false;
}

bool ChildProcess::ReadSome(int timeout_ms) {
  if (out_fd_ < 0) {
    // With no descriptor, poll is a plain sleep, so the waiting loops do not spin after
    // CloseOutput.
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd p{out_fd_, POLLIN, 0};
  // POLLHUP alone must still lead to read: the writer may be gone with bytes left in the pipe, and
  // read returns 0 only after those.
  if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char buffer[4096];
  const ssize_t n = read(out_fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ChildProcess::WaitForFile(const std::string& name) {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  struct stat st {};
  while (stat((dir_ + "/" + name).c_str(), &st) != 0) {
    if (!Running() || std::chrono::steady_clock::now() > give_up) return Failed(name);
    ReadSome(5);
  }
  return true;
}

bool ChildProcess::WaitForFileSize(const std::string& name, uintmax_t bytes) {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  struct stat st {};
  // st_size counts only after stat has succeeded, so a missing file is waited for even when bytes
  // is 0.
  while (stat((dir_ + "/" + name).c_str(), &st) != 0 || static_cast<uintmax_t>(st.st_size) < bytes) {
    if (!Running() || std::chrono::steady_clock::now() > give_up) {
      return Failed(name + " of " + std::to_string(bytes) + " bytes");
    }
    ReadSome(5);
  }
  return true;
}

bool ChildProcess::WaitForOutput(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  while (output_.find(text) == std::string::npos) {
    if (!Running() || std::chrono::steady_clock::now() > give_up) return Failed("\"" + text + "\" in the output");
    ReadSome(5);
  }
  return true;
}

bool ChildProcess::OutputBeforeTheEnd(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  while (output_.find(text) == std::string::npos) {
    if (!Running()) {
      // The child may have written between the last read and its end, so the rest is read before
      // the text is judged absent.
      while (ReadSome(0)) {
      }
      return output_.find(text) != std::string::npos;
    }
    if (std::chrono::steady_clock::now() > give_up) return Failed("\"" + text + "\" in the output");
    ReadSome(5);
  }
  return true;
}

// Needs the terminal form, where out_fd_ is the master and the bytes arrive as typed keys; on a
// pipe it is the reading end.
void ChildProcess::Type(const std::string& bytes) { (void)!write(out_fd_, bytes.data(), bytes.size()); }

void ChildProcess::Signal(int sig) { kill(pid_, sig); }

bool ChildProcess::WaitUntilStopped() {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  for (;;) {
    if (!Running() || std::chrono::steady_clock::now() > give_up) return Failed("the program to be stopped");
    // The state is the field after the command's name in parentheses: T when stopped.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name may itself hold parentheses, so the last one counts: in "12 (a) b) T 1" the state
    // is two characters after the second ')'.
    const size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T') {
      while (ReadSome(20)) {
      }  // what it wrote before it stopped
      return true;
    }
    ReadSome(5);
  }
}

void ChildProcess::CloseOutput() {
  if (out_fd_ >= 0) close(out_fd_);
  // -1 turns ReadSome into a sleep and keeps the destructor from closing the descriptor twice.
  out_fd_ = -1;
}

termios ChildProcess::TerminalNow() const {
  termios t{};
  if (slave_fd_ >= 0) tcgetattr(slave_fd_, &t);
  return t;
}

void ChildProcess::SetTerminal(const termios& t) {
  if (slave_fd_ >= 0) tcsetattr(slave_fd_, TCSANOW, &t);
}

ChildEnd ChildProcess::Wait() {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  bool killed = false;
  while (Running()) {
    // The killed flag lets the failure be added once, while the loop goes on until the child is
    // reaped.
    if (!killed && std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "the program still ran after " << kWaitGuardS << " s and was killed; " << Story();
      kill(pid_, SIGKILL);
      killed = true;
    }
    ReadSome(5);
  }
  while (ReadSome(0)) {
  }
  ChildEnd end;
  if (slave_fd_ < 0) end.errors = Errors();
  end.exited = WIFEXITED(status_);
  end.code = end.exited ? WEXITSTATUS(status_) : WTERMSIG(status_);
  end.output = output_;
  if (slave_fd_ >= 0) tcgetattr(slave_fd_, &end.terminal);
  return end;
}

namespace {

// Resident memory of a running process in MB, from /proc; 0 when it cannot be read.
long ResidentMb(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
  if (!f) return 0;
  long size_pages = 0, resident_pages = 0;
  const int n = std::fscanf(f, "%ld %ld", &size_pages, &resident_pages);
  std::fclose(f);
  // statm counts in pages: 25600 resident pages of 4096 bytes give 100 MB, and fractions are cut
  // off.
  return n == 2 ? resident_pages * sysconf(_SC_PAGESIZE) / (1024 * 1024) : 0;
}

}  // namespace

ChildEnd ChildProcess::WaitWatched(double limit_s, long rss_limit_mb) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_s);
  std::string stopped;
  long peak_mb = 0;
  while (Running()) {
    peak_mb = std::max(peak_mb, ResidentMb(pid_));
    // The first limit passed is the one reported, memory before time within a round. The peak
    // comes from samples a few milliseconds apart, so a shorter spike can be missed.
    if (stopped.empty() && peak_mb > rss_limit_mb) stopped = "memory limit";
    if (stopped.empty() && std::chrono::steady_clock::now() > give_up) stopped = "time limit";
    if (!stopped.empty()) kill(pid_, SIGKILL);
    ReadSome(2);
  }
  // The child is already reaped here, so Wait only drains the output and fills in the result,
  // without its own guard coming into play.
  ChildEnd end = Wait();
  end.stopped = stopped;
  end.peak_rss_mb = peak_mb;
  return end;
}

bool TerminalIsCooked(const termios& t) {
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

bool CursorLeftShown(const std::string& output) {
  // Only the last hiding matters: hide, show, hide gives false, while output that never hides the
  // cursor gives true.
  const size_t hidden = output.rfind("\x1b[?25l");
  return hidden == std::string::npos || output.find("\x1b[?25h", hidden) != std::string::npos;
}

}  // namespace test
