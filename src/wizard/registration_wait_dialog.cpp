/*
 * Runs the modal wait shown while page 05 looks for base stations in registration mode. On each
 * tick a timer asks the page how many stations it counts. When TlxPcWzdWaitTickEnds says the wait
 * is over, the dialog ends with IDOK; the cancel button ends it through OnCancel. The timer id is
 * zeroed whenever the timer is killed, so OnTimer and OnDestroy never kill it twice.
 */
#include "wizard/dialog_rules.h"
#include "wizard/tlx_pc_cmn_img_msg_dlg.h"
#include "wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CTlxPcCmnImgMsgDlg, CDialog)

BEGIN_MESSAGE_MAP(CTlxPcCmnImgMsgDlg, CDialog)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_CONTROL(BN_CLICKED, IDC_WAIT_CANCEL, OnBnClickedCancel)
END_MESSAGE_MAP()

CTlxPcCmnImgMsgDlg::CTlxPcCmnImgMsgDlg(CTlxPcWzdRegModeCounter* page, CWnd* parent)
    : CDialog(IDD_TLXPC_WAIT_DLG, parent), m_pPage(page) {}

CTlxPcCmnImgMsgDlg::~CTlxPcCmnImgMsgDlg() = default;

void CTlxPcCmnImgMsgDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CTlxPcCmnImgMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString text;
  text.LoadString(IDS_WZD_WAIT_TEXT);
  SetDlgItemText(IDC_WAIT_TEXT, text);
  m_nWaitedMs = 0;
  m_nTimerId = SetTimer(WZD_WAIT_TIMER, WZD_WAIT_TIMER_MS, nullptr);
  return TRUE;
}

void CTlxPcCmnImgMsgDlg::OnTimer(UINT_PTR idEvent) {
  if (idEvent != WZD_WAIT_TIMER) {
    CDialog::OnTimer(idEvent);
    return;
  }
  // Without a page the count is always 0.
  const int registered = m_pPage != nullptr ? m_pPage->nCountRegistrationModeBases() : 0;
  if (!TlxPcWzdWaitTickEnds(registered, m_nWaitedMs)) return;
  KillTimer(m_nTimerId);
  m_nTimerId = 0;
  EndDialog(IDOK);
}

void CTlxPcCmnImgMsgDlg::OnBnClickedOk() { OnOK(); }

void CTlxPcCmnImgMsgDlg::OnBnClickedCancel() { OnCancel(); }

void CTlxPcCmnImgMsgDlg::OnDestroy() {
  // A non-zero id means OnTimer has not ended the wait, so the timer is still running and must be
  // killed here.
  if (m_nTimerId != 0) {
    KillTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  CDialog::OnDestroy();
}
