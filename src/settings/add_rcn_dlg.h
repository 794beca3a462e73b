// CTlxPcSetUpAddRcnDlg: the settings window's page that opens the download
// page of further remote data in the user's web browser.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpAddRcnDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpAddRcnDlg)

 public:
  static constexpr UINT kTemplateId = 22314;
  static constexpr int kDownloadId = 22315;

  CTlxPcSetUpAddRcnDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}

  void vAddFocusControls(CTlxPcSetUpFocusList& list) override;

 protected:
  void OnDownload();

  DECLARE_MESSAGE_MAP()
};
