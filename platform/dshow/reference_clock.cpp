#include "dshow/reference_clock.h"

#include <algorithm>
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
  m_StopThread.Set();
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
  bool sooner;
  {
    CAutoLock lock(&m_AdviseLock);
    if (m_hThread == nullptr) {
      m_hThread = CreateThread(
          nullptr, 0, [](void* self) { return static_cast<CBaseReferenceClock*>(self)->AdviseThreadProc(); }, this,
          0, nullptr);
      if (m_hThread == nullptr) return E_OUTOFMEMORY;
    }
    advise.cookie = m_NextCookie++;
    m_Advises.push_back(advise);
    *cookie = advise.cookie;
    // An advise due no sooner than the one the thread sleeps for is seen when
    // it wakes for that one.
    sooner = advise.time < m_PlannedAdvise;
    if (sooner) m_PlannedAdvise = advise.time;
  }
  // Woken outside the lock, the thread does not block on it at once; if it
  // plans meanwhile, it sees the advise and the wake only costs a look.
  if (sooner) m_AdviseAdded.Set();
  return S_OK;
}

HRESULT CBaseReferenceClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                                        DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (event == nullptr) return E_INVALIDARG;
  // A time already past fires as soon as the advise thread sees it.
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
  CAutoLock lock(&m_AdviseLock);
  auto it = std::find_if(m_Advises.begin(), m_Advises.end(), [&](const Advise& a) { return a.cookie == cookie; });
  if (it == m_Advises.end()) return S_FALSE;
  m_Advises.erase(it);
  return S_OK;
}

size_t CBaseReferenceClock::PendingAdvises() {
  CAutoLock lock(&m_AdviseLock);
  return m_Advises.size();
}

REFERENCE_TIME CBaseReferenceClock::TriggerAdvises(REFERENCE_TIME now) {
  CAutoLock lock(&m_AdviseLock);
  REFERENCE_TIME next = kNoAdvise;
  for (auto it = m_Advises.begin(); it != m_Advises.end();) {
    if (it->time <= now && it->period == 0) {
      SetEvent(it->handle);
      it = m_Advises.erase(it);
      continue;
    }
    if (it->time <= now) {
      ReleaseSemaphore(it->handle, 1, nullptr);
      // After a jump, one release per reading until the advise catches up.
      it->time += it->period;
    }
    next = std::min(next, it->time);
    ++it;
  }
  m_PlannedAdvise = next;
  return next;
}

DWORD CBaseReferenceClock::AdviseThreadProc() {
  const HANDLE wakes[2] = {m_StopThread, m_AdviseAdded};
  DWORD wait = INFINITE;
  bool read = false;
  REFERENCE_TIME lastClock = 0;
  std::chrono::steady_clock::time_point lastWall;
  while (WaitForMultipleObjects(2, wakes, FALSE, wait) != WAIT_OBJECT_0) {
    const auto wall = std::chrono::steady_clock::now();
    const REFERENCE_TIME now = GetPrivateTime();
    const REFERENCE_TIME next = TriggerAdvises(now);
    const REFERENCE_TIME wallPassed =
        read ? std::chrono::duration_cast<std::chrono::nanoseconds>(wall - lastWall).count() / 100 : 0;
    wait = AdviseWait(now, next, read ? now - lastClock : 0, wallPassed);
    read = true;
    lastClock = now;
    lastWall = wall;
  }
  return 0;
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
