// The settings, wizard and remote-control ports as the default collaborator
// table makes them: every member reaches the real interface (a value set
// through the port is the interface's, a value the interface holds is the
// port's, the remote window's point converted between the port's two numbers
// and the interface's POINT), and the members that belong to the
// user-interface thread wait for it when another thread calls them and
// answer as the interface does.
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "adapters_fixture.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/dialog.h"
#include "mfc/shell.h"
#include "support/recording_main_wnd.h"
#include "wizard/tlx_pc_wizard_if.h"

namespace panel_test {
namespace {

using std::chrono::milliseconds;

class PortAdapters : public AdaptersTest {
 protected:
  void SetUp() override {
    const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
    setUp_ = table.pCreateSetUp();
    ASSERT_NE(nullptr, setUp_);
    ASSERT_TRUE(setUp_->bLoad());
    remocon_ = table.pCreateRemocon();
    ASSERT_NE(nullptr, remocon_);
    wizard_ = table.pCreateWizard();
    ASSERT_NE(nullptr, wizard_);
  }
  void TearDown() override {
    const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
    EXPECT_TRUE(table.bDeleteWizard());
    EXPECT_EQ(nullptr, CTlxPcWizardIF::pGetInstance());
    EXPECT_TRUE(table.bDeleteRemocon());
    EXPECT_TRUE(table.bDeleteSetUp());
    EXPECT_EQ(nullptr, CTlxPcRemoconIf::pGetInstance());
    EXPECT_EQ(nullptr, CTlxPcSetUpIF::pGetInstance());
    EXPECT_EQ(0, presenter_->unexpected());
  }

  // The base station the settings monitor.
  static void Monitor(const char16_t* address, int port, const char16_t* baseId) {
    STLXPC_SETUP_PC_RAVIX_INFO info;
    info.strIpAddr = address;
    info.nPort = port;
    info.strBaseId = baseId;
    Model().vSetMonitorRavixPortInfo(info);
  }
  // Runs `call` on a thread of its own; returns once it ended, after
  // checking that it waited for this thread's loop.
  static void FromAnotherThread(const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
      call();
      done = true;
    });
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_FALSE(done) << "the call ended without the user-interface thread";
    EXPECT_TRUE(mfc_test::PumpUntil([&] { return done.load(); }, 10000));
    caller.join();
  }

  CTlxPcPanelSetUpPort* setUp_ = nullptr;
  CTlxPcPanelRemoconPort* remocon_ = nullptr;
  CTlxPcPanelWizardPort* wizard_ = nullptr;
};

// --- Settings ---

// Each setting set through the port, each to a value of its own, is the
// interface's and reads back through the port.
TEST_F(PortAdapters, TheSettingsSetThroughThePortAreTheInterfaces) {
  CTlxPcPanelSetUpPort& port = *setUp_;
  static constexpr auto flag = [](BOOL value) { return value ? 1 : 0; };
  struct Row {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> portGet;
    std::function<int()> get;
    int value;
  };
  const Row rows[] = {
      {"SelectChannel", [&](int v) { port.vSetSelectChannel(v); }, [&] { return port.nGetSelectChannel(); },
       [] { return S().nGetSelectChannel(); }, 13},
      {"Volume", [&](int v) { EXPECT_TRUE(port.bSetLastVolume(v)); },
       [&] {
         int volume = 0;
         port.vGetLastVolumeInfo(volume);
         return volume;
       },
       [] {
         int volume = 0;
         S().vGetLastVolumeInfo(volume);
         return volume;
       },
       7400},
      {"Rate", [&](int v) { port.bSetLastRate(v); }, [&] { return port.nGetLastRate(); },
       [] { return S().nGetLastRate(); }, 3005},
      {"ASampleRate", [&](int v) { port.vSetASampleRate(v); }, [&] { return port.nGetASampleRate(); },
       [] { return S().nGetASampleRate(); }, 32000},
      {"ABitRate", [&](int v) { port.vSetABitRate(v); }, [&] { return port.nGetABitRate(); },
       [] { return S().nGetABitRate(); }, 96000},
      {"VWidth", [&](int v) { port.vSetVWidth(v); }, [&] { return port.nGetVWidth(); },
       [] { return S().nGetVWidth(); }, 352},
      {"VHeight", [&](int v) { port.vSetVHeight(v); }, [&] { return port.nGetVHeight(); },
       [] { return S().nGetVHeight(); }, 240},
      {"TopWindow", [&](int v) { port.vSetIsTopWindow(v); }, [&] { return flag(port.bGetIsTopWindow()); },
       [] { return flag(S().bGetIsTopWindow()); }, !S().bGetIsTopWindow()},
      {"AutoBitRate", [&](int v) { port.vSetAutoBitRate(v); }, [&] { return flag(port.bIsAutoBitRate()); },
       [] { return flag(S().bIsAutoBitRate()); }, !S().bIsAutoBitRate()},
      {"AutoBitrateAvail", [&](int v) { port.vSetAutoBitrateAvail(v); },
       [&] { return flag(port.bGetAutoBitrateAvail()); }, [] { return flag(S().bGetAutoBitrateAvail()); },
       !S().bGetAutoBitrateAvail()},
      {"UseAVC", [&](int v) { port.vSetUseAVC(v); }, [&] { return flag(port.bGetUseAVC()); },
       [] { return flag(S().bGetUseAVC()); }, !S().bGetUseAVC()},
      {"IsAVCAvail", [&](int v) { port.vSetIsAVCAvail(v); }, [&] { return flag(port.bGetIsAVCAvail()); },
       [] { return flag(S().bGetIsAVCAvail()); }, !S().bGetIsAVCAvail()},
  };
  for (const Row& row : rows) row.set(row.value);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value, row.get());
    EXPECT_EQ(row.value, row.portGet());
  }

  // The frame rate has no setter on the port.
  S().vSetVFrate(24);
  EXPECT_EQ(24, port.nGetVFrate());

  // Texts.
  EXPECT_TRUE(port.bSetMediaFileName(u"/media/clip.mp4"));
  CString path;
  EXPECT_TRUE(S().bGetMediaFileName(path));
  EXPECT_EQ(CString(u"/media/clip.mp4"), path);
  path.Empty();
  EXPECT_TRUE(port.bGetMediaFileName(path));
  EXPECT_EQ(CString(u"/media/clip.mp4"), path);
  EXPECT_TRUE(port.bSetVerCurrentToReg(u"3.0.1.7"));
  CString version;
  EXPECT_TRUE(S().bGetVerCurrentFromReg(version));
  EXPECT_EQ(CString(u"3.0.1.7"), version);

  // The main window's placement.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_MAXIMIZE;
  placement.rcNormalPosition = RECT{11, 22, 633, 377};
  EXPECT_TRUE(port.bSetLastMainWindowPosInfo(&placement));
  WINDOWPLACEMENT direct{};
  WINDOWPLACEMENT ported{};
  EXPECT_TRUE(S().bGetLastMainWindowPosInfo(&direct));
  EXPECT_TRUE(port.bGetLastMainWindowPosInfo(&ported));
  EXPECT_EQ(0, std::memcmp(&direct, &ported, sizeof direct));
  EXPECT_EQ(633, direct.rcNormalPosition.right);
}

// The remote window's point: two numbers on the port, a POINT in the
// settings.
TEST_F(PortAdapters, TheRemoteWindowsPointIsConvertedBothWays) {
  EXPECT_TRUE(setUp_->bSetLastRemoconWindowPoint(123, -45));
  POINT point{0, 0};
  EXPECT_TRUE(S().bGetLastRemoconWindowPoint(&point));
  EXPECT_EQ(123, point.x);
  EXPECT_EQ(-45, point.y);

  const POINT stored{-7, 880};
  EXPECT_TRUE(S().bSetLastRemoconWindowPoint(&stored));
  int x = 0;
  int y = 0;
  EXPECT_TRUE(setUp_->bGetLastRemoconWindowPoint(x, y));
  EXPECT_EQ(-7, x);
  EXPECT_EQ(880, y);
}

// What the settings hold and the port only reads answers as the interface
// does, in states that change it.
TEST_F(PortAdapters, TheSettingsReadThroughThePortAreTheInterfaces) {
  CTlxPcPanelSetUpPort& port = *setUp_;
  for (const int channel : {-1, 0, 12, 13}) {
    SCOPED_TRACE(channel);
    S().vSetSelectChannel(channel);
    EXPECT_EQ(S().nGetAspect(), port.nGetAspect());
    EXPECT_EQ(S().nGetColorSystem(), port.nGetColorSystem());
    EXPECT_EQ(S().bIsColorSystemChanged(), port.bIsColorSystemChanged());
  }
  for (const int status : {1, 0}) {
    Model().vSetPcRegistStatus(&status);
    EXPECT_EQ(status, port.nGetEntryRegistStatus());
  }
  for (const int available : {1, 0}) {
    Model().pGetPictureConfig()->nAvailable = available;
    EXPECT_EQ(available, port.bGetPictureControlAvail());
  }
  EXPECT_EQ(S().bIsAlterChChangeKey(), port.bIsAlterChChangeKey());

  // The channel plan of a base station with a tuner, entry by entry, and
  // its picture values.
  BASESETINFO tuned;
  tuned.stLineInfo[0] = BASESETINFO_LINE{0, 2, u"tuner"};
  const int picture[5] = {3, 6, 9, 12, 7};
  std::copy(picture, picture + 5, tuned.nPicture);
  Model().SetBaseSet(tuned, true);
  ASSERT_GT(S().nGetChannelCount(), 0);
  EXPECT_EQ(S().nGetChannelCount(), port.nGetChannelCount());
  for (int index = 0; index < S().nGetChannelCount() + 1; ++index) {
    int second[2] = {-9, -9};
    int number[2] = {-9, -9};
    CString label[2];
    EXPECT_EQ(S().bGetChInfo(index, second[0], number[0], label[0]),
              port.bGetChInfo(index, second[1], number[1], label[1]));
    EXPECT_EQ(second[0], second[1]);
    EXPECT_EQ(number[0], number[1]);
    EXPECT_EQ(label[0], label[1]);
  }

  int direct[5] = {};
  int ported[5] = {};
  S().vGetPicture(direct[0], direct[1], direct[2], direct[3], direct[4]);
  port.vGetPicture(ported[0], ported[1], ported[2], ported[3], ported[4]);
  EXPECT_EQ((std::vector<int>(direct, direct + 5)), (std::vector<int>(ported, ported + 5)));
  EXPECT_EQ((std::vector<int>{3, 6, 9, 12, 7}), (std::vector<int>(ported, ported + 5)));

  // The monitored base station, and the history's record of it.
  Monitor(u"127.0.0.3", 5100, u"BASE-1");
  CString address;
  CString baseId;
  int portNumber = 0;
  EXPECT_TRUE(port.bGetRavixBaseInfo(address, portNumber, baseId));
  EXPECT_EQ(CString(u"127.0.0.3"), address);
  EXPECT_EQ(5100, portNumber);
  EXPECT_EQ(CString(u"BASE-1"), baseId);
  EXPECT_EQ(0, port.nGetBasHistorySize());
  ASSERT_TRUE(AddToHistory(u"127.0.0.3", 5100, u"BASE-1", u"Den"));
  EXPECT_EQ(1, port.nGetBasHistorySize());
  BASESETINFO current;
  EXPECT_TRUE(port.bGetBaseSetInfo(&current));
  EXPECT_EQ(CString(u"Den"), current.strNickName);
  EXPECT_TRUE(port.SaveCurBaseSet());
}

// Loading and saving go to the registry: a value saved through the port is
// there for the next interface's load; the last start is kept too.
TEST_F(PortAdapters, SavingAndLoadingGoThroughTheRegistry) {
  setUp_->vSetVWidth(176);
  EXPECT_TRUE(setUp_->bSave());
  EXPECT_TRUE(setUp_->bSaveLastExecTime());
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  ASSERT_TRUE(table.bDeleteSetUp());
  setUp_ = table.pCreateSetUp();
  ASSERT_NE(nullptr, setUp_);
  EXPECT_NE(176, setUp_->nGetVWidth());
  ASSERT_TRUE(setUp_->bLoad());
  EXPECT_EQ(176, setUp_->nGetVWidth());
}

TEST_F(PortAdapters, TheSettingsLastErrorIsTheInterfaces) {
  CTlxPcCmnErrInfo record;
  record.vSetErrInfo(4, 4, 1610, 12, 3);
  S().pSetLastErrorInfo(&record);
  CTlxPcCmnErrInfo copy;
  setUp_->vGetLastErrorInfo(copy);
  EXPECT_EQ(1610, copy.nGetLine());
  EXPECT_EQ(12, copy.nGetErrId());
  EXPECT_EQ(3, copy.nGetReserve());
}

// The settings window: the status word is set, and while a window runs the
// port sees it open (the window is ended as soon as it shows, where one is
// built).
TEST_F(PortAdapters, TheSettingsWindowIsTheInterfaces) {
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!setUp_->bGetSetUpDispFlag()) return;
    EXPECT_EQ(S().pGetSetUpDlgHWnd(), setUp_->pGetSetUpDlgHWnd());
    ASSERT_NE(nullptr, setUp_->pGetSetUpDlgHWnd());
    ::PostMessage(setUp_->pGetSetUpDlgHWnd()->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  });
  closer.start(20);
  EXPECT_TRUE(setUp_->bShowSetWindow(5));
  EXPECT_EQ(5, Model().nGetRavixStatus());
  EXPECT_FALSE(setUp_->bGetSetUpDispFlag());
  EXPECT_EQ(nullptr, setUp_->pGetSetUpDlgHWnd());
}

// From another thread the check before a connection and the registration
// run on the user-interface thread: their boxes show there, their answers
// come back, and the wait cursor is gone.
TEST_F(PortAdapters, TheRegistrationsFromAnotherThreadRunOnTheUserInterfaceThread) {
  Monitor(u"127.0.0.3", 5100, u"BASE-1");
  bcf_.SetDiscoveryAnswers({tlx::test::DiscoveredBase({.address = "127.0.0.3",
                                                       .port = 5100,
                                                       .identifier = "BASE-1",
                                                       .mode = 1,
                                                       .nonce = "0123456789abcdef0123456789ABCDEF"})});
  bcf_.SetResult("tlxAuth_RequestEasyRegistration", -12);
  presenter_->Answer(IDOK);
  presenter_->Answer(IDOK);

  int found = -1;
  FromAnotherThread([&] { found = setUp_->nConnectPreProcess(); });
  EXPECT_EQ(kPanelPreProcessFailed, found);

  BASESETINFO base;
  base.strIpAddr = u"127.0.0.3";
  base.strPortNum = u"5100";
  base.nBaseMode = 1;
  base.strNonce = u"0123456789abcdef0123456789ABCDEF";
  int registered = -1;
  FromAnotherThread([&] { registered = setUp_->nRegisterAuto(nullptr, 0, &base, false); });
  EXPECT_EQ(kPanelRegisterFailedShown, registered);

  bcf_.SetResult("tlxAuth_RequestEasyRegistration", 0);
  FromAnotherThread([&] { registered = setUp_->nRegisterAuto(nullptr, 0, &base, false); });
  EXPECT_EQ(kPanelRegistered, registered);
  EXPECT_EQ(1, Model().bGetPcRegistStatus());

  ASSERT_EQ(2u, presenter_->shown().size());
  EXPECT_EQ(20902u, presenter_->shown()[0].id);
  EXPECT_EQ((std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}), presenter_->Threads());
  EXPECT_EQ(3, bcf_.CountCalls("tlxAuth_RequestEasyRegistration"));
  EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

// --- Wizard ---

// The connect dialog's requests reach the wizard: opening it makes the
// dialog and runs the start-up decision over the stored file and the
// automatic connection with a base station in the history (the main window
// is told to play or to connect, the file forgotten unless it plays); the
// dialog is handed out until closing it ends it; other modes do nothing.
TEST_F(PortAdapters, TheConnectDialogsRequestsReachTheWizard) {
  tlx::test::RecordingMainWnd main;
  ASSERT_TRUE(AddToHistory(u"127.0.0.3", 5100, u"BASE-1", u"Den"));
  const RECT anchor{100, 500, 200, 540};
  const struct {
    const char16_t* file;
    bool autoConnect;
    UINT posted;
    const char16_t* fileAfter;
  } rows[] = {
      {u"/media/clip.mp4", true, WM_TLXAPP_PLAYFILE, u"/media/clip.mp4"},
      {u"", true, WM_TLXAPP_CONNECT, u""},
      {u"/media/clip.mp4", false, 0, u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CString(row.file).ToUtf8() + (row.autoConnect ? " automatic" : ""));
    main.Clear();
    ASSERT_TRUE(S().bSetMediaFileName(row.file));
    Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAutoConnect = row.autoConnect ? 1 : 0;
    EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor));
    EXPECT_NE(nullptr, wizard_->pGetConnectDlgHWnd());
    wizard_->vMoveConnectDialog(&anchor);
    wizard_->vMoveConnectDialog(nullptr);
    EXPECT_TRUE(wizard_->bShowConnectDialog(0, &anchor));
    if (row.posted != 0) {
      EXPECT_TRUE(main.WaitFor(row.posted));
    }
    mfc_test::PumpFor(20);
    EXPECT_EQ(row.posted != 0 ? 1u : 0u,
              main.MessagesOf(WM_TLXAPP_PLAYFILE).size() + main.MessagesOf(WM_TLXAPP_CONNECT).size());
    CString file;
    EXPECT_TRUE(S().bGetMediaFileName(file));
    EXPECT_EQ(CString(row.fileAfter), file);
    EXPECT_EQ(nullptr, wizard_->pGetConnectDlgHWnd());
  }
  main.Clear();
  ASSERT_TRUE(S().bSetMediaFileName(u"/media/clip.mp4"));
  for (const int mode : {0, 3}) EXPECT_TRUE(wizard_->bShowConnectDialog(mode, &anchor));
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main.Messages().empty());
  CString file;
  EXPECT_TRUE(S().bGetMediaFileName(file));
  EXPECT_EQ(CString(u"/media/clip.mp4"), file) << "only an opening decides";
}

// What the wizard says about its windows, asked from either thread, and
// the panel's connection notices, given from either thread: the connected
// flag follows them at once (the automatic disconnection leaves it).
TEST_F(PortAdapters, TheWizardsFlagsAndNoticesAreTheInterfaces) {
  CTlxPcWizardIF& interface = *CTlxPcWizardIF::pGetInstance();
  for (const BOOL shown : {TRUE, FALSE}) {
    interface.vSetShowConnectDialog(shown);
    EXPECT_EQ(shown, wizard_->bIsShowConnectDialog());
    BOOL elsewhere = -1;
    std::thread([&] { elsewhere = wizard_->bIsShowConnectDialog(); }).join();
    EXPECT_EQ(shown, elsewhere);
  }

  const struct {
    const char* notice;
    std::function<void()> give;
    BOOL connected;
  } notices[] = {
      {"connected", [&] { wizard_->vNotifyConnected(); }, TRUE},
      {"automatic disconnection", [&] { wizard_->vNotifyAutoDisconnected(); }, TRUE},
      {"disconnected", [&] { wizard_->vNotifyDisconnected(); }, FALSE},
      {"automatic disconnection", [&] { wizard_->vNotifyAutoDisconnected(); }, FALSE},
  };
  for (const bool otherThread : {false, true}) {
    for (const auto& row : notices) {
      SCOPED_TRACE(std::string(row.notice) + (otherThread ? " from another thread" : ""));
      if (otherThread) {
        std::thread(row.give).join();
      } else {
        row.give();
      }
      EXPECT_EQ(row.connected, interface.bIsConnecting());
    }
  }
  mfc_test::PumpFor(20);

  // While the wizard runs.
  tlx::test::RecordingMainWnd main;
  EXPECT_FALSE(wizard_->bIsShowWizard());
  BOOL running = FALSE;
  BOOL runningElsewhere = FALSE;
  QTimer ender;
  QObject::connect(&ender, &QTimer::timeout, [&] {
    auto* frame = dynamic_cast<CDialog*>(main.GetLastActivePopup());
    if (frame == nullptr || frame == static_cast<CWnd*>(&main) || !frame->IsWindowVisible()) return;
    running = wizard_->bIsShowWizard();
    std::thread([&] { runningElsewhere = wizard_->bIsShowWizard(); }).join();
    frame->EndDialog(IDCANCEL);
  });
  ender.start(10);
  EXPECT_TRUE(interface.bShowWizard(nullptr));
  EXPECT_TRUE(running);
  EXPECT_TRUE(runningElsewhere);
  EXPECT_FALSE(wizard_->bIsShowWizard());
}

// --- Remote control ---

// The remote window and what the panel asks about the remotes chosen, the
// windows shown and the custom-remote dialog.
TEST_F(PortAdapters, TheRemoteWindowAndItsFlagsAreTheInterfaces) {
  CTlxPcPanelRemoconPort& port = *remocon_;
  mfc_test::RecordingWnd main;
  port.vSetMainWindow(main.GetSafeHwnd());
  EXPECT_TRUE(R().bNotifyRemoteButton(1, 1));
  EXPECT_TRUE(mfc_test::PumpUntil([&] {
    return !main.received.empty() && main.received.back().message == WM_TLXAPP_REMOTEBUTTON;
  }));

  // A remote chosen for the first input only.
  R().vSetSelectRcnInfo(0, -1, -1, -1);
  EXPECT_TRUE(port.bIsRcnSet(1));
  EXPECT_FALSE(port.bIsRcnSet(2));
  for (const int input : {1, 2, 3}) {
    SCOPED_TRACE(input);
    CString direct;
    CString ported = u"stale";
    EXPECT_EQ(R().bGetVideoText(input, direct), port.bGetVideoText(input, ported));
    EXPECT_EQ(direct, ported);
  }

  EXPECT_EQ(R().bGetRcnDispPos(), port.bGetRcnDispPos());
  EXPECT_EQ(&R().bGetRcnDlgDispFlag(), &port.bGetRcnDlgDispFlag());
  EXPECT_EQ(0, port.bGetRcnDlgDispFlag());
  EXPECT_EQ(nullptr, port.pGetRcnDlgHWnd());
  ASSERT_TRUE(port.bShowRcnWindow(1, POINT{40, 50}));
  EXPECT_EQ(1, port.bGetRcnDlgDispFlag());
  ASSERT_NE(nullptr, port.pGetRcnDlgHWnd());
  EXPECT_EQ(R().pGetRcnDlgHWnd(), port.pGetRcnDlgHWnd());
  EXPECT_TRUE(port.bCloseRcnWindow());
  EXPECT_EQ(0, port.bGetRcnDlgDispFlag());
  EXPECT_EQ(nullptr, port.pGetRcnDlgHWnd());

  for (const int shown : {1, 0}) {
    R().vSetShowRcnCustomDlg(shown);
    EXPECT_EQ(shown, port.bIsShowRcnCustomDlg());
  }
  EXPECT_EQ(R().pGetCustomRcnDlgHWnd(), port.pGetCustomRcnDlgHWnd());
  EXPECT_TRUE(port.bDestroyRemoteWindow());
}

// The learning session: each member reaches its own call of the link
// library, and a failure's code comes out through the port.
TEST_F(PortAdapters, TheCaptureMembersAreTheInterfaces) {
  CTlxPcPanelRemoconPort& port = *remocon_;
  mfc_test::RecordingWnd target;
  int error = 0;
  EXPECT_FALSE(port.bStartCapture(&error)) << "no session yet";
  EXPECT_TRUE(port.bOpenCapture(target.GetSafeHwnd(), WM_APP + 5, &error, TRUE));
  EXPECT_EQ(1, bcf_.CallsOf("tlxUiRcomMgr_StartLearning").at(0).ints.at(0));
  const struct {
    const char* function;
    std::function<BOOL(int*)> member;
    int code;
  } rows[] = {
      {"tlxUiRcomMgr_StartCapture", [&](int* e) { return port.bStartCapture(e); }, 31},
      {"tlxUiRcomMgr_StopCapture", [&](int* e) { return port.bCancelCapture(e); }, 32},
      {"tlxUiRcomMgr_StopLearning", [&](int* e) { return port.bCloseCapture(e); }, 33},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.function);
    bcf_.SetResult(row.function, row.code);
    error = 0;
    EXPECT_FALSE(row.member(&error));
    EXPECT_EQ(row.code, error);
    EXPECT_LE(1, bcf_.CountCalls(row.function));
  }
}

TEST_F(PortAdapters, TheRemoteControlsLastErrorIsTheRecordItWasGiven) {
  CTlxPcCmnErrInfo untouched;
  untouched.vSetErrInfo(9, 9, 9, 9, 9);
  remocon_->vGetLastErrorInfo(untouched);
  EXPECT_EQ(9, untouched.nGetLine()) << "no record attached: nothing copied";
  CTlxPcCmnErrInfo record;
  record.vSetErrInfo(3, 1, 777, 4, 0);
  R().pSetLastErrorInfo(&record);
  CTlxPcCmnErrInfo copy;
  remocon_->vGetLastErrorInfo(copy);
  R().pSetLastErrorInfo(nullptr);
  EXPECT_EQ(777, copy.nGetLine());
  EXPECT_EQ(4, copy.nGetErrId());
}

// From another thread the video texts and the disconnection notice wait for
// the user-interface thread and answer as the interface does there.
TEST_F(PortAdapters, TheVideoTextsFromAnotherThreadRunOnTheUserInterfaceThread) {
  R().vSetSelectRcnInfo(0, -1, -1, -1);
  for (const int input : {1, 2, 3}) {
    SCOPED_TRACE(input);
    CString direct;
    const BOOL expected = R().bGetVideoText(input, direct);
    CString ported = u"stale";
    BOOL answer = -1;
    FromAnotherThread([&] { answer = remocon_->bGetVideoText(input, ported); });
    EXPECT_EQ(expected, answer);
    EXPECT_EQ(direct, ported);
  }
  FromAnotherThread([&] { remocon_->vNotifyDisconnected(); });
}

}  // namespace
}  // namespace panel_test
