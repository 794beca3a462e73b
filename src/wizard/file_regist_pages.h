// The registration with a registration-info file: page 32 explains it, page
// 33 takes the base station's address, port and registration password,
// typed or filled in from a file dropped on the page, registers the player
// with them and asks the main window to connect.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_limit_edit.h"
#include "mfc/drop_files.h"
#include "wizard/regist_page.h"

class CTlxPcWzdPage32Dlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPage32Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  void vSetActive() override;
};

class CTlxPcWzdPage33Dlg : public CTlxPcWzdRegistPageDlg {
 public:
  explicit CTlxPcWzdPage33Dlg(const SWzdPageRow& row);

  BOOL bInitPage() override;
  // As the registration pages do; the address field has the focus.
  void vSetActive() override;
  // The connection confirms the registration: of two history entries in
  // front that are one base station the older goes, and the base
  // station's record becomes the wizard's.
  void vNotifyConnected() override;
  // A Space typed into a field is the field's.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnRegister();
  void OnDropFiles(HDROP drop) override;
  static void vTypeSpace(CTlxPcCmnLimitEdit& field, int maxChars);

  CTlxPcCmnLimitEdit m_edAddress;
  CTlxPcCmnLimitEdit m_edPort;
  CTlxPcCmnLimitEdit m_edPassword;

  DECLARE_MESSAGE_MAP()
};
