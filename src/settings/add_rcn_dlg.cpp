/*
 * A settings page with one control, the download button. That button joins the focus list, and
 * pressing it hands the remote data download address, built from the product's model and region,
 * to the shell.
 */
#include "settings/add_rcn_dlg.h"

#include "common/tlx_pc_cmn_region.h"
#include "mfc/shell.h"
#include "settings/download_address.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpAddRcnDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpAddRcnDlg, CTlxPcSetUpChildBaseDlg)
  ON_COMMAND(CTlxPcSetUpAddRcnDlg::kDownloadId, OnDownload)
END_MESSAGE_MAP()

void CTlxPcSetUpAddRcnDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) { list.vAddControl(this, kDownloadId); }

void CTlxPcSetUpAddRcnDlg::OnDownload() {
  CString model;
  CString region;
  TlxPcCmnGetLangAndModel(model, region);
  // The browser's answer is not the settings' concern.
  ShellExecute(m_hWnd, nullptr, RemoteDataAddress(RemoteDataBase(), model, region), nullptr, nullptr, SW_SHOWNORMAL);
}
