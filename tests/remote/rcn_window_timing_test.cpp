// The remote windows in real time: a held key repeats its code every second
// while its window is active, and the TV window commits typed digits after a
// pause of three seconds and steps on while a step key is held. Each test
// waits seconds by design.
#include "rcn_window_fixture.h"

namespace rcn_test {
namespace {

constexpr int kPlayKey = 21495;

class RcnWindowTiming : public RcnWindowTest {
 protected:
  RcnWindowTiming() : RcnWindowTest(TLX_REGION_FIXTURE_DIR) {}

  // The phases sent since the last call.
  std::vector<int> phases() {
    std::vector<int> out;
    for (const std::string& line : sent()) out.push_back(line[0] - '0');
    return out;
  }
};

TEST_F(RcnWindowTiming, AHeldKeyRepeatsEverySecondWhileItsWindowIsActive) {
  CTlxPcRcnDlg* window = show(modelOf(kFixtureMakerA, kVcr));
  ASSERT_NE(window, nullptr);
  QWidget* play = keyOf(*window, kPlayKey);
  ASSERT_NE(play, nullptr);
  QTest::mousePress(play, Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpFor(2500);
  QTest::mouseRelease(play, Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpUntil([&] { return main_->MessagesOf(WM_TLXAPP_REMOTEBUTTON).size() >= 4; });
  EXPECT_EQ(phases(), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"(1,1)", "(1,1)", "(1,1)", "(0,0)"}));

  // Another window becomes active: the repeat stops after its next tick, and
  // the release still comes when the key goes up.
  QTest::mousePress(play, Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpFor(300);
  activate(*main_);
  mfc_test::PumpFor(2200);
  EXPECT_EQ(phases(), (std::vector<int>{1, 1}));
  QTest::mouseRelease(play, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return link_.CountCalls("tlxUiRcomMgr_SendCommand") == 7; }));
  EXPECT_EQ(phases(), std::vector<int>{2});
}

TEST_F(RcnWindowTiming, TheTvWindowCommitsAfterThePauseAndStepsWhileAStepKeyIsHeld) {
  CTlxPcTvDlg* window = showTv();
  ASSERT_NE(window, nullptr);
  auto current = [&] {
    CString previous, current;
    remocon_->strGetLastCh(previous, current);
    return current.ToUtf8();
  };
  type(*window, Qt::Key_1);
  type(*window, Qt::Key_2);
  mfc_test::PumpFor(2500);
  EXPECT_EQ(current(), "4") << "not yet";
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return current() == "12"; }, 2000));
  EXPECT_TRUE(window->entry().bShowsCommitted());

  QWidget* up = window->GetDlgItem(rcn_tv::kUpKey)->GetWidget();
  QTest::mousePress(up, Qt::LeftButton, {}, QPoint(6, 6));
  mfc_test::PumpFor(2500);
  QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(6, 6));
  mfc_test::PumpFor(20);
  EXPECT_EQ(current(), "15") << "three steps: at the press and at two repeats";
}

}  // namespace
}  // namespace rcn_test
