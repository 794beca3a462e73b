/*
 * Runs the dialog for registering the player by hand. OnInitDialog saves the settings and prepares
 * the edits. OnOK checks the entries with CheckManualEntry, then asks the base station through
 * RequestManualRegistration. Answer 0 marks the PC registered and ends the dialog with IDOK. Any
 * other answer becomes a refusal message, and the dialog stays open. TlxPcSetUpRunFirstRegistDlg
 * shows the dialog modally and confirms a registration afterwards.
 */
#include "settings/first_regist_dlg.h"

#include "messages/tlx_pc_message.h"
#include "mfc/win_thread.h"
#include "settings/manual_entry.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings/wait_cursor.h"
#include "win32/timing.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpFirstRegistDlg, CDialog)

namespace {

// The pause between the registration and the dialog's end.
constexpr DWORD kRegisteredPauseMs = 1000;

// Null when no settings interface instance exists, so every caller checks the result.
CTlxPcSetUpDataManager* DataManager() {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  return setUp != nullptr ? setUp->pGetDataMng() : nullptr;
}

}  // namespace

CTlxPcSetUpFirstRegistDlg::CTlxPcSetUpFirstRegistDlg(const CString& address, const CString& port, CWnd* parent)
    : CDialog(kTemplateId, parent), m_strAddress(address), m_strPort(port) {}

void CTlxPcSetUpFirstRegistDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPasswordId, m_password);
  DDX_Control(dx, kPcNameId, m_pcName);
}

BOOL CTlxPcSetUpFirstRegistDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CTlxPcSetUpDataManager* dataMng = DataManager()) dataMng->bWriteAllDataInReg();
  SetDlgItemText(kAddressId, m_strAddress);
  SetDlgItemText(kPortId, m_strPort);
  // The length limits apply only when the control really is a CEdit.
  if (auto* address = dynamic_cast<CEdit*>(GetDlgItem(kAddressId))) address->LimitText(kAddressLimit);
  if (auto* port = dynamic_cast<CEdit*>(GetDlgItem(kPortId))) port->LimitText(kPortLimit);
  // Both limit edits start empty and enabled, with IME off and only codes kAllowedLow to
  // kAllowedHigh accepted.
  for (auto [edit, limit] : {std::pair{&m_password, kPasswordLimit}, std::pair{&m_pcName, kPcNameLimit}}) {
    edit->SetWindowText(CString());
    edit->EnableWindow(TRUE);
    edit->LimitText(limit);
    edit->vEnableIME(FALSE);
    edit->vSetAllowingCodes(kAllowedLow, kAllowedHigh);
  }
  CenterWindow(AfxGetMainWnd());
  m_password.SetFocus();
  // FALSE because the focus was set to the password explicitly.
  return FALSE;
}

void CTlxPcSetUpFirstRegistDlg::vEnableCancel(BOOL enable) {
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(enable);
}

void CTlxPcSetUpFirstRegistDlg::OnOK() {
  WaitCursor cursor;
  // Cancel stays disabled while the entries are checked and sent. Each path that keeps the dialog
  // open enables it again.
  vEnableCancel(FALSE);
  CString address;
  CString port;
  CString password;
  CString pcName;
  GetDlgItemText(kAddressId, address);
  GetDlgItemText(kPortId, port);
  GetDlgItemText(kPasswordId, password);
  GetDlgItemText(kPcNameId, pcName);
  // The request takes the port from the check result, not the typed text.
  const ManualEntryCheck check = CheckManualEntry(address, port, password);
  if (check.message != 0) {
    // The wait cursor ends before the message box appears.
    cursor.End();
    vEnableCancel(TRUE);
    nTlxPcMessageBox(check.message, check.style, m_hWnd);
    return;
  }
  CTlxPcSetUpDataManager* dataMng = DataManager();
  const int answer = RequestManualRegistration(dataMng, address, check.port, password, pcName);
  if (answer == 0) {
    const int registered = 1;
    // The registered status is passed as a pointer to the value 1, and only when a data manager
    // exists.
    if (dataMng != nullptr) dataMng->vSetPcRegistStatus(&registered);
    // The dialog waits one second under the wait cursor before it closes.
    Sleep(kRegisteredPauseMs);
    cursor.End();
    EndDialog(IDOK);
    return;
  }
  cursor.End();
  vEnableCancel(TRUE);
  // Each nonzero answer is mapped to a message and its record. The entries stay as typed.
  const ManualRefusal refusal = FirstRegistRefusal(answer);
  nTlxPcMessageBoxEx(refusal.message, MB_ICONEXCLAMATION, &refusal.record, m_hWnd);
}

INT_PTR TlxPcSetUpRunFirstRegistDlg(const CString& address, const CString& port) {
  CWnd* main = AfxGetMainWnd();
  CTlxPcSetUpFirstRegistDlg dialog(address, port, main);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    // With no main window the message has no owner.
    nTlxPcMessageBox(kRegisteredMessageId, MB_ICONINFORMATION, main != nullptr ? main->GetSafeHwnd() : nullptr);
  }
  return result;
}
