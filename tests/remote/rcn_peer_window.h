// The remote control's windows against the real link library and the test
// peer: the peer started with a scenario, the link brought to state 2 on it
// before the windows' fixture is set up, and closed after.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "rcn_peer_link.h"
#include "rcn_window_fixture.h"
#include "support/peer_process.h"

namespace rcn_test {

class RcnPeerWindowTest : public RcnWindowBase {
 protected:
  RcnPeerWindowTest(const char* bundleFolder, const char* scenario) : RcnWindowBase(bundleFolder), peer_(scenario) {}

  void SetUp() override {
    ASSERT_TRUE(peer_.running()) << peer_.error();
    ASSERT_NO_FATAL_FAILURE(OpenPeerLink(peer_.port()));
    RcnWindowBase::SetUp();
  }
  void TearDown() override {
    RcnWindowBase::TearDown();
    ClosePeerLink();
  }

  // Waits until the peer recorded a release after `count` blocks.
  bool waitForRelease(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const std::vector<std::string> blocks = CodeBlocks(peer_);
      if (blocks.size() > count && blocks.back() == "{2}") return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      mfc_test::PumpFor(5);
    }
  }

  tlx::test::PeerProcess peer_;
};

}  // namespace rcn_test
