#include "settings/version_dlg.h"

#include "common/tlx_pc_cmn_region.h"
#include "mfc/shell.h"
#include "settings/download_address.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpVersionDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpVersionDlg, CTlxPcSetUpChildBaseDlg)
  ON_COMMAND(CTlxPcSetUpVersionDlg::kUpgradeId, OnUpgrade)
END_MESSAGE_MAP()

void CTlxPcSetUpVersionDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) { list.vAddControl(this, kUpgradeId); }

void CTlxPcSetUpVersionDlg::OnUpgrade() {
  CString model;
  CString region;
  TlxPcCmnGetLangAndModel(model, region);
  // Without a recorded version the page is asked for with an empty one.
  CString version;
  if (m_pDataMng != nullptr && !m_pDataMng->bGetVerCurrentFromReg(version)) version.Empty();
  const CString address = UpgradeAddress(UpgradeBase(), model, region, version);
  // The browser's answer is not the settings' concern.
  ShellExecute(m_hWnd, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}
