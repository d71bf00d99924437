#include "pc/port_log.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "pc/vga.h"

namespace pc {
namespace {

struct PortLogState {
  bool on = false;
  int64_t first_whole = 0;  // the first period logging saw from its start
  // The period being logged and the one before it. Allocated when logging first
  // starts: a run that never logs keeps the half megabyte.
  std::unique_ptr<PortFrameLog> current, previous;
  std::unique_ptr<std::array<uint8_t, 65536>> memory;  // video memory at the last wait
};
PortLogState logged;

const PortFrameLog kNoLog{};

void Begin(PortFrameLog* period, int64_t frame) {
  period->frame = frame;
  period->count = 0;
  period->dropped = 0;
  period->wait_count = 0;
  period->waits_dropped = 0;
}

// Brings the two periods up to frame: the one now being made and the one before.
void Rotate(int64_t frame) {
  if (logged.current->frame == frame) return;
  if (logged.current->frame == frame - 1) {
    std::swap(logged.current, logged.previous);
  } else {
    // A gap (logging was off, or a replay started again from power-on).
    Begin(logged.previous.get(), -1);
  }
  Begin(logged.current.get(), frame);
}

void Restart() {
  Begin(logged.current.get(), -1);
  Begin(logged.previous.get(), -1);
  logged.first_whole = RetracesBy(Now()) + 1;
  *logged.memory = Vga().memory;
}

// The period now being logged, brought up to the time now.
PortFrameLog& PeriodNow() {
  const int64_t frame = RetracesBy(Now());
  // Time went back: a replay from power-on, logged afresh.
  if (frame < logged.current->frame) Restart();
  Rotate(frame);
  return *logged.current;
}

// Idle()'s observer while logging.
void LogWaitStart() {
  PortFrameLog& period = PeriodNow();
  const bool drew = VideoMemoryChanged(logged.memory.get());
  if (period.wait_count == kWaitLogCapacity) {
    ++period.waits_dropped;
    return;
  }
  period.waits[period.wait_count++] = WaitStart{Now(), drew};
}

}  // namespace

void SetPortLogging(bool on) {
  if (on && !logged.current) {
    logged.current = std::make_unique<PortFrameLog>();
    logged.previous = std::make_unique<PortFrameLog>();
    logged.memory = std::make_unique<std::array<uint8_t, 65536>>();
  }
  if (on && !logged.on) Restart();
  logged.on = on;
  SetIdleObserver(on ? LogWaitStart : nullptr);
}

bool PortLogging() { return logged.on; }

void LogPortAccess(uint16_t port, uint8_t value, bool write) {
  if (!logged.on) return;
  PortFrameLog& period = PeriodNow();
  if (period.count == kPortLogCapacity) {
    ++period.dropped;
    return;
  }
  period.accesses[period.count++] = PortAccess{Now(), port, value, write};
}

const PortFrameLog& PortLogOfFrameShown() {
  const int64_t shown = RetracesBy(Now()) - 1;
  if (!logged.on || shown < logged.first_whole) return kNoLog;
  if (logged.current->frame == shown) return *logged.current;
  if (logged.previous->frame == shown) return *logged.previous;
  // Nothing logged in that period.
  static PortFrameLog empty;
  Begin(&empty, shown);
  return empty;
}

}  // namespace pc
