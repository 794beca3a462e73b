#include "app/about_dlg.h"

#include "app/shell_ids.h"
#include "panel/tlx_pc_panel_if.h"

CTlxPcAppAboutDlg::CTlxPcAppAboutDlg(CWnd* parent) : CDialog(kIddAboutBox, parent) {}

// Centred over the player. Without a panel (a start-up that failed) the
// version is left out.
BOOL CTlxPcAppAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString text;
  text.LoadString(kIdsVersionPrefix);
  CString version;
  if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) panel->vGetVersion(version);
  SetDlgItemText(kIdcAboutVersion, text + version);
  CenterWindow();
  return TRUE;
}
