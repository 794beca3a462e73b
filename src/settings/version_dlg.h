// CTlxPcSetUpVersionDlg: the settings window's page that shows the installed
// version and opens the upgrade download page for it in the user's web
// browser.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpVersionDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpVersionDlg)

 public:
  static constexpr UINT kTemplateId = 22463;
  static constexpr int kUpgradeId = 22464;
  static constexpr int kVersionId = 22465;

  CTlxPcSetUpVersionDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

 protected:
  BOOL OnInitDialog() override;
  void OnUpgrade();

  DECLARE_MESSAGE_MAP()
};
