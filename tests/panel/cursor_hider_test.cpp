// The cursor hider in simulated time, driven by the real poll with the
// cursor placed by the test: it hides the cursor after 5 s without movement
// outside the panel windows and shows it again at the next move, never hides
// it over a visible panel window, and leaves the cursor's display count where
// it found it.
#include "panel/cursor_hider.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "support/fake_panel_clock.h"
#include "watch_fixture.h"
#include "win32/threads.h"

namespace {

using panel_test::CursorCount;
using panel_test::PlaceCursor;
using panel_test::TwoWindows;
using tlx::test::FakePanelClock;

bool CursorHidden() {
  const QCursor* shown = QGuiApplication::overrideCursor();
  return shown != nullptr && shown->shape() == Qt::BlankCursor;
}

class CursorHider : public ::testing::Test {
 protected:
  void SetUp() override {
    startCount_ = CursorCount();
    hider_.vAddWindow(&windows_.shown);
    poll_.vAddWatcher(&hider_);
    PlaceCursor(TwoWindows::kAway);
    ASSERT_TRUE(poll_.bStart());
  }
  void TearDown() override {
    poll_.vStop();
    // Every timer the hider and the poll set belongs to this, the
    // user-interface thread.
    EXPECT_TRUE(clock_.Timers().empty());
  }
  // Moves the cursor and lets the poll see it.
  void MoveTo(POINT point) {
    PlaceCursor(point);
    clock_.Advance(100);
  }

  TwoWindows windows_;
  FakePanelClock clock_;
  CTlxPcPanelCursorHider hider_{clock_};
  CTlxPcPanelMousePoll poll_{clock_};
  int startCount_ = 0;
};

TEST_F(CursorHider, HidesAfterFiveStillSecondsAndShowsAtTheNextMove) {
  hider_.vActivate();
  for (const FakePanelClock::Timer& timer : clock_.Timers()) EXPECT_EQ(timer.owner, GetCurrentThreadId());
  clock_.Advance(4999);
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(CursorCount(), startCount_);
  clock_.Advance(1);
  EXPECT_TRUE(CursorHidden());
  EXPECT_LT(CursorCount(), 0);

  MoveTo(POINT{30, 30});
  EXPECT_FALSE(CursorHidden()) << "shown at the first tick after the move";
  EXPECT_EQ(CursorCount(), startCount_);
  clock_.Advance(4999);
  EXPECT_FALSE(CursorHidden()) << "the tick that saw the move started the 5 s anew";
  clock_.Advance(1);
  EXPECT_TRUE(CursorHidden());

  hider_.vDeactivate();
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(CursorCount(), startCount_);
}

TEST_F(CursorHider, NeverHidesOverAVisiblePanelWindow) {
  hider_.vActivate();
  MoveTo(TwoWindows::At(windows_.shown, 10, 10));
  clock_.Advance(20000);
  EXPECT_FALSE(CursorHidden());
  // Over the hidden window the cursor counts as outside again.
  MoveTo(TwoWindows::At(windows_.hidden, 10, 10));
  clock_.Advance(5000);
  EXPECT_TRUE(CursorHidden());
  MoveTo(TwoWindows::At(windows_.shown, 20, 20));
  EXPECT_FALSE(CursorHidden());
  hider_.vDeactivate();
  EXPECT_EQ(CursorCount(), startCount_);
}

// Repeated moves outside the panel windows show the cursor each time without
// raising the count, so one hide always hides it.
TEST_F(CursorHider, ManyMovesLeaveTheCountAlone) {
  hider_.vActivate();
  for (int x = 0; x < 10; ++x) MoveTo(POINT{31 + x, 30});
  EXPECT_EQ(CursorCount(), startCount_);
  clock_.Advance(5000);
  EXPECT_TRUE(CursorHidden());
  hider_.vDeactivate();
  EXPECT_EQ(CursorCount(), startCount_);
}

TEST_F(CursorHider, InactiveItHearsNothingAndDeactivatingShowsTheCursor) {
  clock_.Advance(10000);
  MoveTo(POINT{40, 40});
  clock_.Advance(10000);
  EXPECT_FALSE(CursorHidden());
  hider_.vActivate();
  clock_.Advance(5000);
  ASSERT_TRUE(CursorHidden());
  hider_.vDeactivate();
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(CursorCount(), startCount_);
  MoveTo(POINT{50, 50});
  clock_.Advance(10000);
  EXPECT_FALSE(CursorHidden()) << "deactivated, the hider starts no timer";
}

}  // namespace
