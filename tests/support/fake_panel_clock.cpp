/*
 * Gives the Windows layer a tick clock and timers that move only when the test says so.
 * GetTickCount returns a virtual now_, and Sleep records the requested length and adds it.
 * SetTimer reserves a real id from the layer but keeps its own virtual due time. Advance fires
 * every timer that falls due, in order of due time and then of order, delivering each one to its
 * owner thread. One mutex guards the clock, timers, sleeps and counter, and it is released while a
 * timer fires.
 */
#include "support/fake_panel_clock.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "win32/messages.h"
#include "win32/threads.h"

namespace tlx::test {

namespace {

// The interval of the Windows layer's timer that holds an id: a day.
constexpr UINT kHoldIdMs = 24 * 60 * 60 * 1000;

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application this is false, so timers set with no app running are never sent through
  // Qt.
  return app != nullptr && QThread::currentThread() == app->thread();
}

// Whether tick `a` comes before `b`, across the counter's wrap.
bool Before(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

FakePanelClock::~FakePanelClock() {
  // The layer kills only the calling thread's timers: those of other threads
  // end with their threads.
  for (const Entry& entry : timers_) ::KillTimer(nullptr, entry.timer.id);
}

DWORD FakePanelClock::GetTickCount() {
  std::lock_guard lock(mutex_);
  return now_;
}

void FakePanelClock::Sleep(DWORD ms) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back(ms);
  now_ += ms;
}

UINT_PTR FakePanelClock::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // The real timer only reserves the id, and its day-long interval keeps it from firing during a
  // test; 0 means it failed.
  UINT_PTR held = ::SetTimer(nullptr, id, kHoldIdMs, proc);
  if (held == 0) return 0;
  std::lock_guard lock(mutex_);
  // A 0 ms period counts as 1 ms; otherwise a rescheduled timer would stay due forever and Advance
  // would never finish.
  const UINT period = std::max<UINT>(elapseMs, 1);
  Entry entry{{held, GetCurrentThreadId(), period, now_ + period}, proc, OnGuiThread(), nextOrder_++};
  auto same = std::find_if(timers_.begin(), timers_.end(), [held](const Entry& e) { return e.timer.id == held; });
  // Setting an existing id again replaces its entry, so its due time restarts from now_.
  if (same != timers_.end()) {
    *same = entry;
  } else {
    timers_.push_back(entry);
  }
  return held;
}

BOOL FakePanelClock::KillTimer(UINT_PTR id) {
  // Only ids the layer accepts to kill are taken off the list.
  if (!::KillTimer(nullptr, id)) return FALSE;
  std::lock_guard lock(mutex_);
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Entry& e) { return e.timer.id == id; }),
                timers_.end());
  return TRUE;
}

FakePanelClock::Entry* FakePanelClock::NextDue(DWORD until) {
  Entry* next = nullptr;
  for (Entry& entry : timers_) {
    // Timers due after `until` wait. Of the rest, the earliest due time wins and ties go to the
    // lower order, so due 100/order 1 fires before due 100/order 2.
    if (Before(until, entry.timer.due)) continue;
    if (next == nullptr || Before(entry.timer.due, next->timer.due) ||
        (entry.timer.due == next->timer.due && entry.order < next->order)) {
      next = &entry;
    }
  }
  return next;
}

void FakePanelClock::Advance(DWORD ms) {
  std::unique_lock lock(mutex_);
  const DWORD until = now_ + ms;
  while (Entry* due = NextDue(until)) {
    // An overdue timer fires at the current now_, so time never moves backwards.
    if (Before(now_, due->timer.due)) now_ = due->timer.due;
    due->timer.due = now_ + due->timer.elapseMs;
    // A new order puts the rescheduled timer behind others already due at the same tick.
    due->order = nextOrder_++;
    const Entry fired = *due;
    const DWORD time = now_;
    // The copy and the unlock let the callback call SetTimer, KillTimer or GetTickCount, even
    // though the entry may be erased meanwhile.
    lock.unlock();
    Fire(fired, time);
    lock.lock();
  }
  // For example, with now_ at 0 and a 30 ms timer, Advance(100) fires at 30, 60 and 90, then
  // leaves now_ at 100.
  now_ = until;
}

void FakePanelClock::Fire(const Entry& entry, DWORD time) {
  const UINT_PTR id = entry.timer.id;
  const TIMERPROC proc = entry.proc;
  if (entry.timer.owner == GetCurrentThreadId()) {
    proc(nullptr, WM_TIMER, id, time);
  } else if (entry.gui) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [proc, id, time] { proc(nullptr, WM_TIMER, id, time); }, Qt::QueuedConnection);
  } else {
    // The timer procedure travels in lParam, and the owner thread's queue delivers it.
    tlx::win32::PostQueueMessage(entry.timer.owner,
                                 MSG{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), time, {0, 0}});
  }
}

std::vector<FakePanelClock::Timer> FakePanelClock::Timers() const {
  std::lock_guard lock(mutex_);
  std::vector<Timer> timers;
  for (const Entry& entry : timers_) timers.push_back(entry.timer);
  return timers;
}

std::vector<DWORD> FakePanelClock::Sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace tlx::test
