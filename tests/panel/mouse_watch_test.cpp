// The mouse watchers over registered windows, and the 100 ms poll in
// simulated time.
#include "panel/mouse_watch.h"

#include <gtest/gtest.h>

#include "support/fake_panel_clock.h"
#include "support/fake_panel_windows.h"
#include "watch_fixture.h"

namespace {

using panel_test::PlaceCursor;
using panel_test::TwoWindows;
using tlx::test::FakePanelClock;
using tlx::test::PanelCall;
using tlx::test::RecordingWatch;

// Inside means within the window rectangle (right and bottom edges out) of a
// registered window that is visible.
TEST(MouseWatch, InsideOnlyOverARegisteredVisibleWindow) {
  TwoWindows windows;
  CWnd unregistered;
  // A visible popup that is never passed to vAddWindow, so a point over it must count as outside
  // even though a window lies there.
  unregistered.CreateEx(0, nullptr, u"other", WS_POPUP, 600, 100, 100, 100, nullptr, 0);
  unregistered.ShowWindow(SW_SHOWNA);
  RecordingWatch watch;
  watch.vAddWindow(&windows.shown);
  watch.vAddWindow(&windows.hidden);
  // The edge cases derive from this size: with a width of 100, x 99 is the last pixel inside and x
  // 100 is on the right edge, outside; the assertion keeps a zero size from making those points
  // collapse onto the origin.
  const CSize size = TwoWindows::Size(windows.shown);
  ASSERT_GT(size.cx, 0);
  struct Case {
    const char* where;
    POINT point;
    bool inside;
  } cases[] = {
      {"shown window", TwoWindows::At(windows.shown, 10, 10), true},
      {"its last pixel", TwoWindows::At(windows.shown, size.cx - 1, size.cy - 1), true},
      {"on its right edge", TwoWindows::At(windows.shown, size.cx, 10), false},
      {"on its bottom edge", TwoWindows::At(windows.shown, 10, size.cy), false},
      {"hidden window", TwoWindows::At(windows.hidden, 10, 10), false},
      {"unregistered window", TwoWindows::At(unregistered, 10, 10), false},
      {"nowhere", TwoWindows::kAway, false},
  };
  for (const Case& c : cases) {
    // Cleared per case so the one report of each move is checked alone, with the moved-to
    // coordinates as its values.
    watch.Log().Clear();
    watch.OnMouseMove(c.point.x, c.point.y);
    const std::vector<PanelCall> calls = watch.Log().Calls();
    ASSERT_EQ(calls.size(), 1u) << c.where;
    EXPECT_EQ(calls[0].name, c.inside ? "OnMouseInside" : "OnMouseOutside") << c.where;
    EXPECT_EQ(calls[0].values, (std::vector<intptr_t>{c.point.x, c.point.y})) << c.where;
  }
  // The same registration now reports inside, so visibility counts at the move and not when the
  // window was added.
  windows.hidden.ShowWindow(SW_SHOWNA);
  watch.Log().Clear();
  const POINT nowShown = TwoWindows::At(windows.hidden, 10, 10);
  watch.OnMouseMove(nowShown.x, nowShown.y);
  EXPECT_EQ(watch.Log().Names(), std::vector<std::string>{"OnMouseInside"});
}

// The poll tells the active watchers where the cursor went, and only when it
// moved; stopped, or replaced by another poll, it tells nobody.
TEST(MousePoll, TellsActiveWatchersOnlyWhenTheCursorMoved) {
  TwoWindows windows;
  FakePanelClock clock;
  RecordingWatch active, inactive;
  active.vAddWindow(&windows.shown);
  // Only the activated watcher is told; inactive is added to the same poll and must stay silent
  // throughout.
  active.vActivate();
  CTlxPcPanelMousePoll poll(clock);
  poll.vAddWatcher(&inactive);
  poll.vAddWatcher(&active);
  // The cursor is placed before bStart so the start's position is the baseline, and the log is
  // cleared afterwards to drop anything reported on starting.
  PlaceCursor(TwoWindows::kAway);
  ASSERT_TRUE(poll.bStart());
  active.Log().Clear();

  // 300 ms is three ticks with the cursor still, so no report.
  clock.Advance(300);
  EXPECT_TRUE(active.Log().Calls().empty()) << "the cursor has not moved";
  const POINT over = TwoWindows::At(windows.shown, 5, 5);
  PlaceCursor(over);
  // After 300 the next tick falls at 400: 99 ms reaches 399, one more reaches the tick.
  clock.Advance(99);
  EXPECT_TRUE(active.Log().Calls().empty()) << "the next tick is still to come";
  clock.Advance(1);
  EXPECT_EQ(active.Log().Names(), std::vector<std::string>{"OnMouseInside"});
  EXPECT_EQ(active.Log().Calls()[0].values, (std::vector<intptr_t>{over.x, over.y}));
  // Five more ticks over the same point add nothing, so a report needs movement, not merely being
  // inside.
  clock.Advance(500);
  EXPECT_EQ(active.Log().Count("OnMouseInside"), 1);
  EXPECT_TRUE(inactive.Log().Calls().empty());

  // A second poll on the same clock leaves one timer, so starting it replaced the running one;
  // once it stops no timer is left, and the later move away reaches nobody, leaving active with
  // its single call.
  CTlxPcPanelMousePoll second(clock);
  second.vAddWatcher(&inactive);
  ASSERT_TRUE(second.bStart());
  ASSERT_EQ(clock.Timers().size(), 1u) << "starting a poll stops the one running";
  second.vStop();
  EXPECT_TRUE(clock.Timers().empty());
  PlaceCursor(TwoWindows::kAway);
  clock.Advance(200);
  EXPECT_EQ(active.Log().Calls().size(), 1u);
}

}  // namespace
