/*
 * Emulates Windows events, semaphores, handle waits, last-error, critical sections and interlocked
 * operations on top of C++ threads. A handle is a KernelObject pointer recorded in a set of open
 * handles, and that set, the objects' state and their waiter lists are guarded by one dispatcher
 * lock. A wait references its handles and tries to take them at once; otherwise it links a Waiter
 * into each object's waiter list and sleeps on its own Parker. A signalling call runs
 * SatisfyWaiters under the lock, which grants and unlinks waiters and collects their Parkers in a
 * PendingWakes that wakes them once the lock is let go. Handles are reference-counted, so a close
 * during a wait keeps the object alive until the wait releases it.
 */
#include "win32/synch.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "win32/internal/kernel_object.h"

namespace tlx::win32 {
namespace {

// Kept per thread; calls write it only on failure.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// Open handles; guarded by the dispatcher lock.
std::unordered_set<KernelObject*>& OpenHandles() {
  // Never freed, so it stays valid for calls made while other statics are being destroyed.
  static auto* handles = new std::unordered_set<KernelObject*>();
  return *handles;
}

class Event final : public KernelObject {
 public:
  Event(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
  bool IsSignaled() const override { return signaled_; }
  // An auto-reset event is consumed by the waiter it releases; a manual-reset event stays
  // signalled for every waiter.
  void Acquire() override {
    if (!manualReset_) signaled_ = false;
  }
  void Set(bool signaled) { signaled_ = signaled; }

 private:
  const bool manualReset_;
  bool signaled_;
};

class Semaphore final : public KernelObject {
 public:
  Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
  bool IsSignaled() const override { return count_ > 0; }
  void Acquire() override { --count_; }
  bool Add(LONG n, LONG* previous) {
    // Rejects non-positive counts and any count that would pass the maximum; writing the test as
    // maximum_ - count_ keeps it from overflowing. For example, with maximum 5 and count 3, n of 2
    // is accepted and 3 is refused.
    if (n <= 0 || n > maximum_ - count_) return false;
    if (previous != nullptr) *previous = count_;
    count_ += n;
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace

void Parker::Wake() {
  {
    std::lock_guard lock(lock_);
    // Setting the flag under the lock means a sleeper cannot miss it between its check and its
    // wait.
    pending_ = true;
  }
  woken_.notify_one();
}

bool Parker::SleepUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(lock_);
  // wait_until returns the predicate's value, so a wake that lands right at the deadline still
  // counts as woken. The flag is cleared for the next sleep either way.
  const bool woken = woken_.wait_until(lock, deadline, [this] { return pending_; });
  pending_ = false;
  return woken;
}

void Parker::Sleep() {
  std::unique_lock lock(lock_);
  woken_.wait(lock, [this] { return pending_; });
  pending_ = false;
}

PendingWakes::~PendingWakes() {
  // Runs when the object goes out of scope; callers declare it before taking the dispatcher lock,
  // so the wakes happen after the lock is released.
  for (const auto& parker : parkers_) parker->Wake();
}

struct Waiter {
  Waiter(KernelObject* const* objects, DWORD count, bool waitAll) : objects(objects), count(count), waitAll(waitAll) {}
  KernelObject* const* objects;
  DWORD count;
  bool waitAll;
  // Set under the dispatcher lock by whoever grants the wait; result stays WAIT_TIMEOUT until
  // then.
  bool done = false;
  DWORD result = WAIT_TIMEOUT;
  std::shared_ptr<Parker> parker;  // set when the wait has to sleep
};

std::mutex& DispatcherLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

HANDLE RegisterHandle(KernelObject* object) {
  std::lock_guard lock(DispatcherLock());
  OpenHandles().insert(object);
  // The object pointer itself is the handle value.
  return object;
}

// The caller holds the dispatcher lock. The added reference keeps the object alive after a
// concurrent CloseHandle removes it from the set.
KernelObject* ReferenceHandleLocked(HANDLE handle) {
  auto* object = static_cast<KernelObject*>(handle);
  if (handle == nullptr || !OpenHandles().contains(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  object->AddRef();
  return object;
}

int WaiterCount(HANDLE handle) {
  std::lock_guard lock(DispatcherLock());
  auto* object = static_cast<KernelObject*>(handle);
  if (handle == nullptr || !OpenHandles().contains(object)) return -1;
  return static_cast<int>(object->waiters.size());
}

namespace {

// Takes the objects of a waiter if its wait can be satisfied now.
bool TryGrant(Waiter& waiter) {
  // A wait-all is all or nothing: nothing is acquired unless every object is signalled.
  if (waiter.waitAll) {
    for (DWORD i = 0; i < waiter.count; ++i) {
      if (!waiter.objects[i]->IsSignaled()) return false;
    }
    for (DWORD i = 0; i < waiter.count; ++i) waiter.objects[i]->Acquire();
    waiter.result = WAIT_OBJECT_0;
    return true;
  }
  // A wait-any takes the first signalled object in array order. For example, with objects 1 and 2
  // both signalled the result is WAIT_OBJECT_0 + 1.
  for (DWORD i = 0; i < waiter.count; ++i) {
    if (waiter.objects[i]->IsSignaled()) {
      waiter.objects[i]->Acquire();
      waiter.result = WAIT_OBJECT_0 + i;
      return true;
    }
  }
  return false;
}

void Unlink(Waiter& waiter) {
  for (DWORD i = 0; i < waiter.count; ++i) {
    auto& list = waiter.objects[i]->waiters;
    // Removes every occurrence, since a wait-any with a repeated handle links the same waiter into
    // one list twice.
    list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
  }
}

}  // namespace

void SatisfyWaiters(KernelObject& object, PendingWakes& wakes) {
  if (object.waiters.empty()) return;
  // Granting unlinks waiters from this list, so walk a copy.
  std::vector<Waiter*> waiters = object.waiters;
  for (Waiter* waiter : waiters) {
    // Stops once the object is no longer signalled, for example after an auto-reset event or the
    // last semaphore count is taken; waiters are served in list order.
    if (!object.IsSignaled()) break;
    // A wait-all waiter may still fail here because another of its objects is unsignalled; it then
    // stays linked.
    if (!waiter->done && TryGrant(*waiter)) {
      waiter->done = true;
      Unlink(*waiter);
      wakes.Add(waiter->parker);
    }
  }
}

namespace {

bool HasDuplicates(KernelObject* const* objects, DWORD count) {
  for (DWORD i = 1; i < count; ++i) {
    if (std::find(objects, objects + i, objects[i]) != objects + i) return true;
  }
  return false;
}

// Waits for referenced objects, with the dispatcher lock held by `lock`.
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, KernelObject* const* objects, DWORD count, bool waitAll,
                 DWORD milliseconds) {
  if (waitAll && HasDuplicates(objects, count)) {
    SetLastError(ERROR_INVALID_PARAMETER);  // as Windows: one object twice in a wait-all
    return WAIT_FAILED;
  }
  // Fixed before sleeping, so early wakes do not extend the wait; for INFINITE it is computed but
  // never used.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  Waiter waiter(objects, count, waitAll);
  if (TryGrant(waiter)) return waiter.result;
  // A zero time-out only polls and never links the waiter.
  if (milliseconds == 0) return WAIT_TIMEOUT;
  // Shared, so a PendingWakes holding it can still call Wake after this frame has returned.
  waiter.parker = std::make_shared<Parker>();
  for (DWORD i = 0; i < count; ++i) objects[i]->waiters.push_back(&waiter);
  while (!waiter.done) {
    // The lock is dropped while sleeping so signalling threads can run SatisfyWaiters.
    lock.unlock();
    bool timedOut = false;
    if (milliseconds == INFINITE) {
      waiter.parker->Sleep();
    } else {
      timedOut = !waiter.parker->SleepUntil(deadline);
    }
    lock.lock();
    // On time-out the loop ends; a grant made just before relocking still shows in done and
    // result.
    if (timedOut) break;
  }
  // Only a waiter that was never granted is still linked; a granted one was unlinked by
  // SatisfyWaiters.
  if (!waiter.done) Unlink(waiter);
  return waiter.result;
}

DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  KernelObject* objects[MAXIMUM_WAIT_OBJECTS];
  DWORD referenced = 0;
  DWORD result = WAIT_FAILED;
  {
    std::unique_lock lock(DispatcherLock());
    bool waitable = true;
    // Stops at the first unknown handle, where ReferenceHandleLocked has set ERROR_INVALID_HANDLE;
    // only the handles referenced so far are released.
    while (referenced < count && (objects[referenced] = ReferenceHandleLocked(handles[referenced])) != nullptr) {
      waitable = waitable && objects[referenced]->Waitable();
      ++referenced;
    }
    if (referenced == count && !waitable) {
      SetLastError(ERROR_INVALID_HANDLE);
    } else if (referenced == count) {
      result = WaitLocked(lock, objects, count, waitAll, milliseconds);
    }
  }
  // Objects closed meanwhile may go away here, so release outside the lock.
  for (DWORD i = 0; i < referenced; ++i) objects[i]->Release();
  return result;
}

template <typename T, typename F>
BOOL WithObject(HANDLE handle, F&& action) {
  ObjectRef<T> object = ReferenceHandleAs<T>(handle);
  if (!object) return FALSE;
  // Declared before the lock guard, so its destructor, which wakes parkers, runs after the lock is
  // released.
  PendingWakes wakes;
  std::lock_guard lock(DispatcherLock());
  return action(*object, wakes) ? TRUE : FALSE;
}

}  // namespace
}  // namespace tlx::win32

using namespace tlx::win32;

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char* name) {
  // Named objects are refused with ERROR_INVALID_PARAMETER.
  if (name != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return RegisterHandle(new Event(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  return WithObject<Event>(event, [](Event& e, PendingWakes& wakes) {
    e.Set(true);
    SatisfyWaiters(e, wakes);
    return true;
  });
}

BOOL ResetEvent(HANDLE event) {
  return WithObject<Event>(event, [](Event& e, PendingWakes&) {
    e.Set(false);
    return true;
  });
}

BOOL PulseEvent(HANDLE event) {
  return WithObject<Event>(event, [](Event& e, PendingWakes& wakes) {
    e.Set(true);
    SatisfyWaiters(e, wakes);
    // Only waiters already linked can be released before the event is reset again: at most one for
    // an auto-reset event, each one it satisfies for a manual-reset event.
    e.Set(false);
    return true;
  });
}

HANDLE CreateSemaphore(void*, LONG initialCount, LONG maximumCount, const char* name) {
  if (name != nullptr || maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return RegisterHandle(new Semaphore(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  return WithObject<Semaphore>(semaphore, [&](Semaphore& s, PendingWakes& wakes) {
    if (!s.Add(releaseCount, previousCount)) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return false;
    }
    SatisfyWaiters(s, wakes);
    return true;
  });
}

BOOL CloseHandle(HANDLE handle) {
  auto* object = static_cast<KernelObject*>(handle);
  {
    std::lock_guard lock(DispatcherLock());
    // Removing the handle from the set first stops new references; waits already under way keep
    // their own.
    if (handle == nullptr || OpenHandles().erase(object) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // May destroy the object, which is why it runs outside the lock.
  object->Release();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) { return Wait(1, &object, false, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
  return Wait(count, objects, waitAll != FALSE, milliseconds);
}

// The lock lives in the section's mutex member, so these two have nothing to do.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }

LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
  // On a mismatch the builtin writes the current value into comparand; on a match comparand
  // already equals it. Either way the value found before the call is returned.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
