#include "pc/host.h"

namespace pc {

HostHooks& Host() {
  static HostHooks hooks;
  return hooks;
}

MachineNs HostPace(MachineNs target) {
  HostHooks& h = Host();
  return h.pace ? h.pace(target) : target;
}

void HostPoll() {
  HostHooks& h = Host();
  if (h.poll) h.poll();
}

}  // namespace pc
