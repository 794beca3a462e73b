// What the panel's fakes share: a thread-safe log of the calls they get (name,
// values, text and calling thread) and scripted answers by call name.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tlx::test {

struct PanelCall {
  std::string name;              // the member's name, "bSetVolume"
  std::vector<intptr_t> values;  // its integer, BOOL and handle arguments in order
  std::u16string text;           // its text argument, else empty
  std::thread::id thread;        // the thread that called
  uint64_t sequence;             // the order of the call among those of every log
};

// The next number of the process-wide order of recorded calls and messages.
uint64_t NextPanelSequence();

class PanelCallLog {
 public:
  void Record(std::string name, std::vector<intptr_t> values = {}, std::u16string text = {});
  std::vector<PanelCall> Calls() const;
  std::vector<PanelCall> CallsOf(std::string_view name) const;
  // The names of every call, in order.
  std::vector<std::string> Names() const;
  int Count(std::string_view name) const;
  // Waits until `name` was called at least `count` times; false after the
  // time-out.
  bool WaitFor(std::string_view name, int count = 1, int timeoutMs = 5000) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<PanelCall> calls_;
};

// Answers by call name: a queue taken in turn, then the standing answer, then
// the fallback the caller gives. Thread-safe.
class ScriptedAnswers {
 public:
  // The answer of every later call once the queue is empty.
  void Set(std::string_view name, intptr_t answer);
  // Answers for the next calls, in turn.
  void Queue(std::string_view name, std::vector<intptr_t> answers);
  intptr_t Next(std::string_view name, intptr_t fallback);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<intptr_t>, std::less<>> queued_;
  std::map<std::string, intptr_t, std::less<>> standing_;
};

}  // namespace tlx::test
