#include "dshow/reference_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "graph_fixture.h"
#include "win32/timing.h"

namespace tlx::dshow::test {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    clock = new ManualClock(&hr);
    ref = Adopt<IReferenceClock>(clock, IID_IReferenceClock);
    clock->SetTime(1000 * kMs);
  }
  ManualClock* clock;
  ComPtr<IReferenceClock> ref;
};

TEST_F(ClockTest, NeverGoesBack) {
  REFERENCE_TIME t;
  EXPECT_EQ(ref->GetTime(&t), S_OK);
  EXPECT_EQ(t, 1000 * kMs);
  clock->SetTime(900 * kMs);
  EXPECT_EQ(ref->GetTime(&t), S_FALSE);
  EXPECT_EQ(t, 1000 * kMs);
  clock->SetTime(1001 * kMs);
  EXPECT_EQ(ref->GetTime(&t), S_OK);
  EXPECT_EQ(t, 1001 * kMs);
  EXPECT_EQ(ref->GetTime(nullptr), E_POINTER);
}

TEST_F(ClockTest, OneShotAdviseFiresOnceTheClockGetsThere) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  DWORD_PTR cookie = 0;
  ASSERT_EQ(ref->AdviseTime(1000 * kMs, 50 * kMs, event, &cookie), S_OK);
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
  clock->Advance(49 * kMs);
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
  clock->Advance(1 * kMs);
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(ref->Unadvise(cookie), S_FALSE) << "a fired one-shot advise is gone";
  EXPECT_EQ(clock->PendingAdvises(), 0u);

  // Cancelled before its time, it never fires.
  ASSERT_EQ(ref->AdviseTime(1050 * kMs, 10 * kMs, event, &cookie), S_OK);
  EXPECT_EQ(ref->Unadvise(cookie), S_OK);
  clock->Advance(100 * kMs);
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);

  // A time already past (a late sample, before its segment start) has fired
  // by the time the call returns, and nothing is left to fire.
  for (REFERENCE_TIME late : {-10 * kMs, 100 * kMs, 150 * kMs}) {  // the clock is at 1150 ms
    ASSERT_EQ(ref->AdviseTime(1000 * kMs, late, event, &cookie), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << late;
    EXPECT_EQ(clock->PendingAdvises(), 0u) << late;
    EXPECT_EQ(ref->Unadvise(cookie), S_FALSE) << late;
  }
  CloseHandle(event);
}

TEST_F(ClockTest, AdvisesFireInTheirOrderWhateverTheOrderTheyCameIn) {
  // The thread plans for the earliest advise; one added before it, one added
  // after it and one whose planned predecessor was withdrawn all still fire.
  HANDLE late = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE early = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE withdrawn = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  DWORD_PTR lateCookie = 0, earlyCookie = 0, withdrawnCookie = 0;
  ASSERT_EQ(ref->AdviseTime(1000 * kMs, 40 * kMs, late, &lateCookie), S_OK);
  ASSERT_EQ(ref->AdviseTime(1000 * kMs, 10 * kMs, early, &earlyCookie), S_OK);
  ASSERT_EQ(ref->AdviseTime(1000 * kMs, 5 * kMs, withdrawn, &withdrawnCookie), S_OK);
  EXPECT_EQ(ref->Unadvise(withdrawnCookie), S_OK);
  clock->Advance(10 * kMs);
  EXPECT_EQ(WaitForSingleObject(early, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(late, 20), WAIT_TIMEOUT);
  clock->Advance(30 * kMs);
  EXPECT_EQ(WaitForSingleObject(late, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(withdrawn, 0), WAIT_TIMEOUT);
  EXPECT_EQ(clock->PendingAdvises(), 0u);
  for (HANDLE h : {late, early, withdrawn}) CloseHandle(h);
}

// A clock running with the wall clock that counts the readings its advise
// thread makes (any thread but the one that made it), each of which can be
// held back, as a busy machine holds a thread back between two readings.
class CountingClock final : public CBaseReferenceClock {
 public:
  CountingClock(HRESULT* hr, DWORD threadReadDelay)
      : CBaseReferenceClock("counting clock", nullptr, hr), threadReadDelay_(threadReadDelay) {}
  ~CountingClock() override { StopAdviseThread(); }
  REFERENCE_TIME GetPrivateTime() override {
    if (std::this_thread::get_id() != owner_) {
      ++threadReads;
      Sleep(threadReadDelay_);
    }
    return 1000 * kMs + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                                .count() / 100;
  }
  std::atomic<int> threadReads{0};

 private:
  const DWORD threadReadDelay_;
  const std::thread::id owner_ = std::this_thread::get_id();
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(AdviseThread, AnAdviseAddedToAnIdleClockWakesNoThreadBeforeItsTime) {
  // A renderer asks for each picture's time once the one before has been
  // shown, so the advise thread is idle each time: it must sleep on until
  // the new advise can be due, not wake at once to plan for it, and still
  // fire it. The thread may read the clock some milliseconds after the wall
  // clock: over the short span to the next add, that must not pass for a
  // stalled clock.
  for (const DWORD readDelay : {0u, 3u}) {
    SCOPED_TRACE(readDelay);
    HRESULT hr = S_OK;
    auto* clock = new CountingClock(&hr, readDelay);
    ComPtr<IReferenceClock> ref = Adopt<IReferenceClock>(clock, IID_IReferenceClock);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    for (int picture = 0; picture < 3; ++picture) {
      const int readsBefore = clock->threadReads.load();
      const auto added = std::chrono::steady_clock::now();
      REFERENCE_TIME now = 0;
      ref->GetTime(&now);
      DWORD_PTR cookie = 0;
      ASSERT_EQ(ref->AdviseTime(now, 40 * kMs, event, &cookie), S_OK);
      Sleep(10);
      // The first look is planned 40 ms after the add; a loaded machine that
      // kept this thread away that long proves nothing either way.
      if (std::chrono::steady_clock::now() - added < std::chrono::milliseconds(35)) {
        EXPECT_EQ(clock->threadReads.load(), readsBefore) << picture;
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << picture;
      }
      EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0) << picture;
      EXPECT_GE(std::chrono::steady_clock::now() - added, std::chrono::milliseconds(39)) << picture;
      EXPECT_EQ(clock->PendingAdvises(), 0u);
    }
    CloseHandle(event);
  }
}

TEST(AdviseThread, AnUnadviseReturnsOnlyOnceAnAdviseBeingSignalledIsSignalled) {
  // Many advises fall due at once, and their events are signalled one after
  // the other. As soon as the first is, the others are withdrawn, last first:
  // an advise the thread has taken but not yet signalled must be signalled
  // by the time Unadvise returns, since its owner may reset the event then.
  HRESULT hr = S_OK;
  ComPtr<IReferenceClock> ref = Adopt<IReferenceClock>(new CSystemClock("system clock", nullptr, &hr),
                                                       IID_IReferenceClock);
  constexpr int kAdvises = 512;
  std::vector<HANDLE> events(kAdvises);
  for (HANDLE& event : events) event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  for (int round = 0; round < 10; ++round) {
    for (HANDLE event : events) ResetEvent(event);
    REFERENCE_TIME now = 0;
    ref->GetTime(&now);
    std::vector<DWORD_PTR> cookies(kAdvises);
    for (int i = 0; i < kAdvises; ++i) ASSERT_EQ(ref->AdviseTime(now, 5 * kMs, events[i], &cookies[i]), S_OK);
    // Watched without sleeping, so the withdrawals begin while the thread
    // is still signalling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (WaitForSingleObject(events[0], 0) != WAIT_OBJECT_0) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    for (int i = kAdvises - 1; i > 0; --i) {
      const HRESULT withdrawn = ref->Unadvise(cookies[i]);
      if (withdrawn == S_FALSE) {
        ASSERT_EQ(WaitForSingleObject(events[i], 0), WAIT_OBJECT_0) << round << " " << i;
      }
    }
  }
  for (HANDLE event : events) CloseHandle(event);
}

TEST_F(ClockTest, PeriodicAdviseCatchesUpAfterAJump) {
  HANDLE semaphore = CreateSemaphore(nullptr, 0, 100, nullptr);
  DWORD_PTR cookie = 0;
  ASSERT_EQ(ref->AdvisePeriodic(1010 * kMs, 10 * kMs, semaphore, &cookie), S_OK);
  EXPECT_EQ(WaitForSingleObject(semaphore, 20), WAIT_TIMEOUT);
  clock->Advance(30 * kMs);  // a stalled clock jumping ahead: 1010, 1020, 1030 are due
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 1000), WAIT_OBJECT_0) << i;
  EXPECT_EQ(WaitForSingleObject(semaphore, 20), WAIT_TIMEOUT);
  EXPECT_EQ(ref->Unadvise(cookie), S_OK);
  CloseHandle(semaphore);
}

TEST_F(ClockTest, RefusesBadAdvises) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  DWORD_PTR cookie;
  EXPECT_EQ(ref->AdviseTime(0, 10, nullptr, &cookie), E_INVALIDARG);
  EXPECT_EQ(ref->AdviseTime(0, 10, event, nullptr), E_POINTER);
  EXPECT_EQ(ref->AdviseTime(0, 0, event, &cookie), E_INVALIDARG);
  // Sample times come from the stream; a wild one must not wrap the sum.
  EXPECT_EQ(ref->AdviseTime(0x7FFFFFFFFFFFFF00, 0x1000, event, &cookie), E_INVALIDARG);
  EXPECT_EQ(ref->AdvisePeriodic(0, 0, event, &cookie), E_INVALIDARG);
  EXPECT_EQ(ref->AdvisePeriodic(-1, 10, event, &cookie), E_INVALIDARG);
  EXPECT_EQ(ref->Unadvise(12345), S_FALSE);
  CloseHandle(event);
}

TEST(AdviseWait, SleepsUntilTheNextAdviseWithinItsBounds) {
  constexpr REFERENCE_TIME kNone = CBaseReferenceClock::kNoAdvise;
  constexpr DWORD kLongest = CBaseReferenceClock::kLongestAdviseWait;
  constexpr DWORD kStalled = CBaseReferenceClock::kStalledClockWait;
  struct Case {
    REFERENCE_TIME now, next, clockPassed, wallPassed;
    DWORD wait;
  };
  const Case cases[] = {
      {1000 * kMs, kNone, 0, 0, INFINITE},                          // nothing to wait for
      {1000 * kMs, 1033 * kMs, 0, 0, 33},                           // the first reading
      {1000 * kMs, 1033 * kMs, 33 * kMs, 33 * kMs, 33},             // a running clock
      {1000 * kMs, 1033 * kMs, 16 * kMs, 33 * kMs, kStalled},       // under half the pace
      {1000 * kMs, 1033 * kMs, 17 * kMs, 33 * kMs, 33},             // at half the pace
      {1000 * kMs, 1002 * kMs, 0, 33 * kMs, 2},                     // stalled, but due sooner
      {1000 * kMs, 1000 * kMs + 1, 1 * kMs, 1 * kMs, 1},            // part of a millisecond rounds up
      {1000 * kMs, 1000 * kMs, 1 * kMs, 1 * kMs, 1},                // a periodic advise catching up
      {1000 * kMs, 1000 * kMs - 5, 1 * kMs, 1 * kMs, 1},
      {1000 * kMs, 5000 * kMs, 40 * kMs, 40 * kMs, kLongest},       // far off: a jump must not be missed long
      {0, INT64_MAX - 1, 40 * kMs, 40 * kMs, kLongest},             // as far off as an advise can be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.next - c.now << " " << c.clockPassed << "/" << c.wallPassed);
    EXPECT_EQ(CBaseReferenceClock::AdviseWait(c.now, c.next,
                                              CBaseReferenceClock::ClockStalled(c.clockPassed, c.wallPassed)),
              c.wait);
  }
}

TEST(SystemClock, FollowsTheTickCount) {
  ComPtr<IReferenceClock> clock;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                             clock.ReceiveVoid()),
            S_OK);
  REFERENCE_TIME a, b;
  clock->GetTime(&a);
  Sleep(20);
  clock->GetTime(&b);
  EXPECT_GE(b - a, 15 * kMs);
  EXPECT_LT(b - a, 2000 * kMs);
}

}  // namespace
}  // namespace tlx::dshow::test
