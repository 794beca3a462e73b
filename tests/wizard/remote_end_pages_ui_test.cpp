// Pages 07, 08, 13, 14, 15, 41, 61 and 62 on their own templates, in a frame over
// the test's main window: page 07's skip offer follows the base station's
// record each time it is shown, page 08's check box chooses the way, Escape
// ends the finishing pages without a question, page 14 opens the base
// station's web page once and then answers nothing, page 15 waits for its
// bar and goes on by the base station's network test result, the end pages
// preview the input the set-up ended on, page 61 waits for the base station
// to report its set-up done, and page 62 connects to it again without
// leaving a wait cursor behind.
#include <QApplication>
#include <QUrl>

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/shell.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard_pages.h"

namespace wizard_test {
namespace {

class RemoteEndPages : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    tlx::mfc::SetShellOpener([this](const QUrl& url) {
      opened_.push_back(url.toString().toStdString());
      return true;
    });
  }
  void TearDown() override {
    tlx::mfc::SetShellOpener(nullptr);
    PagesTest::TearDown();
  }

  static bool Shown(CWnd& page, UINT id) {
    CWnd* control = page.GetDlgItem(static_cast<int>(id));
    return control != nullptr && control->IsWindowVisible();
  }
  static std::string TextOf(CWnd& page, UINT id) {
    CString text;
    if (CWnd* control = page.GetDlgItem(static_cast<int>(id))) control->GetWindowText(text);
    return text.ToUtf8();
  }
  // The input the last preview selected.
  int PreviewedInput() {
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_SETCHINDEX, 1, 3000));
    const auto selected = main_->MessagesOf(WM_TLXAPP_SETCHINDEX);
    return selected.empty() ? -1 : static_cast<int>(selected.back().lParam);
  }

  std::vector<std::string> opened_;
};

// A record with a remote on device 1 of input 1, or a TV tuner, or neither.
BASESETINFO Record(bool remote, bool tuner) {
  BASESETINFO base;
  for (int& index : base.nRemoconIndex) index = -1;
  if (remote) base.nRemoconIndex[0] = 5;
  for (int line = 0; line < BASESETINFO_LINE_MAX; ++line) base.stLineInfo[line].nType = 1;
  if (tuner) {
    base.stLineInfo[0].nType = 0;
    base.stLineInfo[0].nBLI = 0;
  }
  return base;
}

TEST_F(RemoteEndPages, Page07OffersTheSkipAsTheRecordStandsEachTimeItIsShown) {
  struct Case {
    const char* name;
    bool remote;
    bool tuner;
    UINT foot;  // 0: no skip offered
  };
  const Case cases[] = {
      {"a remote set", true, true, 34026},
      {"a tuner", false, true, 34027},
      {"neither", false, false, 0},
  };
  RunPages({WZD_PAGE_08, WZD_PAGE_07}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_07);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      f.pGetWizardInfo()->stBaseSetInfo = Record(c.remote, c.tuner);
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_07)));
      EXPECT_EQ(f.GetDlgItem(IDC_WZD_SECOND)->IsWindowVisible(), c.foot != 0);
      EXPECT_EQ(f.bIsButtonEnabled(IDC_WZD_SECOND), c.foot != 0);
      EXPECT_EQ(Shown(page, IDC_WZD_SLOT_FOOT_TEXT), c.foot != 0);
      if (c.foot != 0) {
        EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_FOOT_TEXT), Text(c.foot).toStdString());
      }
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_08)));
    }
    f.bFinishWizard();
  });
}

TEST_F(RemoteEndPages, Page08sCheckBoxChoosesTheManualWayOverTheSearch) {
  RunPages({WZD_PAGE_08, WZD_PAGE_09, WZD_PAGE_51}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_08);
    struct Step {
      bool toggle;  // the check box clicked first
      int next;
      int way;
    };
    const Step steps[] = {
        {false, WZD_PAGE_09, WZD_REMOCON_SEARCH},
        {true, WZD_PAGE_51, WZD_REMOCON_MANUAL},
        {true, WZD_PAGE_09, WZD_REMOCON_SEARCH},  // unchecked again
    };
    for (const Step& step : steps) {
      if (step.toggle) ClickControl(page, IDC_WZD_MANUAL_CHECKBOX);
      // The search page says it has no connection.
      if (step.next == WZD_PAGE_09) boxes_->Answer(IDOK);
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Current(f), step.next);
      EXPECT_EQ(f.pGetWizardInfo()->nRemoconWay, step.way);
      Click(f, IDC_WZD_BACK);
      ASSERT_EQ(Current(f), WZD_PAGE_08);
    }
    f.bFinishWizard();
  });
}

TEST_F(RemoteEndPages, EscapeEndsTheFinishingPagesWithoutAQuestion) {
  for (const int id : {WZD_PAGE_13, WZD_PAGE_41}) {
    SCOPED_TRACE(id);
    RunPages({id}, [&](CTlxPcWzdFrameDlg& f) {
      EXPECT_FALSE(f.GetDlgItem(IDC_WZD_CANCEL)->IsWindowVisible());
      EXPECT_TRUE(f.GetDlgItem(IDC_WZD_HELP)->IsWindowVisible());
      EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_HELP));
      Type(f, Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes_->shown().empty()) << "no question";
  }
}

TEST_F(RemoteEndPages, Page14OpensTheWebPageAtTheAddressFoundElseTheRecordsThenAnswersNothing) {
  struct Case {
    const char* name;
    bool answers;
    const char* url;
  };
  const Case cases[] = {
      {"found again", true, "http://192.0.2.77/"},
      {"not found", false, "http://192.0.2.9/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened_.clear();
    if (c.answers) {
      link_.SetDiscoveryAnswers({tlx::test::DiscoveredBase(
          {.address = "192.0.2.77", .port = 5021, .identifier = "ID-1", .model = "HX-R10"})});
    } else {
      // No search at all: the record's address without a wait.
      link_.SetDiscoverBaseResult(1, -1);
    }
    RunPages({WZD_PAGE_14}, [&](CTlxPcWzdFrameDlg& f) {
      BASESETINFO& record = f.pGetWizardInfo()->stBaseSetInfo;
      record.strBaseId = "ID-1";
      record.strIpAddr = "192.0.2.9";
      CTlxPcWzdAbsPageDlg& page = *f.pGetPage(WZD_PAGE_14);
      EXPECT_EQ(page.nGetNextPage(IDC_WZD_NEXT), WZD_FINISH);
      EXPECT_EQ(opened_, std::vector<std::string>{c.url});
      for (const UINT button : {IDC_WZD_NEXT, IDC_WZD_BACK, IDC_WZD_CANCEL, IDC_WZD_HELP}) {
        EXPECT_EQ(page.nGetNextPage(button), WZD_STAY) << button;
      }
      EXPECT_EQ(opened_.size(), 1u) << "opened once";
      f.bFinishWizard();
    });
  }
}

TEST_F(RemoteEndPages, TheEndPagesPreviewTheInputTheSetUpEndedOn) {
  struct Case {
    const char* name;
    int result;
    int way;
    int areaChanged;
    int selected;
    int input;  // the input selected
    int label;  // the input whose label shows
  };
  const Case cases[] = {
      {"input 2's remote set", WZD_REMOCON_RESULT_SEARCH, WZD_REMOCON_SEARCH, 0, 3, 13, 13},
      {"skipped after choosing a way", WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_MANUAL, 0, 3, 12, 12},
      {"no way, the area changed", WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_NONE, 1, 3, 0, 3},
  };
  CTlxPcSetUpDataManager& settings = *wizard_->pGetDataMng();
  for (const int id : {WZD_PAGE_13, WZD_PAGE_14}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(id) + " " + c.name);
      settings.vSetSelectChannel(c.selected);
      RunPages({WZD_PAGE_63, id}, [&](CTlxPcWzdFrameDlg& f) {
        STLXPC_WIZARD_INFO& info = *f.pGetWizardInfo();
        info.nRemoconResult = c.result;
        info.nRemoconWay = c.way;
        info.nChAreaChanged = c.areaChanged;
        main_->Clear();
        ASSERT_TRUE(f.bChangePage(f.pGetPage(static_cast<UINT>(id))));
        EXPECT_EQ(PreviewedInput(), c.input);
        CWnd& page = *f.pGetPage(static_cast<UINT>(id));
        EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_CHANNEL_LABEL), Text(TlxPcWzdChannelLabel(c.label)).toStdString());
        f.bFinishWizard();
      });
    }
  }
}

TEST_F(RemoteEndPages, Page15GoesOnAfterTheLastTickByTheNetworkTestResultOfTheBaseFoundAgain) {
  constexpr UINT_PTR kTimer = 9;
  struct Case {
    const char* name;
    bool answers;
    int result;  // the network test line's second number
    int next;
  };
  const Case cases[] = {
      {"reachable", true, 0, WZD_PAGE_13},
      {"not reachable", true, 1, WZD_PAGE_14},
      {"no answer", false, 0, WZD_PAGE_14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answers) {
      link_.SetDiscoveryAnswers({tlx::test::DiscoveredBase(
          {.address = "192.0.2.77", .port = 5021, .identifier = "ID-1", .testSecond = c.result})});
    } else {
      link_.SetDiscoverBaseResult(1, -1);
    }
    RunPages({WZD_PAGE_15, WZD_PAGE_13, WZD_PAGE_14}, [&](CTlxPcWzdFrameDlg& f) {
      f.pGetWizardInfo()->stBaseSetInfo.strBaseId = "ID-1";
      CWnd& page = *f.pGetPage(WZD_PAGE_15);
      EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
      ClickControl(page, IDC_WZD_NET_TEST);
      EXPECT_FALSE(page.GetDlgItem(IDC_WZD_NET_TEST)->IsWindowEnabled());
      // The ticks as the page's timer gives them: the first step was the
      // button's, the 346th tick fills the bar.
      page.KillTimer(kTimer);
      for (int tick = 0; tick < 345; ++tick) page.SendMessage(WM_TIMER, kTimer, 0);
      EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
      EXPECT_FALSE(Shown(page, IDC_WZD_SLOT_DONE_TEXT));
      page.SendMessage(WM_TIMER, kTimer, 0);
      EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
      EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_DONE_TEXT), Text(34064).toStdString());
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Current(f), c.next);
      f.bFinishWizard();
    });
  }
}

// A base station as discovery finds it, with its network interface flags.
TLX_DISCOVERED_BASE FoundWithNetInfo(const char* id, const char* address, uint32_t netif) {
  return tlx::test::DiscoveredBase(
      {.address = address, .port = 5021, .identifier = id, .model = "HX-R10", .netif = netif});
}

TEST_F(RemoteEndPages, Page61IsReadyWhenExactlyOneRowOfTheBaseShowsTheSetUpDone) {
  constexpr UINT_PTR kPoll = 7;
  // The set-up pattern, and with bit 6 the set-up done.
  constexpr uint32_t kPattern = 0x0C;
  constexpr uint32_t kDone = 0x4C;
  struct Case {
    const char* name;
    std::vector<TLX_DISCOVERED_BASE> found;
    bool ready;
    const char* url;
  };
  const std::vector<Case> cases = {
      {"the pattern without bit 6", {FoundWithNetInfo("ID-1", "192.0.2.77", kPattern)}, false,
       "http://192.0.2.77/wlan.htm"},
      {"with bit 6", {FoundWithNetInfo("ID-1", "192.0.2.77", kDone)}, true, "http://192.0.2.77/wlan.htm"},
      {"another base", {FoundWithNetInfo("ID-2", "192.0.2.79", kDone)}, false, "http:///wlan.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened_.clear();
    link_.SetDiscoveryAnswers(c.found);
    wizard_->vNotifyConnected();
    main_->Clear();
    RunPages({WZD_PAGE_63, WZD_PAGE_61}, [&](CTlxPcWzdFrameDlg& f) {
      f.pGetWizardInfo()->stBaseSetInfo.strBaseId = "ID-1";
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_61)));
      CWnd& page = *f.pGetPage(WZD_PAGE_61);
      EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_DISCONNECT, 1, 3000)) << "a running stream ends";
      EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
      mfc_test::PumpUntil([&] { return Rows(page) >= static_cast<int>(c.found.size()); }, 3000);
      page.KillTimer(kPoll);
      page.SendMessage(WM_TIMER, kPoll, 0);
      EXPECT_EQ(f.bIsButtonEnabled(IDC_WZD_NEXT), c.ready);
      ClickControl(page, IDC_WZD_OPEN_WLAN);
      EXPECT_EQ(opened_, std::vector<std::string>{c.url});
      f.bFinishWizard();
    });
    wizard_->vNotifyDisconnected();
  }
}

TEST_F(RemoteEndPages, Page62ConnectsToTheBaseFoundAgainAndLeavesNoWaitCursor) {
  link_.SetDiscoveryAnswers({FoundWithNetInfo("ID-1", "192.0.2.77", 0x4C)});
  RunWizardAt(WZD_PAGE_62, [&](CTlxPcWzdFrameDlg& f) {
    f.pGetWizardInfo()->stBaseSetInfo.strBaseId = "ID-1";
    CWnd& page = *f.pGetPage(WZD_PAGE_62);
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return Rows(page) == 1; }, 3000));
    main_->Clear();
    ClickControl(page, IDC_WZD_RECONNECT);
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 1, 3000));
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "waiting for the connection";
    // The panel's report reaches the page through the frame.
    wizard_->vNotifyConnected();
    EXPECT_TRUE(mfc_test::PumpUntil([&] { return f.bIsButtonEnabled(IDC_WZD_NEXT) != FALSE; }, 3000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The record takes the network value the row reports.
    EXPECT_EQ(f.pGetWizardInfo()->stBaseSetInfo.nNetInfo, 0x4C);
    f.bFinishWizard();
  });
  wizard_->vNotifyDisconnected();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RemoteEndPages, Page62EndsItsWaitCursorWhenLeftWithoutAConnection) {
  RunPages({WZD_PAGE_62, WZD_PAGE_07}, [&](CTlxPcWzdFrameDlg& f) {
    ClickControl(*f.pGetPage(WZD_PAGE_62), IDC_WZD_RECONNECT);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    f.bFinishWizard();
  });
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace wizard_test
