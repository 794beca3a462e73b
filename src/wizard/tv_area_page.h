// Page 06: the TV area. The user picks a prefecture and a local area; Next
// turns a new choice into the area's channel plan and saves it. The lists
// come from the settings' edited channel configuration, filled once per
// wizard run, so leaving the page and coming back keeps the choice.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_list_box.h"
#include "wizard/wizard_common_page.h"

struct STLXPC_SETUP_PARAMETERS;
struct STLXPC_SETUP_JP_CHANNEL_CONFIG;

class CTlxPcWzdPage06Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage06Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  // The first activation of a wizard run fills the lists from the settings;
  // every one shows each selection at the top of its list and gives the
  // prefecture list the focus.
  void vSetActive() override;
  // Next saves a new area first.
  int nGetNextPage(UINT buttonId) override;

 protected:
  void OnPrefectureChanged();
  // Empties the list and fills it with `names`, selecting `index` (nothing
  // when it is not one of them).
  static void vFill(CTlxPcCmnImgListBox& list, const CStringArray& names, int index);
  // The list's selection as an index of the configuration: 0 for an empty
  // list or no selection.
  static int nChosen(CTlxPcCmnImgListBox& list);
  // A changed area becomes the settings' local area and its channel plan,
  // saved, and the wizard learns that the area changed.
  void vSaveChoice();

  STLXPC_SETUP_PARAMETERS* m_pParams = nullptr;
  STLXPC_SETUP_JP_CHANNEL_CONFIG* m_pConfig = nullptr;
  CTlxPcCmnImgListBox m_lstPrefecture;
  CTlxPcCmnImgListBox m_lstLocal;

  DECLARE_MESSAGE_MAP()
};
