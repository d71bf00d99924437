/*
 * Passes clears and lines to the host's hooks; without a hook the call does nothing.
 */
#include "pc/console.h"

#include "pc/host.h"

namespace pc {

void ConsoleClear() {
  HostHooks& h = Host();
  if (h.text.console_clear) h.text.console_clear();
}

void ConsoleWriteLine(std::string_view line) {
  HostHooks& h = Host();
  if (h.text.console_line) h.text.console_line(line);
}

}  // namespace pc
