/*
 * Sets up pages 07 and 08 of the remote set-up. Each page builds its slots once in bInitPage and
 * sets the frame's buttons again on every activation. Page 07 asks TlxPcWzdPage07Skip, given the
 * base station info in the wizard record, whether to show the skip choice and which foot text to
 * use. Page 08 copies its check box state into m_input.bChecked before the base class picks the
 * next page.
 */
#include "wizard/remote_start_pages.h"

#include "wizard/page_ids.h"
#include "wizard/page_parts.h"
#include "wizard/remote_page_parts.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// Same client position and gap as page 04's check box, so both check boxes line up.
constexpr POINT kCheckBoxAt = {53, 428};
constexpr int kCheckBoxTextGap = 8;

}  // namespace

// --- Page 07 ---

CTlxPcWzdPage07Dlg::CTlxPcWzdPage07Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage07Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, 31059);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34025, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_FOOT_TEXT, 34026, 0, 0, 0);
  vSetChannelLabel(kWzdPreviewVideoInput1);
  return TRUE;
}

void CTlxPcWzdPage07Dlg::vSetActive() {
  vShowMovie(TRUE, TRUE, kWzdPreviewVideoInput1);
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (m_pFrame != nullptr) {
    m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, FALSE, FALSE);
    // The offer is worked out again on each activation, so a changed base station record shows up
    // on return. The skip button's last flag is true only before the first visit.
    const SWzdSkipOffer offer = TlxPcWzdPage07Skip(m_pFrame->pGetWizardInfo()->stBaseSetInfo);
    m_pFrame->vShowButton(IDC_WZD_SECOND, offer.bShowSecond, offer.bShowSecond, offer.bShowSecond && !m_bVisited);
    // The text's style applies only where the slot is made, so a slot kept
    // from an earlier visit is shown or hidden here.
    vSetText(IDC_WZD_SLOT_FOOT_TEXT, offer.nSlotText, 0, 0, 0);
    // A text id of 0 from the offer hides the slot.
    if (const auto foot = m_slots.find(IDC_WZD_SLOT_FOOT_TEXT); foot != m_slots.end()) {
      foot->second->ShowWindow(offer.nSlotText != 0 ? SW_SHOW : SW_HIDE);
    }
  }
  m_bVisited = TRUE;
}

// --- Page 08 ---

CTlxPcWzdPage08Dlg::CTlxPcWzdPage08Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage08Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_LEFT_IMAGE, 31060);
  vSetImage(IDC_WZD_SLOT_PREVIEW_BAND, IDB_WZD_PREVIEW_BAND);
  vSetText(IDC_WZD_SLOT_TEXT, 34029, WS_VISIBLE, 0, 0);
  vSetChannelLabel(kWzdPreviewVideoInput1);
  // When the dialog has no such control, the page still works without it and nGetNextPage reads
  // the box as unchecked.
  if (!m_chkManual.SubclassDlgItem(IDC_WZD_MANUAL_CHECKBOX, this)) return TRUE;
  m_chkManual.bSetBtnImg(31043, 31047, 31045, 31049, 0, 0, 0, 0, 31044, 31048, 0);
  m_chkManual.SetButtonStyle(BS_CHECKBOX);
  TlxPcWzdSetButtonText(m_chkManual, 34030, CTlxPcCmnImgBtn::POS_RIGHT, kCheckBoxTextGap);
  TlxPcWzdPlaceButton(m_chkManual, kCheckBoxAt.x, kCheckBoxAt.y, FALSE);
  return TRUE;
}

void CTlxPcWzdPage08Dlg::vSetActive() {
  vShowMovie(TRUE, TRUE, kWzdPreviewVideoInput1);
  CTlxPcWzdPageCmnDlg::vSetActive();
  m_bVisited = TRUE;
}

int CTlxPcWzdPage08Dlg::nGetNextPage(UINT buttonId) {
  // The box is read on every navigation, Back included, and before the base call, so the base
  // class sees the current state when it picks the next page.
  m_input.bChecked = m_chkManual.GetSafeHwnd() != nullptr && m_chkManual.GetCheck() == BST_CHECKED;
  return CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}
