// Pages 51 to 54 on their own templates over the real remote control and
// the fixture preset database: the maker the list preselects, the model kept
// by Back and preselected again, the power test without a connection (the
// power code as the database holds it), what Next stores: only the input's
// own remote index changes, the base station is told that input's remotes
// and the manual choice is forgotten; and the model list's label, cut with
// "…" where the maker's name does not fit.
#include <QLabel>
#include <utility>
#include <vector>

#include "remote_pages.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"

namespace wizard_test {
namespace {

class ManualPages : public RemotePagesTest {
 protected:
  // The row of `maker` in the maker list.
  int MakerRow(int maker) {
    const RcnMakerList* makers = remocon_->pGetMakerList();
    for (size_t n = 0; n < makers->size(); ++n) {
      if ((*makers)[n]->makerId == maker) return static_cast<int>(n);
    }
    ADD_FAILURE() << "no maker " << maker;
    return -1;
  }
  // The all-index and the model id of row `row` of `maker`'s models.
  std::pair<int, int> ModelRow(int input, int maker, int row) {
    const RcnMakerModelList* models = remocon_->pGetMakerModelList(input, 1, maker, 0);
    EXPECT_LT(row, static_cast<int>(models->size()));
    const int allIndex = (*models)[static_cast<size_t>(row)]->allIndex;
    int makerId = 0;
    int number = -1;
    EXPECT_TRUE(remocon_->bGetMakeModelIdFromAllIndex(allIndex, &makerId, &number));
    return {allIndex, number};
  }
  static CListBox& List(CWnd& page, UINT id) {
    CListBox* list = dynamic_cast<CListBox*>(page.GetDlgItem(static_cast<int>(id)));
    EXPECT_NE(list, nullptr);
    return *list;
  }
};

TEST_F(ManualPages, TheMakerListPreselectsTheRecordsMakerElseTheCurrentRemotesAndStoresTheChoice) {
  struct Case {
    const char* name;
    int manual;   // the record's manual maker of input 1
    int current;  // the maker of input 1's current remote (0: none)
    int row;      // -1: the row of `expected`
    int expected;
  };
  const Case cases[] = {
      {"the record's maker wins", kFixtureMakerB, kFixtureMakerA, -1, kFixtureMakerB},
      {"else the current remote's", WZD_CHOICE_NONE, kFixtureMakerA, -1, kFixtureMakerA},
      {"neither", WZD_CHOICE_NONE, 0, 0, 0},
      {"a maker the list lacks", 12345, kFixtureMakerA, 0, 0},
  };
  RunPages({WZD_PAGE_08, WZD_PAGE_51, WZD_PAGE_52, WZD_PAGE_53}, [&](CTlxPcWzdFrameDlg& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SetIndices({c.current != 0 ? remocon_->nGetAllIndexFromId(c.current, 1) : -1, -1, -1, -1});
      Choices(f)[WZD_CHOICE_MANUAL_MAKER1] = c.manual;
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_51)));
      CWnd& page = *f.pGetPage(WZD_PAGE_51);
      const int row = c.row >= 0 ? c.row : MakerRow(c.expected);
      EXPECT_EQ(List(page, IDC_WZD_MAKER_LIST).GetCurSel(), row);
      // Next keeps the selected maker; row 0 (no equipment) skips the
      // model page.
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MAKER1], (*remocon_->pGetMakerList())[static_cast<size_t>(row)]->makerId);
      EXPECT_EQ(Current(f), row == 0 ? WZD_PAGE_53 : WZD_PAGE_52);
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_08)));
    }
    EXPECT_EQ(GetIndices(), (RemoconIndices{remocon_->nGetAllIndexFromId(kFixtureMakerA, 1), -1, -1, -1}));
    f.bFinishWizard();
  });
}

TEST_F(ManualPages, BackKeepsTheModelAndNextStoresOnlyInput1sRemoteAfterThePowerTest) {
  const auto [allIndex, model] = ModelRow(1, kFixtureMakerB, 2);
  SetIndices({-1, 7, 4, 9});
  RunPages({WZD_PAGE_51, WZD_PAGE_52, WZD_PAGE_53}, [&](CTlxPcWzdFrameDlg& f) {
    Choices(f)[WZD_CHOICE_MANUAL_MAKER1] = kFixtureMakerB;
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_52)));
    CWnd& page = *f.pGetPage(WZD_PAGE_52);
    EXPECT_EQ(List(page, IDC_WZD_MODEL_LIST).GetCurSel(), 0);
    EXPECT_EQ(TextOf(page, IDC_WZD_SLOT_LIST_LABEL), Text(34091).toStdString() + " (Fixture maker B)");
    // Until the test, Next shows but waits.
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    List(page, IDC_WZD_MODEL_LIST).SetCurSel(2);
    Click(f, IDC_WZD_BACK);
    ASSERT_EQ(Current(f), WZD_PAGE_51);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MODEL1], model);
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_52);
    EXPECT_EQ(List(page, IDC_WZD_MODEL_LIST).GetCurSel(), 2);
    EXPECT_EQ(GetIndices(), (RemoconIndices{-1, 7, 4, 9})) << "nothing stored before Next";

    // The test without a connection warns first and still sends the
    // selected remote's power code.
    boxes_->Answer(IDOK);
    const size_t sent = link_.CallsOf("tlxUiRcomMgr_SendCommand").size();
    ClickControl(page, IDC_WZD_TEST_52);
    EXPECT_EQ(Boxes(), std::vector<UINT>{22257});
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    const auto calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
    ASSERT_GT(calls.size(), sent);
    EXPECT_EQ(calls[sent].bytes, PowerCodeOf(allIndex));

    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_53);
    EXPECT_EQ(GetIndices(), (RemoconIndices{allIndex, 7, 4, 9}));
    EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MODEL1], WZD_CHOICE_NONE);
    EXPECT_EQ(Choices(f)[WZD_CHOICE_MANUAL_MAKER1], WZD_CHOICE_NONE);
    f.bFinishWizard();
  });
}

TEST_F(ManualPages, Page54StoresOnlyInput2sRemoteAndPreselectsTheCurrentModel) {
  const int current = ModelRow(2, kFixtureMakerA, 1).first;
  const int chosen = ModelRow(2, kFixtureMakerA, 0).first;
  SetIndices({3, 7, current, 9});
  RunPages({WZD_PAGE_54, WZD_PAGE_53, WZD_PAGE_13}, [&](CTlxPcWzdFrameDlg& f) {
    Choices(f)[WZD_CHOICE_MANUAL_MAKER2] = kFixtureMakerA;
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_53)));
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_54)));
    CWnd& page = *f.pGetPage(WZD_PAGE_54);
    EXPECT_EQ(List(page, IDC_WZD_MODEL_LIST).GetCurSel(), 1);
    List(page, IDC_WZD_MODEL_LIST).SetCurSel(0);
    // The test without a connection warns first and still sends the
    // selected remote's power code.
    boxes_->Answer(IDOK);
    const size_t sent = link_.CallsOf("tlxUiRcomMgr_SendCommand").size();
    ClickControl(page, IDC_WZD_TEST_54);
    EXPECT_EQ(Boxes(), std::vector<UINT>{22257});
    const auto calls = link_.CallsOf("tlxUiRcomMgr_SendCommand");
    ASSERT_GT(calls.size(), sent);
    EXPECT_EQ(calls[sent].bytes, PowerCodeOf(chosen));
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(GetIndices(), (RemoconIndices{3, 7, chosen, 9}));
    f.bFinishWizard();
  });
}

// Next on 52 and 54 tells the base station the remotes of that input only:
// its configuration block for input 1 or 2, with the chosen remote as the
// first device and the input's second device unchanged.
TEST_F(ManualPages, NextOn52And54TellsTheBaseStationTheRemotesOfThatInput) {
  UseBaseSharingRemotes();
  const int second = remocon_->nGetAllIndexFromId(kFixtureMakerA, 1);
  const int chosen1 = ModelRow(1, kFixtureMakerB, 0).first;
  const int chosen2 = ModelRow(2, kFixtureMakerA, 1).first;
  SetIndices({-1, second, -1, second});
  RunPages({WZD_PAGE_52, WZD_PAGE_53, WZD_PAGE_54, WZD_PAGE_13, WZD_PAGE_15}, [&](CTlxPcWzdFrameDlg& f) {
    Choices(f)[WZD_CHOICE_MANUAL_MAKER1] = kFixtureMakerB;
    Choices(f)[WZD_CHOICE_MANUAL_MAKER2] = kFixtureMakerA;
    boxes_->Answer(IDOK);
    boxes_->Answer(IDOK);
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_52)));
    List(*f.pGetPage(WZD_PAGE_52), IDC_WZD_MODEL_LIST).SetCurSel(0);
    ClickControl(*f.pGetPage(WZD_PAGE_52), IDC_WZD_TEST_52);
    EXPECT_TRUE(Notices().empty()) << "the test stores nothing";
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_53);
    EXPECT_EQ(Notices(), std::vector<std::string>{NoticeOf(1, chosen1, second)});

    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_54)));
    List(*f.pGetPage(WZD_PAGE_54), IDC_WZD_MODEL_LIST).SetCurSel(1);
    ClickControl(*f.pGetPage(WZD_PAGE_54), IDC_WZD_TEST_54);
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Notices(), (std::vector<std::string>{NoticeOf(1, chosen1, second), NoticeOf(2, chosen2, second)}));
    EXPECT_EQ(GetIndices(), (RemoconIndices{chosen1, second, chosen2, second}));
    f.bFinishWizard();
  });
}

// The label over the model list names the maker, which may be long: on
// pages 52 and 54 it is one line ending in "..." where it does not fit
// (SS_ENDELLIPSIS); the maker pages' label is left as it is.
TEST_F(ManualPages, TheModelPagesLabelEndsInAnEllipsisWhereTheMakersNameDoesNotFit) {
  const QString longLabel =
      Text(34091) + " (" + QString("A maker whose name runs far beyond the width of its line").repeated(2) + ")";
  RunPages({WZD_PAGE_51, WZD_PAGE_52, WZD_PAGE_53, WZD_PAGE_54}, [&](CTlxPcWzdFrameDlg& f) {
    for (const int id : {WZD_PAGE_51, WZD_PAGE_52, WZD_PAGE_53, WZD_PAGE_54}) {
      SCOPED_TRACE(id);
      ASSERT_TRUE(f.bChangePage(f.pGetPage(static_cast<UINT>(id))));
      CWnd* label = f.pGetPage(static_cast<UINT>(id))->GetDlgItem(IDC_WZD_SLOT_LIST_LABEL);
      ASSERT_NE(label, nullptr);
      const bool model = id == WZD_PAGE_52 || id == WZD_PAGE_54;
      EXPECT_EQ((label->GetStyle() & SS_ENDELLIPSIS) != 0, model);
      if (!model) continue;
      label->SetWindowText(CString(longLabel));
      const auto* shown = static_cast<QLabel*>(label->GetWidget());
      EXPECT_TRUE(shown->text().endsWith(u'…')) << shown->text().toStdString();
      EXPECT_TRUE(shown->text().startsWith(Text(34091)));
      EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
      EXPECT_EQ(shown->width(), 389 - 52);
      EXPECT_TRUE(label->GetWindowTextString() == CString(longLabel));
    }
    f.bFinishWizard();
  });
}

}  // namespace
}  // namespace wizard_test
