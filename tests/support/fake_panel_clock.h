// A simulated clock for the panel: time stands still until a test moves it,
// and each timer that falls due meanwhile fires on the thread that set it.
#pragma once

#include <mutex>
#include <vector>

#include "panel/panel_clock.h"

namespace tlx::test {

class FakePanelClock : public CTlxPcPanelClock {
 public:
  struct Timer {
    UINT_PTR id;
    DWORD owner;  // the thread that set it
    UINT elapseMs;
    DWORD due;    // the tick count at which it fires next
  };

  explicit FakePanelClock(DWORD start = 100000) : now_(start) {}
  // Kills the timers still set.
  ~FakePanelClock() override;

  DWORD GetTickCount() override;
  // Time moves on by `ms` at once; the timers due meanwhile fire at the next
  // Advance, as a thread that sleeps handles its timers only afterwards.
  void Sleep(DWORD ms) override;
  // Ids are the Windows layer's (a never-firing timer of the layer keeps each
  // id taken), so they never clash with real timers.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) override;
  BOOL KillTimer(UINT_PTR id) override;

  // Moves time on by `ms`: every timer that falls due fires at its due time,
  // in time order (timers due together in the order they were set). A timer
  // of the calling thread fires in this call; a worker's timer is posted to
  // its thread queue as the Windows layer's WM_TIMER, which the worker's
  // message loop hands to the procedure; a timer of the user-interface
  // thread, when another thread moves the time, is queued to that thread's
  // event loop.
  void Advance(DWORD ms);

  std::vector<Timer> Timers() const;
  std::vector<DWORD> Sleeps() const;

 private:
  struct Entry {
    Timer timer;
    TIMERPROC proc;
    bool gui;  // set on the user-interface thread
    unsigned long long order;
  };
  // The next entry due at or before `until`, under the lock; null when none.
  Entry* NextDue(DWORD until);
  void Fire(const Entry& entry, DWORD time);

  mutable std::mutex mutex_;
  DWORD now_;
  std::vector<Entry> timers_;
  unsigned long long nextOrder_ = 0;
  std::vector<DWORD> sleeps_;
};

}  // namespace tlx::test
