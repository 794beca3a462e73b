// The facade: creation with a failure at each step and what is undone, the
// tear-down's order and failures, the posts with the controller thread gone,
// a message queued just before the end, a send to a main window that does
// not answer during the end, and the keys through the facade.
#include <QElapsedTimer>
#include <algorithm>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel_fixture.h"
#include "support/exit_recorder.h"

namespace panel_test {
namespace {

using tlx::test::ExitRecorder;

// The calls of several fakes in the order they happened, as "tag.name";
// `keep` selects them by name (all when it is empty).
std::vector<std::string> Merged(std::initializer_list<std::pair<const char*, PanelCallLog*>> logs,
                                std::initializer_list<const char*> keep = {}) {
  std::vector<std::pair<uint64_t, std::string>> calls;
  for (const auto& [tag, log] : logs) {
    for (const PanelCall& call : log->Calls()) {
      if (keep.size() != 0 && std::none_of(keep.begin(), keep.end(), [&](const char* k) { return call.name == k; })) {
        continue;
      }
      calls.emplace_back(call.sequence, std::string(tag) + "." + call.name);
    }
  }
  std::sort(calls.begin(), calls.end());
  std::vector<std::string> names;
  for (auto& call : calls) names.push_back(std::move(call.second));
  return names;
}

using Names = std::vector<std::string>;

// What ends, in the order the tear-down ends it: the cursor hider, the three
// overlays (their windows first), the settings, wizard and remote-control
// interfaces, the two streams and the busy dialog.
std::vector<std::string> Ends(FakePanelCollaborators& collab) {
  return Merged({{"w", &collab.windows.Lifetimes()},
                 {"s", &collab.setUp.Log()},
                 {"z", &collab.wizard.Log()},
                 {"c", &collab.remocon.Log()},
                 {"r", &collab.ravix.Log()},
                 {"f", &collab.file.Log()}},
                {"delete CursorHider", "vDestroyWindow ChDisp", "delete ChDisp", "vDestroyWindow CtrlBar",
                 "delete CtrlBar", "vDestroyWindow Channel", "delete Channel", "bDelete", "bCleanup", "vDeleteStream",
                 "delete Busy", "bSetLastVolume", "bSave"});
}

const Names kAllEnds = {"w.delete CursorHider", "w.vDestroyWindow ChDisp", "w.delete ChDisp",
                        "w.vDestroyWindow CtrlBar", "w.delete CtrlBar", "w.vDestroyWindow Channel",
                        "w.delete Channel", "s.bDelete", "z.bDelete", "c.bDelete", "r.vDeleteStream",
                        "f.vDeleteStream", "w.delete Busy"};

// The ends of what was made before the step that failed: kAllEnds without
// those of what came after it.
Names EndsBefore(std::initializer_list<const char*> notMade) {
  Names ends;
  for (const std::string& end : kAllEnds) {
    if (std::none_of(notMade.begin(), notMade.end(), [&](const char* n) { return end == n; })) ends.push_back(end);
  }
  return ends;
}

struct CreateFailure {
  int line;
  int id;
  std::function<void(FakePanelCollaborators&)> inject;
  Names ends;
  Names platform;
};

TEST(PanelCreation, AFailureAtEachStepUndoesWhatWasMade) {
  mfc_test::EnsureApp();
  const Names started = {"WSAStartup", "CoInitialize", "CoUninitialize", "WSACleanup"};
  // Each step's failure and the objects made after it, which are not ended.
  auto without = [](Names all, std::initializer_list<const char*> gone) {
    for (const char* g : gone) all.erase(std::remove(all.begin(), all.end(), g), all.end());
    return all;
  };
  const Names interfaces = without(kAllEnds, {"w.delete CursorHider", "w.vDestroyWindow ChDisp", "w.delete ChDisp",
                                              "w.vDestroyWindow CtrlBar", "w.delete CtrlBar",
                                              "w.vDestroyWindow Channel", "w.delete Channel", "w.delete Busy"});
  const CreateFailure cases[] = {
      {474, 1, [](auto& c) { c.failStep = 474; }, {}, {}},
      {489, 4, [](auto& c) { c.failWSAStartup = true; }, {}, {"WSAStartup"}},
      {502, 5, [](auto& c) { c.failCoInitialize = true; }, {}, {"WSAStartup", "CoInitialize", "WSACleanup"}},
      {516, 6, [](auto& c) { c.failRavix = true; }, {}, started},
      {525, 6, [](auto& c) { c.failFile = true; }, {"r.vDeleteStream"}, started},
      {534, 7, [](auto& c) { c.failRemocon = true; }, {"r.vDeleteStream", "f.vDeleteStream"}, started},
      {542, 8, [](auto& c) { c.failSetUp = true; }, without(interfaces, {"s.bDelete", "z.bDelete"}), started},
      {550, 8, [](auto& c) { c.failWizard = true; }, without(interfaces, {"z.bDelete"}), started},
      {558, 15, [](auto& c) { c.windows.Fail("pCreateChDisp"); }, interfaces, started},
      {563, 15, [](auto& c) { c.windows.FailWindow("pCreateChDisp"); },
       EndsBefore({"w.delete CursorHider", "w.vDestroyWindow CtrlBar", "w.delete CtrlBar", "w.vDestroyWindow Channel",
                   "w.delete Channel", "w.delete Busy"}),
       started},
      {571, 16, [](auto& c) { c.windows.Fail("pCreateCtrlBar"); },
       EndsBefore({"w.delete CursorHider", "w.vDestroyWindow CtrlBar", "w.delete CtrlBar", "w.vDestroyWindow Channel",
                   "w.delete Channel", "w.delete Busy"}),
       started},
      {576, 16, [](auto& c) { c.windows.FailWindow("pCreateCtrlBar"); },
       EndsBefore({"w.delete CursorHider", "w.vDestroyWindow Channel", "w.delete Channel", "w.delete Busy"}), started},
      {584, 17, [](auto& c) { c.windows.Fail("pCreateChannel"); },
       EndsBefore({"w.delete CursorHider", "w.vDestroyWindow Channel", "w.delete Channel", "w.delete Busy"}), started},
      {589, 17, [](auto& c) { c.windows.FailWindow("pCreateChannel"); },
       EndsBefore({"w.delete CursorHider", "w.delete Busy"}), started},
      {598, 17, [](auto& c) { c.windows.Fail("pCreateCursorHider"); },
       EndsBefore({"w.delete CursorHider", "w.delete Busy"}), started},
      {608, 17, [](auto& c) { c.failStep = 608; }, EndsBefore({"w.delete Busy"}), started},
      {619, 17, [](auto& c) { c.failStep = 619; }, EndsBefore({"w.delete Busy"}), started},
      {627, 17, [](auto& c) { c.windows.Fail("pCreateBusy"); }, EndsBefore({"w.delete Busy"}), started},
  };
  for (const CreateFailure& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    FakePanelCollaborators collab;
    CWnd movie;
    movie.CreateEx(0, nullptr, u"movie", WS_POPUP, 0, 0, 320, 240, nullptr, 0);
    c.inject(collab);
    CTlxPcCmnErrInfo error;
    EXPECT_EQ(CTlxPcPanelIf::pCreate(&movie, u"3.0.1", error), nullptr);
    EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
    EXPECT_EQ(CTlxPcPanelThread::pGetInstance(), nullptr);
    EXPECT_EQ(std::make_tuple(error.nGetProId(), error.nGetClassId(), error.nGetLine(), error.nGetErrId()),
              std::make_tuple(1, 6, c.line, c.id));
    EXPECT_EQ(Ends(collab), c.ends);
    EXPECT_EQ(collab.platform.Names(), c.platform) << "Winsock and COM paired, the thread's own end not run";
    EXPECT_EQ(collab.ravix.Log().Count("bCleanup") + collab.setUp.Log().Count("bSave"), 0)
        << "nothing was started, nothing is saved";
    movie.DestroyWindow();
  }
  CTlxPcCmnErrInfo error;
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error)) << "without an instance";
}

class PanelFacade : public PanelFixture {};

TEST_F(PanelFacade, ASecondCreateAnswersTheSamePanel) {
  CTlxPcPanelIf& panel = Create();
  CTlxPcCmnErrInfo error;
  EXPECT_EQ(CTlxPcPanelIf::pCreate(&movie, u"9", error), &panel);
  EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), &panel);
  EXPECT_EQ(collab.ravix.Log().Count("create"), 1);
  CString version;
  panel.vGetVersion(version);
  EXPECT_EQ(version, CString(u"3.0.1"));
  EXPECT_EQ(collab.ravix.Log().CallsOf("create")[0].text.empty(), false) << "the registry path is handed over";
}

// The thread ends first (its own COM and Winsock end), then everything goes
// in order, the values saved before the settings, and the facade's COM last.
TEST_F(PanelFacade, TheTearDownEndsTheThreadThenEverythingInOrder) {
  Create();
  collab.platform.Clear();
  CTlxPcCmnErrInfo error;
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error));
  EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
  Names expected = kAllEnds;
  const auto settings = std::find(expected.begin(), expected.end(), "s.bDelete");
  expected.insert(settings, {"s.bSetLastVolume", "s.bSave"});
  const auto ravix = std::find(expected.begin(), expected.end(), "r.vDeleteStream");
  expected.insert(ravix, "r.bCleanup");
  const auto file = std::find(expected.begin(), expected.end(), "f.vDeleteStream");
  expected.insert(file, "f.bCleanup");
  EXPECT_EQ(Ends(collab), expected);
  EXPECT_EQ(collab.platform.Names(), (Names{"CoUninitialize", "WSACleanup", "CoUninitialize"}));
  const std::vector<PanelCall> ends = collab.platform.Calls();
  EXPECT_NE(ends[0].thread, std::this_thread::get_id()) << "the controller thread ends its own";
  EXPECT_EQ(ends[2].thread, std::this_thread::get_id());
}

TEST_F(PanelFacade, TearDownFailuresOfTheInterfacesAreReportedAndTheRestGoesOn) {
  const std::tuple<tlx::test::RecordingPortFake*, int, int> cases[] = {
      {&collab.setUp, 767, 10}, {&collab.wizard, 777, 10}, {&collab.remocon, 788, 9}};
  for (const auto& [port, line, id] : cases) {
    Create();
    port->Answers().Queue("bDelete", {FALSE});
    collab.ravix.Log().Clear();
    CTlxPcCmnErrInfo error;
    EXPECT_FALSE(CTlxPcPanelIf::bDelete(error)) << line;
    EXPECT_EQ(std::make_tuple(error.nGetProId(), error.nGetClassId(), error.nGetLine(), error.nGetErrId()),
              std::make_tuple(1, 6, line, id));
    EXPECT_EQ(collab.ravix.Log().Count("vDeleteStream"), 1) << line;
    EXPECT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
  }
}

// With the controller thread gone every post fails with its line and id 2;
// the records handed over are freed all the same (ASan would see them
// leak).
TEST_F(PanelFacade, PostsFailWithTheirLinesWhenTheThreadIsGone) {
  CTlxPcPanelIf& panel = Create();
  ASSERT_TRUE(Controller().PostThreadMessage(WM_QUIT, 0, 0));
  ASSERT_TRUE(Controller().JoinOrDetach(5000));
  const std::pair<int, std::function<BOOL()>> posts[] = {
      {1632, [&] { return panel.bNotifySetVolume(1); }},
      {1643, [&] { return panel.bNotifySetChIndex(0, 3); }},
      {1655,
       [&] { return panel.bNotifySetPictureCtrl(reinterpret_cast<WPARAM>(new STLXPC_SETUP_PICTURE{}), 0); }},
      {1688, [&] { return panel.bNotifyRemoteButton(1, 1); }},
      {1707, [&] { return panel.bNotifySetChNumber(new CTlxPcCmnWmNotifySetChNumber); }},
      {1724, [&] { return panel.bNotifySetMultiSound(); }},
      {1736, [&] { return panel.bNotifyShowPanelWindow(); }},
      {1755, [&] { return panel.bSysCommand(SC_MAXIMIZE, 0); }},
      {1766, [&] { return panel.bNotifyExtendTimer(); }},
  };
  for (const auto& [line, post] : posts) {
    EXPECT_FALSE(post()) << line;
    CTlxPcCmnErrInfo error;
    panel.vGetLastErrorInfo(error);
    EXPECT_EQ(std::make_tuple(error.nGetProId(), error.nGetClassId(), error.nGetLine(), error.nGetErrId()),
              std::make_tuple(1, 6, line, 2));
  }
  CTlxPcCmnErrInfo error;
  EXPECT_FALSE(CTlxPcPanelIf::bDelete(error)) << "WM_QUIT cannot be posted either";
  EXPECT_EQ(error.nGetLine(), 817);
  EXPECT_EQ(error.nGetErrId(), 3);
  EXPECT_EQ(collab.ravix.Log().Count("vDeleteStream"), 1) << "the ended thread is joined and the rest torn down";
}

// A volume key pressed as the player closes is handled before the streams
// are cleaned up and deleted.
TEST_F(PanelFacade, AMessageQueuedBeforeTheEndIsHandledFirst) {
  CTlxPcPanelIf& panel = Create();
  ForceState(PANEL_STATE_TV_SHOWN);
  ASSERT_TRUE(panel.bNotifySetVolume(2));
  CTlxPcCmnErrInfo error;
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error));
  EXPECT_EQ(Merged({{"r", &collab.ravix.Log()}}, {"bSetVolume", "bCleanup", "vDeleteStream"}),
            (Names{"r.bSetVolume", "r.bCleanup", "r.vDeleteStream"}));
}

// The controller sends the main window the fit-aspect command while the
// user-interface thread waits for it in the tear-down: the send gives up
// after its bound and the tear-down ends long before its own time-out. The
// stream's callbacks meanwhile find the panel closing: they post nothing and
// never end the process.
TEST_F(PanelFacade, TheEndDoesNotWaitForAMainWindowThatCannotAnswer) {
  Create();
  ExitRecorder exits;
  AttachCallbacks();
  ForceState(PANEL_STATE_TV_SHOWN);
  ASSERT_TRUE(CTlxPcPanelIf::pGetInstance()->bNotifySetChIndex(0, 2));
  std::thread during([this] {
    // The user-interface thread is in the tear-down's wait by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    collab.ravix.WaitDelivered(collab.ravix.FireTvStatus(1, 1));
    collab.ravix.WaitDelivered(collab.ravix.FireRestart(0));
    collab.file.WaitDelivered(collab.file.FireRestart(3));
  });
  QElapsedTimer took;
  took.start();
  CTlxPcCmnErrInfo error;
  EXPECT_TRUE(CTlxPcPanelIf::bDelete(error));
  during.join();
  EXPECT_LT(took.elapsed(), 8000);
  EXPECT_EQ(collab.ravix.Log().Count("bSetSelectChannel"), 1) << "the handler went on after the send";
  mfc_test::PumpFor(50);
  EXPECT_TRUE(main->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  EXPECT_TRUE(exits.Recorded().empty());
}

TEST_F(PanelFacade, TheKeysReachTheirOperations) {
  CTlxPcPanelIf& panel = Create();
  auto key = [&](UINT message, UINT vk, LPARAM lParam = 0) {
    MSG msg{movie.m_hWnd, message, vk, lParam, 0, {0, 0}};
    return panel.nHotKeyEvent(&msg);
  };
  const UINT F5 = VK_F1 + 4, F6 = VK_F1 + 5, F8 = VK_F1 + 7;

  ForceState(PANEL_STATE_TV_SHOWN);
  EXPECT_EQ(key(WM_KEYDOWN, F8), 1);
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(panel.bIsMuting());
  EXPECT_EQ(key(WM_KEYDOWN, VK_LEFT), 1);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(panel.lGetVolume(), 9800);

  EXPECT_EQ(key(WM_KEYDOWN, VK_UP), 1);
  collab.setUp.Answers().Set("bIsAlterChChangeKey", TRUE);
  EXPECT_EQ(key(WM_KEYDOWN, VK_UP), 1);
  ASSERT_TRUE(main->WaitFor(WM_TLXAPP_SETCHINDEX, 2));
  EXPECT_EQ(main->MessagesOf(WM_TLXAPP_SETCHINDEX)[0].wParam, 1u);
  EXPECT_EQ(main->MessagesOf(WM_TLXAPP_SETCHINDEX)[1].wParam, 2u) << "AlterChChangeKey swaps Up and Down";

  // F6 shows the remote of the input that plays, and closes it again.
  SetIndex(12);
  EXPECT_EQ(key(WM_KEYDOWN, F6), 1);
  EXPECT_EQ(collab.remocon.Log().Count("bShowRcnWindow"), 1);
  EXPECT_EQ(key(WM_KEYDOWN, F6), 1);
  EXPECT_EQ(collab.remocon.Log().Count("bCloseRcnWindow"), 1);

  // F5 while connecting asks for a connection, which that state ignores.
  ForceState(PANEL_STATE_CONNECTING);
  EXPECT_EQ(key(WM_KEYDOWN, F5), 1);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(CallCount(), 0u);

  EXPECT_EQ(key(WM_KEYDOWN, 'Q'), 1) << "a letter is taken and does nothing";
  EXPECT_EQ(key(WM_KEYUP, VK_LEFT), 0);
  EXPECT_EQ(key(WM_SYSKEYDOWN, VK_RETURN), 1);
  EXPECT_EQ(key(WM_SYSKEYDOWN, VK_RETURN, LPARAM{1} << 30), 0) << "a repeat";
  ASSERT_TRUE(main->WaitFor(WM_SYSCOMMAND));
  EXPECT_EQ(main->MessagesOf(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(main->MessagesOf(WM_SYSCOMMAND)[0].wParam, SC_MAXIMIZE);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(CallCount(), 0u);
}

}  // namespace
}  // namespace panel_test
