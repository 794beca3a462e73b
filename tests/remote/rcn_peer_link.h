// The link library on the test peer's internet link, with the stream session
// brought to state 2 as the stream engine brings it, for the remote
// control's tests against the base station; and what the peer's remote
// commander recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/link_env_support.h"
#include "link/tlx_bcf.h"
#include "support/peer_process.h"

namespace rcn_test {

// Starts the link library on the peer listening on `port` (fails the test
// when a step fails).
inline void OpenPeerLink(int port) {
  tlx::link::test::UseTestEnvironment();
  ASSERT_EQ(0, tlxInit(nullptr));
  ASSERT_EQ(0, tlxHnetMgr_SetConnType(2));
  uint8_t link[68] = {};
  const std::string text = std::to_string(port);
  std::memcpy(link + 4, text.c_str(), text.size());
  std::memcpy(link + 16, "127.0.0.1", 9);
  ASSERT_EQ(1, tlxAnetMgrAPI_SetConfig(2, 6, link));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(1));
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(2));
}

// Ends the session and the link library.
inline void ClosePeerLink() {
  EXPECT_EQ(0, tlxRavixMgr_ChangeState(3));
  EXPECT_EQ(0, tlxRavixMgr_ChangeState(0));
  EXPECT_EQ(0, tlxCleanup());
}

// The remote commander's code blocks and releases: "<phase> <code>" and
// "{2}".
inline std::vector<std::string> CodeBlocks(const tlx::test::PeerProcess& peer) {
  std::vector<std::string> blocks;
  for (const std::string& line : peer.RecordLines()) {
    if (line.find("\"uircom_code\"") != std::string::npos) {
      blocks.push_back(tlx::test::RecordField(line, "phase") + " " + tlx::test::RecordField(line, "code"));
    } else if (line.find("\"uircom_release\"") != std::string::npos) {
      blocks.push_back("{2}");
    }
  }
  return blocks;
}

}  // namespace rcn_test
