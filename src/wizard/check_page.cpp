/*
 * Wires page 03's window to its windowless progress model and a hidden base list. bInitPage builds
 * the header, image, texts, check button, progress bar and a list that takes only found base
 * stations. OnCheck starts the progress model, a timer, the list's refresh and a reachability
 * check. OnTimer then steps the model, mirrors its position on the bar and, once full, shows the
 * done text and, when the page is active, the Next button. vSetActive and bKillActive start and
 * stop the list's refresh. nGetNextPage walks the list's rows to record the models found, and
 * OnDestroy kills a timer still running.
 */
#include "wizard/check_page.h"

#include <cstdlib>

#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/net_checker.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

namespace {

const SWzdPageButton kCheckButton{IDC_WZD_CHECK,
                                      IDB_WZD_ACTION[0],
                                      IDB_WZD_ACTION[1],
                                      IDB_WZD_ACTION[2],
                                      IDB_WZD_ACTION[3],
                                      IDB_WZD_ACTION[4],
                                      IDS_WZD_CHECK,
                                      CTlxPcCmnImgBtn::POS_RIGHT,
                                      4,
                                      IDS_WZD_CHECK_TIP,
                                      399,
                                      346,
                                      TRUE};

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcWzdPage03Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_CHECK, OnCheck)
END_MESSAGE_MAP()

CTlxPcWzdPage03Dlg::CTlxPcWzdPage03Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage03Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_RIGHT_IMAGE, IDB_WZD_NETWORK_CHECK);
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_CHECK_WHAT, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, IDS_WZD_CHECK_TIME, WS_VISIBLE, 0, 0);
  TlxPcWzdSetUpPageButton(*this, m_btnCheck, kCheckButton);
  TlxPcWzdSetUpProgressBar(*this, m_bar, IDC_WZD_PROGRESS);
  // Without WZD_BASELIST_LOAD_HISTORY no history rows are loaded, so the list holds only what
  // discovery finds.
  m_pList = TlxPcWzdMakeBaseList(*this, WZD_BASELIST_ADD_FOUND);
  return TRUE;
}

void CTlxPcWzdPage03Dlg::vSetActive() {
  UINT registered = 0;
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  CTlxPcSetUpDataManager* settings = wizard != nullptr ? wizard->pGetDataMng() : nullptr;
  // Any base count in the registry marks the check done without running. No wizard, no data
  // manager or a failed read leaves it undone.
  if (settings != nullptr && settings->bGetBaseCountFromReg(registered) && registered != 0) m_progress.vMarkDone();
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (!m_progress.bDone()) {
    // Next is shown with the flags that OnTimer later passes as TRUE left FALSE, until the check
    // fills the bar.
    if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
    // The check button blinks only on the first visit.
    if (!m_bVisited && m_btnCheck.GetSafeHwnd() != nullptr) m_btnCheck.vBlinkButton(TRUE);
  } else if (m_pList != nullptr) {
    m_pList->vStartRefresh();
  }
  m_bVisited = TRUE;
}

BOOL CTlxPcWzdPage03Dlg::bKillActive() {
  if (m_pList != nullptr) m_pList->vStopRefresh();
  return CTlxPcWzdPageCmnDlg::bKillActive();
}

int CTlxPcWzdPage03Dlg::nGetNextPage(UINT buttonId) {
  if (buttonId == IDC_WZD_NEXT && IsWindowVisible() && m_pList != nullptr) {
    CTlxPcWzdBaseListBox& list = *m_pList;
    // Selects each row in turn to read its model. The selection stays on the last row examined,
    // and the walk stops at the first row not of the first models.
    const SWzdBaseKindWalk walk = TlxPcWzdWalkBaseKind(list.GetCount(), [&list](int row) {
      list.SetCurSel(row);
      BASESETINFO record;
      CONNECTIONINFO connection;
      list.bGetSelected(record, connection);
      return record.strBaseModelName;
    });
    m_input.foundModels = walk.examined;
  }
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

void CTlxPcWzdPage03Dlg::OnCheck() {
  if (m_btnCheck.GetSafeHwnd() != nullptr) {
    // Disabled so that a check runs once.
    m_btnCheck.EnableWindow(FALSE);
    m_btnCheck.vBlinkButton(FALSE);
  }
  SetFocus();
  m_progress.vStart();
  // vStart has already made the first step, so the bar shows position 1.
  if (m_bar.GetSafeHwnd() != nullptr) m_bar.SetPos(m_progress.nPosition());
  // The timer's handle is kept so OnDestroy knows whether one is still running.
  m_nProgressTimer = SetTimer(WZD_CHECK_TIMER, WZD_CHECK_TIMER_MS, nullptr);
  if (m_pList != nullptr) m_pList->vStartRefresh();
  // The check shows the network at work; what it finds is not the page's
  // concern, and a checker is released, never deleted.
  const SWzdCheckTarget target = TlxPcWzdCheckTarget(std::getenv("TLX_REACHABILITY_HOST"));
  CTlxPcWzdNetChecker* checker = new CTlxPcWzdNetChecker();
  // The result is not read; only the attempt matters here.
  checker->bCheckHostReachable(target.strHost, target.nPort);
  checker->vRelease();
}

void CTlxPcWzdPage03Dlg::OnTimer(UINT_PTR id) {
  // The base class gets every timer first; only the check timer goes on.
  CTlxPcWzdPageCmnDlg::OnTimer(id);
  if (id != WZD_CHECK_TIMER) return;
  const BOOL filled = m_progress.bTick();
  if (m_bar.GetSafeHwnd() != nullptr) {
    m_bar.SetPos(m_progress.nPosition());
    m_bar.UpdateWindow();
  }
  // Fill takes 346 more ticks after vStart's step, about 4.8 seconds at the nominal 14 ms.
  if (!filled) return;
  KillTimer(WZD_CHECK_TIMER);
  m_nProgressTimer = 0;
  vSetText(IDC_WZD_SLOT_DONE_TEXT, IDS_WZD_CHECK_DONE, WS_VISIBLE, 0, 0);
  // On a hidden page the done text is set, but Next is left alone. vSetActive sees bDone later and
  // refreshes the list instead.
  if (!bIsActive()) return;
  if (m_btnCheck.GetSafeHwnd() != nullptr) m_btnCheck.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, TRUE);
}

void CTlxPcWzdPage03Dlg::OnDestroy() {
  // The list goes first, then any running timer.
  m_pList.reset();
  if (m_nProgressTimer != 0) {
    KillTimer(WZD_CHECK_TIMER);
    m_nProgressTimer = 0;
  }
  if (m_btnCheck.GetSafeHwnd() != nullptr) m_btnCheck.vBlinkButton(FALSE);
  CTlxPcWzdPageCmnDlg::OnDestroy();
}
