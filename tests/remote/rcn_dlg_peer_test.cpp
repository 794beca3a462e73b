// The preset remote window against the real link library, with the test peer
// as the base station and the stream session in state 2 as the stream engine
// brings it: a key of a fixture preset reaches the base station's remote
// commander as its code's bytes, as the database holds them, and its release.
#include <gtest/gtest.h>

#include "rcn_peer_window.h"

namespace rcn_test {
namespace {

constexpr int kPlayKey = 21495;

class RcnDlgPeer : public RcnPeerWindowTest {
 protected:
  RcnDlgPeer()
      : RcnPeerWindowTest(TLX_REGION_FIXTURE_DIR, "{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"uircom\": {}}}") {}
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
  EXPECT_EQ(CodeBlocks(peer_), (std::vector<std::string>{"1 " + play, "{2}"}));

  // Held for a second and a half: the code repeats until the release. The
  // second press sends the command's other code, in turn.
  QTest::mousePress(key, Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpFor(1500);
  QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitForRelease(3));
  const std::vector<std::string> blocks = CodeBlocks(peer_);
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
