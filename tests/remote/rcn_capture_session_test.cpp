// The capture session with the link library's stand-in calling back from its
// own thread: learned codes reach the window as copies of their own, statuses
// as the last error and a message, and nothing is lost or freed twice when a
// window goes first.
#include <gtest/gtest.h>

#include "rcn_capture_window.h"
#include "support/fake_tlx_bcf.h"

namespace rcn_test {
namespace {

using Got = CaptureWnd::Got;

class CaptureSession : public testing::Test {
 protected:
  void SetUp() override { mfc_test::EnsureApp(); }
  // Fires what the link library reports and waits until the callback ran.
  void fire(int what, const std::string& bytes, int value) {
    ASSERT_TRUE(link_.WaitDelivered(link_.FireLearning(what, bytes, value)));
  }

  tlx::test::FakeTlxBcf link_;
};

TEST_F(CaptureSession, CodesAndStatusesReachTheWindow) {
  CaptureWnd window;
  RcnCaptureSession session(window.GetSafeHwnd(), WM_TLXRCN_CAPTURE);
  ASSERT_TRUE(session.Open(FALSE));
  ASSERT_TRUE(session.Start());
  // Two codes before the window reads either: each keeps its own bytes.
  fire(0, std::string("\x12\x34\x00\x56", 4), 4);
  fire(0, "\xAB", 1);
  fire(1, "", 4);
  ASSERT_TRUE(window.WaitFor(3));
  EXPECT_EQ((std::vector<Got>{{WM_TLXRCN_CAPTURE, 4, std::string("\x12\x34\x00\x56", 4)},
                              {WM_TLXRCN_CAPTURE, 1, "\xAB"},
                              {WM_TLXRCN_CAPTURE, 4, ""}}),
            window.got);
  EXPECT_EQ(4, session.GetLastError());
  // A code without bytes and an unknown kind are not passed on.
  fire(0, "", 0);
  fire(7, "\x01", 1);
  mfc_test::PumpFor(50);
  EXPECT_EQ(3u, window.got.size());
  EXPECT_EQ((std::vector<int>{0}), link_.CallsOf("tlxUiRcomMgr_StartLearning").at(0).ints);
}

TEST_F(CaptureSession, SetTargetMovesTheMessagesAndNoWindowGetsNone) {
  CaptureWnd first;
  CaptureWnd second;
  RcnCaptureSession session(first.GetSafeHwnd(), WM_TLXRCN_CAPTURE);
  ASSERT_TRUE(session.Open(TRUE));
  session.SetTarget(second.GetSafeHwnd(), WM_TLXRCN_FINDCAPTURE);
  fire(0, "\x01\x02", 2);
  ASSERT_TRUE(second.WaitFor(1));
  EXPECT_EQ((std::vector<Got>{{WM_TLXRCN_FINDCAPTURE, 2, "\x01\x02"}}), second.got);

  // Without a window a status is still kept.
  session.SetTarget(nullptr, 0);
  fire(1, "", 6);
  fire(0, "\x03", 1);
  EXPECT_EQ(6, session.GetLastError());
  mfc_test::PumpFor(50);
  EXPECT_TRUE(first.got.empty());
  EXPECT_EQ(1u, second.got.size());
  EXPECT_EQ((std::vector<int>{1}), link_.CallsOf("tlxUiRcomMgr_StartLearning").at(0).ints) << "sealed codes";
}

// Both ways a code's copy is freed without a receiver (the sanitizer build
// finds a leak or a second free).
TEST_F(CaptureSession, ACodeForAWindowThatWentIsFreed) {
  auto window = std::make_unique<CaptureWnd>();
  const HWND handle = window->GetSafeHwnd();
  RcnCaptureSession session(handle, WM_TLXRCN_CAPTURE);
  ASSERT_TRUE(session.Open(FALSE));
  fire(0, "\x01\x02\x03", 3);  // posted, not yet delivered
  window.reset();
  mfc_test::PumpFor(20);
  fire(0, "\x04\x05", 2);  // the post fails
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(CaptureSession, ResultsOfTheLinkLibraryAndTheStopOnDestruction) {
  {
    RcnCaptureSession never(nullptr, 0);
  }
  EXPECT_EQ((std::vector<int>{1}), link_.CallsOf("tlxUiRcomMgr_StopLearning").at(0).ints)
      << "stopped with waiting, though never opened";

  RcnCaptureSession session(nullptr, 0);
  struct Case {
    const char* function;
    BOOL (RcnCaptureSession::*call)();
  };
  const Case cases[] = {{"tlxUiRcomMgr_StartCapture", &RcnCaptureSession::Start},
                        {"tlxUiRcomMgr_StopCapture", &RcnCaptureSession::Cancel},
                        {"tlxUiRcomMgr_StopLearning", &RcnCaptureSession::Close}};
  int error = 2;
  for (const Case& c : cases) {
    link_.SetResult(c.function, ++error);
    EXPECT_FALSE((session.*c.call)()) << c.function;
    EXPECT_EQ(error, session.GetLastError()) << c.function;
    link_.SetResult(c.function, 0);
    EXPECT_TRUE((session.*c.call)()) << c.function;
    EXPECT_EQ(error, session.GetLastError()) << "a success keeps the last error";
  }
  link_.SetResult("tlxUiRcomMgr_StartLearning", 6);
  EXPECT_FALSE(session.Open(FALSE));
  EXPECT_EQ(6, session.GetLastError());
}

}  // namespace
}  // namespace rcn_test
