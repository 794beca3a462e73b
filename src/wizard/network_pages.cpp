/*
 * Pages 61 and 62 of the wizard. Each builds a base-station list when it is initialised, starts
 * the list's refresh when it is shown and stops it when it is left, and finds the wizard's own
 * base station in the list through TlxPcWzdBaseRows and the record's base id. Page 61 polls that
 * result every second to decide whether Next is offered, and remembers the address that its button
 * opens in the browser. Page 62 selects the station's last row, connects it through the list and
 * the main window, and is completed by the connection notice the frame passes on.
 */
#include "wizard/network_pages.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/shell.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/remote_page_parts.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_network_rules.h"

namespace {

// Page 61's poll of the search, every second.
constexpr UINT_PTR kPollTimer = 7;
// The poll timer's id and period; bKillActive kills this same id.
constexpr UINT kPollMs = 1000;

const SWzdPageButton kOpenButton{IDC_WZD_OPEN_WLAN, IDB_WZD_ACTION[0], IDB_WZD_ACTION[1], IDB_WZD_ACTION[2],
                                 IDB_WZD_ACTION[3], IDB_WZD_ACTION[4], 34107, CTlxPcCmnImgBtn::POS_RIGHT, 4,
                                 34108, 389, 347, TRUE};
const SWzdPageButton kConnectButton{IDC_WZD_RECONNECT, IDB_WZD_ACTION[0], IDB_WZD_ACTION[1], IDB_WZD_ACTION[2],
                                    IDB_WZD_ACTION[3], IDB_WZD_ACTION[4], 34111, CTlxPcCmnImgBtn::POS_RIGHT, 4,
                                    34112, 389, 407, TRUE};

// Null when the wizard interface is not created or it has no settings interface; callers then show
// no channel.
CTlxPcSetUpDataManager* DataManager() {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr ? wizard->pGetDataMng() : nullptr;
}

}  // namespace

// --- Page 61 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPage61Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_OPEN_WLAN, OnOpen)
END_MESSAGE_MAP()

CTlxPcWzdPage61Dlg::CTlxPcWzdPage61Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage61Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_RIGHT_IMAGE, 31066);
  vSetText(IDC_WZD_SLOT_TEXT, 34104, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, 34105, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_FOOT_TEXT, 34106, WS_VISIBLE, 0, 0);
  TlxPcWzdSetUpPageButton(*this, m_btnOpen, kOpenButton);
  m_pList = TlxPcWzdMakeBaseList(*this, WZD_BASELIST_ADD_FOUND);
  return TRUE;
}

void CTlxPcWzdPage61Dlg::vSetActive() {
  // Cleared at every showing: the page-61 rule sets it when Next is pressed, and OnTimer passes
  // its negation as the last argument of vShowButton.
  m_input.bNextUsed = FALSE;
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  // Until the poll has found the set-up done, Next is shown but not enabled; the open button
  // blinks only on the first visit.
  if (!m_bReady) {
    if (!m_bVisited && m_btnOpen.GetSafeHwnd() != nullptr) m_btnOpen.vBlinkButton(TRUE);
    if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
  }
  // A running stream is ended before the search starts.
  if (TlxPcWzdIsConnected()) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_DISCONNECT, 0, 0);
  }
  if (m_pList != nullptr) m_pList->vStartRefresh();
  // The id is kept so bKillActive kills the timer only when one was set.
  m_nPollTimer = SetTimer(kPollTimer, kPollMs, nullptr);
  m_bVisited = TRUE;
}

void CTlxPcWzdPage61Dlg::OnTimer(UINT_PTR id) {
  CTlxPcWzdPageCmnDlg::OnTimer(id);
  if (id != kPollTimer || m_pList == nullptr || m_pFrame == nullptr) return;
  // The rows of the list that belong to the wizard's base station, matched by its base id.
  const SWzdBaseRows rows = TlxPcWzdBaseRows(m_pList->Model(), m_pFrame->pGetWizardInfo()->stBaseSetInfo.strBaseId);
  // nLastRow below 0 means no row of the station was found; the address then stays as last found.
  if (rows.nLastRow >= 0) m_strAddress = rows.strAddress;
  if (TlxPcWzdPage61Ready(rows)) {
    m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, TRUE, FALSE);
    // Next is enabled only on the change from not ready to ready, so the polls that follow leave
    // it as it is.
    if (!m_bReady) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, !m_input.bNextUsed);
    m_bReady = TRUE;
  } else {
    // Any poll that finds the set-up not done takes Next back and resets the page to not ready.
    m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
    m_bReady = FALSE;
  }
}

void CTlxPcWzdPage61Dlg::OnOpen() {
  m_btnOpen.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, TRUE, TRUE);
  // The URL is derived from the address last found; before any find m_strAddress is still empty.
  ShellExecute(m_hWnd, nullptr, TlxPcWzdWlanUrl(m_strAddress), nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL CTlxPcWzdPage61Dlg::bKillActive() {
  // Only a timer that vSetActive set is killed, and the id is cleared so a second leave does
  // nothing.
  if (m_nPollTimer != 0) {
    KillTimer(kPollTimer);
    m_nPollTimer = 0;
  }
  if (m_pList != nullptr) m_pList->vStopRefresh();
  return CTlxPcWzdPageCmnDlg::bKillActive();
}

void CTlxPcWzdPage61Dlg::OnDestroy() {
  // The list is released before the base class destroys the window it sits on.
  m_pList.reset();
  if (m_btnOpen.GetSafeHwnd() != nullptr) m_btnOpen.vBlinkButton(FALSE);
  CTlxPcWzdPageCmnDlg::OnDestroy();
}

// --- Page 62 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPage62Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_RECONNECT, OnConnect)
END_MESSAGE_MAP()

CTlxPcWzdPage62Dlg::CTlxPcWzdPage62Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage62Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, 31067);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  // -1 shows no channel until a connection gives one.
  vSetChannelLabel(-1);
  vSetText(IDC_WZD_SLOT_TEXT, 34110, WS_VISIBLE, 0, 0);
  TlxPcWzdSetUpPageButton(*this, m_btnConnect, kConnectButton);
  m_pList = TlxPcWzdMakeBaseList(*this, WZD_BASELIST_ADD_FOUND);
  return TRUE;
}

void CTlxPcWzdPage62Dlg::vSetActive() {
  vShowMovie(TRUE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  // Until the connection report arrives, Next is shown but not enabled; the connect button blinks
  // only on the first visit.
  if (!m_bConnected) {
    if (!m_bVisited && m_btnConnect.GetSafeHwnd() != nullptr) m_btnConnect.vBlinkButton(TRUE);
    if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
  }
  const CTlxPcSetUpDataManager* settings = DataManager();
  // The channel is shown only while connected and the settings model exists.
  vSetChannelLabel(TlxPcWzdIsConnected() && settings != nullptr ? settings->nGetSelectChannel() : -1);
  if (m_pList != nullptr) m_pList->vStartRefresh();
  m_bVisited = TRUE;
}

void CTlxPcWzdPage62Dlg::OnConnect() {
  m_btnConnect.vBlinkButton(FALSE);
  // The wait cursor begins at most once; vEndWait ends it only when it began, keeping the begin
  // and end calls paired.
  if (!m_bWaiting) {
    AfxBeginWaitCursor();
    m_bWaiting = TRUE;
  }
  // These returns leave the cursor on; it then ends with the connection report, the page's leave
  // or its destroy.
  if (TlxPcWzdIsConnected() || m_pList == nullptr || m_pFrame == nullptr) return;
  const SWzdBaseRows rows = TlxPcWzdBaseRows(m_pList->Model(), m_pFrame->pGetWizardInfo()->stBaseSetInfo.strBaseId);
  if (rows.nLastRow < 0) return;
  // The station's last row is selected, and the refresh is stopped so that the selection stays put
  // while it is connected.
  m_pList->SetCurSel(rows.nLastRow);
  m_pList->vStopRefresh();
  BASESETINFO record;
  CONNECTIONINFO connection;
  m_pList->bGetSelected(record, connection);
  BOOL wasInHistory = FALSE;
  m_pList->bConnectSelected(wasInHistory);
  // The list prepares the connection; the main window makes it on receiving this message.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_CONNECT, 0, 0);
}

void CTlxPcWzdPage62Dlg::vNotifyConnected() {
  vEndWait();
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  BASESETINFO record;
  // The base station's record comes from the settings interface; the selected row's network value
  // and URL replace its own before it becomes the wizard's record.
  if (setUp != nullptr && setUp->bGetBaseSetInfo(&record) && m_pFrame != nullptr) {
    if (m_pList != nullptr && m_pList->GetCount() > 0) {
      BASESETINFO row;
      CONNECTIONINFO connection;
      if (m_pList->bGetSelected(row, connection)) {
        record.nNetInfo = row.nNetInfo;
        record.strURL = row.strURL;
      }
    }
    m_pFrame->pGetWizardInfo()->stBaseSetInfo = record;
  }
  const CTlxPcSetUpDataManager* settings = DataManager();
  vSetChannelLabel(settings != nullptr ? settings->nGetSelectChannel() : -1);
  // Marked connected, so a later showing no longer disables Next or blinks the button.
  m_bConnected = TRUE;
  m_btnConnect.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, TRUE);
}

BOOL CTlxPcWzdPage62Dlg::bKillActive() {
  if (m_pList != nullptr) m_pList->vStopRefresh();
  // Leaving the page ends a wait that no connection report has ended.
  vEndWait();
  return CTlxPcWzdPageCmnDlg::bKillActive();
}

void CTlxPcWzdPage62Dlg::vEndWait() {
  if (!m_bWaiting) return;
  AfxEndWaitCursor();
  m_bWaiting = FALSE;
}

void CTlxPcWzdPage62Dlg::OnDestroy() {
  vEndWait();
  m_pList.reset();
  if (m_btnConnect.GetSafeHwnd() != nullptr) m_btnConnect.vBlinkButton(FALSE);
  CTlxPcWzdPageCmnDlg::OnDestroy();
}
