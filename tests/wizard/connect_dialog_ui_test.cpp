// The connect dialog as the wizard interface makes it, offscreen, with the
// real settings interface over the test process's registry, the link
// library's stand-in, scripted message boxes and a recording main window:
// the start-up decision end to end, Enter and Ctrl+Enter, Escape, the
// properties dialog's results, the wizard button, dropped files, the
// layout, and the interface's rules about the dialog.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <map>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "wizard/connect_dialog.h"
#include "wizard/page_creators.h"
#include "wizard/wizard_ids.h"
#include "wizard_dialogs.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

class ConnectDialog : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ClearStoredState(setUp_);
  }
  void TearDown() override {
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    for (const SWzdPageRow& row : TlxPcWzdPageTable()) TlxPcWzdSetPageCreator(row.nPageId, nullptr);
    WizardTest::TearDown();
  }

  void HoldControl() {
    static const tlx::mfc::HeldModifiers control{false, true, false};
    tlx::mfc::SetHeldModifiersOverride(&control);
  }
  std::string StoredFileName() {
    CString name;
    EXPECT_TRUE(setUp_->bGetMediaFileName(name));
    return name.ToUtf8();
  }
  // Opens the dialog above the anchor; null when it did not show.
  CTlxPcPnlConnectDlg* Open() {
    EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
    return dynamic_cast<CTlxPcPnlConnectDlg*>(wizard_->pGetConnectDlgHWnd());
  }
  // Whether the list's discovery is running: its collector is attached.
  bool Discovering() const {
    for (unsigned mask : link_.AttachedMasks()) {
      if (mask == EVENT_ID_DISCOVERY) return true;
    }
    return false;
  }
  void Type(CWnd& window, Qt::Key key) {
    window.GetWidget()->activateWindow();
    mfc_test::PumpUntil([&] { return window.GetWidget()->isActiveWindow(); }, 2000);
    WizardTest::Type(window, key);
    mfc_test::PumpFor(20);
  }
  // Every page of the map made as a test page, so the running frame is found
  // through the first one.
  void WatchPages() {
    for (const SWzdPageRow& row : TlxPcWzdPageTable()) {
      TlxPcWzdSetPageCreator(row.nPageId, [this](const SWzdPageRow& r) -> std::unique_ptr<CTlxPcWzdAbsPageDlg> {
        auto page = std::make_unique<TestPage>(r);
        pages_[r.nPageId] = page.get();
        return page;
      });
    }
  }
  CTlxPcWzdFrameDlg* RunningFrame() {
    const auto first = pages_.find(WZD_PAGE_01);
    return first == pages_.end() ? nullptr : first->second->pGetFrame();
  }

  std::map<UINT, TestPage*> pages_;
  const RECT anchor_{100, 700, 200, 740};
};

// --- The start-up decision, end to end ---

TEST_F(ConnectDialog, StartUpPlaysTheFileConnectsOrShowsTheDialog) {
  // A stored file and Control held: it plays and stays stored.
  setUp_->bSetMediaFileName(u"/media/clip.mp4");
  HoldControl();
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_PLAYFILE));
  EXPECT_EQ(StoredFileName(), "/media/clip.mp4");
  EXPECT_FALSE(wizard_->pGetConnectDlgHWnd()->IsWindowVisible());
  EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_)) << "one dialog at a time";
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr)) << "closing without a dialog";

  // No file, a history and Control held: it connects.
  ASSERT_TRUE(setUp_->bSetMediaFileName(u""));
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  main_->Clear();
  EXPECT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
  EXPECT_EQ(StoredFileName(), "");
  EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));

  // A file without Control: the dialog shows with the history's row and
  // the file is cleared.
  ASSERT_TRUE(setUp_->bSetMediaFileName(u"/media/clip.mp4"));
  tlx::mfc::SetHeldModifiersOverride(nullptr);
  main_->Clear();
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->nGetListCount(), 1);
  EXPECT_TRUE(wizard_->bIsShowConnectDialog());
  EXPECT_TRUE(Discovering());
  EXPECT_EQ(StoredFileName(), "");
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  // Deleting the interface with the dialog open takes the dialog down.
  EXPECT_TRUE(CTlxPcWizardIF::bDelete());
  wizard_ = nullptr;
  EXPECT_FALSE(Discovering());
}

TEST_F(ConnectDialog, AFirstRunShowsTheDialogAgainAfterAnUnconnectedWizard) {
  WatchPages();
  boxes_->Answer(IDYES);
  CTlxPcPnlConnectDlg* shownOver = nullptr;
  RunWith([this] { return RunningFrame(); }, [this] { return wizard_->bShowConnectDialog(5, &anchor_); },
          [&](CTlxPcWzdFrameDlg& frame) {
            shownOver = dynamic_cast<CTlxPcPnlConnectDlg*>(wizard_->pGetConnectDlgHWnd());
            Click(frame, IDC_WZD_CANCEL);
          });
  ASSERT_NE(shownOver, nullptr);
  EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), shownOver) << "the same dialog";
  EXPECT_TRUE(shownOver->IsWindowVisible());
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).empty());
}

// --- Keys ---

TEST_F(ConnectDialog, EnterConnectsAndControlEnterOpensTheProperties) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"},
                      {u"B", u"192.0.2.2", u"5021", u"HX-Z11", u"Bedroom"}});
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CTlxPcWzdBaseListBox* list = dialog->pGetList();

  // A selected row is connected to: it becomes the history's first.
  list->SetCurSel(1);
  Type(*dialog, Qt::Key_Return);
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
  EXPECT_FALSE(Discovering());
  CONNECTHISTORY_ENTRY first;
  ASSERT_TRUE(setUp_->pGetDataMng()->GetConnInfo()->bGetHistory(0, first, nullptr));
  EXPECT_EQ(first.strBaseId.ToUtf8(), "B");

  // Rows without a selection: the current settings are connected to.
  main_->Clear();
  list->SetCurSel(-1);
  Type(*dialog, Qt::Key_Return);
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT));
  ASSERT_TRUE(setUp_->pGetDataMng()->GetConnInfo()->bGetHistory(0, first, nullptr));
  EXPECT_EQ(first.strBaseId.ToUtf8(), "B");

  // Ctrl+Enter without a selection stops the discovery and does nothing else.
  main_->Clear();
  list->vStartRefresh();
  ASSERT_TRUE(Discovering());
  HoldControl();
  Type(*dialog, Qt::Key_Return);
  mfc_test::PumpFor(50);
  EXPECT_FALSE(Discovering());
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());

  // Escape: the main window closes the dialog.
  tlx::mfc::SetHeldModifiersOverride(nullptr);
  Type(*dialog, Qt::Key_Escape);
  EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECTDIALOG));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).front().wParam, 0u);
}

TEST_F(ConnectDialog, EnterOnAnEmptyListOnlyStopsTheDiscovery) {
  // An empty history runs the wizard over the dialog; cancel it first.
  WatchPages();
  boxes_->Answer(IDYES);
  RunWith([this] { return RunningFrame(); }, [this] { return wizard_->bShowConnectDialog(5, &anchor_); },
          [&](CTlxPcWzdFrameDlg& frame) { Click(frame, IDC_WZD_CANCEL); });
  auto* dialog = dynamic_cast<CTlxPcPnlConnectDlg*>(wizard_->pGetConnectDlgHWnd());
  ASSERT_NE(dialog, nullptr);
  main_->Clear();
  Type(*dialog, Qt::Key_Return);
  mfc_test::PumpFor(50);
  EXPECT_FALSE(Discovering());
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
}

// --- The properties ---

TEST_F(ConnectDialog, PropertiesForgetAndOk) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"},
                      {u"B", u"192.0.2.2", u"5021", u"HX-Z11", u"Bedroom"}});
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CTlxPcWzdBaseListBox* list = dialog->pGetList();
  CRect before;
  dialog->GetWindowRect(&before);

  // Forget, answered Yes: A leaves the history and, as it never answered
  // discovery, the list; the dialog is placed again for one row.
  list->SetCurSel(0);
  boxes_->Answer(IDYES);
  RunModal([&] { dialog->PostMessage(WM_TLXCONNDLG_PROPERTY, 0, 0); }, [&](CWnd& properties) {
    ClickItem(properties, IDC_PROPERTY_FORGET);
  });
  EXPECT_EQ(boxes_->shown().back().id, IDS_WZD_FORGET_QUESTION);
  EXPECT_EQ(dialog->nGetListCount(), 1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"B|192.0.2.2|5021"}));
  EXPECT_TRUE(dialog->IsWindowVisible());
  CRect after;
  dialog->GetWindowRect(&after);
  EXPECT_EQ(after.Height(), before.Height() - 32);
  EXPECT_TRUE(Discovering());

  // OK with a new nickname: written back and the connection prepared, but
  // nothing posted.
  main_->Clear();
  list->SetCurSel(0);
  RunModal([&] { dialog->PostMessage(WM_TLXCONNDLG_PROPERTY, 0, 0); }, [&](CWnd& properties) {
    properties.GetDlgItem(IDC_PROPERTY_NICKNAME)->SetWindowText(u"Guest room");
    ClickItem(properties, IDOK);
  });
  EXPECT_EQ(BaseListModel::strRowText(list->Model().pGetRow(0)->record).ToUtf8(), "Guest room");
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO stored;
  ASSERT_TRUE(setUp_->pGetDataMng()->GetConnInfo()->bGetHistory(0, entry, &stored));
  EXPECT_EQ(stored.strNickName.ToUtf8(), "Guest room");
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_TRUE(Discovering());
}

// --- The wizard button ---

TEST_F(ConnectDialog, TheWizardButtonsThreeOutcomes) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  WatchPages();
  const auto runWizard = [&](const std::function<void()>& inside) {
    pages_.clear();
    boxes_->Answer(IDYES);
    RunWith([this] { return RunningFrame(); },
            [&] {
              ClickItem(*dialog, IDC_CONNDLG_WIZARD);
              return INT_PTR{0};
            },
            [&](CTlxPcWzdFrameDlg& frame) {
              EXPECT_FALSE(Discovering());
              inside();
              Click(frame, IDC_WZD_CANCEL);
            });
  };

  // Left connected: the main window closes the dialog.
  runWizard([&] { wizard_->vNotifyConnected(); });
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECTDIALOG));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).back().wParam, 0u);
  EXPECT_FALSE(dialog->IsWindowVisible());

  // Not connected, with a history: the main window opens the dialog again.
  wizard_->vNotifyDisconnected();
  dialog->ShowWindow(SW_SHOW);
  main_->Clear();
  runWizard([] {});
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECTDIALOG));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).back().wParam, 5u);

  // Not connected and the history emptied meanwhile: the dialog shows again.
  dialog->ShowWindow(SW_SHOW);
  main_->Clear();
  runWizard([&] {
    setUp_->pGetDataMng()->GetConnInfo()->vRemoveHistory(0);
  });
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).empty());
  EXPECT_TRUE(dialog->IsWindowVisible());
}

// --- Closed while it runs a child ---

// The two ways the connect dialog is closed under a modal child it runs: the
// main frame closes it when it hears that the dialog is done, and the panel
// closes it when the user asks to connect (as its quality and settings
// windows do). The test's main window does what each does.
struct Closer {
  const char* name;
  UINT message;  // what the main window hears
};
constexpr Closer kClosers[] = {
    {"the main frame's message", WM_TLXAPP_CONNECTDIALOG},
    {"the panel's connect request", WM_TLXAPP_CONNECT},
};

class ClosedUnderAChild : public ConnectDialog {
 protected:
  void SetUp() override {
    ConnectDialog::SetUp();
    main_->handle = [this](UINT message, WPARAM wParam) {
      if (message == WM_TLXAPP_CONNECTDIALOG && wParam == 0) wizard_->bShowConnectDialog(0, nullptr);
      if (message == WM_TLXAPP_CONNECT && wizard_->bIsShowConnectDialog()) wizard_->bShowConnectDialog(0, nullptr);
    };
  }
  void TearDown() override {
    main_->handle = nullptr;
    ConnectDialog::TearDown();
  }
};

TEST_F(ClosedUnderAChild, ThePropertiesEndAsCancelled) {
  for (const Closer& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
    CTlxPcPnlConnectDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->pGetList()->SetCurSel(0);
    main_->Clear();
    // A properties dialog left running is ended after a while, so that the
    // test goes on to fail.
    QTimer stuck;
    stuck.setSingleShot(true);
    RunModal([&] { dialog->PostMessage(WM_TLXCONNDLG_PROPERTY, 0, 0); }, [&](CWnd& properties) {
      properties.GetDlgItem(IDC_PROPERTY_NICKNAME)->SetWindowText(u"Guest room");
      auto* running = dynamic_cast<CDialog*>(&properties);
      QObject::connect(&stuck, &QTimer::timeout, [running] {
        ADD_FAILURE() << "the properties dialog still runs";
        running->EndDialog(IDOK);
      });
      stuck.start(3000);
      main_->PostMessage(closer.message, 0, 0);
    });
    stuck.stop();
    mfc_test::PumpFor(20);
    EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), nullptr);
    EXPECT_FALSE(wizard_->bIsShowConnectDialog());
    EXPECT_FALSE(Discovering());
    // Cancelled: the record is as it was and nothing connects.
    CONNECTHISTORY_ENTRY entry;
    BASESETINFO stored;
    ASSERT_TRUE(setUp_->pGetDataMng()->GetConnInfo()->bGetHistory(0, entry, &stored));
    EXPECT_EQ(stored.strNickName.ToUtf8(), "Living room");
    EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONNECT).size(), closer.message == WM_TLXAPP_CONNECT ? 1u : 0u);
  }
}

TEST_F(ClosedUnderAChild, TheWizardEndsAsCancelled) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  WatchPages();
  for (const Closer& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    CTlxPcPnlConnectDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    pages_.clear();
    main_->Clear();
    RunWith([this] { return RunningFrame(); },
            [&] {
              ClickItem(*dialog, IDC_CONNDLG_WIZARD);
              return INT_PTR{0};
            },
            [&](CTlxPcWzdFrameDlg&) { main_->PostMessage(closer.message, 0, 0); });
    mfc_test::PumpFor(20);
    EXPECT_FALSE(wizard_->bIsShowWizard());
    EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), nullptr);
    EXPECT_FALSE(wizard_->bIsShowConnectDialog());
    // Ended as a finished wizard is, and nothing asks for the dialog again.
    EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_UPDATEREMOCON).size(), 1u);
    EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONNECTDIALOG).size(), closer.message == WM_TLXAPP_CONNECTDIALOG ? 1u : 0u);
  }
}

// --- Dropped files ---

TEST_F(ConnectDialog, ADroppedFileIsStoredWholeAndPlays) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  const QString longPath = "/media/" + QString(1100, QChar('x')) + ".mp4";
  for (const QString& path : {QString("/media/clip.mp4"), longPath}) {
    main_->Clear();
    dialog->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(tlx::mfc::MakeDrop({path})), 0);
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_PLAYFILE));
    EXPECT_EQ(QString::fromStdString(StoredFileName()), path);
    EXPECT_FALSE(Discovering());
  }

  // Two files: the message, nothing stored, nothing played.
  setUp_->bSetMediaFileName(u"");
  main_->Clear();
  boxes_->Answer(IDOK);
  dialog->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(tlx::mfc::MakeDrop({"/media/a.mp4", "/media/b.mp4"})),
                      0);
  ASSERT_FALSE(boxes_->shown().empty());
  EXPECT_EQ(boxes_->shown().back().id, IDS_WZD_ONE_FILE);
  EXPECT_EQ(boxes_->shown().back().style, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes_->shown().back().owner, main_->GetSafeHwnd());
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  EXPECT_EQ(StoredFileName(), "");
}

// --- Layout ---

TEST_F(ConnectDialog, TheLayoutFollowsTheHeight) {
  for (int rows = 0; rows <= 3; ++rows) {
    const int height = 36 + 32 * rows;
    const CTlxPcPnlConnectDlg::Layout layout = CTlxPcPnlConnectDlg::GetLayout(289, height);
    EXPECT_EQ(layout.rows, rows);
    EXPECT_EQ(CRect(layout.list), CRect(0, 0, 289, 32 * rows));
    EXPECT_EQ(CRect(layout.separator), CRect(0, 32 * rows, 289, 32 * rows + 4));
    EXPECT_EQ(CRect(layout.button), CRect(0, height - 32, 289, height));
  }
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"},
                      {u"B", u"192.0.2.2", u"5021", u"HX-Z11", u"Bedroom"}});
  CTlxPcPnlConnectDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  mfc_test::PumpFor(20);
  // Placed by the interface for two rows: the controls fill it.
  CRect button;
  dialog->GetDlgItem(IDC_CONNDLG_WIZARD)->GetWindowRect(&button);
  CRect window;
  dialog->GetWindowRect(&window);
  EXPECT_EQ(window.Height(), 36 + 64);
  EXPECT_EQ(button, CRect(window.left, window.bottom - 32, window.right, window.bottom));
  CRect list;
  dialog->pGetList()->GetWindowRect(&list);
  EXPECT_EQ(list, CRect(window.left, window.top, window.right, window.top + 64));
  EXPECT_TRUE(dialog->pGetList()->IsWindowVisible());
  EXPECT_FALSE(dialog->GetDlgItem(IDOK)->IsWindowVisible());
  EXPECT_FALSE(dialog->GetDlgItem(IDCANCEL)->IsWindowVisible());
}

}  // namespace
}  // namespace wizard_test
