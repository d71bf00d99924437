// A scene's test bed: StartUp done in a folder with the data files (the blocks,
// the tables, the keyboard handler, the music playing) and mode 13h set, as the
// sequence leaves things before a scene. Every trace line is kept with the
// machine time and the display frames counted when it was written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/screen.h"
#include "harness.h"
#include "pc/host.h"

namespace test {

class SceneTest : public StartedShow {
 protected:
  struct Event {
    std::string json;
    pc::MachineNs at;
    int retraces;  // display frames scanned out by then
  };

  void SetUp() override {
    pc::Host().trace.line = [this](std::string_view json) {
      events_.push_back(Event{std::string(json), pc::Now(), bench_.retraces});
    };
    StartedShow::SetUp();
    show::SetGraphicsMode();
  }

  std::vector<Event> Matching(const std::string& event) const {
    std::vector<Event> out;
    for (const Event& e : events_) {
      if (e.json.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(e);
    }
    return out;
  }

  std::vector<Event> events_;
};

}  // namespace test
