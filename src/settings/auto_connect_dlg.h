// CTlxPcSetUpAutoConnectDlg: the settings window's page that says whether
// the player connects to this base station by itself when it starts.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpAutoConnectDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpAutoConnectDlg)

 public:
  static constexpr UINT kTemplateId = 19113;
  static constexpr int kOnId = 19027;
  static constexpr int kOffId = 19028;

  CTlxPcSetUpAutoConnectDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

  // "On" for any flag but 0; the flag keeps its value until a button is
  // pressed.
  void vShowAutoConnect(int* flag);

 protected:
  void OnOn();
  void OnOff();

  DECLARE_MESSAGE_MAP()

 private:
  void vSet(int flag);

  int* m_pFlag = nullptr;
};
