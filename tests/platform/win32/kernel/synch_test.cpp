// Events, semaphores, waits and critical sections, with several real threads.
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "win32/timing.h"

namespace {

using tlx::win32::WaiterCount;

// Blocks until `count` threads wait on `object`.
void AwaitWaiters(HANDLE object, int count) {
  while (WaiterCount(object) < count) std::this_thread::yield();
}

// Owns every handle a test creates and closes each one when it leaves scope, so a fresh set per
// loop round is released even when an ASSERT returns early.
struct Handles {
  std::vector<HANDLE> list;
  ~Handles() {
    for (HANDLE h : list) CloseHandle(h);
  }
  // Returns its argument so that creating and registering a handle fit in one expression.
  HANDLE Add(HANDLE h) {
    list.push_back(h);
    return h;
  }
};

// Four manual-reset events; a wait-any with timeout 0 reports WAIT_OBJECT_0 plus the lowest
// signalled index whatever order the events were set in, so {3, 0, 2} gives index 0, and an empty
// set times out at once.
TEST(WaitAny, ReportsLowestSignalledIndex) {
  struct Case {
    std::vector<int> signalled;
    DWORD expected;
  };
  const Case cases[] = {
      {{}, WAIT_TIMEOUT}, {{0}, WAIT_OBJECT_0}, {{2}, WAIT_OBJECT_0 + 2},
      {{1, 3}, WAIT_OBJECT_0 + 1}, {{3, 0, 2}, WAIT_OBJECT_0}, {{3}, WAIT_OBJECT_0 + 3},
  };
  for (const Case& c : cases) {
    Handles h;
    // Manual-reset and created unsignalled, so the probing wait takes nothing and each case starts
    // clean.
    for (int i = 0; i < 4; ++i) h.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    for (int i : c.signalled) SetEvent(h.list[static_cast<size_t>(i)]);
    EXPECT_EQ(WaitForMultipleObjects(4, h.list.data(), FALSE, 0), c.expected);
  }
}

// Two auto-reset events start signalled; each wait-any takes only the one it reports, so the calls
// give index 0, then index 1, then a timeout.
TEST(WaitAny, AutoResetTakesOnlyTheReportedObject) {
  Handles h;
  HANDLE events[2] = {h.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr)),
                      h.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr))};
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
}

TEST(WaitAll, TakesNothingUntilEveryObjectIsSignalled) {
  Handles h;
  HANDLE events[2] = {h.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
                      h.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr))};
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForMultipleObjects(2, events, TRUE, INFINITE); });
  // The waiter must be registered before the set; otherwise the check below would pass even for a
  // wait-all that took events one at a time.
  AwaitWaiters(events[0], 1);
  SetEvent(events[0]);
  // The blocked wait-all must not have taken the first event on its own.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);
  // The probe above consumed events[0] (auto-reset), so it is set again before events[1] completes
  // the pair.
  SetEvent(events[0]);
  SetEvent(events[1]);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // The satisfied wait-all took both auto-reset events, so neither is left signalled.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);
}

TEST(WaitAll, TwoWaitersRacingForTwoEventsOneWinsBoth) {
  // Repeated 200 times to give the race many chances to interleave.
  for (int round = 0; round < 200; ++round) {
    Handles h;
    HANDLE events[2] = {h.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
                        h.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr))};
    // The second waiter lists the events in reverse order, so a wait-all that took its objects one
    // by one in list order could leave each waiter holding one event and neither finishing.
    HANDLE reversed[2] = {events[1], events[0]};
    std::atomic<int> done{0};
    auto wait = [&](HANDLE* set) {
      EXPECT_EQ(WaitForMultipleObjects(2, set, TRUE, INFINITE), WAIT_OBJECT_0);
      ++done;
    };
    std::thread a(wait, events), b(wait, reversed);
    // Both waiters are registered on events[0] before either event is set.
    AwaitWaiters(events[0], 2);
    SetEvent(events[1]);
    SetEvent(events[0]);
    while (done < 1) std::this_thread::yield();
    // The loser still waits on both events and took neither of them.
    ASSERT_EQ(WaiterCount(events[0]), 1) << "round " << round;
    ASSERT_EQ(WaiterCount(events[1]), 1) << "round " << round;
    // Exactly one finished, so the loser is still blocked.
    ASSERT_EQ(done, 1);
    // A second pair of sets releases the loser so that both joins return.
    SetEvent(events[0]);
    SetEvent(events[1]);
    a.join();
    b.join();
  }
}

// A wait-all naming the same handle twice fails with ERROR_INVALID_PARAMETER, even though the
// event is manual-reset and already signalled.
TEST(WaitAll, RefusesTheSameObjectTwice) {
  Handles h;
  HANDLE e = h.Add(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  HANDLE twice[2] = {e, e};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Event, PulseReleasesCurrentWaitersAndLatchesNothing) {
  struct Case {
    BOOL manualReset;
    int waiters;
    int released;
  };
  // A pulse frees every current waiter of a manual-reset event but only one of an auto-reset
  // event, and it frees none when no thread waits.
  const Case cases[] = {{TRUE, 0, 0}, {TRUE, 3, 3}, {FALSE, 0, 0}, {FALSE, 3, 1}};
  for (const Case& c : cases) {
    Handles h;
    HANDLE e = h.Add(CreateEvent(nullptr, c.manualReset, FALSE, nullptr));
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < c.waiters; ++i) {
      threads.emplace_back([&] {
        // The 300 ms bound lets the threads an auto-reset pulse did not free end on their own, so
        // the joins return.
        if (WaitForSingleObject(e, 300) == WAIT_OBJECT_0) ++released;
      });
    }
    // A pulse affects only threads already waiting, so a thread that arrives later would miss it
    // and time out; with 0 waiters this returns at once.
    AwaitWaiters(e, c.waiters);
    PulseEvent(e);
    for (auto& t : threads) t.join();
    EXPECT_EQ(released, c.released) << "manual " << c.manualReset << " waiters " << c.waiters;
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "a pulse leaves the event reset";
  }
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet) {
  Handles h;
  HANDLE e = h.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  std::atomic<int> released{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0) ++released;
    });
  }
  for (int set = 1; set <= 4; ++set) {
    // Before the n-th set, 5 - n threads still wait: 4 before the first set and 1 before the last.
    AwaitWaiters(e, 5 - set);
    SetEvent(e);
    while (released < set) std::this_thread::yield();
    // Gives a second, wrongly released thread time to show up before the count is checked.
    Sleep(5);
    EXPECT_EQ(released, set);
  }
  for (auto& t : threads) t.join();
  // Each set was consumed by a waiter, so nothing is latched.
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  Handles h;
  HANDLE e = h.Add(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  ResetEvent(e);
  // After the reset, even a 20 ms wait times out.
  EXPECT_EQ(WaitForSingleObject(e, 20), WAIT_TIMEOUT);
}

TEST(Semaphore, CountsAndRefusesReleasePastMaximum) {
  Handles h;
  // The count starts at 1 with a maximum of 2.
  HANDLE s = h.Add(CreateSemaphore(nullptr, 1, 2, nullptr));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 1);
  previous = -1;
  // The count is already at its maximum of 2, so the release fails and leaves the output
  // untouched.
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_EQ(previous, -1) << "a refused release changes nothing";
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  // Releasing 3 exceeds the maximum of 2 even from a count of 0.
  EXPECT_FALSE(ReleaseSemaphore(s, 3, nullptr));
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  // An initial count of 3 above the maximum of 2 is refused with no handle.
  EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
}

TEST(Semaphore, ReleaseWakesBlockedWaitersUpToTheCount) {
  Handles h;
  HANDLE s = h.Add(CreateSemaphore(nullptr, 0, 10, nullptr));
  std::atomic<int> acquired{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      if (WaitForSingleObject(s, 300) == WAIT_OBJECT_0) ++acquired;
    });
  }
  AwaitWaiters(s, 3);
  // Releasing 2 of 3 waiters leaves the third to time out after 300 ms, so exactly two acquire.
  ReleaseSemaphore(s, 2, nullptr);
  for (auto& t : threads) t.join();
  EXPECT_EQ(acquired, 2);
}

// Grants wake their threads after the dispatcher lock is released, when a
// wait may already have timed out or returned: no grant may be lost or given
// twice. Two threads hand a token back and forth, one with waits that often
// time out and retry, the other with long ones; a lost wake would stall the
// long wait and a grant reported as a timeout would never be taken back.
TEST(Semaphore, GrantsRacingTimeoutsAreTakenExactlyOnce) {
  Handles h;
  HANDLE ping = h.Add(CreateSemaphore(nullptr, 0, 1, nullptr));
  HANDLE pong = h.Add(CreateSemaphore(nullptr, 0, 1, nullptr));
  constexpr int kRounds = 2000;
  // Set when a pong wait runs the full 5 s, telling the echo thread to stop retrying so the join
  // does not hang.
  std::atomic<bool> stalled{false};
  std::thread echo([&] {
    for (int i = 0; i < kRounds && !stalled; ++i) {
      DWORD result;
      // Waits of 1 ms time out often, so grants keep landing near timeouts.
      while ((result = WaitForSingleObject(ping, 1)) == WAIT_TIMEOUT && !stalled) {
      }
      // Any result other than a granted wait ends the echo thread.
      if (result != WAIT_OBJECT_0) return;
      ReleaseSemaphore(pong, 1, nullptr);
    }
  });
  int returned = 0;
  for (; returned < kRounds; ++returned) {
    // ping holds at most 1, so this release fails if an earlier grant was left in the count
    // instead of being taken.
    ASSERT_TRUE(ReleaseSemaphore(ping, 1, nullptr)) << "round " << returned;
    // The 5 s bound turns a lost wake into a failed round instead of a hang.
    if (WaitForSingleObject(pong, 5000) != WAIT_OBJECT_0) {
      stalled = true;
      break;
    }
  }
  echo.join();
  EXPECT_EQ(returned, kRounds);
  // After the last round, neither semaphore keeps a stray count.
  EXPECT_EQ(WaitForSingleObject(ping, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(pong, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Handles, ClosedOrForeignHandlesFailCleanly) {
  HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(e));
  // The handle is closed, so waits fail with ERROR_INVALID_HANDLE, and setting or closing it again
  // fails too.
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(e));
  EXPECT_FALSE(CloseHandle(e));
  int notAnObject = 0;
  // An address that was never returned by a create call is rejected like a closed handle.
  EXPECT_EQ(WaitForSingleObject(&notAnObject, 0), WAIT_FAILED);
  // Named events are not supported, so the call returns no handle.
  EXPECT_EQ(CreateEvent(nullptr, TRUE, TRUE, "named"), nullptr);

  HANDLE s = CreateSemaphore(nullptr, 1, 1, nullptr);
  EXPECT_FALSE(SetEvent(s)) << "an event call on a semaphore";
  CloseHandle(s);
}

// The waiter blocks for 100 ms, and the handle is closed meanwhile; the wait still ends with a
// timeout instead of a failure.
TEST(Handles, CloseDuringAWaitKeepsTheObjectAliveForTheWaiter) {
  HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForSingleObject(e, 100); });
  AwaitWaiters(e, 1);
  CloseHandle(e);
  waiter.join();
  EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST(CriticalSection, RecursiveForTheOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // The owner enters again, so it now holds the section twice.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  // Tries on a new thread and leaves again if it got in, so the section's state is unchanged after
  // the probe.
  auto tryElsewhere = [&] {
    BOOL got = FALSE;
    std::thread([&] {
      got = TryEnterCriticalSection(&cs);
      if (got) LeaveCriticalSection(&cs);
    }).join();
    return got;
  };
  EXPECT_FALSE(tryElsewhere());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(tryElsewhere()) << "still held once";
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(tryElsewhere());
  {
    // The lock holds the section for the block's scope and leaves it at the closing brace.
    CriticalSectionLock lock(cs);
    EXPECT_FALSE(tryElsewhere());
  }
  EXPECT_TRUE(tryElsewhere());
  DeleteCriticalSection(&cs);
}

// Increment and decrement return the new value, while exchange and exchange-add return the old
// one.
TEST(Interlocked, ReturnsTheDocumentedValues) {
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  // Compare-exchange returns the old value and stores only on a match: comparand 0 misses 12, and
  // 12 matches, which stores 1.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
}

}  // namespace
