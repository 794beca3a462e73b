// Start-up, clean-up, stopping and the local movie file, through the
// controller's real entry points with the busy dialog's results scripted:
// the start-up's failures with their records, a clean-up whose second
// stream fails, the disconnect question and its failures, standby with the
// tool windows, shut-down while playing, and playing and stopping a file.
#include "messages/tlx_pc_message.h"
#include "panel_fixture.h"
#include "support/exit_recorder.h"

namespace panel_test {
namespace {

using tlx::messages::MessageBoxRequest;

// A top-level window that counts the WM_CLOSE it gets and stays.
class ToolWindow : public CWnd {
 public:
  explicit ToolWindow(const WCHAR* title) { CreateEx(0, nullptr, title, WS_POPUP, 0, 0, 100, 80, nullptr, 0); }
  ~ToolWindow() override { DestroyWindow(); }
  int closes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_CLOSE) return CWnd::WindowProc(message, wParam, lParam);
    ++closes;
    return 0;
  }
};

class PanelSession : public PanelFixture {
 protected:
  void SetUp() override {
    Create();
    AttachCallbacks();
  }
  CTlxPcPanelIf& Panel() { return *CTlxPcPanelIf::pGetInstance(); }
  Completion StartUp() {
    Completion done;
    EXPECT_TRUE(Controller().bRequestStartUp(&Completion::OnDone, &done));
    EXPECT_TRUE(Sync());
    return done;
  }
  std::vector<int> BusyModes() {
    std::vector<int> modes;
    for (const PanelCall& call : collab.windows.busy->Log().CallsOf("nRun")) modes.push_back(call.values[0]);
    return modes;
  }
  const CTlxPcCmnErrInfo kRemoconRecord{3, 2, 1510, 4, 0};
};

// --- Start-up ---

TEST_F(PanelSession, TheStartUpRequestReadsTheFramesPlacementAfterTheSplash) {
  WINDOWPLACEMENT stored{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, {30, 40, 670, 520}};
  collab.setUp.bSetLastMainWindowPosInfo(&stored);
  WINDOWPLACEMENT placement{};
  EXPECT_TRUE(Panel().bInit(&placement));
  EXPECT_EQ(BusyModes(), std::vector<int>{0});
  EXPECT_EQ(placement.length, sizeof(WINDOWPLACEMENT));
  EXPECT_EQ(placement.rcNormalPosition.right, 670);

  // None stored: length 0.
  collab.setUp.Fail("bGetLastMainWindowPosInfo", CTlxPcCmnErrInfo(10, 3, 600, 2, 0));
  placement = stored;
  EXPECT_TRUE(Panel().bInit(&placement));
  EXPECT_EQ(placement.length, 0u);

  // A splash that reports a failure: FALSE, the placement not read.
  collab.windows.busy->SetResult(0, 6);
  placement = WINDOWPLACEMENT{};
  ClearLogs();
  EXPECT_FALSE(Panel().bInit(&placement));
  EXPECT_EQ(collab.setUp.Log().Count("bGetLastMainWindowPosInfo"), 0);
}

struct StartUpFailure {
  const char* what;
  std::function<void(FakePanelCollaborators&)> fail;
  int line, errorId;
};

// A step of the start-up that fails answers the splash with its record's id
// and leaves the controller in 0x001; a failed load of the stored values
// only says so.
TEST_F(PanelSession, AStartUpFailureAnswersTheSplashWithItsRecord) {
  const StartUpFailure cases[] = {
      {"COM", [](FakePanelCollaborators& t) { t.failCoInitialize = true; }, 2974, 5},
      {"the live stream",
       [](FakePanelCollaborators& t) {
         t.ravix.Answers().Queue("bInitialize", {FALSE});
         t.ravix.SetErrInfo(CTlxPcCmnErrInfo(2, 1, 330, 3, 0));
       },
       330, 3},
      {"the file stream",
       [](FakePanelCollaborators& t) {
         t.file.Answers().Queue("bInitialize", {FALSE});
         t.file.SetErrInfo(CTlxPcCmnErrInfo(2, 2, 340, 3, 0));
       },
       340, 3},
      {"the channel panel", [](FakePanelCollaborators& t) { t.windows.channel->Answers().Queue("nAddChannel", {136}); },
       2304, 18},
      {"the picture's place",
       [](FakePanelCollaborators& t) {
         t.file.Answers().Queue("bSetMoviePosition", {FALSE});
         t.file.SetErrInfo(CTlxPcCmnErrInfo(2, 0, 130, 13, 0));
       },
       130, 13},
      {"the volume",
       [](FakePanelCollaborators& t) {
         t.ravix.Answers().Queue("bSetVolume", {FALSE});
         t.ravix.SetErrInfo(CTlxPcCmnErrInfo(2, 0, 174, 11, 0));
       },
       174, 11},
  };
  for (const StartUpFailure& c : cases) {
    SCOPED_TRACE(c.what);
    ForceState(PANEL_STATE_INITIAL);
    c.fail(collab);
    const Completion done = StartUp();
    collab.failCoInitialize = false;
    EXPECT_TRUE(done.called);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.errorId, c.errorId);
    CTlxPcCmnErrInfo error;
    Controller().vGetLastErrorInfo(error);
    EXPECT_EQ(error.nGetLine(), c.line);
    EXPECT_EQ(Controller().nGetState(), PANEL_STATE_INITIAL);
  }

  ForceState(PANEL_STATE_INITIAL);
  collab.setUp.Fail("bLoad", CTlxPcCmnErrInfo(10, 3, 210, 9, 0));
  presenter->Answer(IDOK);
  const Completion done = StartUp();
  EXPECT_TRUE(done.ok);
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].id, 20921u);
  EXPECT_EQ(presenter->shown()[0].record, "(10-3-210-9)");
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
}

// --- Clean-up ---

TEST_F(PanelSession, ACleanUpAnswersWithTheRecordOfTheStreamThatFailed) {
  for (bool fileFails : {false, true}) {
    SCOPED_TRACE(fileFails ? "the file stream fails" : "both clean");
    ForceState(PANEL_STATE_IDLE);
    if (fileFails) {
      collab.file.Answers().Queue("bCleanup", {FALSE});
      collab.file.SetErrInfo(CTlxPcCmnErrInfo(2, 2, 560, 1, 0));
    }
    Completion done;
    ASSERT_TRUE(Controller().bRequestCleanup(&Completion::OnDone, &done));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Controller().nGetState(), PANEL_STATE_CLEANUP);
    EXPECT_EQ(collab.ravix.Log().Count("bCleanup"), 1);
    EXPECT_EQ(collab.file.Log().Count("bCleanup"), 1);
    EXPECT_EQ(done.ok, fileFails ? FALSE : TRUE);
    EXPECT_EQ(done.errorId, fileFails ? 1 : 0);
    if (fileFails) {
      CTlxPcCmnErrInfo error;
      Controller().vGetLastErrorInfo(error);
      EXPECT_EQ(error.nGetLine(), 560);
    }
  }
}

// --- Disconnect, standby, shut-down ---

TEST_F(PanelSession, TheDisconnectQuestionDecides) {
  ForceState(PANEL_STATE_TV_SHOWN);
  presenter->Answer(IDCANCEL);
  EXPECT_TRUE(Panel().bDisconnect());
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].id, 20890u);
  EXPECT_EQ(presenter->shown()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(collab.remocon.Log().Count("bCloseRcnWindow"), 0);
  EXPECT_TRUE(BusyModes().empty());

  presenter->Answer(IDOK);
  EXPECT_TRUE(Panel().bDisconnect());
  EXPECT_EQ(collab.remocon.Log().Count("bCloseRcnWindow"), 1);
  EXPECT_EQ(BusyModes(), std::vector<int>{3});
  EXPECT_EQ(presenter->shown().size(), 2u);

  // The wizard disconnects without asking; a failed stop says the
  // connection was lost, with the controller's record.
  collab.wizard.Answers().Set("bIsShowWizard", TRUE);
  collab.windows.busy->SetResult(3, 5);
  Controller().vSetErrInfo(105, 5);
  presenter->Answer(IDOK);
  ClearLogs();
  EXPECT_TRUE(Panel().bDisconnect());
  const std::vector<MessageBoxRequest> shown = presenter->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].id, 20892u);
  EXPECT_EQ(shown[2].record, "(1-6-105-5)");
  EXPECT_EQ(shown[2].owner, main->GetSafeHwnd());
  EXPECT_EQ(BusyModes(), std::vector<int>{3});
  EXPECT_EQ(presenter->unexpected(), 0);
}

// A remote window that cannot be closed ends the player: the generic error
// with the remote control's record and the main window asked to quit (the
// process ends when it cannot be asked); the stop still runs.
TEST_F(PanelSession, ARemoteWindowThatCannotCloseEndsThePlayer) {
  tlx::test::ExitRecorder exits;
  collab.wizard.Answers().Set("bIsShowWizard", TRUE);
  for (bool refusing : {false, true}) {
    SCOPED_TRACE(refusing ? "the main window refuses" : "the main window takes it");
    ForceState(PANEL_STATE_TV_SHOWN);
    collab.remocon.Fail("bCloseRcnWindow", kRemoconRecord);
    main->RefusePosts(refusing);
    presenter->Answer(IDOK);
    EXPECT_TRUE(Panel().bDisconnect());
    main->RefusePosts(false);
    const MessageBoxRequest box = presenter->shown().back();
    EXPECT_EQ(box.id, 20942u);
    EXPECT_EQ(box.record, "(3-2-1510-4)");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(BusyModes(), std::vector<int>{3});
    if (refusing) {
      EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
    } else {
      EXPECT_TRUE(main->WaitFor(WM_TLXAPP_QUIT));
      EXPECT_TRUE(exits.Recorded().empty());
    }
  }

  // Stopping a file does the same.
  ForceState(PANEL_STATE_FILEPLAY);
  collab.remocon.Fail("bCloseRcnWindow", kRemoconRecord);
  presenter->Answer(IDOK);
  EXPECT_TRUE(Panel().bDisconnect());
  EXPECT_TRUE(main->WaitFor(WM_TLXAPP_QUIT));
  EXPECT_EQ(collab.file.Log().Count("bStopMovie"), 1);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(presenter->unexpected(), 0);
}

// Standby closes the remote window (keeping its position) and the tool
// windows around the remote control's own dialogs, then stops; the remote
// control may refuse, and then nothing stops.
TEST_F(PanelSession, StandbyClosesTheToolWindowsAsTheRemoteControlAllows) {
  // Titles the resources do not have close nothing, not even a window
  // without a title.
  ToolWindow untitled(u"");
  ForceState(PANEL_STATE_TV_SHOWN);
  EXPECT_TRUE(Panel().bSetStandby());
  mfc_test::PumpFor(50);
  EXPECT_EQ(untitled.closes, 0);

  RegionBundle bundle;
  struct Tool {
    UINT title;
    std::unique_ptr<ToolWindow> window;
  };
  std::vector<Tool> tools;
  for (UINT title : {20947u, 20958u, 20959u, 20957u}) {
    CString text;
    ASSERT_TRUE(text.LoadString(title));
    tools.push_back({title, std::make_unique<ToolWindow>(text.GetString())});
  }
  auto closed = [&](size_t i) { return tools[i].window->closes; };
  struct Case {
    const char* what;
    BOOL libraryAgrees;
    int busyResult;
    BOOL result;
    std::vector<int> closes;  // WM_CLOSE per tool window, in the order above
  };
  const Case cases[] = {
      {"agreed and stopped", TRUE, 0, TRUE, {1, 1, 1, 1}},
      {"the library refuses", FALSE, 0, FALSE, {1, 0, 0, 0}},
      {"the stop fails", TRUE, 4, FALSE, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Tool& tool : tools) tool.window->closes = 0;
    ForceState(PANEL_STATE_VIDEO_HIDDEN);
    collab.remocon.Answers().Set("bDestroyRemoteWindow", c.libraryAgrees);
    collab.windows.busy->SetResult(3, c.busyResult);
    EXPECT_EQ(Panel().bSetStandby(), c.result);
    mfc_test::PumpFor(50);
    for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(closed(i), c.closes[i]) << tools[i].title;
    EXPECT_EQ(collab.remocon.Log().Count("bCloseRcnWindow"), 1);
    EXPECT_EQ(BusyModes(), c.libraryAgrees ? std::vector<int>{3} : std::vector<int>{});
  }
  EXPECT_EQ(untitled.closes, 0);

  // A remote window that cannot be closed: FALSE, nothing else.
  for (Tool& tool : tools) tool.window->closes = 0;
  ForceState(PANEL_STATE_TV_PINNED);
  collab.remocon.Fail("bCloseRcnWindow", kRemoconRecord);
  EXPECT_FALSE(Panel().bSetStandby());
  mfc_test::PumpFor(50);
  for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(closed(i), 0);
  EXPECT_TRUE(BusyModes().empty());
  CTlxPcCmnErrInfo error;
  Controller().vGetLastErrorInfo(error);
  EXPECT_EQ(error.nGetLine(), 1510);
}

TEST_F(PanelSession, QuittingWhilePlayingStopsBehindTheBusyDialog) {
  WINDOWPLACEMENT placement{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, {10, 20, 650, 500}};
  ForceState(PANEL_STATE_TV_HIDDEN);
  EXPECT_TRUE(Panel().bQuit(&placement));
  EXPECT_EQ(BusyModes(), std::vector<int>{5});
  EXPECT_EQ(collab.setUp.Log().Count("bSetLastMainWindowPosInfo"), 1);

  // A placement without a length is not stored; a failed shut-down is FALSE.
  placement.length = 0;
  collab.windows.busy->SetResult(5, 3);
  ForceState(PANEL_STATE_VIDEO_SHOWN);
  EXPECT_FALSE(Panel().bQuit(&placement));
  EXPECT_EQ(collab.setUp.Log().Count("bSetLastMainWindowPosInfo"), 0);

  // Without the remote window closed nothing is stopped.
  collab.remocon.Fail("bCloseRcnWindow", kRemoconRecord);
  ForceState(PANEL_STATE_VIDEO_SHOWN);
  EXPECT_FALSE(Panel().bQuit(&placement));
  EXPECT_TRUE(BusyModes().empty());

  // In file play the file stops and the state stays.
  ForceState(PANEL_STATE_FILEPLAY);
  EXPECT_TRUE(Panel().bQuit(&placement));
  EXPECT_EQ(collab.file.Log().Count("bStopMovie"), 1);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_FILEPLAY);
  collab.remocon.Fail("bCloseRcnWindow", kRemoconRecord);
  ClearLogs();
  EXPECT_FALSE(Panel().bQuit(&placement));
  EXPECT_EQ(collab.file.Log().Count("bStopMovie"), 0);
}

// --- The local movie file ---

TEST_F(PanelSession, PlayingAFilePlaysItInPlaceOfTheFirstInput) {
  SetIndex(3);
  collab.setUp.SetMediaFileName(u"/videos/clip.mp4");
  collab.wizard.bShowConnectDialog(5, nullptr);
  ForceState(PANEL_STATE_IDLE);
  EXPECT_TRUE(Panel().bPlayFileSrc(0));
  EXPECT_EQ(Values(collab.wizard.Log(), "bShowConnectDialog"), std::vector<intptr_t>{0});
  EXPECT_EQ(collab.file.Log().CallsOf("bSetMovieFile").at(0).text, u"/videos/clip.mp4");
  EXPECT_EQ(Values(collab.file.Log(), "bRunMovie"), (std::vector<intptr_t>{0, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_FILEPLAY);
  EXPECT_EQ(Controller().nGetChIndex(), 12);
  EXPECT_EQ(Controller().nGetLastTvIndex(), 3);
  EXPECT_EQ(Values(collab.setUp.Log(), "vSetSelectChannel"), std::vector<intptr_t>{12});
  EXPECT_EQ(Values(collab.ravix.Log(), "bSetSelectChannel"), (std::vector<intptr_t>{1, 1, 0, 1}));

  // Played again from its start (mode 1) without automatic rebuilding; the
  // last TV index stays.
  ClearLogs();
  EXPECT_TRUE(Panel().bPlayFileSrc(1));
  EXPECT_EQ(Values(collab.file.Log(), "bRunMovie"), (std::vector<intptr_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Controller().nGetLastTvIndex(), 3);
  EXPECT_EQ(collab.file.Log().Count("bStopMovie"), 0);

  // Stopped: back to idle with the input's index.
  EXPECT_TRUE(Panel().bDisconnect());
  EXPECT_EQ(collab.file.Log().Count("bStopMovie"), 1);
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_EQ(Controller().nGetChIndex(), 12);
  EXPECT_EQ(presenter->shown().size(), 0u);
}

// Without a stored file the player says so and touches no stream; a file
// that does not play is forgotten and said so, owned by the movie window.
TEST_F(PanelSession, AFileThatCannotPlayIsSaidAndForgotten) {
  struct Case {
    const char* what;
    std::u16string stored;
    bool readFails;
    BOOL plays;
    UINT message;
  };
  const Case cases[] = {
      {"no file stored", u"", false, TRUE, 20921},
      {"the name cannot be read", u"/videos/clip.mp4", true, TRUE, 20921},
      {"the file does not play", u"/videos/broken.mp4", false, FALSE, 22467},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForceState(PANEL_STATE_IDLE);
    collab.setUp.SetMediaFileName(c.stored);
    if (c.readFails) collab.setUp.Fail("bGetMediaFileName", CTlxPcCmnErrInfo(10, 3, 700, 2, 0));
    collab.file.Answers().Set("bRunMovie", c.plays);
    collab.file.SetErrInfo(CTlxPcCmnErrInfo(2, 2, 420, 4, 0));
    presenter->Answer(IDOK);
    ClearLogs();
    EXPECT_TRUE(Panel().bPlayFileSrc(0));
    const MessageBoxRequest box = presenter->shown().back();
    EXPECT_EQ(box.id, c.message);
    EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, movie.GetSafeHwnd());
    EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
    if (c.message == 20921) {
      EXPECT_TRUE(collab.file.Log().Calls().empty());
      EXPECT_EQ(collab.setUp.Log().Count("bSetMediaFileName"), 0);
    } else {
      EXPECT_EQ(collab.setUp.Log().CallsOf("bSetMediaFileName").at(0).text, u"");
      CTlxPcCmnErrInfo error;
      Controller().vGetLastErrorInfo(error);
      EXPECT_EQ(error.nGetLine(), 420);
    }
  }
  EXPECT_EQ(presenter->unexpected(), 0);
}

}  // namespace
}  // namespace panel_test
