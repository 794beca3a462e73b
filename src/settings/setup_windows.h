// The settings' dialogs as the settings interface runs them: one entry per
// dialog, which the dialog's own code fills. An empty entry is a dialog
// that is not built: the interface then runs nothing. Tests install a table
// of their own, before the interface runs a dialog and taken out after.
#pragma once

#include <functional>

#include "mfc/cstring.h"
#include "mfc/wnd.h"

class CTlxPcSetUpDataManager;

struct STLXPC_SETUP_WINDOWS {
  // Runs the settings main window modally over the data manager and answers
  // its result. While the dialog runs it hands `running` its window; the
  // interface keeps that as the open settings window until the entry
  // returns.
  std::function<INT_PTR(CTlxPcSetUpDataManager& dataMng, const std::function<void(CWnd* window)>& running)>
      nRunSetUpMainDlg;
  // Runs the first-registration dialog modally, filled with the base
  // station's address and port text, and answers its result (IDOK when the
  // player was registered).
  std::function<INT_PTR(const CString& address, const CString& port)> nRunFirstRegistDlg;
};

// The table in use: the dialogs built so far unless a table was installed.
const STLXPC_SETUP_WINDOWS& TlxPcSetUpGetWindows();
// Puts `table` in use (null: the built dialogs again) and returns the table
// that was in use. User-interface thread.
const STLXPC_SETUP_WINDOWS* TlxPcSetUpSetWindows(const STLXPC_SETUP_WINDOWS* table);
