// The manual choice over the shipped JP bundle, which holds no preset
// remotes: the maker lists offer "no equipment" and the user's own remotes
// only, the user's maker named in the wizard's language, and choosing no
// equipment for both inputs goes on to the outside-access test without
// changing a remote; the search on page 09 finds nothing and stores no
// remote.
#include <algorithm>
#include <array>
#include <string>

#include "common/tlx_pc_cmn_img_list_box.h"
#include "remote/scoped_env.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_rcn_find_page.h"
#include "wizard_pages.h"

namespace wizard_test {
namespace {

class ShippedRemotes : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    ASSERT_NE(CTlxPcRemoconIf::pCreate(), nullptr);
  }
  void TearDown() override {
    CTlxPcRemoconIf::bDelete();
    PagesTest::TearDown();
  }
};

TEST_F(ShippedRemotes, NoEquipmentOnBothInputsGoesOnWithoutAChangedRemote) {
  using Indices = std::array<int, BASESETINFO_REMOCON_MAX>;
  const Indices before = {5, 7, 4, 9};
  wizard_->pGetDataMng()->vSetRemoconIndex(before.data());
  CTlxPcRemoconIf& remocon = *CTlxPcRemoconIf::pGetInstance();
  const RcnMakerList& makers = *remocon.pGetMakerList();
  ASSERT_EQ(makers.size(), 2u) << "no equipment and the user's own";
  EXPECT_EQ(makers[0]->makerId, 0);
  EXPECT_TRUE(remocon.bCheckCustomRemoconMaker(makers[1]->makerId));
  EXPECT_EQ(makers[1]->name, u"User");
  RunPages({WZD_PAGE_08, WZD_PAGE_51, WZD_PAGE_53, WZD_PAGE_15}, [&](CTlxPcWzdFrameDlg& f) {
    f.pGetWizardInfo()->nRegistByFile = 0;
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_51)));
    for (const int id : {WZD_PAGE_51, WZD_PAGE_53}) {
      SCOPED_TRACE(id);
      auto& list = *dynamic_cast<CListBox*>(f.pGetPage(static_cast<UINT>(id))->GetDlgItem(IDC_WZD_MAKER_LIST));
      EXPECT_EQ(list.GetCount(), 2);
      list.SetCurSel(0);
      Click(f, IDC_WZD_NEXT);
    }
    EXPECT_EQ(Current(f), WZD_PAGE_15);
    EXPECT_EQ(f.pGetWizardInfo()->nRemoconChoice[WZD_CHOICE_MANUAL_MAKER1], 0);
    EXPECT_EQ(f.pGetWizardInfo()->nRemoconChoice[WZD_CHOICE_MANUAL_MAKER2], 0);
    f.bFinishWizard();
  });
  Indices after{};
  wizard_->pGetDataMng()->vGetRemoconIndex(after.data());
  EXPECT_EQ(after, before);
}

// Pages 51 and 53 list the user's maker by its name in the wizard's
// language.
TEST_F(ShippedRemotes, TheMakerListsNameTheUsersMakerInTheLanguage) {
  const struct {
    const char* language;
    const char16_t* maker;
  } cases[] = {
      {"1033", u"User"},
      {"1041", u"ユーザー"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const ScopedEnv language("TLX_UI_LANGUAGE", c.language);
    CTlxPcRemoconIf::pGetInstance()->vReLoadRemoconFile();
    RunPages({WZD_PAGE_08, WZD_PAGE_51, WZD_PAGE_53, WZD_PAGE_15}, [&](CTlxPcWzdFrameDlg& f) {
      f.pGetWizardInfo()->nRegistByFile = 0;
      ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_51)));
      for (const int id : {WZD_PAGE_51, WZD_PAGE_53}) {
        SCOPED_TRACE(id);
        auto& list =
            *dynamic_cast<CTlxPcCmnImgListBox*>(f.pGetPage(static_cast<UINT>(id))->GetDlgItem(IDC_WZD_MAKER_LIST));
        ASSERT_EQ(list.GetCount(), 2);
        CExtItem item(CString(), 0, 0);
        ASSERT_TRUE(list.GetListItem(1, &item));
        EXPECT_EQ(item.m_strText.ToUtf8(), CString(c.maker).ToUtf8());
        list.SetCurSel(0);
        Click(f, IDC_WZD_NEXT);
      }
      f.bFinishWizard();
    });
  }
}

// The search on page 09 with no preset to match: a key shows 22256, the
// list stays hidden under the no-result text, start-over stays disabled,
// and Next stores no remote for input 1 only.
TEST_F(ShippedRemotes, Page09FindsNothingAndStoresNoRemote) {
  using Indices = std::array<int, BASESETINFO_REMOCON_MAX>;
  const Indices before = {5, 7, 4, 9};
  wizard_->pGetDataMng()->vSetRemoconIndex(before.data());
  wizard_->vNotifyConnected();
  RunPages({WZD_PAGE_09, WZD_PAGE_10}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = dynamic_cast<CTlxPcWzdPageRcnFindDlg&>(*f.pGetPage(WZD_PAGE_09));
    const auto shown = [&](UINT id) { return page.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE; };
    // A key of the user's remote, as the capture session posts it.
    boxes_->Answer(IDOK);
    const std::string key = "\x01\x23\x45\x67\x89\xAB";
    auto* copy = new uint8_t[key.size()];
    std::copy(key.begin(), key.end(), copy);
    page.SendMessage(WM_TLXWZD_CAPTURE, key.size(), reinterpret_cast<LPARAM>(copy));
    EXPECT_EQ(Boxes(), std::vector<UINT>{22256});
    EXPECT_TRUE(page.Found().empty());
    EXPECT_FALSE(shown(IDC_WZD_RESULT_LIST));
    EXPECT_TRUE(shown(IDC_WZD_SLOT_NOTHING_TEXT));
    EXPECT_FALSE(shown(IDC_WZD_SLOT_FOUND_TEXT));
    EXPECT_FALSE(page.GetDlgItem(IDC_WZD_START_OVER_09)->IsWindowEnabled());
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_10);
    EXPECT_EQ(f.pGetWizardInfo()->nRemoconChoice[WZD_CHOICE_FOUND_MAKER1], 0);
    EXPECT_EQ(f.pGetWizardInfo()->nRemoconChoice[WZD_CHOICE_FOUND_MODEL1], 0);
    f.bFinishWizard();
  });
  wizard_->vNotifyDisconnected();
  Indices after{};
  wizard_->pGetDataMng()->vGetRemoconIndex(after.data());
  EXPECT_EQ(after, (Indices{-1, 7, 4, 9}));
}

}  // namespace
}  // namespace wizard_test
