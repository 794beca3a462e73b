// Page 05: the automatic registration. The user puts the base station into
// registration mode and presses Register; the page searches the local
// network while the wait dialog asks it how many base stations in
// registration mode its list holds, connects to the one it found (adding it
// to the history) and lets the user go on once the connection is reported.
//
// User-interface thread.
#pragma once

#include "wizard/regist_page.h"
#include "wizard/tlx_pc_cmn_img_msg_dlg.h"

class CTlxPcWzdPage05Dlg : public CTlxPcWzdRegistPageDlg, public CTlxPcWzdRegModeCounter {
 public:
  explicit CTlxPcWzdPage05Dlg(const SWzdPageRow& row);

  // As the registration pages do, with the header, picture and text of the
  // base kind page 03 found.
  void vSetActive() override;
  // The connection confirms the registration: the base station's record,
  // with what its row of the list knows of its network, becomes the
  // wizard's.
  void vNotifyConnected() override;

  // The rows of the list in registration mode, each selected in turn and
  // read; `index` (when given) takes the last of them.
  int nCountRegistrationModeBases(int* index);
  int nCountRegistrationModeBases() override { return nCountRegistrationModeBases(nullptr); }

 protected:
  void OnRegister();

  DECLARE_MESSAGE_MAP()
};
