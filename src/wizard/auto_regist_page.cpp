/*
 * Runs the automatic registration page. Register starts the list's discovery refresh and holds a
 * modal wait dialog, which asks this page how many rows are in registration mode. The count and
 * the wait's result then decide whether to stop, warn, connect to the single found base, or warn
 * about several. A prepared connection is announced to the main window. When the connection is
 * reported, vNotifyConnected stores the base record in the wizard's data and completes the
 * registration.
 */
#include "wizard/auto_regist_page.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/page_ids.h"
#include "wizard/registration_rules.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

namespace {

const SWzdPageButton kRegisterButton{IDC_WZD_REGIST_AUTO,
                                     IDB_WZD_ACTION[0],
                                     IDB_WZD_ACTION[1],
                                     IDB_WZD_ACTION[2],
                                     IDB_WZD_ACTION[3],
                                     IDB_WZD_ACTION[4],
                                     IDS_WZD_REGISTER,
                                     CTlxPcCmnImgBtn::POS_RIGHT,
                                     4,
                                     IDS_WZD_REGISTER_TIP,
                                     389,
                                     407,
                                     TRUE};

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcWzdPage05Dlg, CTlxPcWzdRegistPageDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_REGIST_AUTO, OnRegister)
END_MESSAGE_MAP()

CTlxPcWzdPage05Dlg::CTlxPcWzdPage05Dlg(const SWzdPageRow& row)
    : CTlxPcWzdRegistPageDlg(row, kRegisterButton, WZD_BASELIST_ADD_FOUND) {}

void CTlxPcWzdPage05Dlg::vSetActive() {
  CTlxPcWzdRegistPageDlg::vSetActive();
  // Without a frame the page shows the set meant for the other base kind.
  const BOOL firstModels = m_pFrame != nullptr && m_pFrame->pGetWizardInfo()->nBaseKind == WZD_BASE_KIND_FIRST;
  TlxPcWzdSetRowHeader(*this, firstModels);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, firstModels ? IDB_WZD_REGIST_AUTO_FIRST : IDB_WZD_REGIST_AUTO);
  vSetText(IDC_WZD_SLOT_TEXT, firstModels ? IDS_WZD_REGIST_AUTO_FIRST : IDS_WZD_REGIST_AUTO, WS_VISIBLE, 0, 0);
  m_bVisited = TRUE;
}

int CTlxPcWzdPage05Dlg::nCountRegistrationModeBases(int* index) {
  int count = 0;
  if (m_pList == nullptr) return 0;
  for (int row = 0; row < m_pList->GetCount(); ++row) {
    // The list reads only its selected row, so each row is selected in turn. The last row stays
    // selected afterwards.
    m_pList->SetCurSel(row);
    BASESETINFO record;
    CONNECTIONINFO connection;
    if (!m_pList->bGetSelected(record, connection) || record.nBaseMode != BASESETINFO_MODE_REGISTRATION) continue;
    ++count;
    // The index is overwritten at each match, so it ends at the last one. For example, matches at
    // rows 1 and 3 give a count of 2 and an index of 3.
    if (index != nullptr) *index = row;
  }
  return count;
}

void CTlxPcWzdPage05Dlg::OnRegister() {
  // When bBeginRegister refuses, no refresh and no wait is started.
  if (!bBeginRegister() || m_pList == nullptr) return;
  m_pList->vStartRefresh();
  CTlxPcCmnImgMsgDlg wait(this, this);
  const INT_PTR waited = wait.DoModal();
  int found = -1;
  // Only a wait closed with IDOK is counted; any other result passes a count of 0 to the outcome.
  const int inRegistMode = waited == IDOK ? nCountRegistrationModeBases(&found) : 0;
  // Also after a cancelled wait: the search has no more to find for now.
  m_pList->vStopRefresh();
  switch (TlxPcWzdSearchOutcome(waited, inRegistMode)) {
    case EWzdSearchOutcome::kStop:
      return;
    case EWzdSearchOutcome::kNone:
      nMessageBox(IDS_WZD_NO_BASE_IN_REGIST_MODE, MB_ICONEXCLAMATION, m_hWnd);
      return;
    case EWzdSearchOutcome::kConnect:
      // Counting left the list's last row selected, so the found row is selected again before
      // connecting.
      m_pList->SetCurSel(found);
      if (bConnectSelected()) {
        // Posting lets the main window act after this handler returns, and only when the
        // connection was prepared.
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_CONNECT, 0, 0);
      }
      return;
    case EWzdSearchOutcome::kSeveral:
      nMessageBox(IDS_WZD_SEVERAL_IN_REGIST_MODE, MB_ICONEXCLAMATION, m_hWnd);
      // The rows go with their records; the history, which holds none of
      // them as rows of this list, stays as it is.
      m_pList->nInit(this, WZD_BASELIST_ADD_FOUND);
      return;
  }
}

void CTlxPcWzdPage05Dlg::vNotifyConnected() {
  m_pending.vClear();
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  BASESETINFO record;
  if (setUp != nullptr && m_pFrame != nullptr && setUp->bGetBaseSetInfo(&record)) {
    BASESETINFO selected;
    CONNECTIONINFO connection;
    // Only a selected row's network info and URL replace the settings' record; otherwise that
    // record is stored as it was read.
    if (m_pList != nullptr && m_pList->GetCount() > 0 && m_pList->bGetSelected(selected, connection)) {
      record.nNetInfo = selected.nNetInfo;
      record.strURL = selected.strURL;
    }
    m_pFrame->pGetWizardInfo()->stBaseSetInfo = record;
  }
  // Completion runs even when no record could be read, and the wizard's record then stays as it
  // was.
  vCompleteRegistration();
}
