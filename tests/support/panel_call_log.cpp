/*
 * Implements the call log and the scripted answers, each guarding its state with its own mutex.
 * Record appends a call under the lock and wakes WaitFor, whose predicate counts the matching
 * calls again. Every reader returns a copy, so no caller keeps the lock. Sequence numbers come
 * from one process-wide atomic counter shared by every log.
 */
#include "support/panel_call_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tlx::test {

// Pre-increment makes the first number 1.
uint64_t NextPanelSequence() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

// Waiters are told under the lock, so one that returns and lets the log go
// finds the recording thread done with it.
void PanelCallLog::Record(std::string name, std::vector<intptr_t> values, std::u16string text) {
  std::lock_guard lock(mutex_);
  calls_.push_back(
      {std::move(name), std::move(values), std::move(text), std::this_thread::get_id(), NextPanelSequence()});
  changed_.notify_all();
}

std::vector<PanelCall> PanelCallLog::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<PanelCall> PanelCallLog::CallsOf(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<PanelCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [name](const PanelCall& call) { return call.name == name; });
  return found;
}

std::vector<std::string> PanelCallLog::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const PanelCall& call : calls_) names.push_back(call.name);
  return names;
}

// Copies the matching calls only to count them.
int PanelCallLog::Count(std::string_view name) const { return static_cast<int>(CallsOf(name).size()); }

bool PanelCallLog::WaitFor(std::string_view name, int count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before any wait, so calls already logged count, and each wakeup
  // checks it again.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::count_if(calls_.begin(), calls_.end(), [name](const PanelCall& call) { return call.name == name; }) >=
           count;
  });
}

void PanelCallLog::Clear() {
  std::lock_guard lock(mutex_);
  // The sequence counter is not reset, so later calls keep numbers above those cleared.
  calls_.clear();
}

void ScriptedAnswers::Set(std::string_view name, intptr_t answer) {
  std::lock_guard lock(mutex_);
  standing_[std::string(name)] = answer;
}

void ScriptedAnswers::Queue(std::string_view name, std::vector<intptr_t> answers) {
  std::lock_guard lock(mutex_);
  auto& queue = queued_[std::string(name)];
  queue.insert(queue.end(), answers.begin(), answers.end());
}

intptr_t ScriptedAnswers::Next(std::string_view name, intptr_t fallback) {
  std::lock_guard lock(mutex_);
  // An emptied queue stays in the map and falls through to the standing answer; for example,
  // Queue(n, {1, 2}) with Set(n, 9) gives 1, 2, 9, 9.
  if (auto queue = queued_.find(name); queue != queued_.end() && !queue->second.empty()) {
    intptr_t answer = queue->second.front();
    queue->second.pop_front();
    return answer;
  }
  auto standing = standing_.find(name);
  return standing != standing_.end() ? standing->second : fallback;
}

}  // namespace tlx::test
