/*
 * Gives a top-level window that keeps its active view filling the client area, passes the keyboard
 * focus on to that view, and offers each command to the view first, then to its own map, then to
 * the application. When the style has a sizing border but not the full caption, the window does
 * its own hit testing over a border band. PreCreateWindow sets that band's width in m_nBorder, and
 * OnStyleChanged keeps it current. While m_nOffscreenBand is non-zero, a changed width goes there
 * and m_nBorder is left alone.
 */
#include "mfc/frame_wnd.h"

#include <QImage>

#include "mfc/resources.h"
#include "mfc/win_app.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_NCHITTEST()
  ON_WM_STYLECHANGED()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(0, 0, 640, 480);

namespace {

// The border band of a frame with these styles: a sizing border without the
// caption's frame.
int BandWidth(DWORD style) {
  // WS_CAPTION is two style bits. A thick frame with neither or only one of them gives the frame
  // width (SM_CXFRAME, 4 here). A full caption or no WS_THICKFRAME gives 0, which leaves hit
  // testing to CWnd.
  return (style & WS_CAPTION) != WS_CAPTION && (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
}

}  // namespace

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  m_nBorder = BandWidth(static_cast<DWORD>(cs.style));
  return TRUE;
}

void CFrameWnd::OnStyleChanged(int styleType, LPSTYLESTRUCT styles) {
  CWnd::OnStyleChanged(styleType, styles);
  // Only the basic style bits bear on the band; extended-style changes stop here.
  if (styleType != GWL_STYLE) return;
  // Maximized, the band lies beyond the screen: it comes back at the restore.
  if (m_nOffscreenBand > 0) {
    m_nOffscreenBand = BandWidth(styles->styleNew);
    return;
  }
  // An unchanged width needs no new layout or repaint.
  if (BandWidth(styles->styleNew) == m_nBorder) return;
  m_nBorder = BandWidth(styles->styleNew);
  RecordState();
  // The client area follows the new band, so the view is resized to it and the window repainted.
  RecalcLayout();
  Invalidate();
}

BOOL CFrameWnd::Create(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, CWnd* parent) {
  // WS_CHILD is cleared so a frame is never created as a child, and it gets no control id.
  return CreateEx(0, className, title, style & ~WS_CHILD, rect, parent, 0);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
  CString title;
  title.LoadString(resourceId);
  // The title is the string resource with the same id, and the frame starts at rectDefault, 640 by
  // 480.
  if (!Create(nullptr, title, style, rectDefault, parent)) return FALSE;
  // A missing icon is no failure: the frame exists already and TRUE is returned.
  if (HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCEW(resourceId))) SetIcon(icon, TRUE);
  return TRUE;
}

void CFrameWnd::RecalcLayout() {
  CWnd* view = GetActiveView();
  if (view == nullptr) return;
  CRect client;
  GetClientRect(&client);
  view->MoveWindow(0, 0, client.Width(), client.Height());
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimized frame has no client area worth fitting, so the view keeps its size until restore.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd) {
  if (CWnd* view = GetActiveView()) {
    view->SetFocus();
    return;
  }
  CWnd::OnSetFocus(oldWnd);
}

LRESULT CFrameWnd::OnNcHitTest(CPoint point) {
  if (m_nBorder == 0) return CWnd::OnNcHitTest(point);
  CRect window;
  GetWindowRect(&window);
  // A point outside the window rectangle belongs to no part of it.
  if (!window.PtInRect(point)) return HTNOWHERE;
  // The band: corners take a band's width along both edges.
  bool left = point.x < window.left + m_nBorder;
  bool right = point.x >= window.right - m_nBorder;
  bool top = point.y < window.top + m_nBorder;
  bool bottom = point.y >= window.bottom - m_nBorder;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCLIENT;
}

// The first target to handle the command ends the search, so a view's handler hides the frame's
// and the application's for the same id.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, LRESULT* result) {
  CWnd* view = GetActiveView();
  if (view != nullptr && view->OnCmdMsg(id, code, extra, result)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, result)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code, extra, result) ? TRUE : FALSE;
}
