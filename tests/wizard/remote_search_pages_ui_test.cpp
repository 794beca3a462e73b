// Pages 09 to 12 on their own templates over the real remote control and
// the fixture preset database: what the result view shows with and without
// results, starting over, and what Next stores: the selected remote (or
// none) into only the input's own remote index, the found pair into the
// record and the manual choice forgotten, and the base station told that
// input's remotes; the power test of the remote found, which warns without
// a connection, sends the remote's power code as the database holds it and
// holds Next until then.
#include <algorithm>
#include <string>
#include <vector>

#include "remote_pages.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_rcn_find_page.h"

namespace wizard_test {
namespace {

class SearchPages : public RemotePagesTest {
 protected:
  // Posts `code` to the page as the capture session does: an owned copy.
  static void Capture(CWnd& page, const std::string& code) {
    auto* copy = new uint8_t[code.size()];
    std::copy(code.begin(), code.end(), copy);
    page.SendMessage(WM_TLXWZD_CAPTURE, code.size(), reinterpret_cast<LPARAM>(copy));
  }
  static bool Enabled(CWnd& page, UINT id) {
    CWnd* control = page.GetDlgItem(static_cast<int>(id));
    return control != nullptr && control->IsWindowEnabled();
  }
  static CListBox& List(CWnd& page) { return *dynamic_cast<CListBox*>(page.GetDlgItem(IDC_WZD_RESULT_LIST)); }
};

TEST_F(SearchPages, Page09ListsTheRemotesFoundStartsOverAndStoresTheSelectedOne) {
  const std::string power = PowerCodeOf(remocon_->nGetAllIndexFromId(kFixtureMakerA, 1));
  SetIndices({5, 7, 4, 9});
  wizard_->vNotifyConnected();
  RunPages({WZD_PAGE_09, WZD_PAGE_10}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = dynamic_cast<CTlxPcWzdPageRcnFindDlg&>(*f.pGetPage(WZD_PAGE_09));
    page.vSetSleeper([](DWORD) {});
    // Nothing found yet.
    EXPECT_FALSE(Shown(page, IDC_WZD_RESULT_LIST));
    EXPECT_FALSE(Enabled(page, IDC_WZD_START_OVER_09));
    EXPECT_TRUE(Shown(page, IDC_WZD_SLOT_NOTHING_TEXT));
    EXPECT_FALSE(Shown(page, IDC_WZD_SLOT_FOUND_TEXT));

    Capture(page, power);
    ASSERT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_TRUE(Shown(page, IDC_WZD_RESULT_LIST));
    EXPECT_EQ(List(page).GetCount(), 1);
    EXPECT_TRUE(Enabled(page, IDC_WZD_START_OVER_09));
    EXPECT_FALSE(Shown(page, IDC_WZD_SLOT_NOTHING_TEXT));
    EXPECT_TRUE(Shown(page, IDC_WZD_SLOT_FOUND_TEXT));
    EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_FOUND_TEXT), Text(34033).replace("%d", "1").toStdString());

    const int maker = page.Found()[0];
    const int model = page.Found()[1];
    Choices(f)[WZD_CHOICE_MANUAL_MAKER1] = kFixtureMakerA;
    Choices(f)[WZD_CHOICE_MANUAL_MODEL1] = 1;
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_10);
    EXPECT_EQ(GetIndices(), (RemoconIndices{remocon_->nGetAllIndexFromId(maker, model), 7, 4, 9}));
    EXPECT_EQ(Choices(f)[WZD_CHOICE_FOUND_MAKER1], maker);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_FOUND_MODEL1], model);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MAKER1], WZD_CHOICE_NONE);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MODEL1], WZD_CHOICE_NONE);

    // Coming back keeps the search; starting over empties it.
    Click(f, IDC_WZD_BACK);
    ASSERT_EQ(Current(f), WZD_PAGE_09);
    EXPECT_EQ(List(page).GetCount(), 1);
    ClickControl(page, IDC_WZD_START_OVER_09);
    EXPECT_TRUE(page.Found().empty());
    EXPECT_FALSE(Shown(page, IDC_WZD_RESULT_LIST));
    EXPECT_FALSE(Enabled(page, IDC_WZD_START_OVER_09));
    EXPECT_TRUE(Shown(page, IDC_WZD_SLOT_NOTHING_TEXT));
    f.bFinishWizard();
  });
  wizard_->vNotifyDisconnected();
}

TEST_F(SearchPages, Page11WithNothingFoundStoresNoRemoteForInput2Only) {
  SetIndices({5, 7, 4, 9});
  boxes_->Answer(IDOK);
  RunPages({WZD_PAGE_11, WZD_PAGE_12}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_11);
    EXPECT_EQ(Boxes(), std::vector<UINT>{22257});
    EXPECT_TRUE(f.GetDlgItem(IDC_WZD_SECOND)->IsWindowVisible());
    EXPECT_FALSE(Enabled(page, IDC_WZD_START_OVER_11));
    EXPECT_TRUE(Shown(page, IDC_WZD_SLOT_NOTHING_TEXT));
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_12);
    EXPECT_EQ(GetIndices(), (RemoconIndices{5, 7, -1, 9}));
    EXPECT_EQ(Choices(f)[WZD_CHOICE_FOUND_MAKER2], 0);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_FOUND_MODEL2], 0);
    f.bFinishWizard();
  });
}

TEST_F(SearchPages, ThePowerTestPagesTestTheRemoteFoundAndHoldNextUntilThen) {
  struct Case {
    const char* name;
    int page;
    UINT button;
    EWzdRemoconChoice makerSlot;
    EWzdRemoconChoice modelSlot;
    int maker;  // 0: the search found nothing
    UINT text;
  };
  const Case cases[] = {
      {"page 10, a remote found", WZD_PAGE_10, IDC_WZD_TEST_10, WZD_CHOICE_FOUND_MAKER1, WZD_CHOICE_FOUND_MODEL1, kFixtureMakerA,
       34039},
      {"page 12, a remote found", WZD_PAGE_12, IDC_WZD_TEST_12, WZD_CHOICE_FOUND_MAKER2, WZD_CHOICE_FOUND_MODEL2, kFixtureMakerB,
       34051},
      {"page 12, nothing found", WZD_PAGE_12, IDC_WZD_TEST_12, WZD_CHOICE_FOUND_MAKER2, WZD_CHOICE_FOUND_MODEL2, 0, 34051},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int model = c.maker != 0 ? 1 : 0;
    const std::string power = c.maker != 0 ? PowerCodeOf(remocon_->nGetAllIndexFromId(c.maker, model)) : "";
    RunPages({WZD_PAGE_13, c.page}, [&](CTlxPcWzdFrameDlg& f) {
      Choices(f)[c.makerSlot] = c.maker;
      Choices(f)[c.modelSlot] = model;
      ASSERT_TRUE(f.bChangePage(f.pGetPage(static_cast<UINT>(c.page))));
      CWnd& page = *f.pGetPage(static_cast<UINT>(c.page));
      std::string text = Text(c.text).toStdString();
      if (c.maker != 0) {
        CString maker;
        CString name;
        remocon_->bGetMakeNameFromId(c.maker, maker);
        remocon_->bGetModelNameFromId(c.maker, model, name, nullptr);
        text += "\n\n" + maker.ToUtf8() + " " + name.ToUtf8();
      }
      EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_LEFT_TEXT), text);
      EXPECT_EQ(Enabled(page, c.button), c.maker != 0);
      EXPECT_EQ(f.bIsButtonEnabled(IDC_WZD_NEXT), c.maker == 0);
      if (c.maker != 0) {
        boxes_->Answer(IDOK);
        const size_t shown = Boxes().size();
        const size_t sent = link_.CallsOf("tlxUiRcomMgr_SendCommand").size();
        ClickControl(page, c.button);
        const std::vector<UINT> boxes = Boxes();
        EXPECT_EQ(std::vector<UINT>(boxes.begin() + static_cast<ptrdiff_t>(shown), boxes.end()),
                  std::vector<UINT>{22257});
        EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
        const auto calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
        ASSERT_GT(calls.size(), sent);
        EXPECT_EQ(calls[sent].bytes, power);
      }
      f.bFinishWizard();
    });
  }
}

// Next on 09 and 11 tells the base station the remotes of that input only:
// its configuration block for input 1 or 2, with the stored remote as the
// first device and the input's second device unchanged.
TEST_F(SearchPages, NextOn09And11TellsTheBaseStationTheRemotesOfThatInput) {
  UseBaseSharingRemotes();
  const int found = remocon_->nGetAllIndexFromId(kFixtureMakerA, 1);
  const int second = remocon_->nGetAllIndexFromId(kFixtureMakerB, 1);
  const std::string power = PowerCodeOf(found);
  SetIndices({-1, second, -1, second});
  wizard_->vNotifyConnected();
  RunPages({WZD_PAGE_09, WZD_PAGE_10, WZD_PAGE_11, WZD_PAGE_12}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = dynamic_cast<CTlxPcWzdPageRcnFindDlg&>(*f.pGetPage(WZD_PAGE_09));
    page.vSetSleeper([](DWORD) {});
    Capture(page, power);
    ASSERT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_TRUE(Notices().empty());
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_10);
    EXPECT_EQ(Notices(), std::vector<std::string>{NoticeOf(1, found, second)});

    // Nothing found for input 2: no remote there.
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_11)));
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_12);
    EXPECT_EQ(Notices(), (std::vector<std::string>{NoticeOf(1, found, second), NoticeOf(2, -1, second)}));
    EXPECT_EQ(GetIndices(), (RemoconIndices{found, second, -1, second}));
    f.bFinishWizard();
  });
  wizard_->vNotifyDisconnected();
}

}  // namespace
}  // namespace wizard_test
