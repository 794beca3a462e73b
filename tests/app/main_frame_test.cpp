// The main frame's messages in this process, over the real panel with its
// fakes (streams, settings, wizard, remote control, the panel's windows with
// a busy dialog that runs the controller's steps) and the link library's
// stand-in: what each message makes the panel do, the failure paths, the
// connection notices, the system menu, sizing, the full screen, the power
// and session notices and other programs' commands.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QUrl>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/copy_data_recorder.h"
#include "app/shell_fixture.h"
#include "app/shell_ids.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_help.h"
#include "messages/tlx_pc_message.h"
#include "mfc/menu.h"
#include "mfc/shell.h"
#include "panel/ch_disp_dlg.h"
#include "panel/channel_panel_dlg.h"
#include "panel/collaborators.h"
#include "panel/ctrl_bar_dlg.h"
#include "panel/panel_states.h"
#include "remote/rcn_capture_session.h"
#include "support/fake_login_manager.h"
#include "support/fake_tlx_bcf.h"
#include "support/picture_compare.h"

namespace app_test {
namespace {

using tlx::test::PanelCall;
using tlx::test::PanelCallLog;

CRect ScreenRect() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return CRect(screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height());
}

class MainFrame : public ShellFixture {
 protected:
  MainFrame() {
    table = TlxPcPanelGetCollaborators();
    table.pWindows = &windows;
    previous = TlxPcPanelSetCollaborators(&table);
    collab.setUp.SetChannels({{1, 101, u"One"}, {2, 102, u"Two"}, {3, 103, u""}});
  }
  ~MainFrame() override {
    windows.onRun = nullptr;  // what it saw may be gone
    tlx::mfc::SetPopupPresenter(nullptr);
    if (CMainFrame* frame = Frame()) frame->DestroyWindow();
    TlxPcPanelSetCollaborators(previous);
  }

  // The player started, its start-up run through, the records cleared.
  void StartPlayer() {
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    Settle();
    ASSERT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
    ClearLogs();
  }
  // The panel in `state` (a TV channel shown, the first selected, when
  // connected), the records cleared.
  void Force(int state) {
    Controller().vChangeState(state);
    Settle();
    ClearLogs();
  }
  // Lets the frame's, the controller's and the windows' events run.
  static void Settle() {
    mfc_test::PumpFor(20);
    SyncController();
    mfc_test::PumpFor(20);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT answer = Frame()->SendMessage(message, wParam, lParam);
    Settle();
    return answer;
  }
  void ClearLogs() {
    for (PanelCallLog* log : Logs()) log->Clear();
  }
  // The fakes' logs (the overlays' while they are fakes).
  std::vector<PanelCallLog*> Logs() {
    std::vector<PanelCallLog*> logs{&collab.ravix.Log(),  &collab.file.Log(),    &collab.setUp.Log(),
                                    &collab.wizard.Log(), &collab.remocon.Log(), &windows.Log(),
                                    &windows.busy->Log()};
    if (windows.ctrlBar != nullptr) logs.push_back(&windows.ctrlBar->Log());
    if (windows.chDisp != nullptr) logs.push_back(&windows.chDisp->Log());
    if (windows.channel != nullptr) logs.push_back(&windows.channel->Log());
    return logs;
  }
  // The next line of a copy-data client's output, read while the player's
  // events run.
  static std::string ReadLine(tlx::test::ChildProcess& client) {
    auto next = std::async(std::launch::async, [&client] { return client.ReadLine(); });
    mfc_test::PumpUntil([&] { return next.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 12000);
    return next.get();
  }
  // A text command of another program, as the frame gets it.
  BOOL Command(const std::string& text, CWnd* from, ULONG_PTR id = TLXAPP_COPYDATA_ID) {
    COPYDATASTRUCT record{id, static_cast<DWORD>(text.size() + 1), const_cast<char*>(text.c_str())};
    return static_cast<BOOL>(Frame()->SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(from->GetSafeHwnd()),
                                                  reinterpret_cast<LPARAM>(&record)));
  }

  tlx::test::FakeTlxBcf bcf;
  DrivenWindows windows;
  STLXPC_PANEL_COLLABORATORS table;
  const STLXPC_PANEL_COLLABORATORS* previous;
};

// Each message of the player's libraries, as the panel's fakes see it.
TEST_F(MainFrame, EachMessageReachesThePanel) {
  StartPlayer();
  collab.setUp.SetMediaFileName(u"/media/clip.mp4");
  const int connected = PANEL_STATE_TV_SHOWN;
  struct Case {
    const char* what;
    int state;
    UINT message;
    std::function<WPARAM()> wParam;
    LPARAM lParam;
    PanelCallLog* log;
    const char* call;
    std::vector<intptr_t> values;  // of the call's first record
  };
  const intptr_t frameHandle = reinterpret_cast<intptr_t>(Frame()->m_hWnd);
  const CRect frame = WindowRect(Frame());
  const auto none = [] { return WPARAM{0}; };
  const auto value = [](WPARAM w) { return [w] { return w; }; };
  const Case cases[] = {
      {"volume up: the level + 200", connected, WM_TLXAPP_SETVOLUME, none, 1, &collab.ravix.Log(), "bSetVolume",
       {9000}},
      {"volume up, the file's stream too", connected, WM_TLXAPP_SETVOLUME, none, 1, &collab.file.Log(), "bSetVolume",
       {9200}},
      {"volume down", connected, WM_TLXAPP_SETVOLUME, none, 2, &collab.ravix.Log(), "bSetVolume", {9000}},
      {"slider position 5", connected, WM_TLXAPP_SETVOLUME, none, 5 * 65536 + 3, &collab.ravix.Log(), "bSetVolume",
       {5200}},
      {"mute", connected, WM_TLXAPP_MUTE, none, 0, &collab.ravix.Log(), "bSetVolume", {0}},
      {"select index 1", connected, WM_TLXAPP_SETCHINDEX, none, 1, &collab.ravix.Log(), "bSetSelectChannel",
       {0, 3, 102, 1}},
      {"the next channel", connected, WM_TLXAPP_SETCHINDEX, value(1), 0, &collab.ravix.Log(), "bSetSelectChannel",
       {0, 3, 103, 1}},
      {"a channel number",
       connected,
       WM_TLXAPP_SETCHNUMBER,
       [] {
         auto* record = new CTlxPcCmnWmNotifySetChNumber;
         record->m_nIndex = 2;
         record->m_nChNumber = 55;
         record->m_nSecondChNumber = 7;
         return reinterpret_cast<WPARAM>(record);
       },
       0,
       &collab.ravix.Log(),
       "bSetSelectChannel",
       {0, 3, 55, 1}},
      {"the picture", connected, WM_TLXAPP_SETPICTURECTRL,
       [] { return reinterpret_cast<WPARAM>(new STLXPC_SETUP_PICTURE{1, 2, 3, 4, 5}); }, 0, &collab.ravix.Log(),
       "bSetPictureCtrl", {1, 2, 3, 4, 5}},
      {"the quality", PANEL_STATE_IDLE, WM_TLXAPP_SETBITRATE,
       [] { return reinterpret_cast<WPARAM>(new STLXPC_PANEL_BITRATE{2003, 0, 64000, 48000, 320, 240, 30, 0}); }, 0,
       &collab.setUp.Log(), "bSetLastRate", {2003}},
      {"the remote window, then the frame as the receiver of its notices", connected, WM_TLXAPP_SHOWREMOCON,
       value(TRUE), 0, &collab.remocon.Log(), "vSetMainWindow", {frameHandle}},
      {"the quality dialog", connected, WM_TLXAPP_BITRATE, none, 0, &windows.Log(), "pCreateBitrate", {}},
      {"the settings window", connected, WM_TLXAPP_SETTING, none, 0, &collab.setUp.Log(), "bShowSetWindow", {0}},
      {"a remote button", connected, WM_TLXAPP_REMOTEBUTTON, value(1), 1, &collab.ravix.Log(), "bSendFlashBuffers",
       {}},
      {"the remote settings changed", connected, WM_TLXAPP_UPDATEREMOCON, none, 0, &windows.channel->Log(), "vClear",
       {}},
      {"the redraw", connected, WM_TLXAPP_REDRAW, none, 0, &windows.ctrlBar->Log(), "vRedrawNow", {}},
      {"the context menu at the frame's centre, the cursor being outside", connected, WM_TLXAPP_CONTEXTMENU, none, 0,
       &windows.ctrlBar->Log(), "bShowContextMenu", {frame.left + frame.Width() / 2, frame.top + frame.Height() / 2}},
      {"the connect dialog done", PANEL_STATE_IDLE, WM_TLXAPP_CONNECTDIALOG, none, 0, &windows.ctrlBar->Log(),
       "vShowConnectDlgButton", {}},
      {"play the file", PANEL_STATE_IDLE, WM_TLXAPP_PLAYFILE, none, 0, &collab.file.Log(), "bSetMovieFile", {}},
  };
  for (const Case& c : cases) {
    Force(c.state);
    EXPECT_EQ(Send(c.message, c.wParam(), c.lParam), 0) << c.what;
    const std::vector<PanelCall> calls = c.log->CallsOf(c.call);
    ASSERT_FALSE(calls.empty()) << c.what;
    if (!c.values.empty()) {
      const std::vector<intptr_t> first(calls[0].values.begin(),
                                        calls[0].values.begin() + std::min(calls[0].values.size(), c.values.size()));
      EXPECT_EQ(first, c.values) << c.what;
    }
    EXPECT_TRUE(Shown().empty()) << c.what;
  }

  // A disconnect asks first.
  Force(connected);
  windows.busy->SetResult(3, 0);
  presenter->Answer(IDOK);
  Send(WM_TLXAPP_DISCONNECT);
  EXPECT_EQ(Shown(), std::vector<UINT>{20890});
  EXPECT_EQ(windows.busy->Log().CallsOf("nRun").at(0).values, (std::vector<intptr_t>{3, 100}));
  presenter = std::make_shared<tlx::messages::ScriptedPresenter>();
  tlx::messages::SetPresenter(presenter);

  // A slider position the panel does not have changes nothing.
  Force(connected);
  for (const LPARAM beyond : {LPARAM{30} * 65536 + 3, LPARAM{-1} * 65536 + 3, LPARAM{INT32_MAX} * 65536 + 3}) {
    Send(WM_TLXAPP_SETVOLUME, 0, beyond);
  }
  EXPECT_EQ(collab.ravix.Log().Count("bSetVolume"), 0);

  // The top-most toggle: the frame's z-order and the stored setting.
  for (const bool on : {true, false}) {
    collab.setUp.Log().Clear();
    Send(WM_TLXAPP_TOPMOST);
    EXPECT_EQ((Frame()->GetExStyle() & WS_EX_TOPMOST) != 0, on);
    EXPECT_EQ(collab.setUp.Log().CallsOf("vSetIsTopWindow").at(0).values, std::vector<intptr_t>{on ? 1 : 0});
  }
  EXPECT_TRUE(Shown().empty());
}

// A quiet connect shows neither the busy dialog nor a message, and the link
// library waits 5 s for the base station meanwhile.
TEST_F(MainFrame, AQuietConnectHidesTheBusyDialogAndTheMessagesAndShortensTheTimeOut) {
  StartPlayer();
  Force(PANEL_STATE_IDLE);
  std::vector<int> duringConnect;  // the show flag, then the time-outs set so far
  windows.onRun = [&](int, int) {
    const int flag = nTlxPcMessageSetShowFlag(0);
    nTlxPcMessageSetShowFlag(flag);
    duringConnect.push_back(flag);
    for (const auto& call : bcf.CallsOf("tlxRavixMgr_SetTimeout")) duringConnect.push_back(call.ints.at(0));
  };
  Send(WM_TLXAPP_CONNECT, 1, 0);
  const std::vector<PanelCall> runs = windows.busy->Log().CallsOf("nRun");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].values, (std::vector<intptr_t>{2, 0})) << "a connect run, not shown";
  EXPECT_EQ(duringConnect, (std::vector<int>{0, 5}));
  std::vector<int> timeouts;
  for (const auto& call : bcf.CallsOf("tlxRavixMgr_SetTimeout")) timeouts.push_back(call.ints.at(0));
  EXPECT_EQ(timeouts, (std::vector<int>{5, 0}));
  const int after = nTlxPcMessageSetShowFlag(1);
  EXPECT_EQ(after, 1) << "messages show again";
  EXPECT_TRUE(Shown().empty()) << "the connection's failure was not shown";
  windows.onRun = nullptr;

  // The next connect is shown, and so is its failure (the first request
  // opens the connect dialog, the second connects).
  Force(PANEL_STATE_IDLE);
  Send(WM_TLXAPP_CONNECT);
  windows.busy->Log().Clear();
  Send(WM_TLXAPP_CONNECT);
  EXPECT_EQ(windows.busy->Log().CallsOf("nRun").at(0).values, (std::vector<intptr_t>{2, 100}));
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(bcf.CountCalls("tlxRavixMgr_SetTimeout"), 2);
}

// A panel call that fails shows the generic message with the panel's record
// and closes the player; a standby that fails closes it without a message.
TEST_F(MainFrame, APanelFailureShowsItsRecordAndClosesAndAStandbyFailureClosesQuietly) {
  StartPlayer();
  collab.setUp.Fail("bShowSetWindow", CTlxPcCmnErrInfo(4, 2, 777, 5, 0));
  Send(WM_TLXAPP_SETTING);
  ASSERT_TRUE(WaitForFrameGone()) << "the posted close ends the frame";
  ASSERT_EQ(Shown(), std::vector<UINT>{20942});
  EXPECT_EQ(presenter->shown()[0].style, 48u);
  EXPECT_EQ(presenter->shown()[0].record, "(4-2-777-5)");
  EXPECT_EQ(Saved().size(), 1u) << "the close saves the placement";

  // The power and session notices put the panel on standby; a connected
  // panel disconnects.
  app = std::make_unique<CTlxPcApplicationApp>();
  presenter = std::make_shared<tlx::messages::ScriptedPresenter>();
  tlx::messages::SetPresenter(presenter);
  StartPlayer();
  struct Notice {
    UINT message;
    WPARAM event;
    bool standby;
  } notices[] = {
      {WM_POWERBROADCAST, 0, true},  {WM_POWERBROADCAST, 1, true},   {WM_POWERBROADCAST, 4, true},
      {WM_POWERBROADCAST, 5, true},  {WM_POWERBROADCAST, 7, false},  {WM_POWERBROADCAST, 18, false},
      {WM_WTSSESSION_CHANGE, 2, true}, {WM_WTSSESSION_CHANGE, 7, true}, {WM_WTSSESSION_CHANGE, 8, false},
  };
  windows.busy->SetResult(3, 0);
  for (const Notice& n : notices) {
    Force(PANEL_STATE_TV_SHOWN);
    tlx::mfc::DeliverSessionEvent(n.message, n.event, 1);
    Settle();
    const std::vector<PanelCall> runs = windows.busy->Log().CallsOf("nRun");
    EXPECT_EQ(!runs.empty(), n.standby) << n.message << " " << n.event;
    if (!runs.empty()) {
      EXPECT_EQ(runs[0].values.at(0), 3) << "disconnected";
    }
  }
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(Shown().empty());

  Force(PANEL_STATE_TV_SHOWN);
  windows.busy->SetResult(3, 30);
  windows.busy->SetResult(5, 0);  // the close's end of the forced connection
  tlx::mfc::DeliverSessionEvent(WM_WTSSESSION_CHANGE, 7, 1);
  ASSERT_TRUE(WaitForFrameGone());
  EXPECT_TRUE(Shown().empty()) << "no message";
}

// The login manager's notices reach the panel's standby once each; the
// machine sleeps only once the standby has returned.
TEST_F(MainFrame, TheLoginManagersNoticesPutThePlayerOnStandby) {
  tlx::test::LoginBus bus;
  ASSERT_TRUE(bus.ready());
  StartPlayer();
  ASSERT_EQ(bus.manager().Locks().size(), 1u);
  windows.busy->SetResult(3, 0);
  std::vector<bool> heldDuringStandby;
  windows.onRun = [&](int, int) { heldDuringStandby.push_back(!tlx::test::LockReleased(bus.manager().Locks().back())); };
  const std::function<void()> notices[] = {[&] { bus.PrepareForSleep(true); }, [&] { bus.Lock(); },
                                           [&] { bus.ActiveChanged(false); }};
  for (const auto& notice : notices) {
    Force(PANEL_STATE_TV_SHOWN);
    notice();
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return windows.busy->Log().Count("nRun") > 0; }));
    Settle();
    EXPECT_EQ(windows.busy->Log().CallsOf("nRun").size(), 1u);
    EXPECT_EQ(windows.busy->Log().CallsOf("nRun")[0].values.at(0), 3) << "disconnected";
  }
  EXPECT_EQ(heldDuringStandby, (std::vector<bool>{true, false, false})) << "the lock is let go after the suspend";
  EXPECT_TRUE(tlx::test::LockReleased(bus.manager().Locks()[0]));
  EXPECT_TRUE(Shown().empty());
}

// A close that comes while a dialog runs modally inside one of the frame's
// handlers (here the standby's busy run) would free the frame under that
// handler: the dialog ends as a cancel ends it, the frame outlives the
// handler, and then closes once, saving its placement.
TEST_F(MainFrame, ACloseDuringAModalRunEndsTheDialogAndWaitsForTheHandlerThatRanIt) {
  StartPlayer();
  Force(PANEL_STATE_TV_SHOWN);
  windows.busy->SetResult(3, 0);
  windows.busy->SetResult(5, 0);  // the close's end of the forced connection
  INT_PTR ended = 0;
  bool frameAfterTheRun = false;
  windows.onRun = [&](int, int) {
    CTlxPcAppAboutDlg about;
    // A close that leaves the dialog running fails the test instead of
    // hanging it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&about] { about.EndDialog(IDOK); });
    bound.start(5000);
    Frame()->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    ended = about.DoModal();
    frameAfterTheRun = Frame() != nullptr;
  };
  tlx::mfc::DeliverSessionEvent(WM_WTSSESSION_CHANGE, 7, 1);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return ended != 0; }));
  windows.onRun = nullptr;
  EXPECT_EQ(ended, IDCANCEL);
  EXPECT_TRUE(frameAfterTheRun) << "the frame went while the dialog ran";
  ASSERT_TRUE(WaitForFrameGone());
  EXPECT_EQ(Saved().size(), 1u);
  EXPECT_TRUE(Shown().empty());
}

// Short of memory, the player says so and closes.
TEST_F(MainFrame, LowMemoryShowsItsMessageAndCloses) {
  StartPlayer();
  Frame()->PostMessage(WM_COMPACTING, 0, 0);
  ASSERT_TRUE(WaitForFrameGone());
  ASSERT_EQ(Shown(), std::vector<UINT>{20945});
  EXPECT_EQ(presenter->shown()[0].style, 48u);
  EXPECT_TRUE(presenter->shown()[0].record.isEmpty());
}

// Only the established connection counts, once; only a connection's end
// after it is heard, once.
TEST_F(MainFrame, TheConnectionNoticesFollowOnlyItsStartAndEnd) {
  StartPlayer();
  CopyDataRecorder subscriber;
  ASSERT_TRUE(Command("Notify:set=1", &subscriber));
  for (const WPARAM stage : {WPARAM{1}, WPARAM{4}}) Send(WM_TLXAPP_CONNECTED, stage);
  Send(WM_TLXAPP_DISCONNECTED);
  EXPECT_TRUE(subscriber.blocks.empty()) << "not connected yet";
  EXPECT_FALSE(Movie().bIsRefreshing());
  Send(WM_TLXAPP_CONNECTED, 8);
  Send(WM_TLXAPP_CONNECTED, 8);
  EXPECT_TRUE(Frame()->bIsConnected());
  EXPECT_TRUE(Movie().bIsRefreshing());
  Send(WM_TLXAPP_DISCONNECTED);
  Send(WM_TLXAPP_DISCONNECTED);
  EXPECT_FALSE(Movie().bIsRefreshing());
  EXPECT_EQ(subscriber.Texts(), (std::vector<std::string>{"Notify:type=Ravix,action=connected",
                                                          "Notify:type=Ravix,action=disconnected"}));
  EXPECT_EQ(subscriber.blocks[0].from, Frame()->m_hWnd);
}

// Alt+Space and the control bar open the system menu at the frame's corner;
// its choice is the frame's system command. Maximized the player fills the
// screen, its border beyond it, and the menu opens at the screen's corner.
TEST_F(MainFrame, TheSystemMenuOpensAtTheCornerAndMaximizesAndRestores) {
  StartPlayer();
  std::vector<std::vector<tlx::mfc::MenuItemView>> menus;
  std::vector<POINT> points;
  UINT choice = 0;
  tlx::mfc::SetPopupPresenter([&](const std::vector<tlx::mfc::MenuItemView>& items, POINT at) {
    menus.push_back(items);
    points.push_back(at);
    return choice;
  });
  const auto items = [&](size_t n) {
    std::vector<std::string> texts;
    for (const auto& item : menus.at(n)) {
      texts.push_back(item.text.toStdString() + (item.grayed ? "[g]" : "") + ":" + std::to_string(item.id));
    }
    return texts;
  };
  Frame()->MoveWindow(100, 50, 640, 480);
  Settle();
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU, ' '), 1) << "Alt+Space";
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(points[0].x, 102);
  EXPECT_EQ(points[0].y, 52);
  EXPECT_EQ(items(0), (std::vector<std::string>{"Restore[g]:61728", "Minimize:61472", "Maximize:61488",
                                                "Close:61536"}));

  // The window's top above the screen: the menu at the screen's top.
  Frame()->MoveWindow(100, -20, 640, 480);
  Settle();
  Send(WM_TLXAPP_SYSMENU);
  EXPECT_EQ(points.at(1).x, 102);
  EXPECT_EQ(points.at(1).y, 0);

  choice = SC_MAXIMIZE;
  Send(WM_TLXAPP_SYSMENU);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(Frame()->m_hWnd) != FALSE; }));
  Settle();
  const CRect screen = ScreenRect();
  EXPECT_EQ(WindowRect(Frame()), CRect(screen.left - 4, screen.top - 4, screen.right + 4, screen.bottom + 4));
  EXPECT_EQ(WindowRect(&Frame()->View()), screen) << "the view fills the screen, the border lies beyond it";

  choice = 0;
  Send(WM_TLXAPP_SYSMENU);
  EXPECT_EQ(points.at(3).x, 0);
  EXPECT_EQ(points.at(3).y, 0);
  EXPECT_EQ(items(3), (std::vector<std::string>{"Restore:61728", "Minimize:61472", "Maximize[g]:61488",
                                                "Close:61536"}));

  // Restored, the frame takes the ratio of its width again.
  choice = SC_RESTORE;
  Send(WM_TLXAPP_SYSMENU);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(Frame()->m_hWnd) == FALSE; }));
  Settle();
  const CRect restored = WindowRect(Frame());
  EXPECT_EQ(restored.Height(), restored.Width() * 3 / 4);
  EXPECT_EQ(WindowRect(&Frame()->View()), CRect(restored.left + 4, restored.top + 4, restored.right - 4,
                                                 restored.bottom - 4))
      << "the border is back";
}

// Help on the control with id 9 opens its topic; any other help request the
// support page (the address of string 20949).
TEST_F(MainFrame, HelpOpensTheControlsTopicOrTheSupportPage) {
  StartPlayer();
  static std::vector<DWORD_PTR> topics;
  topics.clear();
  const TlxPcCmnHelpPresenter previousHelp =
      TlxPcCmnSetHelpPresenter([](const WCHAR*, UINT, DWORD_PTR topic) { topics.push_back(topic); });
  std::vector<QUrl> opened;
  tlx::mfc::SetShellOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  for (const int control : {9, 3}) {
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, control, nullptr, 0, POINT{}};
    EXPECT_EQ(Send(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
  }
  EXPECT_EQ(topics, std::vector<DWORD_PTR>{10510});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].toString().endsWith("README.md")) << opened[0].toString().toStdString();
  tlx::mfc::SetShellOpener(nullptr);
  TlxPcCmnSetHelpPresenter(previousHelp);
  EXPECT_TRUE(Shown().empty());
}

// The wizard shows the picture in its own window and gives it back.
TEST_F(MainFrame, TheWizardBorrowsTheMovieWindow) {
  StartPlayer();
  CWnd page;
  page.CreateEx(0, nullptr, u"page", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300, nullptr, 0);
  Send(WM_TLXAPP_SETMOVIEPARENT, reinterpret_cast<WPARAM>(&page));
  EXPECT_EQ(Movie().GetParent(), &page);
  RECT preview{20, 30, 180, 150};
  Send(WM_TLXAPP_ENABLEMOVIE, FALSE);
  Send(WM_TLXAPP_MOVEMOVIE, reinterpret_cast<WPARAM>(&preview), SWP_SHOWWINDOW);
  CRect placed;
  Movie().GetWindowRect(&placed);
  page.ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(preview));
  EXPECT_TRUE(Movie().IsWindowVisible());
  Send(WM_TLXAPP_MOVEMOVIE, reinterpret_cast<WPARAM>(&preview), SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE);
  EXPECT_FALSE(Movie().IsWindowVisible());

  Send(WM_TLXAPP_SETMOVIEPARENT, 0);
  Send(WM_TLXAPP_MOVEMOVIE, 0, SWP_SHOWWINDOW);
  Send(WM_TLXAPP_ENABLEMOVIE, TRUE);
  EXPECT_EQ(Movie().GetParent(), &Frame()->View());
  EXPECT_TRUE(Movie().IsWindowVisible());
  CRect view;
  Frame()->View().GetWindowRect(&view);
  Movie().GetWindowRect(&placed);
  EXPECT_EQ(placed, view) << "the view's whole rectangle";
  page.DestroyWindow();
}

// The keys go to the panel's shortcuts first.
TEST_F(MainFrame, KeysGoToThePanelFirst) {
  StartPlayer();
  Force(PANEL_STATE_TV_SHOWN);
  const auto press = [&](Qt::Key key) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : Frame()->GetWidget();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    Settle();
  };
  press(Qt::Key_Right);
  EXPECT_EQ(collab.ravix.Log().CallsOf("bSetVolume").at(0).values, std::vector<intptr_t>{9000}) << "volume up";
  press(Qt::Key_Down);
  EXPECT_EQ(collab.ravix.Log().CallsOf("bSetSelectChannel").at(0).values.at(2), 103) << "the previous channel";
}

// Sizing keeps the picture's aspect, and the frame's tracking sizes follow
// the aspect and the screen.
TEST_F(MainFrame, SizingKeepsTheAspectWithinTheTrackingSizes) {
  StartPlayer();
  const CRect screen = ScreenRect();
  for (const int aspect : {0, 1}) {
    collab.setUp.Answers().Set("nGetAspect", aspect);
    RECT dragged{100, 50, 700, 350};
    Frame()->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_EQ(CRect(dragged), aspect == 0 ? CRect(100, 50, 500, 350) : CRect(100, 50, 633, 350)) << aspect;
    MINMAXINFO info{};
    Frame()->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.y, 233);
    EXPECT_EQ(info.ptMinTrackSize.x, aspect == 0 ? 310 : 414);
    EXPECT_EQ(info.ptMaxTrackSize.x, screen.Width());
    EXPECT_EQ(info.ptMaxTrackSize.y, aspect == 0 ? screen.Width() * 3 / 4 : screen.Width() * 9 / 16);
  }
  Send(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(Frame()->m_hWnd) != FALSE; }));
  MINMAXINFO info{};
  Frame()->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, screen.Width() + 12);
  EXPECT_EQ(info.ptMaxTrackSize.y, screen.Height() + 12);
}

// The panel's own windows over the picture, in place of their fakes.
class RealOverlays : public DrivenWindows {
 public:
  CTlxPcPanelChDispIf* pCreateChDisp() override { return display = new CTlxPcPanelChDispDlg; }
  CTlxPcPanelCtrlBarIf* pCreateCtrlBar() override { return bar = new CTlxPcPanelCtrlBarDlg; }
  CTlxPcPanelChannelIf* pCreateChannel() override { return panel = new CTlxPcPanelChannelDlg; }
  CTlxPcPanelChDispDlg* display = nullptr;
  CTlxPcPanelCtrlBarDlg* bar = nullptr;
  CTlxPcPanelChannelDlg* panel = nullptr;
};

class MaximizedPlayer : public MainFrame {
 protected:
  MaximizedPlayer() { table.pWindows = &overlays; }
  // The panel's end records into the factory: the frame goes first.
  ~MaximizedPlayer() override {
    if (CMainFrame* frame = Frame()) frame->DestroyWindow();
  }
  RealOverlays overlays;
};

using tlx::test::PictureMismatches;

// Maximized, the player covers the screen with its border beyond it; the
// panel's windows see it maximized and lie at their places over the picture.
TEST_F(MaximizedPlayer, ThePanelsWindowsLieOverTheFullScreenPicture) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Frame(), nullptr);
  Settle();
  ASSERT_NE(overlays.display, nullptr);
  Controller().vChangeState(PANEL_STATE_TV_SHOWN);
  Send(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(Frame()->m_hWnd) != FALSE; }));
  Settle();
  const CRect screen = ScreenRect();
  EXPECT_EQ(WindowRect(Frame()), CRect(screen.left - 4, screen.top - 4, screen.right + 4, screen.bottom + 4));

  // The panel hides its windows as the player goes full screen; pinned, and
  // shown as a move of the mouse shows them, they lie over the view.
  Controller().vChangeState(PANEL_STATE_TV_PINNED);
  overlays.display->vShow(TRUE);
  overlays.bar->vShow(TRUE);
  overlays.panel->vShow(TRUE);
  Send(WM_DISPLAYCHANGE);
  const CRect area = WindowRect(&Frame()->View());
  EXPECT_EQ(area, screen);
  EXPECT_EQ(WindowRect(overlays.display), CRect(area.left - 2, area.top - 2, area.right + 2, area.top + 32));
  EXPECT_EQ(WindowRect(overlays.bar), CRect(area.left - 2, area.bottom - 40, area.right + 2, area.bottom + 2));
  const CRect panel = WindowRect(overlays.panel);
  EXPECT_EQ(panel.right, area.right + 2);
  EXPECT_EQ(panel.Width(), 173);
  EXPECT_EQ(panel.top, area.top + area.Height() / 2 - panel.Height() / 2);
  for (CWnd* overlay : std::initializer_list<CWnd*>{overlays.display, overlays.bar, overlays.panel}) {
    EXPECT_TRUE(overlay->IsWindowVisible());
  }

  // The display's maximize button in its restore look; the bar without its
  // grip, as there is nothing to size.
  const QImage shot = overlays.display->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PictureMismatches(shot, 11345, QPoint(shot.width() - 54, 0)), 0);
  EXPECT_FALSE(overlays.bar->GetDlgItem(21566)->IsWindowVisible());

  // Restored, the maximize look and the grip come back.
  Send(WM_SYSCOMMAND, SC_RESTORE);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return IsZoomed(Frame()->m_hWnd) == FALSE; }));
  Settle();
  const QImage restored = overlays.display->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PictureMismatches(restored, 11305, QPoint(restored.width() - 54, 0)), 0);
  EXPECT_TRUE(overlays.bar->GetDlgItem(21566)->IsWindowVisible());
}

// Alt+Enter while the connect dialog shows, before a connection: the dialog
// stays open through full screen and back, placed each time over the bar
// where the bar now lies, and the bar keeps the dialog's button.
TEST_F(MaximizedPlayer, TheConnectDialogStaysOverTheBarThroughFullScreenAndBack) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Frame(), nullptr);
  Settle();
  ASSERT_NE(overlays.bar, nullptr);
  ASSERT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  if (!collab.wizard.bIsShowConnectDialog()) Send(WM_TLXAPP_CONNECT);
  ASSERT_TRUE(collab.wizard.bIsShowConnectDialog());
  ASSERT_TRUE(overlays.bar->GetDlgItem(11431)->IsWindowVisible());
  for (const UINT command : {SC_MAXIMIZE, SC_RESTORE}) {
    collab.wizard.Log().Clear();
    Send(WM_SYSCOMMAND, command);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return (IsZoomed(Frame()->m_hWnd) != FALSE) == (command == SC_MAXIMIZE); }));
    Settle();
    EXPECT_TRUE(collab.wizard.bIsShowConnectDialog()) << command;
    EXPECT_EQ(collab.wizard.Log().Count("bShowConnectDialog"), 0) << command;
    EXPECT_TRUE(overlays.bar->GetDlgItem(11431)->IsWindowVisible()) << command;
    const std::vector<PanelCall> moves = collab.wizard.Log().CallsOf("vMoveConnectDialog");
    ASSERT_FALSE(moves.empty()) << command;
    const CRect bar = WindowRect(overlays.bar);
    EXPECT_EQ(moves.back().values, (std::vector<intptr_t>{bar.left, bar.top, bar.right, bar.bottom})) << command;
  }
}

// The context menu's last item carries the framework's about command; the
// control bar owns the menu and leaves it to the application, which opens
// the about box.
TEST_F(MaximizedPlayer, TheControlBarsMenuOpensTheAboutBox) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Frame(), nullptr);
  Settle();
  ASSERT_NE(overlays.bar, nullptr);
  bool shown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = static_cast<CDialog*>(CWnd::FromHandle(FindWindowW(u"#32770", nullptr)));
    if (box == nullptr || box->GetDlgItem(kIdcAboutVersion) == nullptr) return;
    shown = true;
    poll.stop();
    box->EndDialog(IDOK);
  });
  poll.start(5);
  overlays.bar->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  poll.stop();
  EXPECT_TRUE(shown);
}

// Once the panel is gone, its messages are dropped and the records they
// carry freed (the leak check sees it).
TEST_F(MainFrame, WithoutAPanelItsMessagesAreDroppedWithTheirRecords) {
  StartPlayer();
  CTlxPcCmnErrInfo error;
  ASSERT_TRUE(CTlxPcPanelIf::bDelete(error));
  ASSERT_EQ(CTlxPcPanelIf::pGetInstance(), nullptr);
  Frame()->PostMessage(WM_TLXAPP_SETCHNUMBER, reinterpret_cast<WPARAM>(new CTlxPcCmnWmNotifySetChNumber), 0);
  Frame()->PostMessage(WM_TLXAPP_SETPICTURECTRL, reinterpret_cast<WPARAM>(new STLXPC_SETUP_PICTURE{}), 0);
  Frame()->PostMessage(WM_TLXAPP_SETBITRATE, reinterpret_cast<WPARAM>(new STLXPC_PANEL_BITRATE{}), 0);
  for (const UINT message :
       {WM_TLXAPP_CONTEXTMENU, WM_TLXAPP_CONNECT, WM_TLXAPP_DISCONNECT, WM_TLXAPP_SETCHINDEX, WM_TLXAPP_SETVOLUME,
        WM_TLXAPP_MUTE, WM_TLXAPP_MULTISOUND, WM_TLXAPP_SHOWREMOCON, WM_TLXAPP_BITRATE, WM_TLXAPP_SETTING,
        WM_TLXAPP_TOPMOST, WM_TLXAPP_REMOTEBUTTON, WM_TLXAPP_EXTENDTIMER, WM_TLXAPP_UPDATEREMOCON, WM_TLXAPP_REDRAW,
        WM_TLXAPP_PLAYFILE, WM_TLXAPP_CONNECTDIALOG}) {
    Frame()->PostMessage(message, 0, 0);
  }
  Frame()->PostMessage(WM_TLXAPP_CONNECT, 1, 0);
  tlx::mfc::DeliverSessionEvent(WM_WTSSESSION_CHANGE, 7, 1);
  mfc_test::PumpFor(50);
  EXPECT_NE(Frame(), nullptr);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(bcf.CountCalls("tlxRavixMgr_SetTimeout"), 0);
}

// Other programs' commands: refused until the start-up has posted the first
// connect, then carried out; a learned code of the capture they opened
// reaches the subscribers, and the frame frees its copy.
TEST_F(MainFrame, OtherProgramsCommandsAreTakenFromStartUpOn) {
  ASSERT_TRUE(app->InitInstance());
  ASSERT_NE(Frame(), nullptr);
  CopyDataRecorder program;
  EXPECT_FALSE(Command("Notify:set=1", &program)) << "before WM_TLXAPP_STARTUP";
  EXPECT_TRUE(Command("Notify:set=1", &program, 0x5022)) << "another identifier: taken and ignored";
  Settle();
  EXPECT_TRUE(Command("Notify:set=1", &program));
  EXPECT_TRUE(Command("Misc:get", &program));
  EXPECT_TRUE(Command("TV-VOLUME:get", &program));
  EXPECT_EQ(program.Texts(), (std::vector<std::string>{"Misc:version=2.1.0.0",
                                                       "TV-VOLUME:muting=0,volume=8800"}));
  program.blocks.clear();

  RcnCaptureSession capture(Frame()->m_hWnd, WM_TLXAPP_CAPTUREDATA);
  const unsigned char code[] = {0x00, 0x0A, 0xFF};
  capture.OnLearnEvent(0, code, 3);
  capture.OnLearnEvent(1, nullptr, 6);
  Settle();
  EXPECT_EQ(program.Texts(), (std::vector<std::string>{"CAPTURE:data=000AFF", "CAPTURE:error=6"}));
}

// Another program subscribes with the copy-data client and hears the
// connection; a query from it gets its reply before the result.
TEST_F(MainFrame, TheCopyDataClientSteersThePlayerAndFollowsItsNotices) {
  StartPlayer();
  const std::string title = Frame()->GetWindowTextString().qstring().toStdString();
  const auto line = &MainFrame::ReadLine;
  tlx::test::ChildProcess follower("tlx_copydata_send", {"--follow", "--title", title, "Notify:set=1"});
  ASSERT_TRUE(follower.started());
  EXPECT_EQ(line(follower), "result 1");

  tlx::test::ChildProcess query("tlx_copydata_send", {"--title", title, "Ravix:get"});
  EXPECT_EQ(line(query), "Ravix:connection=0");
  EXPECT_EQ(line(query), "result 1");

  Force(PANEL_STATE_TV_SHOWN);
  Send(WM_TLXAPP_CONNECTED, 8);
  EXPECT_EQ(line(follower), "Notify:type=Ravix,action=connected");
  Send(WM_TLXAPP_DISCONNECTED);
  EXPECT_EQ(line(follower), "Notify:type=Ravix,action=disconnected");
  follower.Kill();
  follower.Wait();
}

// Another program's connect while a local file plays, and its disconnect
// while the picture restarts, are refused by the panel in that state: the
// program hears "Ravix:error=1" and the player goes on as it was, with no
// message. The same request of the player's own windows still ends it.
TEST_F(MainFrame, ARequestOfAnotherProgramThatThePanelRefusesEndsNothing) {
  StartPlayer();
  const std::string title = Frame()->GetWindowTextString().qstring().toStdString();
  collab.setUp.SetMediaFileName(u"/media/clip.mp4");
  Send(WM_TLXAPP_PLAYFILE);
  ASSERT_EQ(Controller().nGetState(), PANEL_STATE_FILEPLAY) << "a local file plays";
  const std::pair<int, const char*> requests[] = {{PANEL_STATE_FILEPLAY, "Ravix:connect"},
                                                  {PANEL_STATE_RESTARTING, "Ravix:disconnect"}};
  for (const auto& [state, command] : requests) {
    SCOPED_TRACE(command);
    if (Controller().nGetState() != state) Force(state);
    ClearLogs();
    tlx::test::ChildProcess program("tlx_copydata_send", {"--follow", "--title", title, command});
    ASSERT_TRUE(program.started());
    // The reply comes as the request is handled, after the command was
    // taken: it may be printed before the command's result or after it.
    std::vector<std::string> lines{ReadLine(program), ReadLine(program)};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Ravix:error=1", "result 1"}));
    program.Kill();
    program.Wait();
    Settle();
    ASSERT_NE(Frame(), nullptr) << "the player goes on";
    EXPECT_EQ(Controller().nGetState(), state);
    EXPECT_TRUE(Shown().empty());
    for (PanelCallLog* log : Logs()) EXPECT_TRUE(log->Names().empty()) << log->Names().front();
  }

  Force(PANEL_STATE_FILEPLAY);
  Send(WM_TLXAPP_CONNECT);
  ASSERT_TRUE(WaitForFrameGone());
  EXPECT_EQ(Shown(), std::vector<UINT>{20942});
}

}  // namespace
}  // namespace app_test
