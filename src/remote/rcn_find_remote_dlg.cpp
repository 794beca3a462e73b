/*
 * Runs the find-remote dialog. It opens the interface's capture session and finder, then asks for
 * a code. Each capture message carries either a status, which goes through the error table and may
 * restart capture, or a code, which is copied, freed, followed by a new capture request and handed
 * to the finder. The finder's pairs go into RcnFindCandidates, whose rows refill the list only
 * when they changed. The chosen row's all-index becomes the result.
 */
#include "remote/rcn_find_remote_dlg.h"

#include <vector>

#include "messages/tlx_pc_message.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_capture_errors.h"
#include "remote/rcn_capture_session.h"
#include "remote/tlx_pc_remocon_if.h"

namespace {

constexpr UINT kTemplate = 22136;
constexpr int kList = 22137;
constexpr int kChooseKey = 22138;
constexpr int kCancelKey = 22139;
constexpr int kMessage = 26001;
constexpr int kCount = 26002;

// The list's two columns: maker and model.
constexpr int kMakerWidth = 140;
constexpr int kModelWidth = 195;

constexpr UINT kWaitingText = 22142;
constexpr UINT kCandidatesText = 22143;
constexpr UINT kCountText = 22167;
constexpr UINT kNoMatchText = 22256;
constexpr UINT kDamagedCodeMessage = 22306;

// Where the message stands in each view.
constexpr POINT kWaitingAt = {45, 105};
constexpr POINT kCandidatesAt = {38, 18};
constexpr POINT kNoMatchAt = {80, 110};

CString Text(UINT id) { return CString(tlxRcnLoadString(static_cast<int>(id)).c_str()); }

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcRcnFindRemoteDlg, RcnCentredDialog)
  ON_WM_DESTROY()
  ON_COMMAND(kChooseKey, OnChoose)
  ON_COMMAND(kCancelKey, OnCancelKey)
  ON_MESSAGE(WM_TLXRCN_FINDCAPTURE, OnCapture)
END_MESSAGE_MAP()

CTlxPcRcnFindRemoteDlg::CTlxPcRcnFindRemoteDlg() : RcnCentredDialog(kTemplate) {}

CTlxPcRcnFindRemoteDlg::~CTlxPcRcnFindRemoteDlg() = default;

void CTlxPcRcnFindRemoteDlg::DoDataExchange(CDataExchange* dx) {
  RcnCentredDialog::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
  DDX_Control(dx, kMessage, m_message);
  DDX_Control(dx, kCount, m_count);
}

BOOL CTlxPcRcnFindRemoteDlg::OnInitDialog() {
  RcnCentredDialog::OnInitDialog();
  m_pRemocon = CTlxPcRemoconIf::pGetInstance();
  // Only one row can be selected, so OnChoose reads a single index.
  m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
  m_list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, CString(), LVCFMT_LEFT, kMakerWidth);
  m_list.InsertColumn(1, CString(), LVCFMT_LEFT, kModelWidth);
  vShow(View::kWaiting);
  if (m_pRemocon != nullptr) {
    int error = 0;
    // The finder is cleared and opened only after capture opened; otherwise vFailed shows the
    // error and may post a cancel.
    if (m_pRemocon->bOpenCapture(m_hWnd, WM_TLXRCN_FINDCAPTURE, &error, FALSE)) {
      m_pRemocon->vClearFindRemote();
      m_pRemocon->vOpenFindRemote();
      // A capture that cannot start would leave the user pressing keys to
      // no end: its failure shows.
      vStartCapture();
    } else {
      vFailed(error);
    }
  }
  return TRUE;
}

void CTlxPcRcnFindRemoteDlg::vShow(View view) {
  const bool candidates = view == View::kCandidates;
  m_list.ShowWindow(candidates ? SW_SHOW : SW_HIDE);
  if (CWnd* choose = GetDlgItem(kChooseKey)) choose->ShowWindow(candidates ? SW_SHOW : SW_HIDE);
  POINT at = kCandidatesAt;
  if (view == View::kCandidates) {
    m_message.SetWindowText(Text(kCandidatesText));
    // Every "*" in the count text becomes the row count: with three rows, a text "Found: *" reads
    // "Found: 3".
    m_count.SetWindowText(CString(m_candidates.strCount(tlxRcnLoadString(static_cast<int>(kCountText))).c_str()));
  } else {
    // Any other view forgets the pairs, so the next match rebuilds the list even when it names the
    // same remotes as before.
    m_candidates.vForget();
    m_message.SetWindowText(Text(view == View::kWaiting ? kWaitingText : kNoMatchText));
    m_count.SetWindowText(CString());
    at = view == View::kWaiting ? kWaitingAt : kNoMatchAt;
  }
  m_message.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTlxPcRcnFindRemoteDlg::vFailed(int code) {
  // Passing 0 as the damaged-code message keeps a damaged code silent once the list has rows.
  const UINT damaged = m_candidates.bDamagedCodeShows() ? kDamagedCodeMessage : 0;
  const RcnCaptureError what = tlxRcnCaptureError(code, damaged);
  if (what.message != 0) nTlxPcMessageBox(what.message, MB_OK | MB_ICONEXCLAMATION, m_hWnd);
  // The cancel is posted, so the dialog ends through its IDCANCEL handling after the current
  // handler returns.
  if (what.cancels) PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CTlxPcRcnFindRemoteDlg::vStartCapture() {
  int error = 0;
  if (m_pRemocon != nullptr && !m_pRemocon->bStartCapture(&error)) vFailed(error);
}

LRESULT CTlxPcRcnFindRemoteDlg::OnCapture(WPARAM wParam, LPARAM lParam) {
  // A zero lParam means wParam is a status, not the length of a code.
  if (lParam == 0) {
    const int status = static_cast<int>(wParam);
    vFailed(status);
    // Capture is asked for again only for a status the table marks as restarting.
    if (tlxRcnCaptureRestarts(status)) vStartCapture();
    return 0;
  }
  // The message carries its own copy of the code: taken, then freed.
  const std::vector<char> code(reinterpret_cast<const char*>(lParam),
                               reinterpret_cast<const char*>(lParam) + static_cast<size_t>(wParam));
  RcnCaptureSession::FreePostedCode(lParam);
  // The user may press the next key at once.
  vStartCapture();
  vFind(code.data(), static_cast<int>(code.size()));
  return 0;
}

void CTlxPcRcnFindRemoteDlg::vFind(const char* code, int length) {
  if (m_pRemocon == nullptr) return;
  std::vector<int> pairs;
  // No pairs, or a failed search, shows the no-match view, which also forgets the pairs shown.
  if (m_pRemocon->nFindRemote(&pairs, code, length, -1) <= 0) {
    vShow(View::kNoMatch);
    return;
  }
  CTlxPcRcnReadData* data = m_pRemocon->vGetReadDataPoint();
  const bool changed = m_candidates.bTake(pairs, [data](int makerId, int model) {
    return data != nullptr ? data->nGetAllIndexFromId(makerId, model) : -1;
  });
  // The same pairs as before leave the list, its selection and its focus untouched.
  if (!changed) return;
  m_list.DeleteAllItems();
  const std::vector<RcnFindCandidates::Row>& rows = m_candidates.rows();
  // List rows are inserted in the candidates' row order, so list row n maps back through
  // nIndexOfRow(n).
  for (size_t at = 0; at < rows.size(); ++at) {
    std::u16string maker;
    std::u16string model;
    data->tlxRcnGetModelNames(rows[at].allIndex, maker, model);
    const int row = m_list.InsertItem(static_cast<int>(at), CString(maker.c_str()));
    m_list.SetItemText(row, 1, CString(model.c_str()));
  }
  vShow(View::kCandidates);
  // The first row starts selected, so Choose works without a click.
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  m_list.SetFocus();
}

void CTlxPcRcnFindRemoteDlg::OnChoose() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row == -1) return;
  m_nResult = m_candidates.nIndexOfRow(row);
  EndDialog(IDOK);
}

void CTlxPcRcnFindRemoteDlg::OnCancelKey() {
  m_nResult = -1;
  EndDialog(IDCANCEL);
}

void CTlxPcRcnFindRemoteDlg::OnDestroy() {
  if (m_pRemocon != nullptr) {
    // Capture and finder are closed on destruction, so they close however the dialog ended.
    m_pRemocon->bCloseCapture(nullptr);
    m_pRemocon->vCloseFindRemote();
  }
  RcnCentredDialog::OnDestroy();
}
