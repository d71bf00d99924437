// The host's hooks and what a seek does with each: every hook is visited, and
// the machine is given each one by its rule: the host's as it is, muted while
// seeking (and absent when the host's is), or the seek's own, which it always
// sets. A hook added without its rule, or with a rule the seek does not carry
// out, fails here.
#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "host/core/seek.h"
#include "pc/host.h"

namespace {

using pc::WhileSeeking;

template <typename H>
constexpr WhileSeeking RuleOf() {
  return std::decay_t<H>::kWhileSeeking;
}

bool SeeksOwn(WhileSeeking rule) { return rule == WhileSeeking::kSeek || rule == WhileSeeking::kJournal; }

// A host that gives every hook: each answers as an empty one would.
pc::HostHooks EveryHook() {
  pc::HostHooks h;
  pc::ForEachHook(
      [](auto& hook) {
        using R = typename std::decay_t<decltype(hook)>::result_type;
        hook = [](auto&&...) -> R { return R(); };
      },
      h);
  return h;
}

TEST(HostHooks, EachIsVisitedOnce) {
  pc::HostHooks h;
  std::set<const void*> seen;
  size_t visits = 0;
  pc::ForEachHook(
      [&](auto& hook) {
        ++visits;
        seen.insert(&hook);
      },
      h);
  EXPECT_EQ(visits, pc::kHookCount);
  EXPECT_EQ(seen.size(), pc::kHookCount);
}

TEST(HostHooks, TheMachineHasTheSeeksOwnHooksWhateverTheHostGives) {
  struct Case {
    const char* host;
    pc::HostHooks hooks;
  };
  for (const Case& c : {Case{"no hooks", pc::HostHooks{}}, Case{"every hook", EveryHook()}}) {
    pc::HostHooks host = c.hooks;
    pc::HostHooks machine = SeekingMachineHooks(host);
    int index = 0;
    pc::ForEachHook(
        [&](const auto& given, const auto& got) {
          const WhileSeeking rule = RuleOf<decltype(given)>();
          // The seek's own and the journal's are always there; the others are there
          // when the host's is.
          EXPECT_EQ(static_cast<bool>(got), SeeksOwn(rule) || static_cast<bool>(given))
              << c.host << ": hook " << index << " (rule " << static_cast<int>(rule) << ")";
          ++index;
        },
        host, machine);
  }
}

}  // namespace
