// The settings interface's dialogs: the settings main window and the
// first-registration dialog, run through the settings' table of dialogs.
#include "settings/setup_windows.h"
#include "settings/tlx_pc_setup_if.h"

// Stores the status, then runs the main-window runner if the table has one. The hook records the
// window while it runs and the pointer is cleared when the run returns, so bGetSetUpDispFlag is
// TRUE only during the run. The result is TRUE even without a runner.
BOOL CTlxPcSetUpIF::bShowSetWindow(int status) {
  m_pDataMng->vSetRavixStatus(status);
  const STLXPC_SETUP_WINDOWS& windows = TlxPcSetUpGetWindows();
  if (!windows.nRunSetUpMainDlg) return TRUE;
  windows.nRunSetUpMainDlg(*m_pDataMng, [this](CWnd* window) { m_pSetUpDlg = window; });
  m_pSetUpDlg = nullptr;
  return TRUE;
}

BOOL CTlxPcSetUpIF::bGetSetUpDispFlag() const { return m_pSetUpDlg != nullptr ? TRUE : FALSE; }

CWnd* CTlxPcSetUpIF::pGetSetUpDlgHWnd() const { return m_pSetUpDlg; }

// Gives FALSE without a dialog when already registered and not forced, or when no runner exists.
// Otherwise it is TRUE only when the dialog ends with IDOK.
BOOL CTlxPcSetUpIF::bShowFirstRegistWindow(bool force) {
  if (!force && m_pDataMng->bGetPcRegistStatus() != 0) return FALSE;
  const STLXPC_SETUP_WINDOWS& windows = TlxPcSetUpGetWindows();
  if (!windows.nRunFirstRegistDlg) return FALSE;
  const STLXPC_SETUP_PC_RAVIX_INFO info = m_pDataMng->objGetMonitorRavixPortInfo();
  CString port;
  port.Format(u"%d", info.nPort);
  return windows.nRunFirstRegistDlg(info.strIpAddr, port) == IDOK ? TRUE : FALSE;
}
