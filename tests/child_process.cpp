#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace test {
namespace {

constexpr auto kGuard = std::chrono::seconds(60);

[[noreturn]] void ExecMoltra(const std::string& dir, const std::string& args, const std::vector<std::string>& env) {
  for (const std::string& setting : env) putenv(strdup(setting.c_str()));
  std::vector<std::string> words{MOLTRA_BINARY, "--data", "."};
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& dir, const std::string& args, bool terminal,
                           const std::vector<std::string>& env)
    : dir_(dir) {
  if (terminal) {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
      close(master);
      close(slave);
      ExecMoltra(dir, args, env);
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
      ExecMoltra(dir, args, env);
    }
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
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

bool ChildProcess::ReadSome(int timeout_ms) {
  pollfd p{out_fd_, POLLIN, 0};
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
    if (!Running() || std::chrono::steady_clock::now() > give_up) return false;
    ReadSome(5);
  }
  return true;
}

bool ChildProcess::WaitForOutput(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  while (output_.find(text) == std::string::npos) {
    if (!Running() || std::chrono::steady_clock::now() > give_up) return false;
    ReadSome(5);
  }
  return true;
}

void ChildProcess::Type(const std::string& bytes) { (void)!write(out_fd_, bytes.data(), bytes.size()); }

void ChildProcess::Signal(int sig) { kill(pid_, sig); }

ChildEnd ChildProcess::Wait() {
  const auto give_up = std::chrono::steady_clock::now() + kGuard;
  while (Running()) {
    if (std::chrono::steady_clock::now() > give_up) kill(pid_, SIGKILL);
    ReadSome(5);
  }
  while (ReadSome(0)) {
  }
  ChildEnd end;
  end.exited = WIFEXITED(status_);
  end.code = end.exited ? WEXITSTATUS(status_) : WTERMSIG(status_);
  end.output = output_;
  if (slave_fd_ >= 0) tcgetattr(slave_fd_, &end.terminal);
  return end;
}

bool TerminalIsCooked(const termios& t) {
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

bool CursorLeftShown(const std::string& output) {
  const size_t hidden = output.rfind("\x1b[?25l");
  return hidden == std::string::npos || output.find("\x1b[?25h", hidden) != std::string::npos;
}

}  // namespace test
