// The manual choice over the shipped JP bundle, which holds no preset
// remotes: the maker lists offer "no equipment" and the user's own remotes
// only, and choosing no equipment for both inputs goes on to the
// outside-access test without changing a remote.
#include <array>

#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"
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
  constexpr UINT kMakerList = 35030;
  using Indices = std::array<int, BASESETINFO_REMOCON_MAX>;
  const Indices before = {5, 7, 4, 9};
  wizard_->pGetDataMng()->vSetRemoconIndex(before.data());
  const RcnMakerList& makers = *CTlxPcRemoconIf::pGetInstance()->pGetMakerList();
  ASSERT_EQ(makers.size(), 2u) << "no equipment and the user's own";
  EXPECT_EQ(makers[0]->makerId, 0);
  RunPages({WZD_PAGE_08, WZD_PAGE_51, WZD_PAGE_53, WZD_PAGE_15}, [&](CTlxPcWzdFrameDlg& f) {
    f.pGetWizardInfo()->nRegistByFile = 0;
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_51)));
    for (const int id : {WZD_PAGE_51, WZD_PAGE_53}) {
      SCOPED_TRACE(id);
      auto& list = *dynamic_cast<CListBox*>(f.pGetPage(static_cast<UINT>(id))->GetDlgItem(kMakerList));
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

}  // namespace
}  // namespace wizard_test
