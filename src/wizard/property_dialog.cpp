/*
 * Shows one base station record and lets the user rename it; with Alt held at opening, the user
 * can also edit its address and port. vSetBaseInfo must be called before the dialog runs, or
 * OnInitDialog ends the dialog with -1. A hidden base list refreshes the found base stations, and
 * a one-second timer looks the record's base id up in it, updating the shown place, the status
 * text and the web button through TlxPcWzdPresenceStep. OK stores the nickname and, when editable,
 * the place; Forget asks first; every exit stops the list's refresh.
 */
#include "wizard/property_dialog.h"

#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "mfc/shell.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/dialog_rules.h"
#include "wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CTlxPcSetUpPropertyDlg, CDialog)

namespace {

constexpr UINT_PTR kPresenceTimer = 2;
constexpr UINT kPresenceTimerMs = 1000;
// LimitText counts characters: 32 for a nickname, 50 for an address and 4 for a port, so no port
// above 9999 can be typed.
constexpr int kNickNameMax = 32;
constexpr int kAddressMax = 50;
constexpr int kPortMax = 4;
// The ShellExecute results that mean the page opened.
constexpr INT_PTR kShellOpened = 32;

// The high bit of GetKeyState is set while the key is down; either Alt key counts.
bool AltDown() { return (GetKeyState(VK_LMENU) & 0x8000) != 0 || (GetKeyState(VK_RMENU) & 0x8000) != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcSetUpPropertyDlg, CDialog)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_CONTROL(BN_CLICKED, IDC_PROPERTY_WEB, OnWebSettings)
  ON_CONTROL(BN_CLICKED, IDC_PROPERTY_FORGET, OnForget)
END_MESSAGE_MAP()

CTlxPcSetUpPropertyDlg::CTlxPcSetUpPropertyDlg(CWnd* parent) : CDialog(IDD_TLXPC_PROPERTY_DLG, parent) {}

CTlxPcSetUpPropertyDlg::~CTlxPcSetUpPropertyDlg() = default;

// `result` must point to an int: it is set to WZD_PROPERTY_NONE at once and holds the dialog's
// answer after it closes.
void CTlxPcSetUpPropertyDlg::vSetBaseInfo(BASESETINFO* record, int* result) {
  m_pRecord = record;
  m_pResult = result;
  *m_pResult = WZD_PROPERTY_NONE;
}

void CTlxPcSetUpPropertyDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROPERTY_NICKNAME, m_edNickName);
  DDX_Control(dx, IDC_PROPERTY_ADDRESS_EDIT, m_edAddress);
  DDX_Control(dx, IDC_PROPERTY_PORT_EDIT, m_edPort);
  DDX_Control(dx, IDC_PROPERTY_ADDRESS_TEXT, m_stAddress);
  DDX_Control(dx, IDC_PROPERTY_PORT_TEXT, m_stPort);
  DDX_Control(dx, IDC_PROPERTY_STATUS, m_stStatus);
}

BOOL CTlxPcSetUpPropertyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* web = GetDlgItem(IDC_PROPERTY_WEB);
  // Without a record, or from a template that lacks a control the dialog
  // needs, the dialog is not made.
  if (m_pRecord == nullptr || m_pResult == nullptr || web == nullptr || GetDlgItem(IDC_PROPERTY_FORGET) == nullptr ||
      GetDlgItem(IDC_WZD_BASELIST) == nullptr) {
    EndDialog(-1);
    return FALSE;
  }
  for (const CWnd* bound : {static_cast<CWnd*>(&m_edNickName), static_cast<CWnd*>(&m_edAddress),
                            static_cast<CWnd*>(&m_edPort), static_cast<CWnd*>(&m_stAddress),
                            static_cast<CWnd*>(&m_stPort), static_cast<CWnd*>(&m_stStatus)}) {
    if (bound->GetSafeHwnd() == nullptr) {
      EndDialog(-1);
      return FALSE;
    }
  }

  // The web button stays disabled until the timer finds the base station.
  web->EnableWindow(FALSE);
  m_edNickName.LimitText(kNickNameMax);
  m_edAddress.LimitText(kAddressMax);
  m_edPort.LimitText(kPortMax);
  m_edNickName.SetFocus();
  m_edNickName.SetWindowText(m_pRecord->strNickName);
  vShowPlace(m_pRecord->strIpAddr, m_pRecord->strPortNum);

  // Read once here, so Alt must be held while the dialog opens; OnOK stores the typed place only
  // when the result is WZD_PROPERTY_EDITABLE.
  const bool editable = AltDown();
  m_edAddress.ShowWindow(editable ? SW_SHOW : SW_HIDE);
  m_edPort.ShowWindow(editable ? SW_SHOW : SW_HIDE);
  m_stAddress.ShowWindow(editable ? SW_HIDE : SW_SHOW);
  m_stPort.ShowWindow(editable ? SW_HIDE : SW_SHOW);
  if (editable) *m_pResult = WZD_PROPERTY_EDITABLE;

  if (CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance(); setUp != nullptr && setUp->pGetDataMng() != nullptr) {
    auto list = std::make_unique<CTlxPcWzdBaseListBox>(*setUp->pGetDataMng());
    // If binding fails the list is freed and m_pList stays null; the timer then finds no match.
    if (list->SubclassDlgItem(IDC_WZD_BASELIST, this)) {
      m_pList = std::move(list);
      m_pList->ShowWindow(SW_HIDE);
      m_pList->nInit(this, WZD_BASELIST_ADD_FOUND);
      m_pList->vStartRefresh();
    }
  }

  m_nTimer = SetTimer(kPresenceTimer, kPresenceTimerMs, nullptr);
  CenterWindow(AfxGetMainWnd());
  ShowWindow(SW_HIDE);
  // FALSE because focus was already set to the nickname field above.
  return FALSE;
}

void CTlxPcSetUpPropertyDlg::vShowPlace(const CString& address, const CString& port) {
  m_edAddress.SetWindowText(address);
  m_stAddress.SetWindowText(address);
  m_edPort.SetWindowText(port);
  m_stPort.SetWindowText(port);
}

void CTlxPcSetUpPropertyDlg::OnTimer(UINT_PTR idEvent) {
  if (idEvent != kPresenceTimer) {
    CDialog::OnTimer(idEvent);
    return;
  }
  // The last row with the base station's id; a record without an id matches
  // none, so no other base station is taken for it.
  const BaseListModel::Row* match = nullptr;
  if (m_pList != nullptr && !m_pRecord->strBaseId.IsEmpty()) {
    const BaseListModel& rows = m_pList->Model();
    for (int n = 0; n < rows.nGetCount(); ++n) {
      // Later rows overwrite earlier ones, so the last matching row wins.
      if (rows.pGetRow(n)->record.strBaseId == m_pRecord->strBaseId) match = rows.pGetRow(n);
    }
  }
  CString status;
  switch (TlxPcWzdPresenceStep(match != nullptr, m_bFound)) {
    case EWzdPresence::kUnchanged:
      return;
    case EWzdPresence::kFound:
      m_bFound = true;
      *m_pRecord = match->record;
      vShowPlace(m_pRecord->strIpAddr, m_pRecord->strPortNum);
      status.LoadString(IDS_WZD_BASE_FOUND);
      GetDlgItem(IDC_PROPERTY_WEB)->EnableWindow(TRUE);
      break;
    case EWzdPresence::kLost: {
      m_bFound = false;
      // Only the address fields change; the port fields keep what they showed.
      const CString address = TlxPcWzdLostAddress(*m_pRecord);
      m_edAddress.SetWindowText(address);
      m_stAddress.SetWindowText(address);
      status.LoadString(IDS_WZD_BASE_NOT_FOUND);
      GetDlgItem(IDC_PROPERTY_WEB)->EnableWindow(FALSE);
      break;
    }
  }
  m_stStatus.SetWindowText(status);
  for (CWnd* control : {static_cast<CWnd*>(&m_edAddress), static_cast<CWnd*>(&m_stAddress),
                        static_cast<CWnd*>(&m_edPort), static_cast<CWnd*>(&m_stPort),
                        static_cast<CWnd*>(&m_stStatus)}) {
    control->Invalidate();
  }
}

// Called on every way out and again from OnDestroy; with no list it does nothing.
void CTlxPcSetUpPropertyDlg::vStopList() {
  if (m_pList != nullptr) m_pList->vStopRefresh();
}

void CTlxPcSetUpPropertyDlg::OnOK() {
  vStopList();
  m_pRecord->strNickName = m_edNickName.GetWindowTextString();
  if (*m_pResult == WZD_PROPERTY_EDITABLE) {
    TlxPcWzdStoreEditedPlace(*m_pRecord, m_bFound, m_edAddress.GetWindowTextString(), m_edPort.GetWindowTextString());
  }
  *m_pResult = WZD_PROPERTY_OK;
  EndDialog(IDOK);
}

void CTlxPcSetUpPropertyDlg::OnCancel() {
  vStopList();
  EndDialog(IDCANCEL);
}

void CTlxPcSetUpPropertyDlg::OnForget() {
  // Only IDNO keeps the dialog open; any other answer forgets the record.
  if (nTlxPcMessageBox(IDS_WZD_FORGET_QUESTION, MB_YESNO | MB_ICONQUESTION, m_hWnd) == IDNO) return;
  vStopList();
  *m_pResult = WZD_PROPERTY_FORGET;
  EndDialog(IDOK);
}

void CTlxPcSetUpPropertyDlg::OnWebSettings() {
  if (!TlxPcWzdOffersWebSettings(*m_pRecord)) {
    nTlxPcMessageBox(IDS_WZD_NO_WEB_SETTINGS, MB_ICONEXCLAMATION, m_hWnd);
    return;
  }
  const CString url = TlxPcWzdWebSettingsUrl(*m_pRecord);
  // ShellExecute returns a value above 32 on success, so a result of 32 or less, like an empty
  // URL, shows the failure message.
  if (url.IsEmpty() || ShellExecute(m_hWnd, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL) <= kShellOpened) {
    nTlxPcMessageBox(IDS_WZD_WEB_NOT_OPENED, MB_ICONEXCLAMATION, m_hWnd);
  }
}

void CTlxPcSetUpPropertyDlg::OnDestroy() {
  if (m_nTimer != 0) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  vStopList();
  // The list is destroyed while the dialog's window still exists, after its refresh has been
  // stopped.
  m_pList.reset();
  CDialog::OnDestroy();
}
