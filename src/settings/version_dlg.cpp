/*
 * Shows the version recorded by the data manager on the page. The Upgrade button builds the
 * download address from the model, region and that version, and opens it through the shell. Both
 * read the recorded version afresh each time, and without a data manager the version stays empty.
 */
#include "settings/version_dlg.h"

#include "common/tlx_pc_cmn_region.h"
#include "mfc/shell.h"
#include "settings/download_address.h"
#include "settings/module_version.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpVersionDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpVersionDlg, CTlxPcSetUpChildBaseDlg)
  ON_COMMAND(CTlxPcSetUpVersionDlg::kUpgradeId, OnUpgrade)
END_MESSAGE_MAP()

namespace {

// "Version ", before the version number.
constexpr UINT kVersionPrefixId = 20872;

}  // namespace

BOOL CTlxPcSetUpVersionDlg::OnInitDialog() {
  CTlxPcSetUpChildBaseDlg::OnInitDialog();
  CString recorded;
  // A failed read shows an empty version, not whatever the read left behind.
  if (m_pDataMng == nullptr || !m_pDataMng->bGetVerCurrentFromReg(recorded)) recorded.Empty();
  SetDlgItemText(kVersionId, ResourceText(kVersionPrefixId) + ShownVersion(recorded));
  // FALSE tells the dialog framework not to put the focus on its first control.
  return FALSE;
}

void CTlxPcSetUpVersionDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) { list.vAddControl(this, kUpgradeId); }

void CTlxPcSetUpVersionDlg::OnUpgrade() {
  CString model;
  CString region;
  // The model and region always come from the common region code, whatever the recorded version.
  TlxPcCmnGetLangAndModel(model, region);
  // Without a recorded version the page is asked for with an empty one.
  CString version;
  if (m_pDataMng != nullptr && !m_pDataMng->bGetVerCurrentFromReg(version)) version.Empty();
  const CString address = UpgradeAddress(UpgradeBase(), model, region, version);
  // The browser's answer is not the settings' concern.
  ShellExecute(m_hWnd, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}
