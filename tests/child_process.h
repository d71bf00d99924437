// The moltra program started in the background, for the ways out that come from
// outside: a signal while it runs, and its standard streams on a pseudo-terminal
// so that the terminal it leaves behind can be looked at.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The longest a test waits on a program it started, in seconds of wall time: many times
// what the slowest wait needs on a loaded machine, so that reaching it means a hang. A
// build that runs slower (the sanitizers') sets MOLTRA_TEST_TIME_SCALE.
constexpr double kWaitGuardS = 60.0 * MOLTRA_TEST_TIME_SCALE;

struct ChildEnd {
  bool exited = false;  // ended through exit() (the program's own exit path)
  int code = -1;        // its exit code, or the signal that killed it
  std::string output;   // standard output (and, on a terminal, standard error)
  std::string errors;   // standard error, when it was not the terminal
  termios terminal{};   // on a terminal: its settings once the program has ended
  std::string stopped;  // WaitWatched: "time limit" or "memory limit" when the watch ended it
  long peak_rss_mb = 0; // WaitWatched: the most resident memory seen
};

class ChildProcess {
 public:
  // Starts moltra in dir with the arguments (separated by spaces, no quoting).
  // terminal: standard input, output and error on a new pseudo-terminal that is
  // the program's controlling terminal; otherwise standard input from /dev/null,
  // output to a pipe and standard error to dir/.stderr.
  // env: NAME=VALUE settings added to the environment it inherits; ignored: signals
  // it starts with ignored, as nohup starts a program with SIGHUP.
  ChildProcess(const std::string& dir, const std::string& args, bool terminal,
               const std::vector<std::string>& env = {}, const std::vector<int>& ignored = {});
  ~ChildProcess();  // kills the program if it still runs

  // Every wait ends as soon as the program has ended. One that fails adds a test failure
  // saying what it waited for and how the program ended (its exit code or signal and its
  // standard error), or that it still ran when the guard (kWaitGuardS) passed.

  // Reads the output until dir/name exists or the program has ended; false if it
  // ended first.
  bool WaitForFile(const std::string& name);
  // The same, until dir/name holds at least `bytes` bytes.
  bool WaitForFileSize(const std::string& name, uintmax_t bytes);
  // Reads the output until it holds text or the program has ended (same guard).
  bool WaitForOutput(const std::string& text);
  // The same, for text that may not come: false without a failure when the program
  // ends first (with one when the guard passes).
  bool OutputBeforeTheEnd(const std::string& text);
  // Types bytes on the terminal.
  void Type(const std::string& bytes);
  void Signal(int sig);
  // Reads the output until the program is stopped (by a signal); false if it ends
  // first or the guard passes.
  bool WaitUntilStopped();
  // On a terminal: its settings now, and settings made as a shell makes them.
  termios TerminalNow() const;
  void SetTerminal(const termios& t);
  // Closes the reading end of standard output's pipe: a reader that went away.
  void CloseOutput();
  // Forgets the output read so far.
  void ClearOutput() { output_.clear(); }
  pid_t pid() const { return pid_; }
  // True once the program has ended (it is then reaped).
  bool Ended() { return !Running(); }
  // How it stands: running, or how it ended, with its standard error so far.
  std::string Story();
  // Waits for the end (the same guard, then SIGKILL) and reads the rest of the output.
  ChildEnd Wait();
  // Waits for the end as Wait does, watching the program: past limit_s of wall time,
  // or holding more than rss_limit_mb of resident memory, it is killed (SIGKILL), so
  // a runaway cannot take the machine down. The resident size is watched, not the
  // address space, which the sanitizers reserve by terabytes.
  ChildEnd WaitWatched(double limit_s, long rss_limit_mb);

  const std::string& output() const { return output_; }
  const termios& initial_terminal() const { return initial_; }

 private:
  bool ReadSome(int timeout_ms);
  bool Running();
  std::string Errors() const;
  bool Failed(const std::string& waited_for);

  std::string dir_;
  pid_t pid_ = -1;
  int out_fd_ = -1;    // the pipe, or the terminal's master side
  int slave_fd_ = -1;  // kept open to read the terminal's settings after the end
  bool ended_ = false;
  int status_ = 0;
  std::string output_;
  termios initial_{};
};

// True when the terminal has echo, canonical input and signals from keys, as a shell
// leaves it for a program.
bool TerminalIsCooked(const termios& t);
// False when the output hides the cursor (ESC [?25l) and does not show it again after.
bool CursorLeftShown(const std::string& output);

}  // namespace test
