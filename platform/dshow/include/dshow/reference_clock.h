// Reference clocks: CBaseReferenceClock keeps the time from going back and
// serves one-shot and periodic advises; the system clock counts from the
// monotonic tick.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "com/unknown_base.h"
#include "dshow/am_thread.h"
#include "dshow/interfaces.h"
#include "win32/sockets.h"

class CBaseReferenceClock : public CUnknown, public IReferenceClock {
 public:
  CBaseReferenceClock(const char* name, IUnknown* outer, HRESULT* hr);
  ~CBaseReferenceClock() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // The private time, held back so it never goes back: S_FALSE while it
  // stands still.
  STDMETHODIMP GetTime(REFERENCE_TIME* time) override;
  // Signals the event once the clock reaches base + offset.
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                          DWORD_PTR* cookie) override;
  // Releases the semaphore at start and every period after it.
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                              DWORD_PTR* cookie) override;
  // S_FALSE for an unknown cookie. Once it returns, the advise signals no
  // more: one being signalled at the moment has been.
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

  // The clock's own time source, in 100-ns units; the advise thread reads it
  // directly, and so does AdviseTime or AdvisePeriodic on its caller's thread
  // (before it takes the advise lock).
  virtual REFERENCE_TIME GetPrivateTime();

  // Advises pending at the moment.
  size_t PendingAdvises();

  // What TakeDueAdvises gives when no advise is pending.
  static constexpr REFERENCE_TIME kNoAdvise = INT64_MAX;

  // The advise thread sleeps until the next advise is due, read at the pace
  // of wall-clock time, and reads the clock again then. It sleeps at most
  // kLongestAdviseWait, and kStalledClockWait while the clock keeps less
  // than half the pace of wall-clock time: a clock driven by a device stalls
  // and jumps, and a jump must not leave an advise waiting long.
  static constexpr DWORD kLongestAdviseWait = 50;
  static constexpr DWORD kStalledClockWait = 5;
  // Whether a clock that moved `clockPassed` while the wall clock moved
  // `wallPassed` (between two readings of the advise thread) is stalled.
  static constexpr bool ClockStalled(REFERENCE_TIME clockPassed, REFERENCE_TIME wallPassed) {
    return clockPassed < wallPassed / 2;
  }
  // The advise thread's sleep in milliseconds, with the clock at `now`, the
  // next advise at `next`, and whether the clock was stalled at the
  // thread's last reading.
  static constexpr DWORD AdviseWait(REFERENCE_TIME now, REFERENCE_TIME next, bool stalled) {
    if (next == kNoAdvise) return INFINITE;
    const REFERENCE_TIME ahead = next > now ? next - now : 0;
    const REFERENCE_TIME remaining = ahead / 10000 + (ahead % 10000 != 0);
    const REFERENCE_TIME longest = stalled ? kStalledClockWait : kLongestAdviseWait;
    return static_cast<DWORD>(remaining < 1 ? 1 : remaining > longest ? longest : remaining);
  }

 protected:
  // Ends the advise thread. A derived clock whose GetTime reads its own
  // members calls this first in its destructor.
  void StopAdviseThread();

  CCritSec m_Lock;
  REFERENCE_TIME m_rtLastGotTime = 0;

 private:
  class AdviseThread;
  struct Advise {
    DWORD_PTR cookie;
    HANDLE handle;
    REFERENCE_TIME time;
    REFERENCE_TIME period;  // 0 for a one-shot advise
  };
  using WallTime = std::chrono::steady_clock::time_point;
  HRESULT AddAdvise(Advise advise, DWORD_PTR* cookie);
  // Takes every advise due at `now` into `due` (a one-shot one leaves the
  // list, a periodic one moves on a period) and returns the time of the next
  // pending advise, or kNoAdvise when none is left. Under m_AdviseLock.
  REFERENCE_TIME TakeDueAdvises(REFERENCE_TIME now, std::vector<Advise>* due);
  DWORD AdviseThreadProc();
  // Sets the advise thread's timer to `wait` milliseconds after `from`
  // (INFINITE: not at all); with `onlyEarlier`, only if that is before the
  // time it is set to. Under m_AdviseLock.
  void SetTimer(WallTime from, DWORD wait, bool onlyEarlier);

  // The advise thread sleeps on a timer, which an added advise due before
  // it moves earlier without waking the thread: a renderer asking for its
  // next picture's time costs the thread no wake-up of its own.
  CCritSec m_AdviseLock;
  std::vector<Advise> m_Advises;
  DWORD_PTR m_NextCookie = 1;
  HANDLE m_hThread = nullptr;
  tlx::win32::Descriptor m_Timer;      // timerfd on the monotonic clock
  WallTime m_TimerDue = WallTime::max();  // when m_Timer fires; max: not set
  tlx::win32::Descriptor m_StopWake;   // eventfd: ends the advise thread
  // The advise thread's last reading of the clock and of the wall clock
  // (the epoch: none yet), and whether the clock was stalled then. An added
  // advise is planned with that judgment: over the short span since that
  // reading, a thread held back between its two readings would pass for a
  // stalled clock.
  REFERENCE_TIME m_LastClock = 0;
  WallTime m_LastWall;
  bool m_ClockStalled = false;
  // The advise thread signals outside m_AdviseLock: a renderer it wakes asks
  // for its next picture's advise at once, and would only sleep on the lock
  // again. The cookies it is signalling, set under both locks; Unadvise
  // waits for its cookie to leave them.
  std::mutex m_SignalLock;
  std::condition_variable m_Signalled;
  std::vector<DWORD_PTR> m_Signalling;
};

// The clock a graph takes when no filter offers one.
class CSystemClock : public CBaseReferenceClock, public IPersist {
 public:
  CSystemClock(const char* name, IUnknown* outer, HRESULT* hr);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP GetClassID(CLSID* clsid) override;

  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
};
