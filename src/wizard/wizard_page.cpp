/*
 * Default hooks of the wizard page base. Every hook accepts or does nothing, except vActivated and
 * vDeactivated, which keep the active flag that bIsActive reports.
 */
#include "wizard/wizard_page.h"

#include "wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CTlxPcWzdAbsPageDlg, CDialog)

CTlxPcWzdAbsPageDlg::CTlxPcWzdAbsPageDlg(UINT pageId, int next, int back)
    : CDialog(pageId), m_nPageId(static_cast<int>(pageId)), m_nNextId(next), m_nBackId(back) {}

CTlxPcWzdAbsPageDlg::~CTlxPcWzdAbsPageDlg() = default;

BOOL CTlxPcWzdAbsPageDlg::bInitPage() { return TRUE; }
void CTlxPcWzdAbsPageDlg::vExitPage() {}
void CTlxPcWzdAbsPageDlg::vSetActive() {}
BOOL CTlxPcWzdAbsPageDlg::bKillActive() { return TRUE; }
void CTlxPcWzdAbsPageDlg::vActivated() { m_bActive = TRUE; }
void CTlxPcWzdAbsPageDlg::vDeactivated() { m_bActive = FALSE; }
// Derived pages override this; the base keeps the frame on the current page for any button.
int CTlxPcWzdAbsPageDlg::nGetNextPage(UINT) { return WZD_STAY; }

BOOL CTlxPcWzdAbsPageDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

// Left empty, so the dialog never ends itself on cancel.
void CTlxPcWzdAbsPageDlg::OnCancel() {}
