// A named pipe that nothing else opens, for the tests that give its name to
// a call which opens files by name: the call must neither wait for the pipe's
// other end nor read it for ever.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <thread>

namespace tlx::test {

class NamedPipe {
 public:
  // Makes the pipe at `path` (the test fails when it cannot).
  explicit NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
    if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
  }
  ~NamedPipe() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string name() const { return path_.string(); }

  // Runs `call` on a thread of its own; true when it returns within `limit`.
  // When it does not (it waits on the pipe), the pipe is opened and closed
  // from here, which ends such a wait (a reader then reads the end, a writer
  // fails), and the call is waited for before false is returned.
  bool ReturnsAlone(const std::function<void()>& call, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool alone = done.wait_for(limit) == std::future_status::ready;
    if (!alone) {
      // A writer that was let through must fail, not end the test program.
      signal(SIGPIPE, SIG_IGN);
      const int end = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (end >= 0) close(end);
    }
    runner.join();
    return alone;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tlx::test
