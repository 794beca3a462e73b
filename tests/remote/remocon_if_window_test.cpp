// What the remote-control interface does with real windows: its notices to
// the main window, the capture session aimed at each window that opens it,
// and the channel entry's thread timer firing on the user-interface thread.
#include <gtest/gtest.h>

#include "common/tlx_pc_cmn_app_messages.h"
#include "rcn_capture_window.h"
#include "remocon_if_fixture.h"
#include "remote/rcn_tv_channel_state.h"

namespace rcn_test {
namespace {

class RemoconIfWindows : public RemoconIfTest {
 protected:
  // EnsureApp runs before the base SetUp, so the application object already exists when the
  // fixture and the test's windows are created.
  void SetUp() override {
    mfc_test::EnsureApp();
    RemoconIfTest::SetUp();
  }
  // The (wParam, lParam) pairs of WM_TLXAPP_REMOTEBUTTON the window got.
  static std::vector<std::pair<WPARAM, LPARAM>> notices(const mfc_test::RecordingWnd& window) {
    // Messages other than WM_TLXAPP_REMOTEBUTTON are skipped, and arrival order is kept, so a test
    // can compare the exact sequence of notices.
    std::vector<std::pair<WPARAM, LPARAM>> found;
    for (const auto& message : window.received) {
      if (message.message == WM_TLXAPP_REMOTEBUTTON) found.emplace_back(message.wParam, message.lParam);
    }
    return found;
  }
};

TEST_F(RemoconIfWindows, NoNoticeBeforeTheMainWindowIsSet) {
  CTlxPcRemoconIf& remocon = create();
  mfc_test::RecordingWnd main;
  // With no main window the notice has nowhere to go and returns FALSE, but sending a code does
  // not depend on the main window.
  EXPECT_FALSE(remocon.bNotifyRemoteButton(1, 1));
  EXPECT_TRUE(remocon.bSendPowerON(kDeck)) << "the code still goes out";
  // One power-on makes two SendCommand calls here, even though nothing can be told about them.
  EXPECT_EQ(2, link_.CountCalls("tlxUiRcomMgr_SendCommand"));

  remocon.vSetMainWindow(main.GetSafeHwnd());
  EXPECT_TRUE(remocon.bNotifyRemoteButton(1, 1));
  EXPECT_TRUE(remocon.bNotifyRemoteButton(0, 0));
  EXPECT_TRUE(remocon.bSendPowerON(kDeck));
  // Notices arrive through the message queue rather than at once, so messages are pumped until all
  // four are there: the two direct notices, then the pair {1,0} and {0,0} that the power-on
  // produces.
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return notices(main).size() == 4; }));
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}, {0, 0}, {1, 0}, {0, 0}}), notices(main));
  // Only the first two bytes of the SendCommand call at index 2 are compared, as hex.
  EXPECT_EQ("0c0d", toHex(link_.CallsOf("tlxUiRcomMgr_SendCommand").at(2).bytes.data(), 2)) << "the second code";
}

TEST_F(RemoconIfWindows, EachOpenAimsTheOneSessionAtItsCaller) {
  CTlxPcRemoconIf& remocon = create();
  CaptureWnd custom;
  CaptureWnd find;
  int error = -1;
  // Starting before any open fails and leaves error alone, which the -1 value set just above
  // shows.
  EXPECT_FALSE(remocon.bStartCapture(&error)) << "no session yet";
  EXPECT_EQ(-1, error);
  ASSERT_TRUE(remocon.bOpenCapture(custom.GetSafeHwnd(), WM_TLXRCN_CAPTURE, &error, FALSE));
  ASSERT_TRUE(remocon.bStartCapture(&error));
  // FireLearning pushes a learned code from the link side, and WaitDelivered returns once it has
  // been passed on; only then can the window be expected to have it.
  ASSERT_TRUE(link_.WaitDelivered(link_.FireLearning(0, "\x21", 1)));
  ASSERT_TRUE(custom.WaitFor(1));

  // Opening again with another window points the same session at the new caller, so the next code
  // reaches only find, under its own message, while custom keeps its single code.
  ASSERT_TRUE(remocon.bOpenCapture(find.GetSafeHwnd(), WM_TLXRCN_FINDCAPTURE, &error, FALSE));
  ASSERT_TRUE(link_.WaitDelivered(link_.FireLearning(0, "\x22", 1)));
  ASSERT_TRUE(find.WaitFor(1));
  EXPECT_EQ((std::vector<CaptureWnd::Got>{{WM_TLXRCN_FINDCAPTURE, 1, "\x22"}}), find.got);
  EXPECT_EQ(1u, custom.got.size());
  EXPECT_EQ(2, link_.CountCalls("tlxUiRcomMgr_StartLearning"));

  // SetResult makes the link return a nonzero code, and the interface reports failure and passes
  // that code out through error.
  link_.SetResult("tlxUiRcomMgr_StopCapture", 3);
  EXPECT_FALSE(remocon.bCancelCapture(&error));
  EXPECT_EQ(3, error);
  link_.SetResult("tlxUiRcomMgr_StartLearning", 2);
  // A failing StartLearning makes a reopen fail, with the link's code in error.
  EXPECT_FALSE(remocon.bOpenCapture(custom.GetSafeHwnd(), WM_TLXRCN_CAPTURE, &error, FALSE));
  EXPECT_EQ(2, error);

  link_.SetResult("tlxUiRcomMgr_StopLearning", 6);
  error = -1;
  // Close reports the StopLearning code even though it fails, and error is reset first so the 6
  // can only come from this call.
  EXPECT_FALSE(remocon.bCloseCapture(&error));
  EXPECT_EQ(6, error);
  // Closed, then stopped once more as the session goes.
  EXPECT_EQ(2, link_.CountCalls("tlxUiRcomMgr_StopLearning"));
  // Once closed, there is no session to stop, so a null error pointer is accepted and StopLearning
  // is not called again.
  EXPECT_FALSE(remocon.bCloseCapture(nullptr)) << "nothing to close";
  EXPECT_EQ(2, link_.CountCalls("tlxUiRcomMgr_StopLearning"));
}

// The window layer's thread timer, made to fire at once.
class QuickThreadTimer : public RcnEntryTimer {
 public:
  // The requested interval is ignored and 10 ms is used instead, so the entry timer fires inside
  // the pump loop while still going through the real thread timer.
  UINT_PTR Set(UINT, TIMERPROC proc) override { return timer_->Set(10, proc); }
  void Kill(UINT_PTR id) override { timer_->Kill(id); }

 private:
  // The real thread timer, which Set and Kill pass their calls on to.
  std::unique_ptr<RcnEntryTimer> timer_ = tlxRcnMakeThreadTimer();
};

TEST_F(RemoconIfWindows, TheEntryTimerFiresOnTheUserInterfaceThread) {
  RcnTvChannelState state(std::make_unique<QuickThreadTimer>());
  int flags[RcnTvChannelState::kCableChannels] = {};
  // The same all-zero array is given for both flag arguments.
  state.vSetSelectTVRcnInfo(2, 1, 4, -1, flags, flags);
  state.vSetTvCh('1');
  state.vSetTvCh('2');
  // Two digit keys leave an entry pending, shown by a nonzero timer id.
  EXPECT_NE(0u, state.nGetTimerId());
  CString previous, current;
  // Only pumping the UI thread's messages lets the thread timer fire; when it does, the digits
  // "12" become the current channel.
  EXPECT_TRUE(mfc_test::PumpUntil([&] {
    state.strGetLastCh(previous, current);
    return current == CString(u"12");
  }));
  // Firing clears the timer id, and previous then holds "4", the channel that was current before
  // the digits were entered.
  EXPECT_EQ(0u, state.nGetTimerId());
  EXPECT_EQ("4", previous.ToUtf8());
}

}  // namespace
}  // namespace rcn_test
