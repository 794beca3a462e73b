// The hand-over of calls to the user-interface thread: a call from another
// thread runs there and its answer comes back; a call on that thread runs at
// once, open or closed; a close ends the waits at once and the calls it
// caught never run, also when it comes from inside a call that runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "panel/ui_call.h"
#include "support/gui_app.h"
#include "win32/threads.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class UiCall : public ::testing::Test {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    ASSERT_TRUE(Hand().bOpen());
  }
  void TearDown() override { Hand().vClose(); }
  static CTlxPcPanelUiCall& Hand() { return CTlxPcPanelUiCall::Instance(); }
};

// A call of another thread runs on this one while it pumps, and only then.
TEST_F(UiCall, ACallOfAnotherThreadRunsOnTheUserInterfaceThreadAndAnswers) {
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> finished{false};
  DWORD ranOn = 0;
  std::thread caller([&] {
    ranOn = Hand().Call(DWORD{0}, [] { return GetCurrentThreadId(); });
    finished = true;
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(finished) << "the call ran without the user-interface thread";
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return finished.load(); }));
  caller.join();
  EXPECT_EQ(uiThread, ranOn);
}

TEST_F(UiCall, ACallOnTheUserInterfaceThreadRunsAtOnceOpenOrClosed) {
  for (const bool open : {true, false}) {
    if (!open) Hand().vClose();
    DWORD ranOn = 0;
    EXPECT_TRUE(Hand().bRun([&] { ranOn = GetCurrentThreadId(); }));
    EXPECT_EQ(GetCurrentThreadId(), ranOn) << (open ? "open" : "closed");
  }
}

// The tear-down's case: the user-interface thread runs nothing it is handed
// and closes the hand-over. The waiting caller is answered at once, with the
// answer for a call that did not run, and its call never runs; later calls
// are refused until the hand-over opens again.
TEST_F(UiCall, ACloseEndsAWaitAtOnceAndTheCallNeverRuns) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> started{false};
  std::atomic<int> answer{-1};
  std::thread caller([&] {
    started = true;
    answer = Hand().Call(7, [ran] {
      *ran = true;
      return 1;
    });
  });
  while (!started) std::this_thread::yield();
  // Long enough for the caller to be waiting; a caller that is not yet is
  // refused by the close all the same.
  std::this_thread::sleep_for(milliseconds(50));
  const auto start = steady_clock::now();
  Hand().vClose();
  caller.join();
  EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
  EXPECT_EQ(7, answer);
  mfc_test::PumpFor(20);
  EXPECT_FALSE(*ran);

  std::thread refused([&] { answer = Hand().bRun([ran] { *ran = true; }) ? 1 : 0; });
  refused.join();
  EXPECT_EQ(0, answer);
  EXPECT_FALSE(*ran);

  ASSERT_TRUE(Hand().bOpen());
  std::thread again([&] { answer = Hand().Call(0, [] { return 3; }); });
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return answer == 3; }));
  again.join();
}

// A tear-down in a loop that the call itself runs (a message box's): the
// caller stops waiting, and the call finishes on its own data.
TEST_F(UiCall, ACloseFromInsideARunningCallEndsTheWaitAndTheCallFinishes) {
  auto finishedCall = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> done{false};
  std::atomic<int> answer{-1};
  std::thread caller([&] {
    answer = Hand().Call(0, [finishedCall] {
      CTlxPcPanelUiCall::Instance().vClose();
      *finishedCall = true;
      return 5;
    });
    done = true;
  });
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return done.load(); }));
  caller.join();
  EXPECT_EQ(0, answer);
  EXPECT_TRUE(*finishedCall);
}

}  // namespace
