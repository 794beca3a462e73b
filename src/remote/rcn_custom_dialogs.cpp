/*
 * Implements the save question, learn prompt and name dialog as centred dialogs. Their message
 * maps route keys to EndDialog with OK or Cancel, and their OnPaint draws loaded strings at fixed
 * dialog positions. The learn prompt accepts OK only after vCodeArrived sets its flag. The name
 * dialog copies the edit's text on every change and checks it on OK.
 */
#include "remote/rcn_custom_dialogs.h"

#include "messages/tlx_pc_message.h"
#include "remote/data/rcn_fields.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_dlg_paint.h"

namespace {

// Loads a string resource by id as a CString for painting.
CString Text(UINT id) { return CString(tlxRcnLoadString(static_cast<int>(id)).c_str()); }

// The save question.
constexpr UINT kFileConfTemplate = 22140;
constexpr int kSaveKey = 19002;
constexpr int kDiscardKey = 19003;
constexpr UINT kSaveText = 22152;
constexpr POINT kSaveTextAt = {80, 50};

// The learn prompt: its text's lines, one under the other.
constexpr UINT kLearnTemplate = 22141;
constexpr int kLearnCancelKey = 19005;
constexpr UINT kLearnText = 22144;
constexpr POINT kLearnTextAt = {38, 50};
constexpr int kLearnLineStep = 14;

// The name dialog.
constexpr UINT kNameTemplate = 19014;
constexpr int kNameEdit = 19063;
constexpr int kNameOkKey = 19056;
constexpr int kNameCancelKey = 19058;
constexpr POINT kNameCaptionAt = {40, 20};
constexpr UINT kNameCaption = 22151;
constexpr UINT kKeyCaption = 22145;
constexpr UINT kEmptyNameMessage = 20932;

}  // namespace

// --- The save question ---

BEGIN_MESSAGE_MAP(CTlxPcRcnCustomFileConfDlg, RcnCentredDialog)
  ON_WM_PAINT()
  ON_COMMAND(kSaveKey, OnSave)
  ON_COMMAND(kDiscardKey, OnDiscard)
END_MESSAGE_MAP()

CTlxPcRcnCustomFileConfDlg::CTlxPcRcnCustomFileConfDlg(CWnd* parent) : RcnCentredDialog(kFileConfTemplate, parent) {}

void CTlxPcRcnCustomFileConfDlg::OnSave() { EndDialog(IDOK); }

void CTlxPcRcnCustomFileConfDlg::OnDiscard() { EndDialog(IDCANCEL); }

void CTlxPcRcnCustomFileConfDlg::OnPaint() {
  CPaintDC dc(this);
  tlxRcnDrawDialogText(dc, *this, Text(kSaveText), kSaveTextAt.x, kSaveTextAt.y);
}

// --- The learn prompt ---

BEGIN_MESSAGE_MAP(CTlxPcRcnCustomLearnDlg, RcnCentredDialog)
  ON_WM_PAINT()
  ON_COMMAND(kLearnCancelKey, OnCancelKey)
END_MESSAGE_MAP()

CTlxPcRcnCustomLearnDlg::CTlxPcRcnCustomLearnDlg(CWnd* parent) : RcnCentredDialog(kLearnTemplate, parent) {}

void CTlxPcRcnCustomLearnDlg::vCodeArrived() {
  m_bCodeArrived = true;
  // The flag is set before posting so that OnOK, reached later from the queue, accepts the OK. The
  // prompt then ends from its own message loop after this call returns.
  PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CTlxPcRcnCustomLearnDlg::OnOK() {
  // Only a code ends the prompt well: Enter would take a code never learned.
  if (m_bCodeArrived) EndDialog(IDOK);
}

void CTlxPcRcnCustomLearnDlg::OnCancelKey() { EndDialog(IDCANCEL); }

void CTlxPcRcnCustomLearnDlg::OnPaint() {
  CPaintDC dc(this);
  const std::vector<std::u16string> lines = tlxRcnSplitFields(tlxRcnLoadString(static_cast<int>(kLearnText)), u"\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is drawn kLearnLineStep lower, so the third line (i = 2) goes at y 50 + 28 = 78.
    tlxRcnDrawDialogText(dc, *this, CString(lines[i].c_str()), kLearnTextAt.x,
                         kLearnTextAt.y + kLearnLineStep * static_cast<int>(i));
  }
}

// --- The name dialog ---

BEGIN_MESSAGE_MAP(CTlxPcRcnCustomNameDlg, RcnCentredDialog)
  ON_WM_PAINT()
  ON_COMMAND(kNameOkKey, OnOK)
  ON_COMMAND(kNameCancelKey, OnCancelKey)
  ON_CONTROL(EN_CHANGE, kNameEdit, OnTextChange)
END_MESSAGE_MAP()

CTlxPcRcnCustomNameDlg::CTlxPcRcnCustomNameDlg(CWnd* parent) : RcnCentredDialog(kNameTemplate, parent) {}

int CTlxPcRcnCustomNameDlg::nLimitOf(int mode) {
  switch (mode) {
    // Mode 0 allows 14, mode 2 allows 6, and mode 1 or any other mode 8.
    case 0:
      return 14;
    case 2:
      return 6;
    default:
      return 8;
  }
}

UINT CTlxPcRcnCustomNameDlg::nCaptionOf(int mode) { return mode == 0 ? kNameCaption : kKeyCaption; }

void CTlxPcRcnCustomNameDlg::vSetUp(const std::u16string& text, int mode) {
  m_text = text;
  m_nMode = mode;
}

void CTlxPcRcnCustomNameDlg::DoDataExchange(CDataExchange* dx) {
  RcnCentredDialog::DoDataExchange(dx);
  DDX_Control(dx, kNameEdit, m_edit);
}

BOOL CTlxPcRcnCustomNameDlg::OnInitDialog() {
  RcnCentredDialog::OnInitDialog();
  m_edit.SetLimitTextSjis(nLimitOf(m_nMode));
  m_edit.SetWindowText(CString(m_text.c_str()));
  // What the edit holds now, within its limit.
  OnTextChange();
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
  // FALSE keeps the focus on the edit set above; TRUE would let the dialog place it itself.
  return FALSE;
}

void CTlxPcRcnCustomNameDlg::OnTextChange() {
  CString text;
  m_edit.GetWindowText(text);
  // m_text follows every change, so strGetText still gives the typed text after the dialog has
  // closed.
  m_text = text.GetString();
}

void CTlxPcRcnCustomNameDlg::OnOK() {
  // Only the remote's name must be non-empty; an empty caption in modes 1 and 2 is accepted.
  // Returning keeps the dialog open for another try.
  if (m_nMode == 0 && m_text.empty()) {
    nTlxPcMessageBox(kEmptyNameMessage, MB_OK | MB_ICONEXCLAMATION, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}

void CTlxPcRcnCustomNameDlg::OnCancelKey() { EndDialog(IDCANCEL); }

void CTlxPcRcnCustomNameDlg::OnPaint() {
  CPaintDC dc(this);
  tlxRcnDrawDialogText(dc, *this, Text(nCaptionOf(m_nMode)), kNameCaptionAt.x, kNameCaptionAt.y);
}
