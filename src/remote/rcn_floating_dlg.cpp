/*
 * Gives the caption-less floating remote windows their shared handling. A press or release on the
 * body is reposted as a caption hit so that the window drags. Keyboard messages go through the
 * tlxRcnWindowKey table. Every close request, whether posted, keyed or from the system menu, ends
 * in vClose.
 */
#include "remote/rcn_floating_dlg.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/keys.h"
#include "remote/rcn_window_keys.h"
#include "remote/tlx_pc_remocon_if.h"

BEGIN_MESSAGE_MAP(RcnFloatingDialog, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

RcnFloatingDialog::RcnFloatingDialog(UINT templateId, int closeKey, bool tabMoves)
    : CDialog(templateId), m_nCloseKey(closeKey), m_bTabMoves(tabMoves) {}

POINT RcnFloatingDialog::ptGetPosition() {
  if (m_hWnd != nullptr) {
    RECT rect;
    GetWindowRect(&rect);
    m_ptPosition = POINT{rect.left, rect.top};
  }
  return m_ptPosition;
}

void RcnFloatingDialog::vClose() {
  vBeforeClose();
  // The position is read while the window still exists; after DestroyWindow only the kept copy
  // remains.
  ptGetPosition();
  DestroyWindow();
  // The interface deletes this object: nothing of it is touched after.
  if (CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) remocon->vSetRcnDlgDispFlag(0);
  if (CWnd* main = AfxGetMainWnd()) ::SendMessage(main->m_hWnd, WM_TLXAPP_SHOWREMOCON, 0, 0);
}

void RcnFloatingDialog::vDestroyWindow() {
  if (m_hWnd != nullptr) DestroyWindow();
}

void RcnFloatingDialog::vPlace(int width, int height) {
  SetWindowPos(nullptr, m_ptPosition.x, m_ptPosition.y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void RcnFloatingDialog::vRepaint(const RECT& rect) {
  // RDW_UPDATENOW paints at once; RDW_NOCHILDREN leaves the child controls as they are.
  RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

BOOL RcnFloatingDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void RcnFloatingDialog::vDragBody(CPoint point) {
  // HTCAPTION makes the system treat the click as one on the caption, so it moves the window.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void RcnFloatingDialog::OnLButtonDown(UINT flags, CPoint point) {
  CDialog::OnLButtonDown(flags, point);
  vDragBody(point);
}

void RcnFloatingDialog::OnLButtonUp(UINT flags, CPoint point) {
  CDialog::OnLButtonUp(flags, point);
  vDragBody(point);
}

BOOL RcnFloatingDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == m_nCloseKey) {
    // Closed from the message queue: the key's own click is still running.
    PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL RcnFloatingDialog::PreTranslateMessage(MSG* msg) {
  // vKeyDown sees every key press, including the ones the table then swallows.
  if (msg->message == WM_KEYDOWN) vKeyDown(static_cast<UINT>(msg->wParam));
  switch (tlxRcnWindowKey(msg->message, static_cast<UINT>(msg->wParam), GetKeyState(VK_CONTROL) < 0)) {
    case RcnWindowKey::kNotAKey:
      return CDialog::PreTranslateMessage(msg);
    case RcnWindowKey::kTab:
      return m_bTabMoves ? CDialog::PreTranslateMessage(msg) : TRUE;
    case RcnWindowKey::kClose:
      vClose();
      return TRUE;
    case RcnWindowKey::kContextMenu:
      if (CWnd* main = AfxGetMainWnd()) {
        main->SetActiveWindow();
        main->PostMessage(WM_TLXAPP_CONTEXTMENU, 0, 0);
      }
      return TRUE;
    case RcnWindowKey::kSwallow:
      return TRUE;
  }
  // Reached only for a value outside the enum; the message is consumed.
  return TRUE;
}

LRESULT RcnFloatingDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The low four bits of the command are masked before comparing with SC_CLOSE; the close posted
  // by OnCommand also ends here.
  if (message == WM_SYSCOMMAND && (static_cast<UINT>(wParam) & 0xFFF0) == SC_CLOSE) {
    vClose();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
