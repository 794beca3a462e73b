/*
 * Sets up the wizard's opening pages. Each page builds its slots and buttons once in bInitPage,
 * stops or keeps the preview and sets the frame's buttons in vSetActive, and marks itself visited.
 * Page 01's start button sends the frame a Next click, so the frame's own page change runs. Page
 * 04 hands its check box state to the base class through m_input.bChecked.
 */
#include "wizard/start_pages.h"

#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

namespace {

// The start button shows its text over the image.
constexpr int kStartTextGap = 8;
// Placed at (338, 373) in the page's client area, with the text over the image and an 8-pixel gap.
const SWzdPageButton kStartButton{IDC_WZD_START, 31027, 31029, 0, 31028, 36038,
                                      IDS_WZD_START, CTlxPcCmnImgBtn::POS_OVER, kStartTextGap, IDS_WZD_START_TIP,
                                      338, 373, FALSE};

constexpr POINT kFileCheckBoxAt = {53, 428};
constexpr int kCheckBoxTextGap = 8;

}  // namespace

// --- Page 01 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPage01Dlg, CTlxPcWzdPageCmnDlg)
  ON_CONTROL(BN_CLICKED, IDC_WZD_START, OnStart)
END_MESSAGE_MAP()

CTlxPcWzdPage01Dlg::CTlxPcWzdPage01Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

// Blinking starts only when the button was created.
BOOL CTlxPcWzdPage01Dlg::bInitPage() {
  vSetImage(IDC_WZD_SLOT_WELCOME_IMAGE, IDB_WZD_WELCOME);
  vSetText(IDC_WZD_SLOT_GREETING, IDS_WZD_WELCOME, WS_VISIBLE | SS_CENTER, 0, 0);
  if (TlxPcWzdSetUpPageButton(*this, m_btnStart, kStartButton)) m_btnStart.vBlinkButton(TRUE);
  return TRUE;
}

// Back, Next and the second choice are hidden after the base activation, so they stay hidden
// whatever the base class set.
void CTlxPcWzdPage01Dlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (m_pFrame != nullptr) {
    m_pFrame->vShowButton(IDC_WZD_BACK, FALSE, FALSE, FALSE);
    m_pFrame->vShowButton(IDC_WZD_NEXT, FALSE, FALSE, FALSE);
    m_pFrame->vShowButton(IDC_WZD_SECOND, FALSE, FALSE, FALSE);
  }
  m_bVisited = TRUE;
}

// The blink stops first. The Next click is sent synchronously, so the frame's page change has run
// by the time this handler returns.
void CTlxPcWzdPage01Dlg::OnStart() {
  m_btnStart.vBlinkButton(FALSE);
  if (m_pFrame != nullptr) m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WZD_NEXT, BN_CLICKED), 0);
}

// The blink is stopped only when the button window still exists after the base class's destroy
// handling.
void CTlxPcWzdPage01Dlg::OnDestroy() {
  CTlxPcWzdPageCmnDlg::OnDestroy();
  if (m_btnStart.GetSafeHwnd() != nullptr) m_btnStart.vBlinkButton(FALSE);
}

// --- Page 02 ---

CTlxPcWzdPage02Dlg::CTlxPcWzdPage02Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage02Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_WIDE_IMAGE, IDB_WZD_INTRODUCTION);
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_INTRODUCTION, WS_VISIBLE, 0, 0);
  return TRUE;
}

void CTlxPcWzdPage02Dlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  // Help is passed to the frame with the flags TRUE, FALSE, FALSE on every activation.
  if (m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, FALSE, FALSE);
  m_bVisited = TRUE;
}

// --- Page 04 ---

CTlxPcWzdPage04Dlg::CTlxPcWzdPage04Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage04Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_WIDE_IMAGE, IDB_WZD_REGIST_WAY);
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_REGIST_WAY, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_BOTTOM_TEXT, IDS_WZD_REGIST_WAY_FILE_NOTE, WS_VISIBLE, 0, 0);
  // When the dialog has no such control the page still works, and nGetNextPage reads the box as
  // unchecked.
  if (!m_chkFile.SubclassDlgItem(IDC_WZD_FILE_CHECKBOX, this)) return TRUE;
  m_chkFile.bSetBtnImg(31043, 31047, 31045, 31049, 0, 0, 0, 0, 31044, 31048, 0);
  m_chkFile.SetButtonStyle(BS_CHECKBOX);
  TlxPcWzdSetButtonText(m_chkFile, IDS_WZD_REGIST_WAY_FILE, CTlxPcCmnImgBtn::POS_RIGHT, kCheckBoxTextGap);
  TlxPcWzdPlaceButton(m_chkFile, kFileCheckBoxAt.x, kFileCheckBoxAt.y, FALSE);
  return TRUE;
}

void CTlxPcWzdPage04Dlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  m_bVisited = TRUE;
}

int CTlxPcWzdPage04Dlg::nGetNextPage(UINT buttonId) {
  // The box is read on every navigation and before the base call, so the base class sees the
  // current state.
  m_input.bChecked = m_chkFile.GetSafeHwnd() != nullptr && m_chkFile.GetCheck() == BST_CHECKED;
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}
