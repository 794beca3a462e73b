// The wizard interface with the real settings interface, a recording connect
// dialog and a recording main window, offscreen: the start-up decision as
// the main window and the stored media file see it, a connect dialog that
// cannot be made, closing and placing the dialog, the whole wizard over its
// 25 pages of the map, and the panel's notices from another thread.
#include <QTest>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/keys.h"
#include "wizard/connect_dlg_port.h"
#include "wizard/page_creators.h"
#include "wizard/page_graph.h"
#include "wizard/wizard_ids.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

// What the interface did to the connect dialogs the recording creator made.
struct DialogLog {
  int made = 0;
  int stopped = 0;
  int rows = 3;
  bool fail = false;
};

class RecordingConnectDlg : public CTlxPcWzdConnectDlgPort {
 public:
  explicit RecordingConnectDlg(DialogLog& log) : log_(log) {
    window_.CreateEx(0, nullptr, u"connect", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
  }
  CWnd* pGetWnd() override { return &window_; }
  int nGetListCount() override { return log_.rows; }
  void vStopDiscovery() override { ++log_.stopped; }

 private:
  DialogLog& log_;
  CWnd window_;
};

class WizardInterface : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    previousCreator_ = TlxPcWzdSetConnectDlgCreator([this]() -> std::unique_ptr<CTlxPcWzdConnectDlgPort> {
      if (dialogs_.fail) return nullptr;
      ++dialogs_.made;
      return std::make_unique<RecordingConnectDlg>(dialogs_);
    });
  }
  void TearDown() override {
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    TlxPcWzdSetConnectDlgCreator(previousCreator_);
    for (const SWzdPageRow& row : TlxPcWzdPageTable()) TlxPcWzdSetPageCreator(row.nPageId, nullptr);
    WizardTest::TearDown();
  }

  void HoldControl() {
    static const tlx::mfc::HeldModifiers control{false, true, false};
    tlx::mfc::SetHeldModifiersOverride(&control);
  }
  void SetHistory(int count) {
    CTlxPcSetupConnectInfo* history = setUp_->pGetDataMng()->GetConnInfo();
    for (int i = 0; i < count; ++i) {
      CONNECTHISTORY_ENTRY entry;
      entry.strIpAddr.Format(u"192.0.2.%d", i + 1);
      entry.strPortNum = u"5021";
      BASESETINFO record;
      record.strIpAddr = entry.strIpAddr;
      record.strPortNum = entry.strPortNum;
      history->bAddHistory(entry, record);
    }
  }
  void SetAutoConnect(bool on) { setUp_->pGetDataMng()->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAutoConnect = on; }
  std::string StoredFileName() {
    CString name;
    EXPECT_TRUE(setUp_->bGetMediaFileName(name));
    return name.ToUtf8();
  }
  // Every page of the map made as a test page that logs its life.
  void LogPages() {
    for (const SWzdPageRow& row : TlxPcWzdPageTable()) {
      TlxPcWzdSetPageCreator(row.nPageId, [this](const SWzdPageRow& r) -> std::unique_ptr<CTlxPcWzdAbsPageDlg> {
        auto page = std::make_unique<TestPage>(r);
        pages_[r.nPageId] = page.get();
        return page;
      });
    }
  }
  // The running frame, found through its first page.
  CTlxPcWzdFrameDlg* RunningFrame() {
    const auto first = pages_.find(WZD_PAGE_01);
    return first == pages_.end() ? nullptr : first->second->pGetFrame();
  }

  DialogLog dialogs_;
  std::map<UINT, TestPage*> pages_;
  const RECT anchor_{100, 700, 200, 740};

 private:
  TlxPcWzdConnectDlgCreator previousCreator_;
};

TEST_F(WizardInterface, OneInstance) {
  EXPECT_EQ(CTlxPcWizardIF::pCreate(), wizard_);
  EXPECT_EQ(CTlxPcWizardIF::pGetInstance(), wizard_);
  EXPECT_EQ(CTlxPcWizardIF::m_pSelf, wizard_);
  EXPECT_TRUE(CTlxPcWizardIF::bDelete());
  EXPECT_EQ(CTlxPcWizardIF::pGetInstance(), nullptr);
  EXPECT_TRUE(CTlxPcWizardIF::bDelete());
  wizard_ = CTlxPcWizardIF::pCreate();
  EXPECT_EQ(wizard_->pGetDataMng(), setUp_->pGetDataMng());
  EXPECT_EQ(wizard_->nGetLastErrorCode(), 0);
  // The error record it remembers, handed out with its reserve cleared.
  CTlxPcCmnErrInfo out(9, 9, 9, 9, 9);
  wizard_->vGetLastErrorInfo(out);
  EXPECT_EQ(out.nGetErrId(), 9) << "nothing remembered: left as it is";
  CTlxPcCmnErrInfo failure(4, 1, 573, 1, 7);
  wizard_->pSetLastErrorInfo(&failure);
  wizard_->vGetLastErrorInfo(out);
  EXPECT_EQ(std::vector<int>({out.nGetProId(), out.nGetClassId(), out.nGetLine(), out.nGetErrId(), out.nGetReserve()}),
            std::vector<int>({4, 1, 573, 1, 0}));
}

TEST_F(WizardInterface, AStoredFilePlaysWhenControlIsHeld) {
  setUp_->bSetMediaFileName(u"/home/user/movie.mp4");
  HoldControl();
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_PLAYFILE));
  EXPECT_EQ(StoredFileName(), "/home/user/movie.mp4");
  ASSERT_NE(wizard_->pGetConnectDlgHWnd(), nullptr);
  EXPECT_FALSE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
  EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_)) << "a dialog exists";
  EXPECT_EQ(dialogs_.made, 1);
}

TEST_F(WizardInterface, AutomaticConnectionConnectsAtOnceAndClearsTheFile) {
  setUp_->bSetMediaFileName(u"/home/user/movie.mp4");
  SetHistory(2);
  SetAutoConnect(true);
  // The file plays only when Control is held; automatic connection alone
  // plays it too.
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_PLAYFILE));
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));
  main_->Clear();
  setUp_->bSetMediaFileName(u"");
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  EXPECT_EQ(StoredFileName(), "");
  EXPECT_FALSE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
}

TEST_F(WizardInterface, WithAHistoryTheDialogShowsAboveItsAnchor) {
  setUp_->bSetMediaFileName(u"/home/user/movie.mp4");
  SetHistory(2);
  dialogs_.rows = 2;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const RECT anchor{100, screenHeight - 100, 200, screenHeight - 60};
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor));
  EXPECT_EQ(StoredFileName(), "") << "not played: cleared";
  CWnd* dialog = wizard_->pGetConnectDlgHWnd();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_TRUE(wizard_->bIsShowWizard() == FALSE);
  // Above the anchor: two rows of 32 and the 36 below them.
  CPoint top(anchor.left, anchor.top);
  main_->ScreenToClient(&top);
  ASSERT_GT(top.y, 70 + 64);
  CRect placed;
  dialog->GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(99, anchor.top - 100, 99 + 289, anchor.top));
  // Moved again with the last anchor after the list grew.
  dialogs_.rows = 3;
  wizard_->vMoveConnectDialog(nullptr);
  dialog->GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(99, anchor.top - 132, 99 + 289, anchor.top));
  // Over a full-screen player's bar, which reaches past the screen's edges,
  // the dialog lies wholly on the screen.
  const RECT fullScreenBar{-2, screenHeight - 40, screenWidth + 2, screenHeight + 2};
  wizard_->vMoveConnectDialog(&fullScreenBar);
  dialog->GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(0, screenHeight - 40 - 132, 289, screenHeight - 40));
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  // Closing destroys it; closing without one is fine.
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));
  EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), nullptr);
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));
  EXPECT_TRUE(wizard_->bShowConnectDialog(3, nullptr)) << "another mode does nothing";
}

// A first run: no history, no file. The dialog shows and the wizard runs
// over it; cancelled, the same dialog shows again.
TEST_F(WizardInterface, AFirstRunShowsTheDialogAndRunsTheWizard) {
  LogPages();
  boxes_->Answer(IDYES);
  RunWith([this] { return RunningFrame(); }, [this] { return wizard_->bShowConnectDialog(5, &anchor_); },
          [this](CTlxPcWzdFrameDlg& frame) {
            EXPECT_TRUE(wizard_->bIsShowWizard());
            EXPECT_EQ(dialogs_.stopped, 1);
            Click(frame, IDC_WZD_CANCEL);
          });
  EXPECT_FALSE(wizard_->bIsShowWizard());
  ASSERT_NE(wizard_->pGetConnectDlgHWnd(), nullptr);
  EXPECT_TRUE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible()) << "shown again";
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_REDRAW).size(), 1u);
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).empty());
}

// The dialog's wizard button: afterwards, connected, the main window is
// asked to close the dialog; not connected with a history, to open it again.
TEST_F(WizardInterface, AfterTheWizardTheMainWindowTakesOver) {
  LogPages();
  SetHistory(1);
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected);
    ASSERT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
    ASSERT_TRUE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
    main_->Clear();
    pages_.clear();
    boxes_->Answer(IDYES);
    RunWith([this] { return RunningFrame(); }, [this] { return wizard_->bLaunchWizard(); },
            [&](CTlxPcWzdFrameDlg& frame) {
              if (connected) wizard_->vNotifyConnected();
              Click(frame, IDC_WZD_CANCEL);
            });
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECTDIALOG));
    const auto posted = main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, connected ? 0u : 5u);
    EXPECT_FALSE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
    wizard_->vNotifyDisconnected();
    wizard_->bShowConnectDialog(0, nullptr);
  }
  EXPECT_EQ(dialogs_.stopped, 2);
}

TEST_F(WizardInterface, ADialogThatCannotBeMadeShowsNothingAndMayBeTriedAgain) {
  dialogs_.fail = true;
  SetHistory(2);
  EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), nullptr);
  EXPECT_FALSE(wizard_->bIsShowWizard());
  // The decision still runs: with automatic connection it connects, and the
  // call reports the failure.
  SetAutoConnect(true);
  EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
  SetAutoConnect(false);
  dialogs_.fail = false;
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  ASSERT_NE(wizard_->pGetConnectDlgHWnd(), nullptr);
  EXPECT_TRUE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
  // Without any creator the dialog cannot be made either.
  wizard_->bShowConnectDialog(0, nullptr);
  TlxPcWzdSetConnectDlgCreator(nullptr);
  EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_));
}

// The whole wizard over the 25 pages of the map: made in the map's order,
// Next follows the map, Cancel answered No stays and Yes ends the run, and
// the pages go in reverse order of their making.
TEST_F(WizardInterface, TheWholeWizardRunsOverThePagesOfTheMap) {
  LogPages();
  main_->MoveWindow(100, 100, 1024, 768);
  boxes_->Answer(IDNO);
  boxes_->Answer(IDYES);
  std::vector<int> visited;
  RunWith([this] { return RunningFrame(); }, [this] { return wizard_->bShowWizard(nullptr); },
          [&](CTlxPcWzdFrameDlg& frame) {
            CRect main;
            main_->GetWindowRect(&main);
            EXPECT_EQ(main, CRect(212, 184, 1012, 784)) << "800 x 600 around its old centre";
            CRect placed;
            frame.GetWindowRect(&placed);
            EXPECT_EQ(placed, main) << "the frame over it";
            visited.push_back(Current(frame));
            for (int i = 0; i < 3; ++i) {
              Click(frame, IDC_WZD_NEXT);
              visited.push_back(Current(frame));
            }
            Click(frame, IDC_WZD_BACK);
            visited.push_back(Current(frame));
            Click(frame, IDC_WZD_CANCEL);
            visited.push_back(Current(frame));
            Click(frame, IDC_WZD_CANCEL);
          });
  EXPECT_EQ(visited, (std::vector<int>{WZD_PAGE_01, WZD_PAGE_02, WZD_PAGE_03, WZD_PAGE_04, WZD_PAGE_03,
                                       WZD_PAGE_03}));
  std::vector<std::string> made;
  std::vector<std::string> deleted;
  for (const std::string& entry : PageLog()) {
    if (entry.starts_with("make ")) made.push_back(entry.substr(5));
    if (entry.starts_with("delete ")) deleted.push_back(entry.substr(7));
  }
  std::vector<std::string> order;
  for (const SWzdPageRow& row : TlxPcWzdPageTable()) order.push_back(std::to_string(row.nPageId));
  EXPECT_EQ(made, order);
  std::reverse(order.begin(), order.end());
  EXPECT_EQ(deleted, order);
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_REDRAW).size(), 1u);
}

// The panel's notices from its controller thread: the flag at once, the
// page on screen told on the user-interface thread, in order; notices that
// find no wizard are dropped.
class NoticedPage : public TestPage {
 public:
  using TestPage::TestPage;
  void vNotifyConnected() override { notices.push_back("connected"); }
  void vNotifyAutoDisconnected() override { notices.push_back("auto-disconnected"); }
  std::vector<std::string> notices;
};

TEST_F(WizardInterface, NoticesWithoutAWizardChangeTheFlagOnly) {
  std::thread([this] { wizard_->vNotifyConnected(); }).join();
  EXPECT_TRUE(wizard_->bIsConnecting());
  std::thread([this] { wizard_->vNotifyAutoDisconnected(); }).join();
  EXPECT_TRUE(wizard_->bIsConnecting()) << "the automatic disconnection leaves the flag";
  std::thread([this] { wizard_->vNotifyDisconnected(); }).join();
  EXPECT_FALSE(wizard_->bIsConnecting());
  wizard_->vNotifyAutoDisconnected();
  EXPECT_FALSE(wizard_->bIsConnecting());
  mfc_test::PumpFor(20);
}

TEST_F(WizardInterface, NoticesReachTheWizardsPageOnScreen) {
  std::map<UINT, NoticedPage*> noticed;
  for (const SWzdPageRow& row : TlxPcWzdPageTable()) {
    TlxPcWzdSetPageCreator(row.nPageId, [&noticed](const SWzdPageRow& r) -> std::unique_ptr<CTlxPcWzdAbsPageDlg> {
      auto page = std::make_unique<NoticedPage>(r);
      noticed[r.nPageId] = page.get();
      return page;
    });
  }
  std::vector<std::string> seen;
  RunWith([&] { return noticed.count(WZD_PAGE_01) != 0 ? noticed[WZD_PAGE_01]->pGetFrame() : nullptr; },
          [this] { return wizard_->bShowWizard(nullptr); },
          [&](CTlxPcWzdFrameDlg& frame) {
            NoticedPage& page = *noticed[WZD_PAGE_01];
            std::thread([this] {
              wizard_->vNotifyConnected();
              wizard_->vNotifyAutoDisconnected();
              wizard_->vNotifyConnected();
            }).join();
            EXPECT_TRUE(wizard_->bIsConnecting()) << "set at once";
            EXPECT_TRUE(mfc_test::PumpUntil([&] { return page.notices.size() == 3; }));
            // On this thread they are delivered at once.
            wizard_->vNotifyAutoDisconnected();
            EXPECT_EQ(page.notices.size(), 4u);
            seen = page.notices;
            frame.bFinishWizard();
          });
  EXPECT_EQ(seen, (std::vector<std::string>{"connected", "auto-disconnected", "connected", "auto-disconnected"}));
  // A notice still on its way when the wizard has gone is dropped.
  std::thread([this] { wizard_->vNotifyConnected(); }).join();
  mfc_test::PumpFor(20);
}

}  // namespace
}  // namespace wizard_test
