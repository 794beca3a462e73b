// CTlxPcAppAboutDlg: the about box, on the region's dialog template; it
// shows the version prefix followed by the player's version.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcAppAboutDlg : public CDialog {
 public:
  explicit CTlxPcAppAboutDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
};
