/*
 * Starts helper programs as child processes wired to pipes on their standard input and output, and
 * provides temporary folders for the tests that use them. A ChildProcess keeps the child's pid,
 * both pipe ends and a buffer of output not yet returned, so text read past one newline waits for
 * the next ReadLine. Wait reaps the child and sets pid_ to -1, which stops any later Signal and
 * keeps the destructor from killing it again. ProcessRegistryFolder exports its folder through the
 * environment, so it must be called before the children that should share it are started.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tlx::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tlx-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place; when it fails, path_ stays empty and the destructor
  // removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Uses the error_code overload so that a failed removal cannot throw out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

const TempFolder& ProcessRegistryFolder() {
  // Function-local statics make the folder and run setenv once, on the first call; children
  // started later inherit the variable through environ.
  static const TempFolder folder;
  static const bool set = setenv("TLX_REGISTRY_DIR", folder.path().c_str(), 1) == 0;
  (void)set;
  return folder;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  signal(SIGPIPE, SIG_IGN);  // a child that died must not take the test with it
  int toChild[2];
  int fromChild[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; dup2 clears the flag on the new
  // standard descriptors, so only those stay open.
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  const std::filesystem::path given(program);
  // A relative name resolves against the test program's folder, so "helper" becomes
  // "<folder>/helper".
  const std::string path = (given.is_absolute() ? given : ProgramFolder() / given).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // On failure pid_ stays -1, so started() is false; the descriptors are still kept and closed by
  // the destructor.
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends so that the read end reports end of file once the child
  // exits.
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    Kill();
    // Reaping the killed child keeps it from lingering as a zombie.
    Wait();
  }
  if (input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // One read can bring several lines, and they are handed out from the buffer before anything
    // more is read.
    const size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd entry{output_, POLLIN, 0};
    // A time-out or a poll error returns "", and any partial line stays buffered for the next
    // call.
    if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) return {};
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof(chunk));
    if (n <= 0) return {};
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::Write(const std::string& text) {
  // With SIGPIPE ignored, writing to a child that has exited fails with EPIPE; input is then
  // closed so that later writes are skipped.
  if (input_ >= 0 && write(input_, text.data(), text.size()) < 0) CloseInput();
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ChildProcess::Signal(int signal) {
  // The guard means kill is never called with -1, which would signal every process the test may
  // signal.
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::Kill() { Signal(SIGKILL); }

int ChildProcess::Wait(int timeoutMs, rusage* usage) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  // The pidfd turns readable when the child ends, so the wait sleeps through
  // it; without one (a kernel before 5.3, no descriptor left) it looks every
  // few milliseconds.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (ended >= 0) {
    int ready;
    do {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd entry{ended, POLLIN, 0};
      // A deadline already past becomes a zero wait, and each retry after EINTR uses the time
      // still left.
      ready = poll(&entry, 1, static_cast<int>(std::max<int64_t>(left, 0)));
    } while (ready < 0 && errno == EINTR);
    close(ended);
    // If the wait times out, pid_ is kept, so the destructor can still kill and reap the child.
    if (ready <= 0 || wait4(pid_, &status, WNOHANG, usage) != pid_) return -1;
  } else {
    // wait4 with WNOHANG returns 0 while the child is still running.
    while (wait4(pid_, &status, WNOHANG, usage) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_ = -1;
  // exit(3) gives 3; a child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tlx::test
