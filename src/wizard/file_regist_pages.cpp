/*
 * Builds page 32, which explains registration by file, and page 33, where address, port and
 * password are typed into three limited fields or filled from a dropped registration file.
 * Register checks the fields, adds the base station to the list and connects to it, registers it
 * through the settings interface, and on success posts a connect request to the main window. Once
 * connected, vNotifyConnected drops an older history entry for the same base station, copies the
 * settings interface's record into the wizard record and completes the registration.
 */
#include "wizard/file_regist_pages.h"

#include <optional>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "wizard/page_ids.h"
#include "wizard/regist_file.h"
#include "wizard/registration_rules.h"
#include "wizard/wizard_font_cache.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"

namespace {

const SWzdPageButton kRegisterButton{IDC_WZD_REGIST_FILE,
                                         IDB_WZD_ACTION[0],
                                         IDB_WZD_ACTION[1],
                                         IDB_WZD_ACTION[2],
                                         IDB_WZD_ACTION[3],
                                         IDB_WZD_ACTION[4],
                                         IDS_WZD_REGISTER_FILE,
                                         CTlxPcCmnImgBtn::POS_RIGHT,
                                         4,
                                         IDS_WZD_REGISTER_FILE_TIP,
                                         400,
                                         373,
                                         TRUE};

// The three fields: where they lie (349 x 33 each), which character codes
// they take (from `low` to below `high`) and how many characters.
struct SField {
  UINT nId;
  POINT at;
  UINT nLow;
  UINT nHigh;
  int nMax;
};
constexpr SIZE kFieldSize = {349, 33};
// The fields lie 75 pixels apart at x 52. The address and the password take codes 32 through 126,
// and the port takes only codes 48 through 57.
constexpr SField kFields[3] = {
    {IDC_WZD_ADDRESS, {52, 176}, 32, 127, WZD_REGIST_ADDRESS_MAX},
    {IDC_WZD_PORT, {52, 251}, 48, 58, WZD_REGIST_PORT_MAX},
    {IDC_WZD_PASSWORD, {52, 326}, 32, 127, WZD_REGIST_PASSWORD_MAX},
};

// Empty when the field has no window.
CString FieldText(CWnd& field) {
  CString text;
  if (field.GetSafeHwnd() != nullptr) field.GetWindowText(text);
  return text;
}

}  // namespace

// --- Page 32 ---

CTlxPcWzdPage32Dlg::CTlxPcWzdPage32Dlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {}

BOOL CTlxPcWzdPage32Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  vSetImage(IDC_WZD_SLOT_RIGHT_IMAGE, IDB_WZD_REGIST_FILE);
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_REGIST_FILE_WHAT, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_LEFT_TEXT, IDS_WZD_REGIST_FILE_HOW, WS_VISIBLE, 0, 0);
  return TRUE;
}

void CTlxPcWzdPage32Dlg::vSetActive() {
  vShowMovie(FALSE, FALSE, 0);
  CTlxPcWzdPageCmnDlg::vSetActive();
  m_bVisited = TRUE;
}

// --- Page 33 ---

BEGIN_MESSAGE_MAP(CTlxPcWzdPage33Dlg, CTlxPcWzdRegistPageDlg)
  ON_WM_DROPFILES()
  ON_CONTROL(BN_CLICKED, IDC_WZD_REGIST_FILE, OnRegister)
END_MESSAGE_MAP()

CTlxPcWzdPage33Dlg::CTlxPcWzdPage33Dlg(const SWzdPageRow& row)
    : CTlxPcWzdRegistPageDlg(row, kRegisterButton, WZD_BASELIST_LOAD_HISTORY) {}

BOOL CTlxPcWzdPage33Dlg::bInitPage() {
  TlxPcWzdSetRowHeader(*this);
  // The base page's result is not checked; the labels and fields are set up after it.
  CTlxPcWzdRegistPageDlg::bInitPage();
  vSetText(IDC_WZD_SLOT_TEXT, IDS_WZD_REGIST_ENTRIES, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_ADDRESS_LABEL, IDS_WZD_ADDRESS, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_PORT_LABEL, IDS_WZD_PORT, WS_VISIBLE, 0, 0);
  vSetText(IDC_WZD_SLOT_PASSWORD_LABEL, IDS_WZD_PASSWORD, WS_VISIBLE, 0, 0);
  CTlxPcCmnLimitEdit* edits[3] = {&m_edAddress, &m_edPort, &m_edPassword};
  CFont* font = nullptr;
  if (CTlxPcWzdFontCache* fonts = CTlxPcWzdFontCache::pGetInstance()) font = fonts->pGetFont(WZD_FONT_SIZE);
  for (int i = 0; i < 3; ++i) {
    const SField& f = kFields[i];
    CTlxPcCmnLimitEdit& edit = *edits[i];
    // A field that cannot be bound to its control is skipped and keeps its template place and its
    // defaults.
    if (!edit.SubclassDlgItem(f.nId, this)) continue;
    edit.SetWindowPos(nullptr, f.at.x, f.at.y, kFieldSize.cx, kFieldSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (font != nullptr) edit.SetFont(font, FALSE);
    edit.vEnableIME(FALSE);
    edit.vSetAllowingCodes(f.nLow, f.nHigh);
    edit.LimitText(f.nMax);
  }
  // Without this call the page would get no OnDropFiles.
  DragAcceptFiles(TRUE);
  return TRUE;
}

void CTlxPcWzdPage33Dlg::vSetActive() {
  CTlxPcWzdRegistPageDlg::vSetActive();
  if (m_edAddress.GetSafeHwnd() != nullptr) m_edAddress.SetFocus();
  m_bVisited = TRUE;
}

BOOL CTlxPcWzdPage33Dlg::PreTranslateMessage(MSG* msg) {
  // A Space pressed in one of the three fields is typed by vTypeSpace and eaten; every other
  // message goes on to the base class.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    CTlxPcCmnLimitEdit* edits[3] = {&m_edAddress, &m_edPort, &m_edPassword};
    for (int i = 0; i < 3; ++i) {
      if (edits[i]->GetSafeHwnd() == nullptr || msg->hwnd != edits[i]->GetSafeHwnd()) continue;
      vTypeSpace(*edits[i], kFields[i].nMax);
      return TRUE;
    }
  }
  return CTlxPcWzdRegistPageDlg::PreTranslateMessage(msg);
}

// The frame keeps Space from every control, so the page types it into the
// field itself: in place of the selection, as the field's own rules allow,
// and not into a full field.
void CTlxPcWzdPage33Dlg::vTypeSpace(CTlxPcCmnLimitEdit& field, int maxChars) {
  // Example: "ab" with the caret at 1 gives "a b" of length 3 and a caret at 2. When the field
  // keeps a text of another length than the typed one, the caret is not moved.
  CString text;
  field.GetWindowText(text);
  int start = 0;
  int end = 0;
  field.GetSel(start, end);
  QString typed = text.qstring();
  typed.replace(start, end - start, QStringLiteral(" "));
  // A text that would be longer than maxChars leaves the field as it was.
  if (typed.size() > maxChars) return;
  field.SetWindowText(CString(typed));
  CString kept;
  field.GetWindowText(kept);
  if (kept.GetLength() == typed.size()) field.SetSel(start + 1, start + 1);
}

void CTlxPcWzdPage33Dlg::OnDropFiles(HDROP drop) {
  std::optional<SWzdRegistFileFields> fields;
  // Only a drop of exactly one file is read. DragQueryFile's length leaves out the terminator, so
  // the buffer gets one more character and is then cut to the count that was copied.
  if (DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
    const UINT length = DragQueryFile(drop, 0, nullptr, 0);
    if (length > 0 && length <= static_cast<UINT>(WZD_REGIST_FILE_PATH_MAX)) {
      std::u16string path(length + 1, u'\0');
      path.resize(DragQueryFile(drop, 0, path.data(), length + 1));
      fields = TlxPcWzdReadRegistFile(CString(path.c_str()));
    }
  }
  // The drop is released on every path, read or not, before any message box.
  DragFinish(drop);
  if (!fields) {
    // A drop of more or fewer files, a bad length or a file that cannot be read all end here, and
    // the fields are left as they were.
    nMessageBox(IDS_WZD_BAD_REGIST_FILE, MB_ICONEXCLAMATION, m_hWnd);
    return;
  }
  m_edAddress.SetWindowText(fields->strAddress);
  m_edPort.SetWindowText(fields->strPort);
  m_edPassword.SetWindowText(fields->strPassword);
}

void CTlxPcWzdPage33Dlg::OnRegister() {
  if (!bBeginRegister()) return;
  const CString address = FieldText(m_edAddress);
  const CString port = FieldText(m_edPort);
  const CString password = FieldText(m_edPassword);
  // All three fields must be filled, or nothing is added or registered.
  if (address.IsEmpty() || port.IsEmpty() || password.IsEmpty()) {
    nMessageBox(IDS_WZD_EMPTY_ENTRY, MB_ICONEXCLAMATION, m_hWnd);
    return;
  }
  if (m_pList != nullptr) {
    BASESETINFO record;
    record.strIpAddr = address;
    record.strPortNum = port;
    // The list gets a record with only the address and the port, and it is connected before the
    // settings library registers the base station.
    m_pList->bAddRecord(record);
    bConnectSelected();
  }
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  if (setUp == nullptr) return;
  // Any other answer comes after the settings library has shown its message.
  if (setUp->nRegisterManual(this, address, port, password, CString()) != 0) return;
  // The request is posted, so the main window handles it after this handler returns.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_CONNECT, 0, 0);
}

void CTlxPcWzdPage33Dlg::vNotifyConnected() {
  m_pending.vClear();
  if (CTlxPcSetupConnectInfo* history = pHistory()) {
    CONNECTHISTORY_ENTRY newer;
    CONNECTHISTORY_ENTRY older;
    BASESETINFO newerRecord;
    BASESETINFO olderRecord;
    // When the two newest history entries are the same base station by address and port, the older
    // one is removed and the history is saved.
    if (history->bGetHistory(0, newer, &newerRecord) && history->bGetHistory(1, older, &olderRecord) &&
        TlxPcWzdSameBaseStation(newerRecord.strIpAddr, newerRecord.strPortNum, olderRecord.strIpAddr,
                                olderRecord.strPortNum)) {
      history->vRemoveHistory(1);
      history->bSave();
    }
  }
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  BASESETINFO record;
  if (setUp != nullptr && m_pFrame != nullptr && setUp->bGetBaseSetInfo(&record)) {
    // The wizard record is replaced only when the settings interface gives a record;
    // vCompleteRegistration runs either way.
    m_pFrame->pGetWizardInfo()->stBaseSetInfo = record;
  }
  vCompleteRegistration();
}
