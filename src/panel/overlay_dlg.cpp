/*
 * Helps the overlay windows. Creation records the user-interface thread and re-parents the window
 * as the frame's top child. vOnGuiThread runs work at once on that thread or posts it as a heap
 * std::function, which WindowProc takes over and runs. The failure helpers fill m_errInfo under
 * module 1 and take the failure path.
 */
#include "panel/overlay_dlg.h"

#include <memory>

#include "panel/collaborators.h"
#include "win32/threads.h"

namespace {

// (work, 0): queued work for the user-interface thread; the message owns it.
constexpr UINT kRunQueued = WM_APP + 0x62;
constexpr int kPanelModule = 1;

using Work = std::function<void()>;

}  // namespace

BOOL CTlxPcPanelOverlayDlg::bCreateOverlay(CWnd* movie) {
  // Recorded first so bOnGuiThread treats the creating thread as the user-interface thread.
  m_nGuiThread = GetCurrentThreadId();
  if (!bCreateWindow(movie)) return FALSE;
  if (!bIsComplete()) {
    DestroyWindow();
    return FALSE;
  }
  CWnd* frame = movie != nullptr ? movie->GetTopLevelParent() : nullptr;
  if (frame == nullptr) return TRUE;
  // Swapping WS_POPUP for WS_CHILD before SetParent makes it a real child, placed in frame client
  // coordinates.
  ModifyStyle(WS_POPUP, WS_CHILD);
  SetParent(frame);
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

void CTlxPcPanelOverlayDlg::vDestroyOverlay() {
  if (m_hWnd != nullptr) DestroyWindow();
}

bool CTlxPcPanelOverlayDlg::bOnGuiThread() const { return GetCurrentThreadId() == m_nGuiThread; }

void CTlxPcPanelOverlayDlg::vOnGuiThread(std::function<void()> work) {
  if (bOnGuiThread()) {
    work();
    return;
  }
  auto queued = std::make_unique<Work>(std::move(work));
  const auto dispose = [](WPARAM wParam, LPARAM) { delete reinterpret_cast<Work*>(wParam); };
  // Only its address travels in wParam; ownership passes to the message only when the post
  // succeeds, else unique_ptr frees it.
  if (::PostMessage(m_hWnd, kRunQueued, reinterpret_cast<WPARAM>(queued.get()), 0, dispose)) queued.release();
}

LRESULT CTlxPcPanelOverlayDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunQueued) return CTlxPcPanelBaseDlg::WindowProc(message, wParam, lParam);
  std::unique_ptr<Work> work(reinterpret_cast<Work*>(wParam));
  (*work)();
  return 0;
}

void CTlxPcPanelOverlayDlg::vPlaceOnScreen(const RECT& screen) {
  RECT place = screen;
  // Only a child needs conversion: screen (100, 50) with the frame's client origin at (80, 40)
  // becomes (20, 10).
  if (CWnd* parent = GetParent(); parent != nullptr && (GetStyle() & WS_CHILD) != 0) parent->ScreenToClient(&place);
  SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTlxPcPanelOverlayDlg::vShowOverlay(BOOL show) {
  if (!show) {
    ShowWindow(SW_HIDE);
    return;
  }
  // Raising first keeps a child above its siblings; SW_SHOWNA shows without activating.
  if (GetStyle() & WS_CHILD) SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
}

BOOL CTlxPcPanelOverlayDlg::bPostToMain(UINT message, WPARAM wParam, LPARAM lParam, int errorClass, int line,
                                        int errorId) {
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->PostMessage(message, wParam, lParam)) return TRUE;
  vFail(errorClass, line, errorId);
  return FALSE;
}

void CTlxPcPanelOverlayDlg::vExtendTimer() {
  if (CTlxPcPanelHost* panel = TlxPcPanelGetHost()) panel->bNotifyExtendTimer();
}

void CTlxPcPanelOverlayDlg::vFailWithPanelError() {
  // Without a host the window's earlier record stays and the failure path still runs.
  if (CTlxPcPanelHost* panel = TlxPcPanelGetHost()) panel->vGetLastErrorInfo(m_errInfo);
  vFailurePath();
}

void CTlxPcPanelOverlayDlg::vFail(int errorClass, int line, int errorId) {
  m_errInfo.vSetErrInfo(kPanelModule, errorClass, line, errorId, 0);
  vFailurePath();
}
