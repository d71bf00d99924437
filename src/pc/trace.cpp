/*
 * Reports the show's events as JSON lines to the host's trace sink. The public functions supply an
 * event name and the tail of the object, and Emit puts the machine time in front.
 */
#include "pc/trace.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "pc/host.h"

namespace pc {
namespace {

// Emits {"t":seconds,"event":"name"<rest>}.
template <typename... Args>
void Emit(const char* event, const char* rest_format, Args... args) {
  HostHooks& h = Host();
  if (!h.trace.line) return;
  char line[256];
  MachineNs t = Now();
  // Whole seconds, then microseconds cut off, not rounded: t = 1234567890 gives 1.234567. The
  // object stays open here; rest_format has to close it.
  int n = std::snprintf(line, sizeof line, "{\"t\":%" PRId64 ".%06" PRId64 ",\"event\":\"%s\"", t / 1000000000,
                        t % 1000000000 / 1000, event);
  n += std::snprintf(line + n, sizeof line - n, rest_format, args...);
  h.trace.line(std::string_view(line, static_cast<size_t>(n)));
}

}  // namespace

void TraceScene(const char* name, bool begin) {
  // The scene hook is separate from the line sink: it runs even when no trace line is wanted.
  if (HostHooks& h = Host(); h.trace.scene) h.trace.scene(name, begin);
  Emit("scene", ",\"name\":\"%s\",\"phase\":\"%s\"}", name, begin ? "begin" : "end");
}
void TracePresent() { Emit("present", "}"); }
void TraceSync(uint16_t music_clock) { Emit("sync", ",\"clock\":%u}", static_cast<unsigned>(music_clock)); }
void TracePosition(uint16_t position, uint16_t row) {
  Emit("position", ",\"pos\":%u,\"row\":%u}", static_cast<unsigned>(position), static_cast<unsigned>(row));
}
void TraceExit(int exit_code) { Emit("exit", ",\"code\":%d}", exit_code); }

}  // namespace pc
