/*
 * Measures what this process and a child reference program cost the machine in processor time and
 * context switches. SampleUsage reads getrusage for the whole process and each thread's /proc
 * status text, which ContextSwitchesOf parses. UsageBetween turns two such samples into rates per
 * second of the steady-clock time between them. ReferenceRun launches its child at construction
 * and hands the wait to a thread of its own. That thread stores the child's rates in result_,
 * which is read only after the thread is joined, by Result or the destructor.
 */
#include "playback/process_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tlx::bench::playback {
namespace {

// Microseconds become a fraction: {2, 500000} gives 2.5 seconds.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Processor seconds, user and system, and the system part.
struct CpuTimes {
  double total = 0;
  double system = 0;
};

CpuTimes TimesOf(const rusage& usage) {
  return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_stime)};
}

double SecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

// Only lines that begin with one of the two keys count. The nonvoluntary line does not begin with
// the voluntary key, so neither line is counted twice. strtoull skips the tab after the colon, so
// lines reading 12 and 3 give 15.
uint64_t ContextSwitchesOf(const std::string& statusText) {
  uint64_t total = 0;
  std::istringstream lines(statusText);
  std::string line;
  while (std::getline(lines, line)) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.rfind(key, 0) == 0) total += std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
    }
  }
  return total;
}

UsageSample SampleUsage() {
  UsageSample sample;
  sample.at = std::chrono::steady_clock::now();
  rusage usage{};
  // When getrusage fails, both processor figures of the sample stay 0.
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    const CpuTimes times = TimesOf(usage);
    sample.cpuSeconds = times.total;
    sample.systemSeconds = times.system;
  }
  std::error_code error;
  // With the error_code overload, a /proc that cannot be opened gives an empty loop rather than an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream file(task.path() / "status");
    if (!file) continue;  // the thread ended meanwhile
    std::ostringstream text;
    text << file.rdbuf();
    // The name of each task directory is the thread id that keys the map.
    sample.switches[static_cast<pid_t>(std::stol(task.path().filename().string()))] = ContextSwitchesOf(text.str());
  }
  return sample;
}

UsageFigures UsageBetween(const UsageSample& first, const UsageSample& last, pid_t thread) {
  UsageFigures figures;
  const double seconds = SecondsBetween(first.at, last.at);
  // An interval of zero or less returns all zeros rather than dividing by it.
  if (seconds <= 0) return figures;
  uint64_t switches = 0;
  for (const auto& [id, count] : last.switches) {
    const auto before = first.switches.find(id);
    // The loop runs over the later sample, so threads that ended in between add nothing. A thread
    // with 10 switches before and 25 after adds 15.
    const uint64_t since = before == first.switches.end() ? count : count - before->second;
    switches += since;
    // The thread's own rate is set only when both samples hold it, so a thread born in between
    // does not report its whole count as a rate.
    if (id == thread && before != first.switches.end()) figures.threadWakeupsPerSecond = since / seconds;
  }
  figures.cpuPerSecond = (last.cpuSeconds - first.cpuSeconds) / seconds;
  figures.systemPerSecond = (last.systemSeconds - first.systemSeconds) / seconds;
  figures.wakeupsPerSecond = switches / seconds;
  return figures;
}

// start_ is declared before child_ and so is initialised first. The run's length is therefore
// measured from just before the launch.
ReferenceRun::ReferenceRun(const std::string& program, const std::vector<std::string>& arguments,
                           std::chrono::seconds timeout)
    : start_(std::chrono::steady_clock::now()), child_(program, arguments) {
  if (!child_.started()) return;
  // The lambda uses this; the destructor joins the thread, so the thread never outlives the
  // object.
  waiter_ = std::thread([this, timeout] {
    rusage usage{};
    // The time-out goes to Wait in milliseconds, 30 s as 30000. Any status other than 0 leaves
    // result_ empty.
    const int status = child_.Wait(static_cast<int>(std::chrono::milliseconds(timeout).count()), &usage);
    const double seconds = SecondsBetween(start_, std::chrono::steady_clock::now());
    if (status != 0 || seconds <= 0) return;
    const CpuTimes times = TimesOf(usage);
    // 3 processor seconds over a 6-second run give 0.5.
    result_ = ChildUsage{times.total / seconds, times.system / seconds};
  });
}

ReferenceRun::~ReferenceRun() {
  if (waiter_.joinable()) waiter_.join();
}

std::optional<ChildUsage> ReferenceRun::Result() {
  // Joining makes the thread's write to result_ visible here. Later calls find the thread no
  // longer joinable and just return the stored value.
  if (waiter_.joinable()) waiter_.join();
  return result_;
}

pid_t CurrentThreadId() { return gettid(); }

// The result is the calling thread's own processor time: {1, 250000000} gives 1.25 seconds.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace tlx::bench::playback
