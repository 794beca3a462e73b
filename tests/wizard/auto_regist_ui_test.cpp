// Page 05, the automatic registration, on its template in a frame over the
// test's main window, with the real settings library, the link library's
// stand-in answering the discovery and scripted message boxes: what a press
// of Register does by what the search finds, the history entry it adds
// until the connection confirms it, and what the connection's report
// changes.

#include "common/tlx_pc_cmn_app_messages.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/auto_regist_page.h"
#include "wizard/page_ids.h"
#include "wizard/registration_rules.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard_dialogs.h"
#include "wizard_pages.h"

namespace wizard_test {
namespace {

// A base station found in `mode`, its network set up.
TLX_DISCOVERED_BASE FoundInMode(const char* id, const char* address, int mode) {
  // Only the identifier, address and mode vary. The port 5021, model, URL and netif 0x40 are
  // fixed, and a later test checks 0x40 again. The tests below treat mode 1 as found in
  // registration mode and 0 as not.
  return tlx::test::DiscoveredBase({.address = address, .port = 5021, .identifier = id, .mode = mode,
                                    .model = "HX-R10", .url = "http://base/", .netif = 0x40});
}

// Two history entries; StoredHistory shows each of them as "id|address|port", without model or
// alias.
class AutoRegist : public PagesTest {
 protected:
  const std::vector<HistoryBase> others_ = {{u"ID-8", u"192.0.2.8", u"5021", u"HX-R10", u"Office"},
                                            {u"ID-9", u"192.0.2.9", u"5030", u"HX-R20", u"Home"}};
};

TEST_F(AutoRegist, NothingWhileConnectedAndNoWaitWithAFullHistory) {
  std::vector<HistoryBase> full;
  // Ten entries, which the page treats as a full history.
  static const std::vector<std::u16string> ids = {u"A0", u"A1", u"A2", u"A3", u"A4", u"A5", u"A6", u"A7", u"A8", u"A9"};
  for (const auto& id : ids) full.push_back({id.c_str(), u"192.0.2.1", u"5021", u"HX-R10", u""});
  SetHistory(setUp_, full);
  RunPages({WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    wizard_->vNotifyConnected();  // no wizard of the interface's: only its flag
    EXPECT_FALSE(Register(page, 0, 0));
    EXPECT_TRUE(boxes_->shown().empty());
    wizard_->vNotifyDisconnected();
    // Queues the answer for the next message box that shows.
    boxes_->Answer(IDOK);
    EXPECT_FALSE(Register(page, 0, 0));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_WZD_HISTORY_FULL});
    // A full history stops the press before any discovery call.
    EXPECT_TRUE(link_.CallsOf("tlxRavixMgr_DiscoverBase").empty()) << "no search";
    f.bFinishWizard();
  });
}

TEST_F(AutoRegist, NoneInRegistrationModeOrACancelledWait) {
  // The only base found is not in registration mode.
  link_.SetDiscoveryAnswers({FoundInMode("ID-1", "127.0.0.9", 0)});
  RunPages({WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    EXPECT_TRUE(Register(page, 1, 0));
    EXPECT_TRUE(boxes_->shown().empty()) << "cancelled: nothing more";
    boxes_->Answer(IDOK);
    EXPECT_TRUE(Register(page, 1, 11));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_WZD_NO_BASE_IN_REGIST_MODE});
    EXPECT_FALSE(page.bIsRegistered());
    f.bFinishWizard();
  });
  // Gives any posted connect message time to arrive before the check that none was posted.
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
}

TEST_F(AutoRegist, TwoInRegistrationModeEmptyTheListAndLeaveTheHistory) {
  SetHistory(setUp_, others_);
  // Snapshot taken before the press, so the comparison after the run shows that finding several
  // bases changed nothing stored.
  const std::vector<std::string> before = StoredHistory();
  link_.SetDiscoveryAnswers({FoundInMode("ID-1", "127.0.0.9", 1), FoundInMode("ID-2", "127.0.0.10", 1)});
  RunPages({WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    boxes_->Answer(IDOK);
    EXPECT_TRUE(Register(page, 2, 1));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_WZD_SEVERAL_IN_REGIST_MODE});
    EXPECT_EQ(Rows(page), 0) << "both rows gone";
    EXPECT_FALSE(page.bIsRegistered());
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    f.bFinishWizard();
  });
  EXPECT_EQ(StoredHistory(), before);
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
}

// Starts on page 04 and moves to 05, so Back later lands on 04.
TEST_F(AutoRegist, OneFoundIsPendingUntilTheConnectionAndGoesWhenThePageIsLeftBefore) {
  SetHistory(setUp_, others_);
  link_.SetDiscoveryAnswers({FoundInMode("ID-1", "127.0.0.9", 1)});
  RunPages({WZD_PAGE_04, WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    Click(f, IDC_WZD_NEXT);
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    ASSERT_TRUE(Register(page, 1, 1));
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 1, 3000));
    // The pending entry comes first, ahead of the two entries already there.
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"ID-1|127.0.0.9|5021", "ID-8|192.0.2.8|5021",
                                                         "ID-9|192.0.2.9|5030"}));
    // Pressing again drops the pending entry first (and finds it anew).
    ASSERT_TRUE(Register(page, 1, 1));
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 2, 3000));
    // Still three entries: the pending one was dropped and added again, not duplicated.
    EXPECT_EQ(StoredHistory().size(), 3u);
    // Leaving before the connection's report drops it.
    Click(f, IDC_WZD_BACK);
    EXPECT_EQ(Current(f), WZD_PAGE_04);
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"ID-8|192.0.2.8|5021", "ID-9|192.0.2.9|5030"}));
    f.bFinishWizard();
  });
}

TEST_F(AutoRegist, TheConnectionsReportRegistersAndSetsTheAspectsBack) {
  link_.SetDiscoveryAnswers({FoundInMode("ID-1", "127.0.0.9", 1)});
  // Set to 2 beforehand, so the later check shows that the connection's report puts it back to 0.
  wizard_->pGetDataMng()->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAspect1 = 2;
  RunWizardAt(WZD_PAGE_05, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = *dynamic_cast<CTlxPcWzdPage05Dlg*>(f.pGetPage(WZD_PAGE_05));
    ASSERT_TRUE(Register(page, 1, 1));
    ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 1, 3000));
    // Stands in for the connection's report, which confirms the pending entry.
    wizard_->vNotifyConnected();
    EXPECT_TRUE(page.bIsRegistered());
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    const BASESETINFO& base = f.pGetWizardInfo()->stBaseSetInfo;
    EXPECT_EQ(base.strBaseId.ToUtf8(), "ID-1");
    EXPECT_EQ(base.nNetInfo, 0x40) << "from the list's row";
    EXPECT_EQ(base.strURL.ToUtf8(), "http://base/");
    const STLXPC_SETUP_PARAMETERS& current = *wizard_->pGetDataMng()->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
    EXPECT_EQ(current.nAspect1, 0);
    EXPECT_EQ(current.nAspect2, 0);
    CRect frame;
    CRect mainRect;
    f.GetWindowRect(&frame);
    main_->GetWindowRect(&mainRect);
    // The main window is expected to lie exactly under the wizard frame.
    EXPECT_EQ(mainRect, frame) << "the main window under the frame";
    // Leaving after the report keeps the entry.
    Click(f, IDC_WZD_BACK);
    // Only ID-1, because this test set no history beforehand.
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{"ID-1|127.0.0.9|5021"});
    f.bFinishWizard();
  });
  // Clears the connected flag that was set during the run.
  wizard_->vNotifyDisconnected();
}

TEST_F(AutoRegist, TheHeaderPictureAndTextFollowTheBaseKind) {
  RunPages({WZD_PAGE_04, WZD_PAGE_05}, [&](CTlxPcWzdFrameDlg& f) {
    for (const int kind : {WZD_BASE_KIND_FIRST, WZD_BASE_KIND_OTHER}) {
      f.pGetWizardInfo()->nBaseKind = kind;
      // Entering the page anew for each kind makes it read nBaseKind again.
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_05)));
      CWnd& page = *f.pGetPage(WZD_PAGE_05);
      const bool first = kind == WZD_BASE_KIND_FIRST;
      CString title;
      CString text;
      page.GetDlgItem(IDC_WZD_SLOT_HEADER_TITLE)->GetWindowText(title);
      page.GetDlgItem(IDC_WZD_SLOT_TEXT)->GetWindowText(text);
      EXPECT_EQ(title.qstring(), Text(first ? 34067 : 34016)) << kind;
      EXPECT_EQ(text.qstring(), Text(first ? IDS_WZD_REGIST_AUTO_FIRST : IDS_WZD_REGIST_AUTO)) << kind;
      const QImage shot = Grab(f);
      const QImage picture = Image(first ? IDB_WZD_REGIST_AUTO_FIRST : IDB_WZD_REGIST_AUTO);
      // The picture is centred in a 338x254 box at x 52, y WZD_PAGE_AT.y + 151. For example, a
      // 300x200 picture lands at x 71 and y WZD_PAGE_AT.y + 178.
      const POINT at{52 + (338 - picture.width()) / 2, WZD_PAGE_AT.y + 151 + (254 - picture.height()) / 2};
      EXPECT_EQ(Differing(shot, picture, at), 0) << kind;
      // Back to page 04, so the next kind enters page 05 again.
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_04)));
    }
    f.bFinishWizard();
  });
}

}  // namespace
}  // namespace wizard_test
