// What this process costs the machine while it plays: processor time and
// the context switches of its threads, sampled at two moments, and the
// processor time of a reference program run beside it as a child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace tlx::bench::playback {

// One sample of this process: its processor time (user and system, every
// thread's, ended ones included), the system part of it, and the context
// switches (voluntary and not) of each thread alive, by thread id.
struct UsageSample {
  std::chrono::steady_clock::time_point at{};
  double cpuSeconds = 0;
  double systemSeconds = 0;
  std::map<pid_t, uint64_t> switches;
};

UsageSample SampleUsage();

// Voluntary plus involuntary context switches in the text of a thread's
// /proc status file; 0 when it names neither.
uint64_t ContextSwitchesOf(const std::string& statusText);

// The figures between two samples, per second of their interval: processor
// seconds and the system part of them, context switches of every thread
// alive at the end (a thread started in between counts from 0), and those of
// one thread (0 when it is not in both samples).
struct UsageFigures {
  double cpuPerSecond = 0;
  double systemPerSecond = 0;
  double wakeupsPerSecond = 0;
  double threadWakeupsPerSecond = 0;
};
UsageFigures UsageBetween(const UsageSample& first, const UsageSample& last, pid_t thread);

// A child's processor seconds per second of its run, and the system part.
struct ChildUsage {
  double cpuPerSecond = 0;
  double systemPerSecond = 0;
};

// A reference program run beside the player, so the two meet the same state
// of the machine: it starts at construction, and a thread of this process
// waits for its end blocked, so the waiting adds one wake-up, at the end, to
// this process's figures rather than one every few milliseconds.
class ReferenceRun {
 public:
  ReferenceRun(const std::string& program, const std::vector<std::string>& arguments, std::chrono::seconds timeout);
  ~ReferenceRun();
  ReferenceRun(const ReferenceRun&) = delete;
  ReferenceRun& operator=(const ReferenceRun&) = delete;

  // Waits for the program's end and gives its usage over its run; nothing
  // when it could not be run, failed or outlasted the time-out (it is killed
  // when the run goes).
  std::optional<ChildUsage> Result();

 private:
  const std::chrono::steady_clock::time_point start_;
  tlx::test::ChildProcess child_;
  std::optional<ChildUsage> result_;
  std::thread waiter_;
};

// The calling thread's id.
pid_t CurrentThreadId();

// The processor seconds the calling thread has used.
double ThreadCpuSeconds();

}  // namespace tlx::bench::playback
