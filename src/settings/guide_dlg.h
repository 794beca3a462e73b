// CTlxPcSetUpGuideDlg: the settings window's page of the three topic
// headings, which shows its template's texts and nothing more.
#pragma once

#include "settings/setup_child_base_dlg.h"

class CTlxPcSetUpGuideDlg : public CTlxPcSetUpChildBaseDlg {
  DECLARE_DYNAMIC(CTlxPcSetUpGuideDlg)

 public:
  static constexpr UINT kTemplateId = 19006;

  CTlxPcSetUpGuideDlg() : CTlxPcSetUpChildBaseDlg(kTemplateId) {}
};
