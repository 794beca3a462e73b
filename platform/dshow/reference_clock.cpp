#include "dshow/reference_clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "dshow/ref_time.h"
#include "win32/threads.h"
#include "win32/timing.h"

CBaseReferenceClock::CBaseReferenceClock(const char* name, IUnknown* outer, HRESULT*) : CUnknown(name, outer) {}

CBaseReferenceClock::~CBaseReferenceClock() { StopAdviseThread(); }

void CBaseReferenceClock::StopAdviseThread() {
  HANDLE thread;
  {
    CAutoLock lock(&m_AdviseLock);
    thread = m_hThread;
    m_hThread = nullptr;
  }
  if (thread == nullptr) return;
  const uint64_t one = 1;
  // The descriptor stays signalled: a thread started later ends at once, as
  // one of a clock on its way out should.
  while (write(m_StopWake.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

HRESULT CBaseReferenceClock::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

REFERENCE_TIME CBaseReferenceClock::GetPrivateTime() {
  return static_cast<REFERENCE_TIME>(GetTickCount64()) * (UNITS / MILLISECONDS);
}

HRESULT CBaseReferenceClock::GetTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  CAutoLock lock(&m_Lock);
  REFERENCE_TIME now = GetPrivateTime();
  if (now > m_rtLastGotTime) {
    m_rtLastGotTime = now;
    *time = now;
    return S_OK;
  }
  *time = m_rtLastGotTime;
  return S_FALSE;
}

HRESULT CBaseReferenceClock::AddAdvise(Advise advise, DWORD_PTR* cookie) {
  // Read before the lock: a derived clock's time takes locks of its own.
  const REFERENCE_TIME now = GetPrivateTime();
  const WallTime wall = std::chrono::steady_clock::now();
  CAutoLock lock(&m_AdviseLock);
  advise.cookie = m_NextCookie++;
  if (advise.period == 0 && advise.time <= now) {
    // Due already (a late picture): fired here, not by a wake of the thread.
    SetEvent(advise.handle);
    *cookie = advise.cookie;
    return S_OK;
  }
  if (m_hThread == nullptr) {
    if (!m_Timer) m_Timer.reset(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!m_StopWake) m_StopWake.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_Timer || !m_StopWake) return E_OUTOFMEMORY;
    m_hThread = CreateThread(
        nullptr, 0, [](void* self) { return static_cast<CBaseReferenceClock*>(self)->AdviseThreadProc(); }, this, 0,
        nullptr);
    if (m_hThread == nullptr) return E_OUTOFMEMORY;
  }
  m_Advises.push_back(advise);
  *cookie = advise.cookie;
  // Planned as the thread plans after a reading; an advise due no sooner
  // than the thread's next look is seen then.
  SetTimer(wall, AdviseWait(now, advise.time, m_ClockStalled), true);
  return S_OK;
}

HRESULT CBaseReferenceClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                                        DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (event == nullptr) return E_INVALIDARG;
  // A time already past fires at once.
  REFERENCE_TIME when;
  if (__builtin_add_overflow(baseTime, streamTime, &when) || when <= 0) return E_INVALIDARG;
  return AddAdvise({0, event, when, 0}, cookie);
}

HRESULT CBaseReferenceClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                                            HSEMAPHORE semaphore, DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (semaphore == nullptr || startTime < 0 || periodTime <= 0) return E_INVALIDARG;
  return AddAdvise({0, semaphore, startTime, periodTime}, cookie);
}

HRESULT CBaseReferenceClock::Unadvise(DWORD_PTR cookie) {
  bool found = false;
  {
    CAutoLock lock(&m_AdviseLock);
    auto it = std::find_if(m_Advises.begin(), m_Advises.end(), [&](const Advise& a) { return a.cookie == cookie; });
    if (it != m_Advises.end()) {
      m_Advises.erase(it);
      found = true;
    }
  }
  // Its owner may reset or reuse the event as soon as this returns.
  std::unique_lock signalLock(m_SignalLock);
  m_Signalled.wait(signalLock,
                   [&] { return std::find(m_Signalling.begin(), m_Signalling.end(), cookie) == m_Signalling.end(); });
  return found ? S_OK : S_FALSE;
}

size_t CBaseReferenceClock::PendingAdvises() {
  CAutoLock lock(&m_AdviseLock);
  return m_Advises.size();
}

REFERENCE_TIME CBaseReferenceClock::TakeDueAdvises(REFERENCE_TIME now, std::vector<Advise>* due) {
  REFERENCE_TIME next = kNoAdvise;
  for (auto it = m_Advises.begin(); it != m_Advises.end();) {
    if (it->time <= now && it->period == 0) {
      due->push_back(*it);
      it = m_Advises.erase(it);
      continue;
    }
    if (it->time <= now) {
      due->push_back(*it);
      // After a jump, one release per reading until the advise catches up.
      it->time += it->period;
    }
    next = std::min(next, it->time);
    ++it;
  }
  return next;
}

void CBaseReferenceClock::SetTimer(WallTime from, DWORD wait, bool onlyEarlier) {
  const WallTime due = wait == INFINITE ? WallTime::max() : from + std::chrono::milliseconds(wait);
  if (onlyEarlier && due >= m_TimerDue) return;
  m_TimerDue = due;
  itimerspec spec{};  // all zero: not set
  if (due != WallTime::max()) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    spec.it_value.tv_sec = static_cast<time_t>(since / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(since % 1000000000);
    // A zero time would leave the timer unset; the monotonic clock's origin
    // has passed anyway.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
  }
  timerfd_settime(m_Timer.get(), TFD_TIMER_ABSTIME, &spec, nullptr);
}

DWORD CBaseReferenceClock::AdviseThreadProc() {
  pollfd wakes[2] = {{m_StopWake.get(), POLLIN, 0}, {m_Timer.get(), POLLIN, 0}};
  std::vector<Advise> due;
  for (;;) {
    if (poll(wakes, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (wakes[0].revents != 0) return 0;
    uint64_t expired;
    // Nothing to read when an added advise moved the timer since it fired.
    if (::read(m_Timer.get(), &expired, sizeof expired) < 0 && errno != EAGAIN) return 0;
    const WallTime wall = std::chrono::steady_clock::now();
    const REFERENCE_TIME now = GetPrivateTime();
    due.clear();
    {
      // An advise added meanwhile is either seen here or moves the timer
      // after this: none is missed.
      CAutoLock lock(&m_AdviseLock);
      const REFERENCE_TIME next = TakeDueAdvises(now, &due);
      const auto wallPassed = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - m_LastWall).count() / 100;
      m_ClockStalled = m_LastWall != WallTime() && ClockStalled(now - m_LastClock, wallPassed);
      SetTimer(wall, AdviseWait(now, next, m_ClockStalled), false);
      m_LastClock = now;
      m_LastWall = wall;
      if (due.empty()) continue;
      std::lock_guard signalLock(m_SignalLock);
      for (const Advise& advise : due) m_Signalling.push_back(advise.cookie);
    }
    for (const Advise& advise : due) {
      if (advise.period == 0) {
        SetEvent(advise.handle);
      } else {
        ReleaseSemaphore(advise.handle, 1, nullptr);
      }
    }
    {
      std::lock_guard signalLock(m_SignalLock);
      m_Signalling.clear();
    }
    m_Signalled.notify_all();
  }
}

CSystemClock::CSystemClock(const char* name, IUnknown* outer, HRESULT* hr) : CBaseReferenceClock(name, outer, hr) {}

HRESULT CSystemClock::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), object);
  return CBaseReferenceClock::NonDelegatingQueryInterface(iid, object);
}

HRESULT CSystemClock::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_SystemClock;
  return S_OK;
}

CUnknown* CSystemClock::CreateInstance(IUnknown* outer, HRESULT* hr) {
  return new CSystemClock("system clock", outer, hr);
}
