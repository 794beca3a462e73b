/*
 * Implements what both registration pages share. A press of the register button goes through
 * bBeginRegister and then bConnectSelected. The first refuses while the player is connected or
 * when the history's last slot is already taken. The second has the hidden list connect, and for a
 * base station new to the history it holds the history's front entry as pending. bKillActive and
 * bBeginRegister drop that entry against the history, while vSetActive only clears it.
 * vCompleteRegistration marks the page registered and enables Next. The static helpers reach the
 * wizard, its settings and the history through singletons, and each returns null or FALSE when a
 * link is missing.
 */
#include "wizard/regist_page.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/page_ids.h"
#include "wizard/registration_rules.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

CTlxPcWzdRegistPageDlg::CTlxPcWzdRegistPageDlg(const SWzdPageRow& row, const SWzdPageButton& registerButton,
                                               int listFlags)
    : CTlxPcWzdPageCmnDlg(row), m_registerLook(registerButton), m_nListFlags(listFlags) {}

BOOL CTlxPcWzdRegistPageDlg::bInitPage() {
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_CHANNEL_LABEL, 0, WS_VISIBLE, 0, 0);
  TlxPcWzdSetUpPageButton(*this, m_btnRegister, m_registerLook);
  m_pList = TlxPcWzdMakeBaseList(*this, m_nListFlags);
  return TRUE;
}

void CTlxPcWzdRegistPageDlg::vSetActive() {
  vShowMovie(TRUE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (!m_bRegistered) {
    if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
    // The blink starts only while the page is unregistered and not yet visited, and only once the
    // button's window exists.
    if (!m_bVisited && m_btnRegister.GetSafeHwnd() != nullptr) m_btnRegister.vBlinkButton(TRUE);
  }
  vShowChannelLabel();
  m_pending.vClear();
}

BOOL CTlxPcWzdRegistPageDlg::bKillActive() {
  m_pending.vDrop(pHistory());
  return CTlxPcWzdPageCmnDlg::bKillActive();
}

BOOL CTlxPcWzdRegistPageDlg::bBeginRegister() {
  if (m_btnRegister.GetSafeHwnd() != nullptr) m_btnRegister.vBlinkButton(FALSE);
  if (bIsConnected()) return FALSE;
  CTlxPcSetupConnectInfo* history = pHistory();
  m_pending.vDrop(history);
  CONNECTHISTORY_ENTRY entry;
  // An entry at index CONNECTHISTORY_MAX - 1 means every slot is filled, so no new base station
  // could be added; the user is told, and registration stops.
  if (history != nullptr && history->bGetHistory(CONNECTHISTORY_MAX - 1, entry, nullptr)) {
    nMessageBox(IDS_WZD_HISTORY_FULL, MB_ICONEXCLAMATION, m_hWnd);
    return FALSE;
  }
  return TRUE;
}

BOOL CTlxPcWzdRegistPageDlg::bConnectSelected() {
  BOOL wasInHistory = TRUE;
  // wasInHistory starts as TRUE, so nothing becomes pending unless the list reports the base
  // station as new.
  if (m_pList == nullptr || !m_pList->bConnectSelected(wasInHistory)) return FALSE;
  CONNECTHISTORY_ENTRY added;
  CTlxPcSetupConnectInfo* history = pHistory();
  // The connection put the base station's entry in front.
  if (!wasInHistory && history != nullptr && history->bGetHistory(0, added, nullptr)) m_pending.vSet(added);
  return TRUE;
}

void CTlxPcWzdRegistPageDlg::vCompleteRegistration() {
  vShowChannelLabel();
  if (CTlxPcSetUpDataManager* settings = pDataManager()) {
    settings->vLoadSetUpParams();
    STLXPC_SETUP_PARAMETERS* edited = settings->pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    // The aspects are reset and saved only when one of them is non-zero, so a later completion
    // neither saves again nor moves the main window.
    if (edited != nullptr && (edited->nAspect1 != 0 || edited->nAspect2 != 0)) {
      edited->nAspect1 = 0;
      edited->nAspect2 = 0;
      settings->bSaveSetUpParams();
      // The main window is restored and placed over the frame's rectangle; the FALSE argument
      // skips the repaint.
      if (CWnd* main = AfxGetMainWnd(); main != nullptr && m_pFrame != nullptr) {
        main->ShowWindow(SW_RESTORE);
        CRect frame;
        m_pFrame->GetWindowRect(&frame);
        main->MoveWindow(&frame, FALSE);
      }
    }
  }
  m_bRegistered = TRUE;
  if (m_btnRegister.GetSafeHwnd() != nullptr) m_btnRegister.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, TRUE);
}

void CTlxPcWzdRegistPageDlg::vShowChannelLabel() {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  if (bIsConnected() && setUp != nullptr) {
    vSetChannelLabel(setUp->nGetSelectChannel());
  } else {
    vSetText(IDC_WZD_SLOT_CHANNEL_LABEL, 0, WS_VISIBLE, 0, 0);
  }
}

void CTlxPcWzdRegistPageDlg::OnDestroy() {
  if (m_btnRegister.GetSafeHwnd() != nullptr) m_btnRegister.vBlinkButton(FALSE);
  // The list is released before the base class's OnDestroy runs, while the page's window still
  // exists.
  m_pList.reset();
  CTlxPcWzdPageCmnDlg::OnDestroy();
}

BOOL CTlxPcWzdRegistPageDlg::bIsConnected() {
  const CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr && wizard->bIsConnecting();
}

CTlxPcSetUpDataManager* CTlxPcWzdRegistPageDlg::pDataManager() {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr ? wizard->pGetDataMng() : nullptr;
}

CTlxPcSetupConnectInfo* CTlxPcWzdRegistPageDlg::pHistory() {
  CTlxPcSetUpDataManager* settings = pDataManager();
  return settings != nullptr ? settings->GetConnInfo() : nullptr;
}
