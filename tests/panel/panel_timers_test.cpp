// The panel's own timing and callbacks: the hide timer driven by the mouse
// watchers in simulated time with the cursor placed by the test, the cursor
// hider's calls on the user-interface thread, and the stream callbacks
// fired from the stream's own thread.
#include <QCursor>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel_fixture.h"
#include "support/exit_recorder.h"

namespace panel_test {
namespace {

using tlx::test::ExitRecorder;

class PanelTimers : public PanelFixture {
 protected:
  // The bar shown over the bottom of the movie window, the state 0x100.
  void Playing() {
    CTlxPcPanelIf& panel = Create();
    CRect area;
    movie.GetWindowRect(&area);
    panel.bMovePanelWindow(area);
    collab.windows.ctrlBar->vShow(TRUE);
    ForceState(PANEL_STATE_TV_SHOWN);
  }
  // The cursor placed and one poll tick, which sees it.
  void MoveTo(POINT point) {
    QCursor::setPos(point.x, point.y);
    collab.clock.Advance(100);
    ASSERT_TRUE(Sync());
  }
  POINT OverPicture(int dy = 0) {
    CRect area;
    movie.GetWindowRect(&area);
    return POINT{area.left + 50, area.top + 50 + dy};
  }
  POINT OverBar() {
    CRect bar;
    collab.windows.ctrlBar->vGetWindowRect(bar);
    return POINT{bar.left + 10, bar.top + 10};
  }
  // Moves time on while the controller handles what it is sent.
  void Wait(DWORD ms) {
    collab.clock.Advance(ms);
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Sync());
  }
};

TEST_F(PanelTimers, ThePanelHidesFiveSecondsAfterTheMouseLastMovedOverThePicture) {
  Playing();
  MoveTo(OverPicture());
  Wait(4800);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_SHOWN);
  MoveTo(OverPicture(10));  // at 4.9 s: the 5 s start again
  Wait(4800);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_SHOWN);
  Wait(200);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_HIDDEN);
  EXPECT_EQ(collab.windows.ctrlBar->Log().CallsOf("vShow").back().values, std::vector<intptr_t>{FALSE});
}

TEST_F(PanelTimers, TheCursorRestingOverTheBarKeepsThePanel) {
  Playing();
  MoveTo(OverPicture());
  MoveTo(OverBar());
  Wait(20000);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_SHOWN);
  // Off the picture and the panel a running timer goes on; none runs here.
  MoveTo(POINT{20, 20});
  Wait(5000);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_TV_HIDDEN);
}

// The cursor hider hears the poll and extend, always on the user-interface
// thread; the panel-hiding watcher's timer is the controller thread's.
TEST_F(PanelTimers, TheCursorHiderRunsOnTheUserInterfaceThreadOnly) {
  Playing();
  CTlxPcPanelIf::pGetInstance()->vStartCtrlMouse();
  MoveTo(OverPicture());
  Post(WM_TLXPANEL_EXTENDTIMER, 0, 0);
  ASSERT_TRUE(
      mfc_test::PumpUntil([&] { return collab.windows.cursorHider->Log().Count("OnMouseOutside") >= 2; }));
  for (const PanelCall& call : collab.windows.cursorHider->Log().Calls()) {
    EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.name;
  }
  EXPECT_GE(collab.windows.cursorHider->Log().Count("OnMouseOutside"), 2) << "the poll's and extend's";
  bool controllerTimer = false;
  for (const auto& timer : collab.clock.Timers()) controllerTimer |= timer.owner == Controller().m_nThreadID;
  EXPECT_TRUE(controllerTimer);
  CTlxPcPanelIf::pGetInstance()->vEndCtrlMouse();
  EXPECT_EQ(collab.windows.cursorHider->Log().Count("vDeactivate"), 1);
}

// TV status and restart become thread messages; the file's restarts become
// the main window's messages; a post that fails ends the process.
TEST_F(PanelTimers, StreamCallbacksPostWhatTheyHeard) {
  Create();
  ExitRecorder exits;
  AttachCallbacks();
  ForceState(PANEL_STATE_TV_SHOWN);
  ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireTvStatus(3, 1)));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Values(collab.windows.chDisp->Log(), "vSetTunerStatus"), std::vector<intptr_t>{3});
  ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireRestart(1)));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_RESTARTING);
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "bRequestRestart"), std::vector<intptr_t>{1});

  for (int reason : {0, 1, 2, 3}) ASSERT_TRUE(collab.file.WaitDelivered(collab.file.FireRestart(reason)));
  ASSERT_TRUE(main->WaitFor(WM_TLXAPP_PLAYFILE, 2));
  EXPECT_EQ(main->MessagesOf(WM_TLXAPP_DISCONNECT).size(), 1u);
  std::vector<RecordingMainWnd::Message> plays = main->MessagesOf(WM_TLXAPP_PLAYFILE);
  EXPECT_EQ(plays[0].wParam, 0u);
  EXPECT_EQ(plays[1].wParam, 1u);
  EXPECT_TRUE(exits.Recorded().empty());

  main->RefusePosts(true);
  ASSERT_TRUE(collab.file.WaitDelivered(collab.file.FireRestart(3)));
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
  main->RefusePosts(false);

  // The controller thread gone: the stream's posts fail.
  ASSERT_TRUE(Controller().PostThreadMessage(WM_QUIT, 0, 0));
  ASSERT_TRUE(Controller().JoinOrDetach(5000));
  ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireTvStatus(1, 1)));
  ASSERT_TRUE(collab.ravix.WaitDelivered(collab.ravix.FireRestart(0)));
  EXPECT_EQ(exits.Recorded().size(), 3u);
}

}  // namespace
}  // namespace panel_test
