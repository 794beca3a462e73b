// The panel over the real settings, wizard and remote-control interfaces,
// made through the default collaborator table: created and ended with them
// and the real streams and windows; started up with the remote control's
// video texts fetched from the controller thread; and ended while the
// controller waits for the user-interface thread, which does not hold the
// tear-down; and what the table gives the controller thread stays usable
// while the process ends.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "adapters_fixture.h"
#include "panel/panel_thread.h"
#include "panel/tlx_pc_panel_if.h"
#include "panel_fixture.h"
#include "support/fake_panel_collaborators.h"
#include "support/recording_main_wnd.h"
#include "wizard/tlx_pc_wizard_if.h"

namespace panel_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The names the channel panel was given for the two video inputs.
std::vector<std::u16string> InputNames(tlx::test::FakeChannel& channel) {
  std::vector<std::u16string> names;
  for (const PanelCall& call : channel.Log().CallsOf("bSetInput")) names.push_back(call.text);
  return names;
}

class ProductionPanel : public AdaptersTest {
 protected:
  ProductionPanel() {
    main_ = std::make_unique<RecordingMainWnd>();
    movie_.CreateEx(0, nullptr, u"movie", WS_POPUP, 100, 100, 640, 360, nullptr, 0);
    movie_.ShowWindow(SW_SHOWNA);
  }
  ~ProductionPanel() override {
    CTlxPcCmnErrInfo ignored;
    CTlxPcPanelIf::bDelete(ignored);
    Uninstall();
    movie_.DestroyWindow();
    mfc_test::PumpFor(10);
  }
  // `table` in use until Uninstall or the end of the test.
  void Install(const STLXPC_PANEL_COLLABORATORS& table) {
    table_ = table;
    previous_ = TlxPcPanelSetCollaborators(&table_);
  }
  void Uninstall() {
    if (previous_ != nullptr) TlxPcPanelSetCollaborators(std::exchange(previous_, nullptr));
  }
  CTlxPcPanelIf* Create(CTlxPcCmnErrInfo& error) { return CTlxPcPanelIf::pCreate(&movie_, u"3.0.1", error); }
  static CTlxPcPanelThread& Controller() { return *CTlxPcPanelThread::pGetInstance(); }

  std::unique_ptr<RecordingMainWnd> main_;
  CWnd movie_;
  STLXPC_PANEL_COLLABORATORS table_;
  const STLXPC_PANEL_COLLABORATORS* previous_ = nullptr;
};

// The default table makes the panel with the settings, wizard and
// remote-control interfaces, the streams and the windows of the player, the
// panel works them through its ports, and its end ends them and closes the
// hand-over.
TEST_F(ProductionPanel, TheDefaultTableMakesThePanelWithTheRealInterfaces) {
  Install(DefaultCollaborators());

  CTlxPcCmnErrInfo error;
  CTlxPcPanelIf* panel = Create(error);
  ASSERT_NE(nullptr, panel) << "line " << error.nGetLine() << ", id " << error.nGetErrId();
  ASSERT_NE(nullptr, CTlxPcSetUpIF::pGetInstance());
  ASSERT_NE(nullptr, CTlxPcRemoconIf::pGetInstance());
  ASSERT_NE(nullptr, CTlxPcWizardIF::pGetInstance());
  ASSERT_NE(nullptr, Controller().pChDisp()->pGetWnd());

  EXPECT_TRUE(Controller().pSetUp()->bLoad());
  panel->vSetTopMostWindowStatus(TRUE);
  EXPECT_TRUE(S().bGetIsTopWindow());
  panel->vSetTopMostWindowStatus(FALSE);
  EXPECT_FALSE(S().bGetIsTopWindow());
  panel->vSetRemoconMain(main_->GetSafeHwnd());
  EXPECT_TRUE(R().bNotifyRemoteButton(1, 1));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_REMOTEBUTTON));
  // The wizard the panel's windows reach is the interface.
  CTlxPcPanelWizardPort* wizard = TlxPcPanelGetHost()->pGetWizard();
  ASSERT_NE(nullptr, wizard);
  CTlxPcWizardIF::pGetInstance()->vSetShowConnectDialog(TRUE);
  EXPECT_TRUE(wizard->bIsShowConnectDialog());
  CTlxPcWizardIF::pGetInstance()->vSetShowConnectDialog(FALSE);

  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error));
  EXPECT_EQ(nullptr, CTlxPcSetUpIF::pGetInstance());
  EXPECT_EQ(nullptr, CTlxPcRemoconIf::pGetInstance());
  EXPECT_EQ(nullptr, CTlxPcWizardIF::pGetInstance());
  std::atomic<int> ran{-1};
  std::thread caller([&] { ran = CTlxPcPanelUiCall::Instance().bRun([] {}); });
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return ran != -1; }));
  caller.join();
  EXPECT_EQ(FALSE, ran) << "the hand-over stayed open after the panel ended";
}

// The real settings, wizard and remote control with the panel's fakes for
// the rest.
class MixedPanel : public ProductionPanel {
 protected:
  MixedPanel() {
    const STLXPC_PANEL_COLLABORATORS defaults = DefaultCollaborators();
    STLXPC_PANEL_COLLABORATORS table = TlxPcPanelGetCollaborators();
    table.pCreateSetUp = defaults.pCreateSetUp;
    table.bDeleteSetUp = defaults.bDeleteSetUp;
    table.pCreateWizard = defaults.pCreateWizard;
    table.bDeleteWizard = defaults.bDeleteWizard;
    table.pCreateRemocon = defaults.pCreateRemocon;
    table.bDeleteRemocon = defaults.bDeleteRemocon;
    Install(table);
  }
  // The fakes' table goes with them: the panel and this table go first.
  ~MixedPanel() override {
    CTlxPcCmnErrInfo ignored;
    CTlxPcPanelIf::bDelete(ignored);
    Uninstall();
  }
  // The panel made and started up to the idle state; null, the test failed,
  // when it was not.
  CTlxPcPanelIf* StartUp() {
    CTlxPcCmnErrInfo error;
    CTlxPcPanelIf* panel = Create(error);
    if (panel == nullptr) {
      ADD_FAILURE() << "not made: line " << error.nGetLine();
      return nullptr;
    }
    collab_.windows.busy->DriveController();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!panel->bInit(&placement) || Controller().nGetState() != PANEL_STATE_IDLE) {
      ADD_FAILURE() << "the start-up did not end idle";
      return nullptr;
    }
    return panel;
  }
  FakePanelCollaborators collab_;
};

// The start-up fills the channel panel on the controller thread; the video
// inputs' names come from the remote control on the user-interface thread.
TEST_F(MixedPanel, TheStartUpTakesTheVideoTextsFromTheUserInterfaceThread) {
  ASSERT_NE(nullptr, StartUp());

  std::vector<std::u16string> expected;
  for (const int input : {1, 2}) {
    CString text;
    EXPECT_TRUE(R().bGetVideoText(input, text));
    EXPECT_FALSE(text.IsEmpty());
    expected.push_back(text.GetString());
  }
  EXPECT_EQ(expected, InputNames(*collab_.windows.channel));
  for (const PanelCall& call : collab_.windows.channel->Log().CallsOf("bSetInput")) {
    EXPECT_NE(std::this_thread::get_id(), call.thread) << "the inputs were filled on the user-interface thread";
  }
}

// The connect request in the idle state opens the connect dialog over the
// control bar: the wizard's start-up decision runs, here connecting at once
// to the base station of the history, as the automatic connection asks.
TEST_F(MixedPanel, TheConnectRequestRunsTheWizardsStartUpDecision) {
  CTlxPcPanelIf* panel = StartUp();
  ASSERT_NE(nullptr, panel);

  ASSERT_TRUE(AddToHistory(u"127.0.0.3", 5100, u"BASE-1", u"Den"));
  ASSERT_TRUE(S().bSetMediaFileName(u"")) << "a stored movie file would be played instead";
  Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAutoConnect = 1;
  main_->Clear();
  collab_.windows.ctrlBar->Log().Clear();
  EXPECT_TRUE(panel->bConnect());
  const std::vector<PanelCall> shown = collab_.windows.ctrlBar->Log().CallsOf("vShowConnectDlgButton");
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(std::vector<intptr_t>{TRUE}, shown[0].values);
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
}

// The user-interface thread ends the panel while the controller thread waits
// for it to fetch a video text: the wait ends unanswered at once, the
// start-up goes on without the names and the controller thread ends in
// time; the call it waited for never runs.
TEST_F(MixedPanel, AnEndWhileTheControllerWaitsForTheUserInterfaceThreadDoesNotHang) {
  CTlxPcCmnErrInfo error;
  ASSERT_NE(nullptr, Create(error)) << "line " << error.nGetLine();
  // The start-up's end, with the names as they were then: the channel panel
  // goes with the panel.
  struct StartUpEnd {
    tlx::test::FakeChannel* channel;
    bool called = false;
    BOOL ok = FALSE;
    std::vector<std::u16string> names{};
    static void OnDone(BOOL ok, int, void* user) {
      auto* end = static_cast<StartUpEnd*>(user);
      end->called = true;
      end->ok = ok;
      end->names = InputNames(*end->channel);
    }
  } completion{.channel = collab_.windows.channel};
  ASSERT_TRUE(Controller().bRequestStartUp(&StartUpEnd::OnDone, &completion));
  // The controller fills the channel panel and then asks for the first
  // video text; this thread does not run its loop meanwhile.
  ASSERT_TRUE(collab_.windows.channel->Log().WaitFor("vClear"));
  std::this_thread::sleep_for(milliseconds(50));

  const auto start = steady_clock::now();
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error)) << "line " << error.nGetLine();
  EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
  EXPECT_TRUE(completion.called);
  EXPECT_TRUE(completion.ok);
  EXPECT_EQ((std::vector<std::u16string>{u"", u""}), completion.names);
  mfc_test::PumpFor(20);
}

// What the default table gave a controller thread that runs on while the
// process ends.
struct SLateUser {
  CTlxPcPanelSetUpPort* setUp = nullptr;
  CTlxPcPanelWizardPort* wizard = nullptr;
  CTlxPcPanelRemoconPort* remocon = nullptr;
} g_late;

// The controller thread's calls after the process's end has destroyed what
// it destroys: the three ports, the clock and the window factory.
void CallLate() {
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  int volume = 0;
  g_late.setUp->vGetLastVolumeInfo(volume);
  g_late.wizard->bIsShowWizard();
  g_late.remocon->bIsShowRcnCustomDlg();
  table.pClock->GetTickCount();
  std::unique_ptr<CTlxPcPanelBitrateIf> dialog(table.pWindows->pCreateBitrate());
  std::fputs("the late calls were answered\n", stderr);
}

using ProcessEndDeathTest = AdaptersTest;

// The user-interface thread may end the process (the window system's
// connection lost ends it from inside the event loop) while the controller
// thread still works with the settings: the ports, clock and windows the
// default table gave it stay whole until the process has gone.
TEST_F(ProcessEndDeathTest, WhatTheDefaultTableGivesOutlivesTheProcesssEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the table and the ports are made, so it runs
        // after the end has destroyed whatever of them it destroys.
        std::atexit(CallLate);
        const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
        g_late.setUp = table.pCreateSetUp();
        g_late.wizard = table.pCreateWizard();
        g_late.remocon = table.pCreateRemocon();
        std::exit(g_late.setUp != nullptr && g_late.wizard != nullptr && g_late.remocon != nullptr ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "the late calls were answered");
}

}  // namespace
}  // namespace panel_test
