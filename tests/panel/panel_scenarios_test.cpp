// Whole flows over the busy dialog driving the controller's real requests,
// with the stream's events fired from the stream's own thread as the engine
// would: start-up, connecting with its progress texts, a cancel while the
// stream starts and one after it started, a stop, the three restarts
// through the control bar, the local movie file and shut-down. Each runs
// over the fakes' busy runner and over the real busy dialog.
#include <QString>

#include "busy_driver.h"
#include "messages/tlx_pc_message.h"
#include "panel_fixture.h"

namespace panel_test {
namespace {

// The parameter: the real busy dialog (true) or the fakes' runner.
class PanelScenarios : public PanelFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      collab.windows.busyMaker = [this](CTlxPcPanelBusyRequests& controller) -> CTlxPcPanelBusyIf* {
        auto* dialog = new DialogDriver(controller, collab.clock);
        busy_ = dialog;
        return dialog;
      };
      Create();
    } else {
      Create();
      runner_ = std::make_unique<RunnerDriver>(*collab.windows.busy);
      busy_ = runner_.get();
    }
  }
  CTlxPcPanelIf& Panel() { return *CTlxPcPanelIf::pGetInstance(); }
  BusyDriver& Busy() { return *busy_; }

  // Fires notify events (ok set) from the stream's thread.
  void Fire(std::initializer_list<int> events) {
    for (int event : events) collab.ravix.FireNotify(event, TRUE, 0);
  }
  // How often the connect sequence told the main window that it started the
  // stream (WM_TLXAPP_CONNECTED 1; the 8 of a connection that ended may
  // still be on its way).
  size_t StreamsStarted() {
    size_t started = 0;
    for (const auto& message : main->MessagesOf(WM_TLXAPP_CONNECTED)) started += message.wParam == 1;
    return started;
  }
  // The stream's events of a connection, once the connect sequence has told
  // the main window that it started the stream.
  void ConnectWhenStarted() {
    const size_t started = StreamsStarted();
    Busy().When([this, started] { return StreamsStarted() > started; }, [this] { Fire({0, 6, 7, 4, 5, 8}); });
  }
  // The stream's events of a stop, once the stream was asked to stop; the
  // state it was stopped in goes to `stoppedIn`.
  void StopWhenAsked(int* stoppedIn) {
    const int stops = collab.ravix.Log().Count("bStopMovie");
    Busy().When([this, stops] { return collab.ravix.Log().Count("bStopMovie") > stops; },
                [this, stoppedIn] {
                  *stoppedIn = Controller().nGetState();
                  Fire({2, 3, 9});
                });
  }
  int LastResult() {
    const std::vector<PanelCall> results = Busy().Log().CallsOf("result");
    return results.empty() ? -999 : static_cast<int>(results.back().values[1]);
  }
  void StartUp() {
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(Panel().bInit(&placement));
    ASSERT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  }
  // Connected through the connect dialog's request, to the stored channel.
  void Connect() {
    collab.wizard.bShowConnectDialog(5, nullptr);
    ConnectWhenStarted();
    ASSERT_TRUE(Panel().bConnect());
    ASSERT_EQ(LastResult(), 0);
    ASSERT_TRUE(bPanelConnected(Controller().nGetState()));
  }
  std::vector<WPARAM> Connected() {
    std::vector<WPARAM> wParams;
    for (const auto& message : main->MessagesOf(WM_TLXAPP_CONNECTED)) wParams.push_back(message.wParam);
    return wParams;
  }
  static std::u16string Text(UINT id) {
    CString text;
    bTlxPcGetMessage(id, text);
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
  }
  RegionBundle bundle;
  // The panel owns the dialog; the runner's driver is the test's.
  BusyDriver* busy_ = nullptr;
  std::unique_ptr<RunnerDriver> runner_;
};

TEST_P(PanelScenarios, StartUpLoadsInitialisesFillsAndSetsTheVolume) {
  collab.setUp.Answers().Set("vGetLastVolumeInfo", 7800);
  StartUp();
  EXPECT_EQ(Busy().Log().CallsOf("nRun").at(0).values, (std::vector<intptr_t>{0, 100}));
  EXPECT_EQ(LastResult(), 0);
  EXPECT_EQ(collab.setUp.Log().Count("bLoad"), 1);
  const intptr_t movieWindow = reinterpret_cast<intptr_t>(movie.GetSafeHwnd());
  const intptr_t controller = reinterpret_cast<intptr_t>(&Controller());
  EXPECT_EQ(Values(collab.ravix.Log(), "bInitialize"), (std::vector<intptr_t>{1, 1, 1, movieWindow, controller}));
  EXPECT_EQ(Values(collab.file.Log(), "bInitialize"), (std::vector<intptr_t>{0, 0, 1, movieWindow, controller}));
  EXPECT_EQ(collab.windows.channel->Entries().size(), 5u);
  EXPECT_EQ(collab.windows.channel->Log().Count("bFinish"), 1);
  for (tlx::test::FakePanelStream* stream : {&collab.ravix, &collab.file}) {
    EXPECT_EQ(Values(stream->Log(), "bSetMoviePosition"), (std::vector<intptr_t>{0, 0, 640, 360}));
    EXPECT_EQ(Values(stream->Log(), "bSetVolume"), std::vector<intptr_t>{7800});
  }
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vSetVolume"), (std::vector<intptr_t>{7800, 0}));
  EXPECT_EQ(Controller().nGetVolume(), 7800);
  // The streams were started on the controller thread.
  EXPECT_EQ(collab.ravix.Log().CallsOf("bInitialize").at(0).thread, collab.setUp.Log().CallsOf("bLoad").at(0).thread);
  EXPECT_NE(collab.ravix.Log().CallsOf("bInitialize").at(0).thread, std::this_thread::get_id());
}

// The connection's progress reaches the busy dialog from the stream's
// thread; the main window hears 1, 4 and 8 in that order; the stored
// channel decides the playing state.
TEST_P(PanelScenarios, ConnectingShowsItsProgressAndEndsPlaying) {
  for (int channel : {3, 12}) {
    SCOPED_TRACE(channel);
    collab.setUp.vSetSelectChannel(channel);
    if (Controller().nGetState() == PANEL_STATE_INITIAL) StartUp();
    main->Clear();
    Connect();
    EXPECT_EQ(Controller().nGetState(), channel == 12 ? PANEL_STATE_VIDEO_SHOWN : PANEL_STATE_TV_SHOWN);
    EXPECT_TRUE(main->WaitFor(WM_TLXAPP_CONNECTED, 3));
    EXPECT_EQ(Connected(), (std::vector<WPARAM>{1, 4, 8}));
    const std::vector<std::u16string> progress = Busy().ProgressTexts();
    const std::vector<std::u16string> expected = {Text(20873), Text(20874), Text(20874), Text(20875), Text(20875)};
    ASSERT_GE(progress.size(), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(progress.end() - 5, progress.end()), expected);
    EXPECT_EQ(expected[0], u"Connecting to the base station...");
    // The wizard and the settings hear of it after the main window does;
    // the settings on the user-interface thread, where a quality the busy
    // run held back is written as it ends.
    EXPECT_TRUE(mfc_test::PumpUntil([this] { return collab.setUp.Log().Count("vNotifyRemoteSettingsToBase") > 0; }));
    EXPECT_EQ(collab.wizard.Log().Count("vNotifyConnected"), 1);
    const std::vector<PanelCall> told = collab.setUp.Log().CallsOf("vNotifyRemoteSettingsToBase");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].thread, std::this_thread::get_id());
    // Stopped again for the next round.
    int stoppedIn = 0;
    StopWhenAsked(&stoppedIn);
    presenter->Answer(IDOK);
    ASSERT_TRUE(Panel().bDisconnect());
    ClearLogs();
  }
  EXPECT_TRUE(Busy().AllActionsRan());
  EXPECT_EQ(presenter->unexpected(), 0);
}

// Cancelled while the stream is still starting: the abort from the
// user-interface thread makes the start fail, the stop queued behind it
// finds the controller idle, and the busy dialog ends with 0.
TEST_P(PanelScenarios, ACancelWhileTheStreamStartsEndsIdle) {
  StartUp();
  collab.ravix.HoldRun();
  collab.ravix.Answers().Set("abortedRun", FALSE);
  Busy().When([this] { return collab.ravix.WaitRunHeld(0); }, [this] { Busy().Cancel(); });
  collab.wizard.bShowConnectDialog(5, nullptr);
  ClearLogs();
  ASSERT_TRUE(Panel().bConnect());
  EXPECT_EQ(LastResult(), 0);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(collab.ravix.Log().Count("bStopMovie"), 0);
  const std::vector<PanelCall> aborts = collab.ravix.Log().CallsOf("vAbortConnectionAsync");
  ASSERT_EQ(aborts.size(), 1u);
  EXPECT_EQ(aborts[0].thread, std::this_thread::get_id());
  EXPECT_EQ(collab.ravix.Log().Count("vAbortConnection"), 1);
  EXPECT_TRUE(presenter->shown().empty());
}

// Cancelled after the stream started but before it plays: the connection
// is stopped (0x012), the stream's stop events end it (0x010) and the busy
// dialog ends with 0.
TEST_P(PanelScenarios, ACancelAfterTheStreamStartedStopsIt) {
  StartUp();
  const size_t started = StreamsStarted();
  Busy().When([this, started] { return StreamsStarted() > started; }, [this] { Busy().Cancel(); });
  int stoppedIn = 0;
  StopWhenAsked(&stoppedIn);
  collab.wizard.bShowConnectDialog(5, nullptr);
  ASSERT_TRUE(Panel().bConnect());
  EXPECT_EQ(LastResult(), 0);
  EXPECT_EQ(stoppedIn, PANEL_STATE_DISCONNECTING);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(collab.ravix.Log().Count("bStopMovie"), 1);
  EXPECT_EQ(Busy().ProgressTexts().back(), Text(20946));
  EXPECT_TRUE(main->WaitFor(WM_TLXAPP_DISCONNECTED));
  EXPECT_EQ(collab.wizard.Log().Count("vNotifyDisconnected"), 1);
  EXPECT_EQ(collab.remocon.Log().Count("vNotifyDisconnected"), 1);
  EXPECT_EQ(collab.setUp.Log().Count("SaveCurBaseSet"), 1);
  EXPECT_TRUE(presenter->shown().empty());
}

TEST_P(PanelScenarios, AStopEndsIdleWithTheDisplayAndTheBarShown) {
  StartUp();
  Connect();
  int stoppedIn = 0;
  StopWhenAsked(&stoppedIn);
  presenter->Answer(IDOK);
  ClearLogs();
  ASSERT_TRUE(Panel().bDisconnect());
  EXPECT_EQ(LastResult(), 0);
  EXPECT_EQ(stoppedIn, PANEL_STATE_STOPPING);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(collab.windows.chDisp->Log().CallsOf("vShow").back().values, std::vector<intptr_t>{1});
  EXPECT_EQ(collab.windows.ctrlBar->Log().CallsOf("vShow").back().values, std::vector<intptr_t>{1});
  EXPECT_EQ(collab.windows.channel->Log().CallsOf("vShow").back().values, std::vector<intptr_t>{0});
  EXPECT_EQ(presenter->shown().size(), 1u);  // the question only
}

// A restart from the stream: the minimised main window is restored first,
// then the control bar's restart request, which on the user-interface
// thread stops (reasons 0 and 1) or stops and connects again (reason 2).
TEST_P(PanelScenarios, RestartsGoThroughTheControlBar) {
  StartUp();
  std::vector<int> results;
  collab.windows.ctrlBar->SetRestartHandler(
      [this, &results](int kind) { results.push_back(Busy().nRun(kind == 2 ? 4 : 3, 100)); });
  for (int reason : {0, 1, 2}) {
    SCOPED_TRACE(reason);
    if (!bPanelConnected(Controller().nGetState())) Connect();
    main->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(mfc_test::PumpUntil([this] { return IsIconic(main->GetSafeHwnd()) != FALSE; }));
    ClearLogs();
    int stoppedIn = 0;
    StopWhenAsked(&stoppedIn);
    if (reason == 2) ConnectWhenStarted();
    const size_t before = results.size();
    collab.ravix.FireRestart(reason);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return results.size() > before; }, 10000));
    EXPECT_EQ(results.back(), 0);
    EXPECT_EQ(stoppedIn, PANEL_STATE_STOPPING);
    const std::vector<PanelCall> requests = collab.windows.ctrlBar->Log().CallsOf("bRequestRestart");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].values, std::vector<intptr_t>{reason});
    std::vector<RecordingMainWnd::Message> restores;
    for (const auto& message : main->MessagesOf(WM_SYSCOMMAND)) {
      if (message.wParam == SC_RESTORE) restores.push_back(message);
    }
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_LT(restores[0].sequence, requests[0].sequence);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Controller().nGetState(), reason == 2 ? PANEL_STATE_TV_SHOWN : PANEL_STATE_IDLE);
    main->ShowWindow(SW_SHOWNORMAL);
  }
  EXPECT_TRUE(Busy().AllActionsRan());
}

TEST_P(PanelScenarios, AFilePlaysAndStopsKeepingTheLastTvChannel) {
  collab.setUp.vSetSelectChannel(3);
  collab.setUp.SetMediaFileName(u"/videos/clip.mp4");
  StartUp();
  ASSERT_TRUE(Panel().bPlayFileSrc(0));
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_FILEPLAY);
  EXPECT_EQ(Controller().nGetChIndex(), 12);
  EXPECT_EQ(Controller().nGetLastTvIndex(), 3);
  ASSERT_TRUE(Panel().bDisconnect());
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(Controller().nGetChIndex(), 12);
  EXPECT_EQ(Controller().nGetLastTvIndex(), 3);
  EXPECT_TRUE(presenter->shown().empty());
}

TEST_P(PanelScenarios, ShutDownFromIdleCleansUp) {
  WINDOWPLACEMENT placement{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, {10, 20, 650, 500}};
  StartUp();
  ASSERT_TRUE(Panel().bQuit(&placement));
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_CLEANUP);
  EXPECT_EQ(collab.ravix.Log().Count("bCleanup"), 1);
  EXPECT_EQ(collab.file.Log().Count("bCleanup"), 1);
  EXPECT_EQ(LastResult(), 0);
}

TEST_P(PanelScenarios, ShutDownWhilePlayingStopsFirst) {
  WINDOWPLACEMENT placement{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, {10, 20, 650, 500}};
  StartUp();
  Connect();
  int stoppedIn = 0;
  StopWhenAsked(&stoppedIn);
  ClearLogs();
  ASSERT_TRUE(Panel().bQuit(&placement));
  EXPECT_EQ(stoppedIn, PANEL_STATE_STOPPING);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_CLEANUP);
  EXPECT_EQ(collab.ravix.Log().Count("bStopMovie"), 1);
  EXPECT_EQ(collab.ravix.Log().Count("bCleanup"), 1);
  EXPECT_EQ(collab.setUp.Log().Count("bSetLastMainWindowPosInfo"), 1);
  EXPECT_EQ(LastResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(Busy, PanelScenarios, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dialog" : "Runner"; });

}  // namespace
}  // namespace panel_test
