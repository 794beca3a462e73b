// The remote control's modal dialogs (the custom remote window's three and
// the find-remote dialog) open centred on the window that owns them (their
// parent's top-level window, else the application's main window), or on the
// screen without one, whatever place their template gives; kept on the
// screen.
#pragma once

#include "mfc/afxwin.h"
#include "mfc/dialog.h"

class RcnCentredDialog : public CDialog {
 protected:
  using CDialog::CDialog;

  BOOL OnInitDialog() override;
};
