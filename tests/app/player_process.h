// A player run by the launcher of the build's programs folder, as a second
// process: its message boxes answered from an empty script and logged, or
// shown and left waiting.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/child_process.h"

namespace app_test {

// The lines of the message boxes a player with a message script showed.
inline std::string Boxes(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Player {
 public:
  Player(const tlx::test::TempFolder& folder, bool scripted)
      : log_(folder.path() / ("boxes-" + std::to_string(++count_))) {
    if (scripted) {
      std::ofstream(folder.path() / "script");
      setenv("TLX_MESSAGE_SCRIPT", (folder.path() / "script").c_str(), 1);
      setenv("TLX_MESSAGE_LOG", log_.c_str(), 1);
    }
    process_ = std::make_unique<tlx::test::ChildProcess>("tlxplayer", std::vector<std::string>{"-l", "ja"});
    unsetenv("TLX_MESSAGE_SCRIPT");
    unsetenv("TLX_MESSAGE_LOG");
  }
  tlx::test::ChildProcess& process() { return *process_; }
  std::string Boxes() const { return app_test::Boxes(log_); }

 private:
  static inline int count_ = 0;
  std::filesystem::path log_;
  std::unique_ptr<tlx::test::ChildProcess> process_;
};

}  // namespace app_test
