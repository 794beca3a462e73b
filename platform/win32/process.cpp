#include "win32/process.h"

#include <atomic>
#include <cstdlib>

// LeakSanitizer's check, present only in a build with it. Its own check at
// exit never runs when the process ends this way.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {
std::atomic<tlx::win32::ExitProcessHandler> g_handler{nullptr};
}  // namespace

void ExitProcess(UINT exitCode) {
  if (tlx::win32::ExitProcessHandler handler = g_handler.load(std::memory_order_acquire)) {
    handler(exitCode);
    return;
  }
  if (__lsan_do_recoverable_leak_check != nullptr) __lsan_do_recoverable_leak_check();
  std::_Exit(static_cast<int>(exitCode));
}

namespace tlx::win32 {
ExitProcessHandler SetExitProcessHandler(ExitProcessHandler handler) {
  return g_handler.exchange(handler, std::memory_order_acq_rel);
}
}  // namespace tlx::win32
