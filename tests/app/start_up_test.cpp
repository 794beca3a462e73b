// The shell's start-up and shut-down in this process, over the panel's
// fakes: what each failure shows and what it leaves, the placement, the close
// and the end of the session.
#include <signal.h>

#include <QGuiApplication>
#include <QScreen>

#include "app/shell_failure.h"
#include "app/shell_fixture.h"
#include "panel/collaborators.h"
#include "mfc/keys.h"
#include "panel/panel_states.h"
#include "win32/modules.h"
#include "win32/named_mutex.h"

namespace app_test {
namespace {

using StartUp = ShellFixture;

// With nothing set on the fake set-up, the shell starts with no saved placement and no top-most
// answer, so this is the plain first start.
TEST_F(StartUp, AStartShowsTheFrameCentredWithThePanelOverItsMovieWindow) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->nGetState(), CMainFrame::kStateRunning);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(frame->GetWindowTextString(), CString(u"Telvara Player"));
  // Comparing with WS_CAPTION itself rather than zero passes whenever the two bits that make up a
  // caption are not both set.
  EXPECT_NE(frame->GetStyle() & WS_CAPTION, WS_CAPTION) << "no caption: the frame paints its own border";
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_NE(frame->GetIcon(TRUE), nullptr);
  // The big and the small icon are one handle, so a single icon serves both sizes.
  EXPECT_EQ(frame->GetIcon(TRUE), frame->GetIcon(FALSE));

  // No saved placement: 800 x 600 in the middle of the screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // On a 1920 x 1080 screen this expects (560, 240) to (1360, 840); odd leftovers round down in
  // the integer halving.
  EXPECT_EQ(WindowRect(frame), CRect(CPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2), CSize(800, 600)));
  CRect client;
  frame->GetClientRect(&client);
  // A client area 8 smaller each way than 800 x 600 means a 4-pixel border on every side, which
  // the view's offset of (4, 4) below confirms.
  EXPECT_EQ(client, CRect(0, 0, 792, 592));
  EXPECT_EQ(WindowRect(&frame->View()), CRect(WindowRect(frame).TopLeft() + CPoint(4, 4), CSize(792, 592)));

  // The panel was made with the movie window and the build's version, and
  // its start went on in order.
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  ASSERT_NE(panel, nullptr);
  CString version;
  panel->vGetVersion(version);
  EXPECT_EQ(version, CString(u"2.1.0.0"));
  // The first value of the first bCreateWindow call on the channel display fake must be the movie
  // window's handle.
  EXPECT_EQ(collab.windows.chDisp->Log().CallsOf("bCreateWindow").at(0).values.at(0),
            reinterpret_cast<intptr_t>(Movie().GetSafeHwnd()));
  const std::vector<std::string> names = collab.setUp.Log().Names();
  // Gives the index of the first call with that name, or names.size() when it never came; the
  // ASSERT_LT below rules that end value out before the order checks.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  ASSERT_LT(at("bSetVerCurrentToReg"), static_cast<long>(names.size()));
  // The chain fixes the order: last run time, then the version, then the top-most query, then the
  // entry registration status.
  EXPECT_LT(at("bSaveLastExecTime"), at("bSetVerCurrentToReg"));
  EXPECT_LT(at("bSetVerCurrentToReg"), at("bGetIsTopWindow"));
  EXPECT_LT(at("bGetIsTopWindow"), at("nGetEntryRegistStatus"));
  EXPECT_EQ(collab.setUp.Log().CallsOf("bSetVerCurrentToReg").at(0).text, u"2.1.0.0");
  // Without a TRUE answer for bGetIsTopWindow the frame is not top-most; the third test sets that
  // answer.
  EXPECT_EQ(frame->GetExStyle() & WS_EX_TOPMOST, 0u);

  // The single instance is held.
  HANDLE second = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  // A create that finds the name already taken reports ERROR_ALREADY_EXISTS, so the started shell
  // still owns it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
}

TEST_F(StartUp, WhileAnotherPlayerRunsOnlyBothControlKeysWithoutAltOrShiftStartASecondOne) {
  // This handle holds the single-instance name for the whole test, so every Start below finds it
  // taken.
  HANDLE running = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  // ERROR_SUCCESS shows that no earlier holder was left, so each case runs against this handle
  // alone.
  ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
  struct Case {
    tlx::mfc::HeldModifiers held;
    bool starts;
  } cases[] = {{{false, false, false}, false}, {{true, true, false}, false}, {{false, true, true}, false},
               {{false, true, false}, true}};
  for (const Case& c : cases) {
    // Each round gets a fresh presenter, so Shown() holds only that round's messages.
    presenter = std::make_shared<ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter);
    // The override is set only around Start and cleared right after, so later cases and tests read
    // the keys normally.
    tlx::mfc::SetHeldModifiersOverride(&c.held);
    const BOOL started = Start();
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    // The label prints shift, control and alt as 0 or 1, so a failing case can be told apart.
    const std::string label = std::to_string(c.held.shift) + std::to_string(c.held.control) + std::to_string(c.held.alt);
    EXPECT_EQ(started != FALSE, c.starts) << label;
    EXPECT_EQ(Frame() != nullptr, c.starts) << label;
    // A refused start shows message 257 and nothing else; a start that goes ahead shows nothing.
    EXPECT_EQ(Shown(), c.starts ? std::vector<UINT>{} : std::vector<UINT>{257}) << label;
    if (CMainFrame* frame = Frame()) frame->DestroyWindow();
    // Any frame is destroyed and a new application object is made, so each case starts afresh
    // while the name stays held.
    app = std::make_unique<CTlxPcApplicationApp>();
  }
  CloseHandle(running);
}

TEST_F(StartUp, AStoredTopMostSettingComesBack) {
  // Start reads the stored top-most setting through bGetIsTopWindow, which now answers TRUE.
  collab.setUp.Answers().Set("bGetIsTopWindow", TRUE);
  ASSERT_TRUE(Start());
  EXPECT_NE(Frame()->GetExStyle() & WS_EX_TOPMOST, 0u);
}

TEST_F(StartUp, WithoutTheRegionsBundleTheShellsOwnNoticeShowsAndNoFrameIsMade) {
  TempFolder empty;
  // An empty folder for both the resources and the executable leaves the shell without its regions
  // bundle.
  setenv("TLX_RESOURCE_DIR", empty.path().c_str(), 1);
  setenv("TLX_EXE_DIR", empty.path().c_str(), 1);
  // Start still returns TRUE; the failure shows in the missing main window and in Run's exit code.
  EXPECT_TRUE(Start()) << "the run goes on, and ends at once";
  // Unset right after Start so the empty folder reaches no later test.
  unsetenv("TLX_EXE_DIR");
  unsetenv("TLX_RESOURCE_DIR");
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  ASSERT_EQ(Shown(), std::vector<UINT>{259});
  const MessageBoxRequest box = presenter->shown().at(0);
  EXPECT_EQ(box.style, 48u);
  EXPECT_EQ(box.record, "(0-0-202-1)");
  EXPECT_EQ(box.text, "Fatal error. Please restart your PC and try again.") << "from the shell's own table";
  EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
  EXPECT_EQ(app->Run(), kExitRunFailed) << "the start failed";
  // Making the name afresh with ERROR_SUCCESS proves that the failed start let the single instance
  // go.
  HANDLE free = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the single instance is let go";
  CloseHandle(free);
}

TEST_F(StartUp, APanelThatCannotBeMadeShowsItsMessageAndTheFrameClosesWithoutSaving) {
  struct Case {
    const char* what;
    // A pointer to a bool member of the fakes, so one loop can switch either failure on through
    // collab.*c.failure.
    bool tlx::test::FakePanelCollaborators::*failure;
    UINT message;
    const char* record;
  } cases[] = {
      {"remote control", &tlx::test::FakePanelCollaborators::failRemocon, 20942, "(1-6-534-7)"},
      {"Winsock", &tlx::test::FakePanelCollaborators::failWSAStartup, 20941, "(1-6-489-4)"},
  };
  for (const Case& c : cases) {
    // The failure is switched on before Start and off at the end of the round, so the next case
    // fails only its own way.
    collab.*c.failure = true;
    presenter = std::make_shared<ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter);
    ASSERT_TRUE(Start()) << c.what;
    // The failure posts the close rather than closing at once, so the test pumps until the frame
    // is gone.
    ASSERT_TRUE(WaitForFrameGone()) << c.what << ": the posted close ends the frame";
    ASSERT_EQ(Shown(), std::vector<UINT>{c.message}) << c.what;
    EXPECT_EQ(presenter->shown().at(0).record, c.record) << c.what;
    EXPECT_TRUE(Saved().empty()) << c.what << ": a close before the frame runs saves nothing";
    // The process is not ended, unlike a failure whose close cannot be posted.
    EXPECT_TRUE(exits.Recorded().empty());
    EXPECT_EQ(app->Run(), kExitRunFailed) << c.what << ": the start failed";
    collab.*c.failure = false;
    app = std::make_unique<CTlxPcApplicationApp>();
  }
}

TEST_F(StartUp, APanelStartThatFailsShowsTheMessageOfItsErrorCodeWithThePanelsRecordAndCloses) {
  DrivenWindows windows;
  STLXPC_PANEL_COLLABORATORS driven = TlxPcPanelGetCollaborators();
  driven.pWindows = &windows;
  // The driven windows replace the window fakes for this whole test; the table returned here is
  // put back at the end.
  const STLXPC_PANEL_COLLABORATORS* previous = TlxPcPanelSetCollaborators(&driven);
  struct Case {
    int code;
    UINT message;
  } cases[] = {{4, 20941}, {24, 20940}, {25, 20943}, {6, 20942}};
  for (const Case& c : cases) {
    presenter = std::make_shared<ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter);
    collab.ravix.Answers().Set("bInitialize", FALSE);
    // With bInitialize answering FALSE, the shell reads this error info to choose the message and
    // the record.
    collab.ravix.SetErrInfo(CTlxPcCmnErrInfo(2, 1, 700, c.code, 0));
    ASSERT_TRUE(Start()) << c.code;
    ASSERT_TRUE(WaitForFrameGone()) << c.code;
    ASSERT_EQ(Shown(), std::vector<UINT>{c.message}) << c.code;
    // For code 24 the record reads (2-1-700-24), the first four fields of the error info in order.
    EXPECT_EQ(presenter->shown().at(0).record, QString("(2-1-700-%1)").arg(c.code));
    EXPECT_TRUE(Saved().empty()) << "the frame closed before it ran";
    EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr) << "the frame's end deletes the panel";
    EXPECT_EQ(app->Run(), kExitRunFailed) << c.code << ": the start failed";
    app = std::make_unique<CTlxPcApplicationApp>();
  }
  TlxPcPanelSetCollaborators(previous);
}

TEST_F(StartUp, AVersionThatCannotBeReadShowsTheGenericMessageAndNoFrameIsMade) {
  // The version reader always fails, so the start stops before any frame or panel is made.
  TlxAppSetVersionReader([](CString&) { return FALSE; });
  EXPECT_TRUE(Start());
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_EQ(Shown(), std::vector<UINT>{20942});
  EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
  // A null resource handle shows that the loaded region's resources were given back on the way
  // out.
  EXPECT_EQ(AfxGetResourceHandle(), nullptr) << "the region's resources are given back";
  EXPECT_EQ(app->Run(), kExitRunFailed) << "the start failed";
}

TEST_F(StartUp, ASavedPlacementComesBackMaximizedWithItsNormalPlaceOrVisible) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const CRect centred(CPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2), CSize(800, 600));
  // A maximized case keeps its normal rectangle and zooms, an empty rectangle is centred, and one
  // at 9000,9000 lies off the screen and keeps only its size of 9640 - 9000 by 9480 - 9000, that
  // is 640 x 480.
  struct Case {
    UINT flags;
    UINT show;
    RECT normal;
    bool zoomed;
    CRect placed;  // empty: anywhere on the screen, at the saved size
  } cases[] = {
      {WPF_RESTORETOMAXIMIZED, SW_MAXIMIZE, RECT{60, 40, 700, 520}, true, CRect(60, 40, 700, 520)},
      {0, SW_SHOWNORMAL, RECT{60, 40, 700, 520}, false, CRect(60, 40, 700, 520)},
      {0, SW_SHOWNORMAL, RECT{}, false, centred},
      {0, SW_SHOWNORMAL, RECT{9000, 9000, 9640, 9480}, false, CRect()},
  };
  for (const Case& c : cases) {
    WINDOWPLACEMENT saved{};
    saved.length = sizeof(saved);
    saved.flags = c.flags;
    saved.showCmd = c.show;
    saved.rcNormalPosition = c.normal;
    // The placement goes into the fake set-up store, from which Start reads it back.
    collab.setUp.bSetLastMainWindowPosInfo(&saved);
    ASSERT_TRUE(Start());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    const std::string label = std::to_string(c.normal.left) + "," + std::to_string(c.normal.top);
    if (c.zoomed) {
      // The maximize can land only after queued messages run, so the test pumps until the frame is
      // zoomed before it reads the placement.
      ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(frame->m_hWnd) != FALSE; })) << label;
    }
    EXPECT_EQ(IsZoomed(frame->m_hWnd) != FALSE, c.zoomed) << label;
    WINDOWPLACEMENT now{};
    frame->GetWindowPlacement(&now);
    const CRect normal(now.rcNormalPosition);
    if (!c.placed.IsRectEmpty()) {
      EXPECT_EQ(normal, c.placed) << label;
    } else {
      // In the off-screen case only the size is fixed, and the rectangle must lie wholly inside
      // the primary screen.
      EXPECT_EQ(normal.Size(), CSize(640, 480)) << label;
      EXPECT_TRUE(normal.left >= screen.left() && normal.right <= screen.left() + screen.width() &&
                  normal.top >= screen.top() && normal.bottom <= screen.top() + screen.height())
          << label << ": moved onto the screen";
    }
    frame->DestroyWindow();
    app = std::make_unique<CTlxPcApplicationApp>();
  }
}

TEST_F(StartUp, ACloseSavesOnceAndAMinimisedFrameIsSavedNormal) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  const CRect normal = WindowRect(frame);
  // The frame is minimized before the close, so the saved placement must come from its normal
  // rectangle, taken just above.
  frame->ShowWindow(SW_MINIMIZE);
  frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  ASSERT_TRUE(WaitForFrameGone());
  ASSERT_EQ(Saved().size(), 1u);
  WINDOWPLACEMENT stored{};
  ASSERT_TRUE(collab.setUp.bGetLastMainWindowPosInfo(&stored));
  // The frame is saved as shown normal, with no restore-to-maximized flag, at the rectangle it had
  // before it was minimized.
  EXPECT_EQ(stored.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(stored.flags, 0u);
  EXPECT_EQ(CRect(stored.rcNormalPosition), normal);
  // The name was still held at this close, so nothing is started again.
  EXPECT_TRUE(relaunched.empty()) << "only a close after the single instance was let go starts the program again";
  EXPECT_TRUE(exits.Recorded().empty());
  // Run returns 0 here, where every failed start above gave kExitRunFailed.
  EXPECT_EQ(app->Run(), 0) << "a run the user closed ends well";
}

TEST_F(StartUp, AMaximizedFrameIsSavedToComeBackMaximized) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  frame->ShowWindow(SW_MAXIMIZE);
  frame->vSaveWindowPlacement();
  EXPECT_EQ(frame->nGetState(), CMainFrame::kStateSaved);
  // A second save after the state moved to kStateSaved adds nothing.
  frame->vSaveWindowPlacement();
  ASSERT_EQ(Saved().size(), 1u) << "saved once";
  WINDOWPLACEMENT stored{};
  ASSERT_TRUE(collab.setUp.bGetLastMainWindowPosInfo(&stored));
  EXPECT_EQ(stored.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
}

TEST_F(StartUp, ACloseAfterTheSingleInstanceWasLetGoStartsTheLaunchersProgramAgain) {
  ASSERT_TRUE(Start());
  // WM_TLXAPP_CLOSE lets the single-instance name go before the frame is gone, which the fresh
  // create below checks.
  Frame()->SendMessage(WM_TLXAPP_CLOSE);
  HANDLE free = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "let go before the close";
  CloseHandle(free);
  ASSERT_TRUE(WaitForFrameGone());
  ASSERT_EQ(relaunched.size(), 1u);
  // There is one restart, aimed at this process's own executable path.
  EXPECT_EQ(relaunched[0].qstring().toStdString(), tlx::win32::ExecutablePath());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(StartUp, ARestartThatDoesNotStartShowsItsLineAndTheCloseGoesOn) {
  // The fixture's restart hook now reports a restart that does not start.
  relaunchStarts = false;
  ASSERT_TRUE(Start());
  Frame()->SendMessage(WM_TLXAPP_CLOSE);
  ASSERT_TRUE(WaitForFrameGone());
  // The failed restart shows message 20942 with its own record, and the frame still closes.
  ASSERT_EQ(Shown(), std::vector<UINT>{20942});
  EXPECT_EQ(presenter->shown().at(0).record, "(0-0-886-1)");
}

TEST_F(StartUp, AFailureWhoseCloseCannotBePostedEndsTheProcess) {
  // With no main window, vShowAndClose has nothing to post the close to, so after the message it
  // ends the process with code -1.
  ASSERT_EQ(app->m_pMainWnd, nullptr) << "no main window to post to";
  CTlxPcCmnErrInfo record(0, 0, 875, 1, 0);
  vShowAndClose(20942, &record);
  EXPECT_EQ(Shown(), std::vector<UINT>{20942});
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
}

TEST_F(StartUp, TheSessionsEndSavesClosesAndEndsTheProcess) {
  ASSERT_TRUE(Start());
  // The message is sent, so the save, the close and the exit have all run by the time SendMessage
  // returns.
  Frame()->SendMessage(WM_QUERYENDSESSION);
  EXPECT_EQ(Frame(), nullptr) << "closed before the answer";
  EXPECT_EQ(Saved().size(), 1u) << "saved once, before the close";
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
  EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
}

TEST_F(StartUp, SigtermEndsThePlayerAsTheSessionsEndAndLaterChangesNothing) {
  ASSERT_TRUE(Start());
  raise(SIGTERM);
  // The signal acts only while messages are pumped, so the test pumps until an exit is recorded.
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return !exits.Recorded().empty(); }));
  EXPECT_EQ(Frame(), nullptr);
  EXPECT_EQ(Saved().size(), 1u);
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});

  raise(SIGTERM);
  // A short pump gives a second signal time to act; with no frame left it must record no second
  // exit.
  mfc_test::PumpFor(100);
  EXPECT_EQ(exits.Recorded().size(), 1u) << "without a frame the signal changes nothing";
}

}  // namespace
}  // namespace app_test
