// While one exists, no file of the process grows or changes by a write: the
// file-size limit is 0 (which binds every user, root too) and the signal a
// refused write raises is ignored, so the write fails as on a full disk.
// The registry store's changes then fail while its keys still open. Both
// are given back when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tlx::test {

class NoFileWrites {
 public:
  NoFileWrites() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileWrites() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  NoFileWrites(const NoFileWrites&) = delete;
  NoFileWrites& operator=(const NoFileWrites&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace tlx::test
