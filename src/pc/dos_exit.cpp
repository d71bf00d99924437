/*
 * Ends the program in a fixed order: exit chain, leftover lines, open files, the host's last step,
 * the trace, then a ProgramEnd exception that RunProgram turns into the exit code. The steps share
 * exit_state, so ResetDosExit has to clear it before another run can go through the whole
 * sequence.
 */
#include "pc/dos_exit.h"

#include <algorithm>
#include <array>

#include "pc/console.h"
#include "pc/dos_file.h"
#include "pc/host.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr int kMaxExitProcs = 8;

struct ExitState {
  std::array<ExitProc, kMaxExitProcs> chain{};
  int count = 0;
  bool terminating = false;
  int reported_code = -1;
  std::array<std::string, 4> after_exit;
  int after_exit_count = 0;
};
ExitState exit_state;

void AddAfterExitLine(std::string_view line) {
  if (!line.empty() && exit_state.after_exit_count < static_cast<int>(exit_state.after_exit.size())) {
    exit_state.after_exit[exit_state.after_exit_count++] = std::string(line);
  }
}

}  // namespace

void DosHookExit(ExitProc proc) {
  if (exit_state.count < kMaxExitProcs) exit_state.chain[exit_state.count++] = proc;
}

// Closes the gap so that the others keep their order. A procedure already taken off by
// DosTerminate is not found, so unhooking itself while it runs changes nothing.
void DosUnhookExit(ExitProc proc) {
  auto begin = exit_state.chain.begin();
  auto end = begin + exit_state.count;
  auto it = std::find(begin, end, proc);
  if (it == end) return;
  std::move(it + 1, end, it);
  --exit_state.count;
}

bool DosTerminating() { return exit_state.terminating; }

void DosReportAtExit(int exit_code, std::string_view line) {
  exit_state.reported_code = exit_code;
  AddAfterExitLine(line);
}

void DosTerminate(int exit_code, std::string_view after_exit) {
  // Reached when an exit procedure terminates again: control unwinds at once and the rest of the
  // chain and the steps after it are skipped.
  if (exit_state.terminating) throw ProgramEnd{exit_code};  // a second end while ending
  exit_state.terminating = true;
  if (HostHooks& h = Host(); h.end.ending) h.end.ending(exit_code);
  AddAfterExitLine(after_exit);
  // Each procedure is taken off the chain before it runs, so none runs twice.
  while (exit_state.count > 0) {
    ExitProc proc = exit_state.chain[--exit_state.count];
    proc();
  }
  // Read only after the chain, whose procedures may report a failure; -1 means none did, and the
  // last report wins.
  if (exit_state.reported_code >= 0) exit_code = exit_state.reported_code;
  for (int i = 0; i < exit_state.after_exit_count; ++i) ConsoleWriteLine(exit_state.after_exit[i]);
  CloseAllDosFiles();
  // The host may change the code, so the trace and the exception come after it.
  if (Host().end.finish) exit_code = Host().end.finish(exit_code);
  TraceExit(exit_code);
  throw ProgramEnd{exit_code};
}

void PowerOff() { throw ProgramEnd{kPoweredOff}; }

int RunProgram(const std::function<void()>& entry) {
  try {
    entry();
    // An entry that returns normally takes the same exit path, and its ProgramEnd is caught below.
    DosTerminate(0);
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

void ResetDosExit() { exit_state = ExitState{}; }

}  // namespace pc
