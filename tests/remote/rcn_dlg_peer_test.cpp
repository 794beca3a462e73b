// The preset remote window against the real link library, with the test peer
// as the base station and the stream session in state 2 as the stream engine
// brings it: a key of a fixture preset reaches the base station's remote
// commander as its code's bytes, as the database holds them, and its release.
#include <gtest/gtest.h>

#include <chrono>

#include "rcn_peer_link.h"
#include "rcn_window_fixture.h"
#include "support/peer_process.h"

namespace rcn_test {
namespace {

using namespace std::chrono_literals;

constexpr int kFixtureMakerA = 901;
constexpr int kVcr = 1;
constexpr int kPlayKey = 21495;

// The value after `"field": ` in a record line: a number, or the text of a
// string value.
std::string Field(const std::string& line, const char* field) {
  const std::string key = std::string("\"") + field + "\": ";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

// The remote commander's code blocks and releases: "<phase> <code>" and "{2}".
std::vector<std::string> Blocks(const tlx::test::PeerProcess& peer) {
  std::vector<std::string> blocks;
  for (const std::string& line : peer.RecordLines()) {
    if (line.find("\"uircom_code\"") != std::string::npos) {
      blocks.push_back(Field(line, "phase") + " " + Field(line, "code"));
    } else if (line.find("\"uircom_release\"") != std::string::npos) {
      blocks.push_back("{2}");
    }
  }
  return blocks;
}

class RcnDlgPeer : public RcnWindowBase {
 protected:
  RcnDlgPeer() : RcnWindowBase(TLX_REGION_FIXTURE_DIR) {}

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
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::vector<std::string> blocks = Blocks(peer_);
      if (blocks.size() > count && blocks.back() == "{2}") return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      mfc_test::PumpFor(5);
    }
  }

  tlx::test::PeerProcess peer_{"{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"uircom\": {}}}"};
};

TEST_F(RcnDlgPeer, AKeyReachesTheRemoteCommanderAsItsCodeAndItsRelease) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  std::string play;
  int kinds[2];
  for (const RcnButtonItem& code : db().tlxRcnGetButtonTable(vcr, kinds)) {
    if (code.command == tlxRcnLoadString(21013)) {
      play = toHex(code.code.data(), code.code.length());
      break;
    }
  }
  ASSERT_FALSE(play.empty());
  CTlxPcRcnDlg* window = show(vcr);
  ASSERT_NE(window, nullptr);
  QWidget* key = keyOf(*window, kPlayKey);
  ASSERT_NE(key, nullptr);

  QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitForRelease(1));
  EXPECT_EQ(Blocks(peer_), (std::vector<std::string>{"1 " + play, "{2}"}));

  // Held for a second and a half: the code repeats until the release. The
  // second press sends the command's other code, in turn.
  QTest::mousePress(key, Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpFor(1500);
  QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitForRelease(3));
  const std::vector<std::string> blocks = Blocks(peer_);
  ASSERT_GE(blocks.size(), 4u);
  EXPECT_EQ(blocks.back(), "{2}");
  for (size_t n = 2; n + 1 < blocks.size(); ++n) {
    EXPECT_EQ(blocks[n].substr(0, 2), "0 ") << blocks[n];
    EXPECT_EQ(blocks[n].substr(2), blocks[2].substr(2));
  }
  EXPECT_NE(blocks[2].substr(2), play) << "the other code of PLAY";
  remocon_->bCloseRcnWindow();
}

}  // namespace
}  // namespace rcn_test
