// CTlxPcSetUpRcnVideoDlg: the settings window's page of the remote one
// device behind a video input is operated with: its maker and model, and
// the buttons that switch to the input's other device, send the power-on
// code, search for the remote, learn a custom remote and reset it. The
// buttons ask the main dialog for their topic; what they do is the main
// dialog's.
#pragma once

#include "settings/setup_child_base_dlg.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpRcnVideoDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpRcnVideoDlg)

 public:
  static constexpr UINT kTemplateId = 19007;
  static constexpr int kMakerListId = 19049;
  static constexpr int kModelListId = 19047;
  static constexpr int kOtherDeviceId = 19038;
  static constexpr int kPowerOnId = 19035;
  static constexpr int kSearchId = 19037;
  static constexpr int kLearnId = 19036;
  static constexpr int kResetId = 19039;
  static constexpr int kInputLabelId = 19075;
  static constexpr int kDeviceLabelId = 19070;
  static constexpr int kModelNameId = 19072;
  static constexpr int kLearnNoteId = 19060;
  static constexpr int kResetNoteId = 19074;

  CTlxPcSetUpRcnVideoDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // Shows the remote of `allIndex` (the edited settings' remote of one
  // device) with the lists and labels of its configuration.
  void vShowRemote(int* allIndex, STLXPC_SETUP_RCN_CONFIG* config);

 protected:
  void OnMakerChanged();
  void OnModelChanged();
  void OnOtherDevice();
  void OnPowerOn();
  void OnSearch();
  void OnLearn();
  void OnReset();

  DECLARE_MESSAGE_MAP()

 private:
  // The chosen model's all-index becomes the record's and the
  // configuration's.
  void vTakeModel();
  // Learn follows the chosen maker, reset the configured remote; the model
  // name is shown again.
  void vShowState(bool withLearn);
  void vEnable(int id, bool enable);
  void vAsk(int topic);

  int* m_pAllIndex = nullptr;
  STLXPC_SETUP_RCN_CONFIG* m_pConfig = nullptr;
};
