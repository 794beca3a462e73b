/*
 * Drives the base-station list. nInit refills its rows from the model, and vStartRefresh creates a
 * Discovery and a timer whose ticks restart it. Each answer arrives as a posted heap copy, which
 * OnFound merges into the model before redrawing the reported rows. vStopRefresh, bConnectSelected
 * and the destructor all drop the discovery object; each time it is stopped and paused before
 * being freed. Row operations act on the current selection through the model and redraw only what
 * it reports.
 */
#include "wizard/base_list_box.h"

#include "win32/timing.h"
#include "wizard/wizard_ids.h"

namespace {

// The pauses the link library needs between stopping a discovery and the
// next start, and after a start.
constexpr DWORD kRestartPauseMs = 10;
constexpr DWORD kStartPauseMs = 100;

// The timer callback only posts, so the restart runs in OnTick as an ordinary message of the list.
void PostTick(HWND hwnd, UINT, UINT_PTR, DWORD) { ::PostMessage(hwnd, WM_TLXBASELIST_TICK, 0, 0); }

// Disposer for a found message that never reached the list: it frees the heap copy.
void FreeFound(WPARAM, LPARAM lParam) { delete reinterpret_cast<BASESETINFO*>(lParam); }

}  // namespace

// The collector whose answers go to the list as heap copies.
class CTlxPcWzdBaseListBox::Discovery : public CTlxPcSetUpBaseDiscovery {
 public:
  Discovery(HWND list, std::atomic<bool>& answered) : m_hList(list), m_bAnswered(answered) {}
  // No answer reaches the list once the collector is gone.
  ~Discovery() override { vStopBaseDiscovery(); }

  void OnBaseUpdated(BASESETINFO* record) override {
    // Set before the post, so bHasAnswer turns true even when the post fails.
    m_bAnswered.store(true);
    auto* copy = new BASESETINFO(*record);
    // Once posted, the copy belongs to the message; the sender deletes it only when the post
    // fails.
    if (!::PostMessage(m_hList, WM_TLXBASELIST_FOUND, 0, reinterpret_cast<LPARAM>(copy), FreeFound)) delete copy;
  }

 private:
  const HWND m_hList;
  std::atomic<bool>& m_bAnswered;
};

BEGIN_MESSAGE_MAP(CTlxPcWzdBaseListBox, CTlxPcCmnImgListBox)
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_TLXBASELIST_FOUND, OnFound)
  ON_MESSAGE(WM_TLXBASELIST_TICK, OnTick)
END_MESSAGE_MAP()

CTlxPcWzdBaseListBox::CTlxPcWzdBaseListBox(CTlxPcSetUpDataManager& settings) : m_model(settings) {}

// Stops the timer and frees the discovery, so no tick or answer targets a destroyed list.
CTlxPcWzdBaseListBox::~CTlxPcWzdBaseListBox() { vStopRefresh(); }

int CTlxPcWzdBaseListBox::nInit(CWnd* parent, int flags) {
  if (parent != nullptr && parent != GetParent()) SetParent(parent);
  m_pParent = parent;
  while (GetCount() > 0) DeleteListItem(GetCount() - 1);
  m_model.vFill(flags);
  for (int n = 0; n < m_model.nGetCount(); ++n) vShowRow(n);
  // Only a single row is preselected; with more rows the user picks one.
  if (m_model.nGetCount() == 1) SetCurSel(0);
  // From here on, bHasAnswer counts only answers that arrive after this fill.
  m_bAnswered.store(false);
  return m_model.nGetCount();
}

// --- The discovery refresh ---

void CTlxPcWzdBaseListBox::vStartRefresh() {
  // Dropping the running discovery first keeps at most one collector posting to the list.
  KillTimer(WZD_BASELIST_TIMER);
  vDropDiscovery();
  m_pDiscovery = std::make_unique<Discovery>(m_hWnd, m_bAnswered);
  m_pDiscovery->bStartBaseDiscovery(WZD_BASELIST_DISCOVERY_MS);
  SetTimer(WZD_BASELIST_TIMER, WZD_BASELIST_TIMER_MS, PostTick);
  // Blocks the user-interface thread for the pause the link library needs after a start.
  Sleep(kStartPauseMs);
}

void CTlxPcWzdBaseListBox::vStopRefresh() {
  // The timer is killed only while the window exists, since the destructor may run after it is
  // gone.
  if (m_hWnd != nullptr) KillTimer(WZD_BASELIST_TIMER);
  vDropDiscovery();
}

void CTlxPcWzdBaseListBox::vDropDiscovery() {
  if (m_pDiscovery == nullptr) return;
  m_pDiscovery->vStopBaseDiscovery();
  Sleep(kRestartPauseMs);
  m_pDiscovery.reset();
}

LRESULT CTlxPcWzdBaseListBox::OnTick(WPARAM, LPARAM) {
  // Ticks already queued when the refresh stopped find no collector and do nothing.
  if (m_pDiscovery == nullptr) return 0;
  m_pDiscovery->vStopBaseDiscovery();
  Sleep(kRestartPauseMs);
  // Each tick restarts the search: a stop, the pause, then a new start of the same length.
  m_pDiscovery->bStartBaseDiscovery(WZD_BASELIST_DISCOVERY_MS);
  return 0;
}

LRESULT CTlxPcWzdBaseListBox::OnFound(WPARAM wParam, LPARAM lParam) {
  // Taking ownership first frees the copy on every return, also for a message with a nonzero
  // wParam.
  std::unique_ptr<BASESETINFO> found(reinterpret_cast<BASESETINFO*>(lParam));
  if (wParam != 0 || found == nullptr) return 0;
  // The merge is judged against the current selection. It reports a row to redraw, an appended
  // row, and whether the selected row changed.
  const SWzdMergeOutcome outcome = m_model.Merge(*found, GetCurSel());
  if (outcome.nRedrawRow >= 0) vShowRow(outcome.nRedrawRow);
  if (outcome.nAppendedRow >= 0) {
    vShowRow(outcome.nAppendedRow);
    // The first appended row becomes the selection, as nInit does for a single row.
    if (GetCount() == 1) SetCurSel(0);
  }
  if (outcome.bRowChanged) vNotifyParent(WM_TLXBASELIST_ROWCHANGED);
  vNotifyParent(WM_TLXBASELIST_UPDATED);
  return 0;
}

// --- Rows ---

void CTlxPcWzdBaseListBox::vShowRow(int n) {
  const BaseListModel::Row* row = m_model.pGetRow(n);
  if (row == nullptr) return;
  // A row at the list's end gets a new list item before it is set.
  if (n >= GetCount()) AddListItem();
  CExtItem item(BaseListModel::strRowText(row->record), BaseListModel::nRowIcon(row->record), 1);
  SetListItem(n, &item);
  CRect rect;
  // Only that row's area is repainted, without erasing the background.
  if (GetItemRect(n, &rect) != LB_ERR) InvalidateRect(&rect, FALSE);
}

void CTlxPcWzdBaseListBox::vNotifyParent(UINT message) {
  if (m_pParent != nullptr && m_pParent->GetSafeHwnd() != nullptr) m_pParent->SendMessage(message, 0, 0);
}

BOOL CTlxPcWzdBaseListBox::bConnectSelected(BOOL& wasInHistory) {
  // The refresh stops before connecting, so no answer is merged while the connection is set up.
  vStopRefresh();
  return m_model.bConnect(GetCurSel(), wasInHistory);
}

BOOL CTlxPcWzdBaseListBox::bGetSelected(BASESETINFO& record, CONNECTIONINFO& connection) {
  return m_model.bGet(GetCurSel(), record, connection);
}

BOOL CTlxPcWzdBaseListBox::bUpdateSelected(const BASESETINFO& record, const CONNECTIONINFO& connection) {
  const int n = GetCurSel();
  if (!m_model.bUpdate(n, record, connection)) return FALSE;
  vShowRow(n);
  return TRUE;
}

BOOL CTlxPcWzdBaseListBox::bForgetSelected() {
  const int n = GetCurSel();
  const EWzdForget forgot = m_model.Forget(n);
  if (forgot == EWzdForget::kNone) return FALSE;
  // The selection is cleared whether the row is deleted or only redrawn as changed.
  SetCurSel(-1);
  if (forgot == EWzdForget::kRowDeleted) {
    DeleteListItem(n);
  } else {
    vShowRow(n);
  }
  return TRUE;
}

BOOL CTlxPcWzdBaseListBox::bAddRecord(const BASESETINFO& record) {
  const int n = m_model.nAdd(record);
  vShowRow(n);
  SetCurSel(n);
  return TRUE;
}

// --- Clicks ---

void CTlxPcWzdBaseListBox::OnLButtonUp(UINT flags, CPoint point) {
  // The release point, the row height, the row count and the mark's x decide between a connect, a
  // properties request or nothing.
  const EWzdListClick click = TlxPcWzdListClick(point.x, point.y, m_nItemHeight, GetCount(), m_nMarkX);
  if (click != EWzdListClick::kNone && m_pParent != nullptr && m_pParent->GetSafeHwnd() != nullptr) {
    // Posted, so the parent acts only after the list box has finished handling the button release.
    m_pParent->PostMessage(click == EWzdListClick::kConnect ? WM_TLXCONNDLG_CONNECT : WM_TLXCONNDLG_PROPERTY, 0, 0);
  }
  CTlxPcCmnImgListBox::OnLButtonUp(flags, point);
}
