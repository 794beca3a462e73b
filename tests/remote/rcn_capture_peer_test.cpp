// The capture session against the real link library, with the test peer as
// the base station on its internet link and the stream session in state 2 as
// the stream engine brings it: what the session asks reaches the base
// station's remote commander, and a code the base station learned reaches
// the window as those bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "rcn_capture_window.h"
#include "rcn_peer_link.h"
#include "support/peer_process.h"

namespace rcn_test {
namespace {

using namespace std::chrono_literals;
using tlx::test::LearningRequests;

bool WaitForRequests(const tlx::test::PeerProcess& peer, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (LearningRequests(peer).size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(CapturePeer, LearningAndCaptureWithTheBaseStation) {
  mfc_test::EnsureApp();
  tlx::test::PeerProcess peer(
      "{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"uircom\": {\"learned\": {\"code\": \"01a2b3c4d5e6\"}}}}");
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_NO_FATAL_FAILURE(OpenPeerLink(peer.port()));

  {
    CaptureWnd window;
    RcnCaptureSession session(window.GetSafeHwnd(), WM_TLXRCN_CAPTURE);
    ASSERT_TRUE(session.Open(FALSE)) << session.GetLastError();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{51, 1}}), LearningRequests(peer));
    ASSERT_TRUE(session.Start()) << session.GetLastError();
    ASSERT_TRUE(window.WaitFor(1));
    EXPECT_EQ((std::vector<CaptureWnd::Got>{{WM_TLXRCN_CAPTURE, 6, "\x01\xa2\xb3\xc4\xd5\xe6"}}), window.got);

    // A second capture given up before the base station learned anything.
    ASSERT_EQ("done", peer.Command("{\"do\": \"uircom_set\", \"learned\": null}"));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitForRequests(peer, 3));
    EXPECT_TRUE(session.Cancel()) << session.GetLastError();
    EXPECT_TRUE(session.Close()) << session.GetLastError();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{51, 1}, {52, 0}, {52, 0}, {52, 1}, {51, 0}}), LearningRequests(peer));
    mfc_test::PumpFor(50);
    EXPECT_EQ(1u, window.got.size());
  }

  ClosePeerLink();
}

}  // namespace
}  // namespace rcn_test
