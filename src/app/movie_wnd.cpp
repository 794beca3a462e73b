#include "app/movie_wnd.h"

#include "app/movie_fit.h"
#include "app/shell_failure.h"
#include "app/view_wnd.h"
#include "panel/tlx_pc_panel_if.h"

BEGIN_MESSAGE_MAP(CTlxPcAppMovieWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CTlxPcAppMovieWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  return CWnd::PreCreateWindow(cs);
}

int CTlxPcAppMovieWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_idle.vCreate();
  return 0;
}

void CTlxPcAppMovieWnd::OnDestroy() {
  CWnd::OnDestroy();
  m_idle.vDestroy();
  vStopRefreshTimer();
}

// The video covers the window while a movie runs; otherwise the idle
// picture shows on black.
BOOL CTlxPcAppMovieWnd::OnEraseBkgnd(CDC* dc) {
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel != nullptr && panel->bIsRanMovie()) return TRUE;
  CRect client;
  GetClientRect(&client);
  m_idle.vPaint(dc, client);
  return TRUE;
}

void CTlxPcAppMovieWnd::OnLButtonDown(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  m_ptPress = screen;
  CWnd::OnLButtonDown(flags, point);
}

void CTlxPcAppMovieWnd::OnMouseMove(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  if (flags == MK_LBUTTON && bIsMovieDrag(m_ptPress, screen)) vDragMainWindow();
  CWnd::OnMouseMove(flags, point);
}

// A click asks the view to toggle the panel windows; a child window has no
// owner apart from its parent here, so the parent is asked.
void CTlxPcAppMovieWnd::OnLButtonUp(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  if (bIsMovieClick(m_ptPress, screen)) {
    if (auto* view = dynamic_cast<CTlxPcAppViewWnd*>(GetParent())) view->vShowPanelWindows();
  }
  CWnd::OnLButtonUp(flags, point);
}

void CTlxPcAppMovieWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel == nullptr) return;
  m_szMovie = SIZE{cx, cy};
  if (!panel->bSetMovieSize(m_szMovie)) vShowAndQuit(m_errInfo);
}

void CTlxPcAppMovieWnd::OnPaint() {
  CWnd::OnPaint();
  vRefreshMovieSize();
}

void CTlxPcAppMovieWnd::OnTimer(UINT_PTR idEvent) {
  CWnd::OnTimer(idEvent);
  vRefreshMovieSize();
}

void CTlxPcAppMovieWnd::vRefreshMovieSize() {
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  if (panel != nullptr && panel->bIsRanMovie()) panel->bSetMovieSize(m_szMovie);
}

void CTlxPcAppMovieWnd::vStartRefreshTimer() {
  vStopRefreshTimer();
  m_nTimer = SetTimer(kRefreshTimer, kRefreshMs, nullptr);
}

void CTlxPcAppMovieWnd::vStopRefreshTimer() {
  if (m_nTimer == 0) return;
  KillTimer(m_nTimer);
  m_nTimer = 0;
}

void CTlxPcAppMovieWnd::vEnableMovie(BOOL enable) {
  EnableWindow(enable);
  m_bEnable = enable;
}

void CTlxPcAppMovieWnd::vFitMovieWindow(const RECT& area) {
  if (!m_bEnable) return;
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
  RECT fitted{};
  if (panel != nullptr && bFitMovieRect(area, panel->nGetAspect(), &fitted)) MoveWindow(&fitted, TRUE);
}
