// The capture session against the real link library, with the test peer as
// the base station on its internet link and the stream session in state 2 as
// the stream engine brings it: what the session asks reaches the base
// station's remote commander, and a code the base station learned reaches
// the window as those bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "link/link_env_support.h"
#include "link/tlx_bcf.h"
#include "rcn_capture_window.h"
#include "support/peer_process.h"

namespace rcn_test {
namespace {

using namespace std::chrono_literals;

// The number after `"field": ` in a record line; -1 when missing.
int RecordInt(const std::string& line, const char* field) {
  const std::string key = std::string("\"") + field + "\": ";
  const size_t at = line.find(key);
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size());
}

// The learning (51) and capture (52) requests the remote commander
// received: (id, mode) each. (The acknowledgement of a learned code, 53, is
// the link library's own.)
std::vector<std::pair<int, int>> Requests(const tlx::test::PeerProcess& peer) {
  std::vector<std::pair<int, int>> requests;
  for (const std::string& line : peer.RecordLines()) {
    if (line.find("\"uircom_learning\"") == std::string::npos) continue;
    const int id = RecordInt(line, "id");
    if (id == 51 || id == 52) requests.emplace_back(id, RecordInt(line, "mode"));
  }
  return requests;
}

bool WaitForRequests(const tlx::test::PeerProcess& peer, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (Requests(peer).size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(CapturePeer, LearningAndCaptureWithTheBaseStation) {
  tlx::link::test::UseTestEnvironment();
  mfc_test::EnsureApp();
  tlx::test::PeerProcess peer(
      "{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"uircom\": {\"learned\": {\"code\": \"01a2b3c4d5e6\"}}}}");
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(0, tlxInit(nullptr));
  ASSERT_EQ(0, tlxHnetMgr_SetConnType(2));
  uint8_t link[68] = {};
  const std::string port = std::to_string(peer.port());
  std::memcpy(link + 4, port.c_str(), port.size());
  std::memcpy(link + 16, "127.0.0.1", 9);
  ASSERT_EQ(1, tlxAnetMgrAPI_SetConfig(2, 6, link));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(1));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(2));

  {
    CaptureWnd window;
    RcnCaptureSession session(window.GetSafeHwnd(), WM_TLXRCN_CAPTURE);
    ASSERT_TRUE(session.Open(FALSE)) << session.GetLastError();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{51, 1}}), Requests(peer));
    ASSERT_TRUE(session.Start()) << session.GetLastError();
    ASSERT_TRUE(window.WaitFor(1));
    EXPECT_EQ((std::vector<CaptureWnd::Got>{{WM_TLXRCN_CAPTURE, 6, "\x01\xa2\xb3\xc4\xd5\xe6"}}), window.got);

    // A second capture given up before the base station learned anything.
    ASSERT_EQ("done", peer.Command("{\"do\": \"uircom_set\", \"learned\": null}"));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitForRequests(peer, 3));
    EXPECT_TRUE(session.Cancel()) << session.GetLastError();
    EXPECT_TRUE(session.Close()) << session.GetLastError();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{51, 1}, {52, 0}, {52, 0}, {52, 1}, {51, 0}}), Requests(peer));
    mfc_test::PumpFor(50);
    EXPECT_EQ(1u, window.got.size());
  }

  ASSERT_EQ(0, tlxRavixMgr_ChangeState(3));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(0));
  EXPECT_EQ(0, tlxCleanup());
}

}  // namespace
}  // namespace rcn_test
