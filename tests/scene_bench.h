// A scene's test bed: the generated data files in the current folder, StartUp
// done (blocks, tables, the music playing, the keyboard handler) and mode 13h
// set, as the sequence leaves things before a scene. Every trace line is kept
// with the machine time and the display frames counted when it was written.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "control/startup.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/host.h"

namespace test {

class SceneTest : public ::testing::Test {
 protected:
  struct Event {
    std::string json;
    pc::MachineNs at;
    int retraces;  // display frames scanned out by then
  };

  void SetUp() override {
    ASSERT_EQ(chdir(data_.path.c_str()), 0);
    pc::Host().trace = [this](std::string_view json) {
      events_.push_back(Event{std::string(json), pc::Now(), bench_.retraces});
    };
    StartUp();
    SetGraphicsMode();
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  std::vector<Event> Matching(const std::string& event) const {
    std::vector<Event> out;
    for (const Event& e : events_) {
      if (e.json.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(e);
    }
    return out;
  }

  DataDir data_;
  Bench bench_;
  std::vector<Event> events_;
};

}  // namespace test
