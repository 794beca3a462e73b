// CTlxPcSetUpVersionDlg: the settings window's page that opens the upgrade
// download page for the installed version in the user's web browser.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpVersionDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpVersionDlg)

 public:
  static constexpr UINT kTemplateId = 22463;
  static constexpr int kUpgradeId = 22464;

  CTlxPcSetUpVersionDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

 protected:
  void OnUpgrade();

  DECLARE_MESSAGE_MAP()
};
