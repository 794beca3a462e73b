/*
 * Builds the last pages of the wizard, each of which fills its header, images and texts in
 * bInitPage and sets the preview and the frame's buttons in vSetActive. Pages 13 and 41 share a
 * finish button that passes a click on as the frame's Next. Pages 14 and 15 look for the wizard
 * record's base station again through the wizard interface's data manager when Next is pressed.
 * Page 15 also fills a progress bar on a timer before its Next is shown enabled.
 */
#include "wizard/end_pages.h"

#include "mfc/shell.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_network_rules.h"

namespace {

// Page 15's progress timer and its period.
constexpr UINT_PTR kNetTestTimer = 9;
// OnTimer hands every timer id to the base class first and then acts only on this one.
constexpr UINT kNetTestTimerMs = 14;
// The network test result when the base station did not answer.
constexpr int kNoNetTestResult = -2;

const SWzdPageButton kNetTestButton{IDC_WZD_NET_TEST, IDB_WZD_ACTION[0], IDB_WZD_ACTION[1], IDB_WZD_ACTION[2],
                                    IDB_WZD_ACTION[3], IDB_WZD_ACTION[4], 34065, CTlxPcCmnImgBtn::POS_RIGHT, 4,
                                    34066, 399, 346, TRUE};

// The finish button shows its text over the image, centred under the page.
constexpr int kFinishTextGap = 8;
constexpr POINT kFinishAt = {342, 437};

// How long page 14 waits for the base station to answer again.
constexpr DWORD kLookUpMs = 3000;

// Null when there is no wizard interface instance or it has no data manager.
CTlxPcSetUpDataManager* DataManager() {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr ? wizard->pGetDataMng() : nullptr;
}

// Falls back to input 0 when there is no data manager.
int SelectedInput() {
  CTlxPcSetUpDataManager* settings = DataManager();
  return settings != nullptr ? settings->nGetSelectChannel() : 0;
}

}  // namespace

// Without a frame nothing is shown; otherwise TlxPcWzdEndPreview picks both the movie selection
// and the label from the wizard record and the selected input.
void TlxPcWzdShowEndPreview(CTlxPcWzdPageCmnDlg& page) {
  CTlxPcWzdFrameDlg* frame = page.pGetFrame();
  if (frame == nullptr) return;
  const SWzdPreview preview = TlxPcWzdEndPreview(*frame->pGetWizardInfo(), SelectedInput());
  page.vShowMovie(TRUE, TRUE, preview.nSelect);
  page.vSetChannelLabel(preview.nLabel);
}

// --- Pages 13 and 41 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdFinishPageDlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_FINISH_13, OnFinish)
  ON_CONTROL(BN_CLICKED, IDC_WZD_FINISH_41, OnFinish)
END_MESSAGE_MAP()

CTlxPcWzdFinishPageDlg::CTlxPcWzdFinishPageDlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

void CTlxPcWzdFinishPageDlg::vSetUpFinish(UINT id, UINT text, UINT toolTip) {
  const SWzdPageButton look{id,     31016, 31018, 0, 31017, 36037, text, CTlxPcCmnImgBtn::POS_OVER, kFinishTextGap,
                            toolTip, kFinishAt.x, kFinishAt.y, FALSE};
  // The button blinks only when it could be set up.
  if (TlxPcWzdSetUpPageButton(*this, m_btnFinish, look)) m_btnFinish.vBlinkButton(TRUE);
}

// The frame's buttons are set after the base vSetActive, so these states are the last ones set:
// Back, Next, Second and Cancel are hidden, and Help is shown with its other two flags off.
void CTlxPcWzdFinishPageDlg::vSetActive() {
  vShowPreview();
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (m_pFrame != nullptr) {
    for (UINT id : {IDC_WZD_BACK, IDC_WZD_NEXT, IDC_WZD_SECOND, IDC_WZD_CANCEL}) {
      m_pFrame->vShowButton(id, FALSE, FALSE, FALSE);
    }
    m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, FALSE, FALSE);
  }
  m_bVisited = TRUE;
}

void CTlxPcWzdFinishPageDlg::OnFinish() {
  m_btnFinish.vBlinkButton(FALSE);
  // SendMessage runs the frame's Next handling before this returns, just as if the frame's own
  // Next had been clicked.
  if (m_pFrame != nullptr) m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WZD_NEXT, BN_CLICKED), 0);
}

void CTlxPcWzdFinishPageDlg::OnDestroy() {
  CTlxPcWzdPageCmnDlg::OnDestroy();
  // The blink is stopped only while the button still has a window.
  if (m_btnFinish.GetSafeHwnd() != nullptr) m_btnFinish.vBlinkButton(FALSE);
}

CTlxPcWzdPage13Dlg::CTlxPcWzdPage13Dlg(const SWzdPageRow& row) : CTlxPcWzdFinishPageDlg(row) {}

BOOL CTlxPcWzdPage13Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, 31063);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34055, WS_VISIBLE, 0, 0);
  vSetUpFinish(IDC_WZD_FINISH_13, 34056, 34057);
  return TRUE;
}

void CTlxPcWzdPage13Dlg::vShowPreview() { TlxPcWzdShowEndPreview(*this); }

CTlxPcWzdPage41Dlg::CTlxPcWzdPage41Dlg(const SWzdPageRow& row) : CTlxPcWzdFinishPageDlg(row) {}

BOOL CTlxPcWzdPage41Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34082, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, 34083, WS_VISIBLE, 0, 0);
  vSetUpFinish(IDC_WZD_FINISH_41, 34084, 34085);
  return TRUE;
}

// Unlike pages 13 to 15, the preview has its second flag off and selection 0, and the label is the
// selected input itself.
void CTlxPcWzdPage41Dlg::vShowPreview() {
  vShowMovie(TRUE, FALSE, 0);
  vSetChannelLabel(SelectedInput());
}

// --- Page 14 ---

CTlxPcWzdPage14Dlg::CTlxPcWzdPage14Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage14Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34059, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, 34060, WS_VISIBLE, 0, 0);
  return TRUE;
}

void CTlxPcWzdPage14Dlg::vSetActive() {
  TlxPcWzdShowEndPreview(*this);
  CTlxPcWzdPageCmnDlg::vSetActive();
  m_bVisited = TRUE;
}

int CTlxPcWzdPage14Dlg::nGetNextPage(UINT buttonId) {
  // The web page is opened only for Next, only while the browser was not opened before and the
  // page is visible, and only with a frame.
  if (buttonId == IDC_WZD_NEXT && !m_input.bBrowserOpened && IsWindowVisible() && m_pFrame != nullptr) {
    const BASESETINFO& record = m_pFrame->pGetWizardInfo()->stBaseSetInfo;
    BASESETINFO found;
    // An empty address, when the base station does not answer within the look-up time, leaves
    // TlxPcWzdBaseWebUrl with only the record's address to use.
    const CString foundAddress = TlxPcWzdFindBaseAgain(*this, &found) ? found.strIpAddr : CString();
    const CString url = TlxPcWzdBaseWebUrl(foundAddress, record.strIpAddr);
    ShellExecute(m_hWnd, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
  }
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

// --- Page 15 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPage15Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_NET_TEST, OnTest)
END_MESSAGE_MAP()

CTlxPcWzdPage15Dlg::CTlxPcWzdPage15Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage15Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34062, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, 34063, WS_VISIBLE, 0, 0);
  TlxPcWzdSetUpPageButton(*this, m_btnTest, kNetTestButton);
  TlxPcWzdSetUpProgressBar(*this, m_bar, IDC_WZD_NET_PROGRESS);
  return TRUE;
}

void CTlxPcWzdPage15Dlg::vSetActive() {
  // The test button blinks only on the first visit.
  if (!m_bVisited && m_btnTest.GetSafeHwnd() != nullptr) m_btnTest.vBlinkButton(TRUE);
  TlxPcWzdShowEndPreview(*this);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (m_pFrame != nullptr) {
    m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, FALSE, FALSE);
    // Until m_progress reports done, Next stays shown with its other two flags off.
    if (!m_progress.bDone()) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, FALSE, FALSE);
  }
  m_bVisited = TRUE;
}

void CTlxPcWzdPage15Dlg::OnTest() {
  if (m_btnTest.GetSafeHwnd() != nullptr) {
    // Disabling the button keeps the test from being started again while the bar fills.
    m_btnTest.EnableWindow(FALSE);
    m_btnTest.vBlinkButton(FALSE);
  }
  // Focus moves to the page, away from the button that was just disabled.
  SetFocus();
  m_progress.vStart();
  if (m_bar.GetSafeHwnd() != nullptr) m_bar.SetPos(m_progress.nPosition());
  m_nProgressTimer = SetTimer(kNetTestTimer, kNetTestTimerMs, nullptr);
}

// When bTick reports the bar full, the timer is killed and the done text is shown. The blink and
// the frame's Next are touched only while the page is active.
void CTlxPcWzdPage15Dlg::OnTimer(UINT_PTR id) {
  CTlxPcWzdPageCmnDlg::OnTimer(id);
  if (id != kNetTestTimer) return;
  const BOOL filled = m_progress.bTick();
  if (m_bar.GetSafeHwnd() != nullptr) {
    m_bar.SetPos(m_progress.nPosition());
    m_bar.UpdateWindow();
  }
  if (!filled) return;
  KillTimer(kNetTestTimer);
  m_nProgressTimer = 0;
  vSetText(IDC_WZD_SLOT_DONE_TEXT, 34064, WS_VISIBLE, 0, 0);
  if (!bIsActive()) return;
  if (m_btnTest.GetSafeHwnd() != nullptr) m_btnTest.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, TRUE);
}

int CTlxPcWzdPage15Dlg::nGetNextPage(UINT buttonId) {
  if (buttonId == IDC_WZD_NEXT && IsWindowVisible()) {
    BASESETINFO found;
    // The result is the network test result the base station reports, or kNoNetTestResult (-2)
    // when it did not answer. The base nGetNextPage then runs with it stored.
    m_input.nNetTestResult = TlxPcWzdFindBaseAgain(*this, &found) ? found.nNACResult : kNoNetTestResult;
  }
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

void CTlxPcWzdPage15Dlg::OnDestroy() {
  // The timer is killed before the base OnDestroy, while the window still exists, so no tick comes
  // after the page is gone.
  if (m_nProgressTimer != 0) {
    KillTimer(kNetTestTimer);
    m_nProgressTimer = 0;
  }
  if (m_btnTest.GetSafeHwnd() != nullptr) m_btnTest.vBlinkButton(FALSE);
  CTlxPcWzdPageCmnDlg::OnDestroy();
}

BOOL TlxPcWzdFindBaseAgain(const CTlxPcWzdPageCmnDlg& page, BASESETINFO* found) {
  CTlxPcSetUpDataManager* settings = DataManager();
  CTlxPcWzdFrameDlg* frame = page.pGetFrame();
  // FALSE without a data manager or a frame; otherwise the look-up goes by the base id of the
  // wizard record and waits up to kLookUpMs.
  if (settings == nullptr || frame == nullptr) return FALSE;
  return settings->bFindBaseDiscoveryByBaseId(frame->pGetWizardInfo()->stBaseSetInfo.strBaseId, found, kLookUpMs);
}

// --- Page 63 ---

CTlxPcWzdPage63Dlg::CTlxPcWzdPage63Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage63Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_RIGHT_IMAGE, 31097);
  vSetText(IDC_WZD_SLOT_TEXT, 34127, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, 34128, WS_VISIBLE, 0, 0);
  return TRUE;
}

void CTlxPcWzdPage63Dlg::vSetActive() {
  // This page shows no movie.
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  m_bVisited = TRUE;
}
