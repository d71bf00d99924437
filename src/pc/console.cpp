#include "pc/console.h"

#include "pc/host.h"

namespace pc {

void ConsoleClear() {
  HostHooks& h = Host();
  if (h.console_clear) h.console_clear();
}

void ConsoleWriteLine(std::string_view line) {
  HostHooks& h = Host();
  if (h.console_line) h.console_line(line);
}

}  // namespace pc
