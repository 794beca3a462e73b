// Reference clocks: CBaseReferenceClock keeps the time from going back and
// serves one-shot and periodic advises; the system clock counts from the
// monotonic tick.
#pragma once

#include <cstdint>
#include <vector>

#include "com/unknown_base.h"
#include "dshow/am_thread.h"
#include "dshow/interfaces.h"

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
  // S_FALSE for an unknown cookie.
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

  // The clock's own time source, in 100-ns units; the advise thread reads it
  // directly, from its own thread.
  virtual REFERENCE_TIME GetPrivateTime();

  // Advises pending at the moment.
  size_t PendingAdvises();

  // What TriggerAdvises gives when no advise is pending.
  static constexpr REFERENCE_TIME kNoAdvise = INT64_MAX;

  // The advise thread sleeps until the next advise is due, read at the pace
  // of wall-clock time, and reads the clock again then. It sleeps at most
  // kLongestAdviseWait, and kStalledClockWait while the clock keeps less
  // than half the pace of wall-clock time: a clock driven by a device stalls
  // and jumps, and a jump must not leave an advise waiting long.
  static constexpr DWORD kLongestAdviseWait = 50;
  static constexpr DWORD kStalledClockWait = 5;
  // The advise thread's sleep in milliseconds, with the clock at `now`, the
  // next advise at `next`, and the clock and wall-clock time that passed
  // since its previous reading (both 0 for none).
  static constexpr DWORD AdviseWait(REFERENCE_TIME now, REFERENCE_TIME next, REFERENCE_TIME clockPassed,
                                    REFERENCE_TIME wallPassed) {
    if (next == kNoAdvise) return INFINITE;
    const REFERENCE_TIME ahead = next > now ? next - now : 0;
    const REFERENCE_TIME remaining = ahead / 10000 + (ahead % 10000 != 0);
    const bool stalled = clockPassed < wallPassed / 2;
    const REFERENCE_TIME longest = stalled ? kStalledClockWait : kLongestAdviseWait;
    return static_cast<DWORD>(remaining < 1 ? 1 : remaining > longest ? longest : remaining);
  }

 protected:
  // Fires every advise that is due at `now`; returns the time of the next
  // pending advise, or kNoAdvise when none is left, which the thread then
  // sleeps for.
  REFERENCE_TIME TriggerAdvises(REFERENCE_TIME now);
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
  HRESULT AddAdvise(Advise advise, DWORD_PTR* cookie);
  DWORD AdviseThreadProc();

  CCritSec m_AdviseLock;
  std::vector<Advise> m_Advises;
  // The advise the thread sleeps for (kNoAdvise: none), as its last
  // TriggerAdvises found it or an earlier advise added since made it.
  REFERENCE_TIME m_PlannedAdvise = kNoAdvise;
  DWORD_PTR m_NextCookie = 1;
  HANDLE m_hThread = nullptr;
  CAMEvent m_StopThread{TRUE};
  CAMEvent m_AdviseAdded;  // wakes the advise thread for an advise due before the one it sleeps for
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
