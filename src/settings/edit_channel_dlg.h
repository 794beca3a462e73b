// CTlxPcSetUpEditChannelDlg: the modal dialog that edits one entry of the
// channel plan: its label (typed, or a station's), its channel number (with
// a preview while connected) and its second number. It works on a copy of
// the entry that the settings window writes back after OK.
#pragma once

#include "common/tlx_pc_cmn_limit_edit.h"
#include "settings/channel_number.h"
#include "settings/setup_child_base_dlg.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpEditChannelDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpEditChannelDlg)

 public:
  static constexpr UINT kTemplateId = 20856;
  static constexpr int kLabelEditId = 22105;
  static constexpr int kStationListId = 22106;
  static constexpr int kSecondNumberId = 22107;  // the static showing it
  static constexpr int kChannelNumberId = 22108;
  static constexpr int kSecondSpinId = 22110;
  static constexpr int kChannelSpinId = 22111;
  // The label's limit in Shift-JIS bytes, as the base station keeps it.
  static constexpr int kLabelBytes = 20;

  CTlxPcSetUpEditChannelDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  // Edits `entry` with `config`, the channel configuration, over the main
  // dialog; IDOK after OK.
  virtual INT_PTR nDoModalEdit(CTlxPcSetUpMainDlg* main, STLXPC_SET_ONE_CH_INFO* entry,
                               STLXPC_SETUP_JP_CHANNEL_CONFIG* config);

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;
  // Keyboard requests stay in the dialog: (256, 8) and (256, 9) focus its
  // last or first control, (260, 13) runs OK, (260, 27) and (260, 115)
  // cancel.
  LRESULT nOnKeyNav(WPARAM message, LPARAM key) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnStationChanged();
  void OnSpin(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  // The station state; `choice` is the user's choice, none when opening.
  void vApplyStationState(bool userChoice);
  void vShowNumbers();

  CTlxPcCmnLimitEdit m_labelEdit;
  STLXPC_SET_ONE_CH_INFO* m_pEntry = nullptr;
  STLXPC_SETUP_JP_CHANNEL_CONFIG* m_pConfig = nullptr;
  tlx::settings::ChannelNumberFormatter m_second;
  tlx::settings::ChannelNumberFormatter m_channel;
  bool m_bEmptyWhenOpened = false;
};
