// CTlxPcSetUpAutoChannelDlg: the settings window's page that fills the
// channel plan from the region's TV channel tables by prefecture and local
// area.
#pragma once

#include "settings/setup_child_base_dlg.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpAutoChannelDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpAutoChannelDlg)

 public:
  static constexpr UINT kTemplateId = 20854;
  static constexpr int kPrefectureListId = 21617;
  static constexpr int kLocalListId = 22100;

  CTlxPcSetUpAutoChannelDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // Shows the plan's prefecture and local area (found by the plan's label)
  // and chooses the configuration's current entry.
  void vShowPlan(STLXPC_SETUP_AUTO_CHANNEL* plan, STLXPC_SETUP_JP_CHANNEL_CONFIG* config);

 protected:
  // A prefecture chosen: its local areas, and the first of them chosen.
  void OnPrefectureChanged();
  // A local area chosen: the plan takes its channel list and label, and its
  // first entry with a channel is chosen.
  void OnLocalChanged();

  DECLARE_MESSAGE_MAP()

 private:
  CListBox* pList(int id) const;
  // The plan from the chosen local area; nothing when the prefecture has none.
  void vTakeLocalArea();

  STLXPC_SETUP_AUTO_CHANNEL* m_pPlan = nullptr;
  STLXPC_SETUP_JP_CHANNEL_CONFIG* m_pConfig = nullptr;
};
