// The debug logs of a test program: a temporary folder that holds the marker
// asking for them, made the process's TLX_DEBUG_LOG_DIR. A library opens its
// log with its first line, so make the folder before anything writes one.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/child_process.h"

namespace tlx::test {

class DebugLogFolder {
 public:
  DebugLogFolder() {
    std::ofstream(folder_.path() / "580317264") << "580317264";
    setenv("TLX_DEBUG_LOG_DIR", folder_.path().c_str(), 1);
  }
  DebugLogFolder(const DebugLogFolder&) = delete;
  DebugLogFolder& operator=(const DebugLogFolder&) = delete;

  // The whole text of the log `name`; empty when there is none.
  std::string Read(const char* name) const {
    std::ifstream in(folder_.path() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  TempFolder folder_;
};

}  // namespace tlx::test
