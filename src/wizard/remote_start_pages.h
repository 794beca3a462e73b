// The start of the remote set-up: page 07 offers it (or skipping it) and
// page 08 chooses between the search and the manual choice; both preview
// video input 1.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_btn.h"
#include "wizard/wizard_common_page.h"

// Page 07: the second choice (skip) and the text under the page as the base
// station's record offers them.
class CTlxPcWzdPage07Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage07Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
};

// Page 08: the check box chooses the manual choice (page 51) over the
// search (page 09).
class CTlxPcWzdPage08Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage08Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

 protected:
  CTlxPcCmnImgBtn m_chkManual;
};
