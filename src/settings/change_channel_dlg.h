// CTlxPcSetUpChangeChannelDlg: the settings window's page that lists the
// twelve entries of the channel plan, chooses one (previewed while
// connected) and opens the edit dialog for it.
#pragma once

#include "settings/setup_child_base_dlg.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpChangeChannelDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpChangeChannelDlg)

 public:
  static constexpr UINT kTemplateId = 20855;
  static constexpr int kListId = 21619;
  static constexpr int kEditId = 21593;

  CTlxPcSetUpChangeChannelDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // Writes the twelve rows and chooses the configuration's current entry;
  // Edit stays disabled until an entry is clicked or stepped to.
  void vShowList(STLXPC_SETUP_AUTO_CHANNEL* plan, STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  // After an edit: the current entry's row again, and the focus back in the
  // page.
  void vRefreshCurrentRow();

 protected:
  // The list's look and its four columns.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnListClick(NMHDR* header, LRESULT* result);
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  void OnListKeyDown(NMHDR* header, LRESULT* result);
  void OnEditClicked();

  DECLARE_MESSAGE_MAP()

 private:
  // Writes the row of entry `index`, inserting it when the list is shorter.
  void vWriteRow(int index);
  // Chooses entry `index` (-1 the current one) and selects its row; FALSE
  // when there is no such entry.
  BOOL bChoose(int index);
  void vEnableEdit(BOOL enable);

  CListCtrl m_list;
  STLXPC_SETUP_AUTO_CHANNEL* m_pPlan = nullptr;
  STLXPC_SETUP_JP_CHANNEL_CONFIG* m_pConfig = nullptr;
};
