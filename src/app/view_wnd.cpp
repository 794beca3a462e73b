#include "app/view_wnd.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel/tlx_pc_panel_if.h"
#include "app/shell_failure.h"

BEGIN_MESSAGE_MAP(CTlxPcAppViewWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CONTEXTMENU()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SIZE()
END_MESSAGE_MAP()

void vDragMainWindow() {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (CWnd* main = AfxGetMainWnd()) {
    main->PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MAKELPARAM(cursor.x, cursor.y));
  }
}

BOOL CTlxPcAppViewWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  return CWnd::PreCreateWindow(cs);
}

int CTlxPcAppViewWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndMovie.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, CRect(0, 0, 0, 0), this,
                         TLXAPP_IDW_MOVIE)) {
    return -1;
  }
  m_idle.vCreate();
  return 0;
}

void CTlxPcAppViewWnd::OnDestroy() {
  CWnd::OnDestroy();
  m_idle.vDestroy();
}

BOOL CTlxPcAppViewWnd::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  m_idle.vPaint(dc, client);
  return TRUE;
}

void CTlxPcAppViewWnd::OnLButtonDown(UINT flags, CPoint point) {
  ClientToScreen(&point);
  m_ptPress = point;
  CWnd::OnLButtonDown(flags, point);
}

void CTlxPcAppViewWnd::OnMouseMove(UINT flags, CPoint point) {
  if (flags == MK_LBUTTON) vDragMainWindow();
  CWnd::OnMouseMove(flags, point);
}

void CTlxPcAppViewWnd::OnLButtonUp(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  if (screen.x == m_ptPress.x && screen.y == m_ptPress.y) vShowPanelWindows();
  CWnd::OnLButtonUp(flags, point);
}

void CTlxPcAppViewWnd::vShowPanelWindows() {
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel != nullptr && !panel->bNotifyShowPanelWindow()) vShowAndQuit(m_errInfo);
}

void CTlxPcAppViewWnd::OnContextMenu(CWnd* /*wnd*/, CPoint point) {
  POINT cursor = point;
  GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  const bool inside =
      cursor.x > window.left && cursor.x < window.right && cursor.y > window.top && cursor.y < window.bottom;
  if (!inside) cursor = window.CenterPoint();
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel != nullptr && !panel->bShowContextMenu(cursor)) vShowAndQuit(m_errInfo);
}

// The layer reports a size change made by MoveWindow (the frame's layout)
// with WM_SIZE alone; SetWindowPos also sends WM_WINDOWPOSCHANGED.
void CTlxPcAppViewWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  vFitMovieWindow();
}

void CTlxPcAppViewWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  vFitMovieWindow();
}

void CTlxPcAppViewWnd::vFitMovieWindow() {
  CRect client;
  GetClientRect(&client);
  m_wndMovie.vFitMovieWindow(client);
}

void CTlxPcAppViewWnd::vMovePanelWindows() {
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel == nullptr) return;
  CRect area;
  GetWindowRect(&area);
  const int growX = GetSystemMetrics(SM_CXFRAME) - 4;
  const int growY = GetSystemMetrics(SM_CYFRAME) - 4;
  area = CRect(area.left - growX, area.top - growY, area.right + growX, area.bottom + growY);
  if (!panel->bMovePanelWindow(area)) vShowAndQuit(m_errInfo);
}
