// The wizard's first pages: the welcome page with its start button (page
// 01), the introduction (page 02) and the choice of the registration way
// (page 04). Page 03, the network check, has a file of its own.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_btn.h"
#include "wizard/wizard_common_page.h"

// Page 01: a picture, a greeting and a blinking start button that acts as
// the frame's Next; the frame shows its title above it, and only Cancel and
// Help under it.
class CTlxPcWzdPage01Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage01Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;

 protected:
  void OnStart();
  void OnDestroy() override;

  CTlxPcCmnImgBtn m_btnStart;

  DECLARE_MESSAGE_MAP()
};

// Page 02: what the wizard will do; its help is shown but not offered.
class CTlxPcWzdPage02Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage02Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
};

// Page 04: the check box chooses registration with a registration-info
// file (page 32) over the automatic registration (page 05).
class CTlxPcWzdPage04Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage04Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

 protected:
  CTlxPcCmnImgBtn m_chkFile;
};
