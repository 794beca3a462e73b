/*
 * Runs the window in which the keys of a remote's layout learn codes instead of sending them.
 * OnInitDialog reads the remote's code table and name, builds m_list from the kind's rows with the
 * taught codes merged in, lays the keys out and opens the capture session so that
 * WM_TLXRCN_CAPTURE reaches this window. A key release becomes a command string for
 * m_sequence.bLearn, and each capture message hands a status or a code to m_sequence. The sequence
 * calls back through the RcnLearnDialogs and RcnLearnCapture overrides to run its modal dialogs
 * and to start or cancel capture. The dialog being run is remembered so that OnCancel can end it
 * first.
 */
#include "remote/rcn_custom_dlg.h"

#include <initializer_list>
#include <cstdint>

#include "messages/tlx_pc_message.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_capture_session.h"
#include "remote/rcn_dlg_paint.h"

namespace {

using namespace rcn_dlg;

// The name key's caption colour, the preset window's title colour.
constexpr COLORREF kNameColour = 0xB8B8B8;
// The message asked through nAskRetrySave, with Retry and Cancel.
constexpr UINT kRetrySaveMessage = 22470;

// The slot of the show record a custom remote window edits: the preset (kind
// 1) or custom remote (kind 2) of input 1, then of input 2.
int SlotOf(const RcnShowInfo& info) { return (info.nInput == 1 ? 0 : 2) + (info.nKind == 1 ? 0 : 1); }

// Runs `dialog` modally, known as `running` meanwhile, so cancelling the
// window reaches it.
template <typename Dialog>
int RunKnown(Dialog& dialog, Dialog*& running) {
  // The member names the dialog only while DoModal runs, so OnCancel reaches a running dialog and
  // skips one that has ended.
  running = &dialog;
  const INT_PTR answer = dialog.DoModal();
  running = nullptr;
  return static_cast<int>(answer);
}

}  // namespace

// Only the release of a send key is handled, so pressing a key learns nothing until it goes up.
BEGIN_MESSAGE_MAP(CTlxPcRcnCustomDlg, RcnRemoteDialog)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_TLXCMN_SENDCMD_RELEASE, OnSendCommand)
  ON_MESSAGE(WM_TLXRCN_CAPTURE, OnCapture)
END_MESSAGE_MAP()

CTlxPcRcnCustomDlg::CTlxPcRcnCustomDlg() : m_sequence(m_list, *this, *this) {}

CTlxPcRcnCustomDlg::~CTlxPcRcnCustomDlg() = default;

void CTlxPcRcnCustomDlg::vSetShowInfo(const RcnShowInfo& info) {
  m_showInfo = info;
  // For example, nInput 2 with nKind 2 gives slot 2 + 1 = 3, so the remote edited is nSelect[3].
  m_nRemote = info.nSelect[SlotOf(info)];
}

// --- Set-up ---

BOOL CTlxPcRcnCustomDlg::OnInitDialog() {
  RcnRemoteDialog::OnInitDialog();
  m_pRemocon = CTlxPcRemoconIf::pGetInstance();
  // Without the interface or its read data, codes stay empty, the kinds stay -1 and the name comes
  // from the kind title.
  CTlxPcRcnReadData* data = m_pRemocon != nullptr ? m_pRemocon->vGetReadDataPoint() : nullptr;
  int kinds[2] = {-1, -1};
  std::vector<RcnButtonItem> codes;
  // A taught remote keeps its own name; a slot not taught yet takes the
  // slot's, as the remote lists show it.
  std::u16string name;
  if (data != nullptr) {
    // Only the first kind is used: this window edits one kind, even for a two-kind remote.
    codes = data->tlxRcnGetButtonTable(m_nRemote, kinds);
    std::u16string maker;
    data->tlxRcnGetModelNames(m_nRemote, maker, name);
  }
  m_nKind = kinds[0];
  if (name.empty()) name = tlxRcnKindTitle(m_nKind);
  tlxRcnKindTabCount(m_nKind, &m_nTabCount);
  // Page 1 when the kind has tabs, 0 when it has none, as RcnDlgState expects.
  m_nPage = m_nTabCount > 0 ? 1 : 0;

  vSetFonts();
  if (CTlxPcCmnImgTxtBtn* nameKey = pControl(kSwapKey)) {
    tlxRcnStyleCaption(*nameKey);
    nameKey->SetTextColor(kNameColour, 0, kNameColour, 0, 0, 0, 0, 0, 0, 0);
  }
  // The order matters: vLookupRows fills m_rows before the list is built from them. The list has
  // to hold the merged codes before vApplyLayout, because the layout's strCaption and bBordered
  // read it.
  vPlace(kWidth, kHeight);
  vLookupRows();
  m_list.vBuild(m_nKind, m_rows, name, m_fileName);
  m_list.vMerge(codes);
  vApplyLayout();

  if (m_pRemocon != nullptr) {
    // The flag is set to 1 while the window shows, and vClose sets it back to 0.
    m_pRemocon->vSetShowRcnCustomDlg(1);
    int error = 0;
    // A failure to open is only reported to the sequence, and the window still opens.
    if (!m_pRemocon->bOpenCapture(m_hWnd, WM_TLXRCN_CAPTURE, &error, FALSE)) m_sequence.vFailed(error);
  }
  return TRUE;
}

// Makes the layout put the name key in place of the swap key.
void CTlxPcRcnCustomDlg::vDescribe(RcnDlgState& state) const { state.nameKey = true; }

const RcnLearnEntry* CTlxPcRcnCustomDlg::pEntryOf(const RcnControlPlace& place) const {
  // Keys without a command, such as close or a blank slot, have no entry, and the rest are found
  // by their command string.
  return place.commandId == -1 ? nullptr : m_list.pFind(tlxRcnLoadString(place.commandId));
}

CString CTlxPcRcnCustomDlg::strCaption(const RcnControlPlace& place) const {
  // A key without a caption id stays blank even when learned, and a captioned key without an entry
  // is blank too.
  if (place.captionId == -1) return CString();
  const RcnLearnEntry* entry = pEntryOf(place);
  return entry != nullptr ? CString(entry->caption.c_str()) : CString();
}

bool CTlxPcRcnCustomDlg::bBordered(const RcnControlPlace& place) const {
  const RcnLearnEntry* entry = pEntryOf(place);
  // Only a learned entry gives the border, not merely an existing one.
  return entry != nullptr && entry->learned != 0;
}

void CTlxPcRcnCustomDlg::vLaidOut() {
  // Runs after every layout, so a rename appears once bRename leads to vApplyLayout.
  if (CTlxPcCmnImgTxtBtn* nameKey = pControl(kSwapKey)) nameKey->bSetButtonText(0, CString(m_list.name().c_str()));
}

// --- Keys ---

BOOL CTlxPcRcnCustomDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // kSwapKey is the name key in this window, and it is consumed here so the base never handles it.
  if (LOWORD(wParam) == kSwapKey) {
    if (m_sequence.bRename()) vApplyLayout();
    return TRUE;
  }
  return RcnRemoteDialog::OnCommand(wParam, lParam);
}

std::u16string CTlxPcRcnCustomDlg::strCommandOf(int identifier, int* mode) const {
  *mode = identifier >= kFunctionKeys && identifier < kFunctionKeys + kFunctionKeyCount
              ? RcnLearnSequence::kFunctionKeyMode
              : RcnLearnSequence::kPageKeyMode;
  // Function-row ids get the function-key mode, and every other send key, including kind, dub and
  // power, gets the page-key mode.
  const int command = tlxRcnKeyCommand(m_nKind, m_nPage, &m_rows, identifier);
  return command == -1 ? std::u16string() : tlxRcnLoadString(command);
}

LRESULT CTlxPcRcnCustomDlg::OnSendCommand(WPARAM, LPARAM lParam) {
  int mode = 0;
  // lParam carries the identifier the released key reports.
  const std::u16string command = strCommandOf(static_cast<int>(lParam), &mode);
  // A key with no command (-1) learns nothing and leaves the layout as it is.
  if (!command.empty() && m_sequence.bLearn(command, mode)) vApplyLayout();
  return 0;
}

LRESULT CTlxPcRcnCustomDlg::OnCapture(WPARAM wParam, LPARAM lParam) {
  // A zero lParam is a status, held in wParam. Otherwise lParam points to wParam bytes of code.
  if (lParam == 0) {
    m_sequence.vStatus(static_cast<int>(wParam));
    return 0;
  }
  // The message carries its own copy of the code: taken, then freed.
  m_sequence.vCode(reinterpret_cast<const uint8_t*>(lParam), static_cast<size_t>(wParam));
  // The buffer is freed once vCode returns, so the sequence must not keep the pointer.
  RcnCaptureSession::FreePostedCode(lParam);
  return 0;
}

// --- The dialogs it runs ---

int CTlxPcRcnCustomDlg::nRunNameDialog(std::u16string& text, int mode) {
  CTlxPcRcnCustomNameDlg dialog(this);
  dialog.vSetUp(text, mode);
  const int answer = RunKnown(dialog, m_pNameDlg);
  // The caller's text changes only on OK, and Cancel leaves it as it was.
  if (answer == IDOK) text = dialog.strGetText();
  return answer;
}

int CTlxPcRcnCustomDlg::nRunLearnPrompt() {
  CTlxPcRcnCustomLearnDlg dialog(this);
  return RunKnown(dialog, m_pLearnDlg);
}

void CTlxPcRcnCustomDlg::vEndLearnPrompt() {
  // Does nothing when no learn prompt is running.
  if (m_pLearnDlg != nullptr) m_pLearnDlg->vCodeArrived();
}

int CTlxPcRcnCustomDlg::nRunSaveQuestion() {
  CTlxPcRcnCustomFileConfDlg dialog(this);
  return RunKnown(dialog, m_pFileConfDlg);
}

int CTlxPcRcnCustomDlg::nAskRetrySave() {
  return nTlxPcMessageBoxEx(kRetrySaveMessage, MB_RETRYCANCEL, nullptr, m_hWnd);
}

void CTlxPcRcnCustomDlg::vShowMessage(UINT id) {
  // Over whatever of the player is in front: the main window's last active
  // pop-up (this window or the dialog it runs).
  HWND owner = m_hWnd;
  // Falls back to this window when there is no main window or it has no pop-up.
  if (CWnd* main = AfxGetMainWnd()) {
    if (CWnd* popup = main->GetLastActivePopup()) owner = popup->m_hWnd;
  }
  nTlxPcMessageBox(id, MB_OK | MB_ICONEXCLAMATION, owner);
}

// Goes through OnCancel, so any dialog still running is ended too.
void CTlxPcRcnCustomDlg::vCancelWindow() { OnCancel(); }

bool CTlxPcRcnCustomDlg::bStart(int* error) {
  // Fails without the interface, and `error` is then left untouched.
  return m_pRemocon != nullptr && m_pRemocon->bStartCapture(error) != FALSE;
}

bool CTlxPcRcnCustomDlg::bCancel(int* error) {
  return m_pRemocon != nullptr && m_pRemocon->bCancelCapture(error) != FALSE;
}

// --- Ending ---

void CTlxPcRcnCustomDlg::vClose() {
  ptGetPosition();
  // When the sequence refuses to close, the window stays open and the shown flag stays 1.
  if (!m_sequence.bClose()) return;
  if (m_pRemocon != nullptr) m_pRemocon->vSetShowRcnCustomDlg(0);
  EndDialog(IDOK);
}

void CTlxPcRcnCustomDlg::OnCancel() {
  // The dialogs it runs end first, each with Cancel.
  for (CDialog* dialog : std::initializer_list<CDialog*>{m_pLearnDlg, m_pNameDlg, m_pFileConfDlg}) {
    // SendMessage returns only after that dialog has handled the Cancel, so each nested modal loop
    // ends before this window's.
    if (dialog != nullptr) dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  EndDialog(IDCANCEL);
}

void CTlxPcRcnCustomDlg::OnDestroy() {
  // The sequence ends before the capture session closes, and an error from closing is still
  // reported to it.
  m_sequence.vEnd();
  if (m_pRemocon != nullptr) {
    int error = 0;
    m_pRemocon->bCloseCapture(&error);
    if (error != 0) m_sequence.vFailed(error);
  }
  RcnRemoteDialog::OnDestroy();
}
