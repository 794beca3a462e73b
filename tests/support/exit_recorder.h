// Records the process's ends instead of ending it, while it lives: a test
// sees ExitProcess called, and with which code, and goes on.
#pragma once

#include <mutex>
#include <vector>

#include "win32/process.h"

namespace tlx::test {

class ExitRecorder {
 public:
  ExitRecorder() : previous_(tlx::win32::SetExitProcessHandler(&Record)) {
    std::lock_guard lock(Mutex());
    Codes().clear();
  }
  ~ExitRecorder() { tlx::win32::SetExitProcessHandler(previous_); }
  ExitRecorder(const ExitRecorder&) = delete;
  ExitRecorder& operator=(const ExitRecorder&) = delete;

  // The exit codes asked for, in order.
  std::vector<UINT> Recorded() const {
    std::lock_guard lock(Mutex());
    return Codes();
  }

 private:
  static void Record(UINT code) {
    std::lock_guard lock(Mutex());
    Codes().push_back(code);
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<UINT>& Codes() {
    static std::vector<UINT> codes;
    return codes;
  }

  tlx::win32::ExitProcessHandler previous_;
};

}  // namespace tlx::test
