// CTlxPcAppViewWnd: the main frame's client area. It holds the movie window
// centred at the picture's aspect, shows the idle picture on black around
// it, moves the player when the user drags it, toggles the panel windows on a
// click, opens the context menu and places the panel windows over itself.
#pragma once

#include "app/idle_picture.h"
#include "app/movie_wnd.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

class CTlxPcAppViewWnd : public CWnd {
 public:
  CTlxPcAppMovieWnd& MovieWnd() { return m_wndMovie; }
  // The panel windows over the view's window rectangle, grown by the frame's
  // band beyond 4 pixels on each side.
  void vMovePanelWindows();
  // Shows or hides the panel windows, as a click on the view or the movie
  // window does.
  void vShowPanelWindows();
  // Fits the movie window into the client area.
  void vFitMovieWindow();

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnContextMenu(CWnd* wnd, CPoint point) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnSize(UINT type, int cx, int cy) override;
  DECLARE_MESSAGE_MAP()

 private:
  CTlxPcCmnErrInfo m_errInfo;
  CTlxPcAppIdlePicture m_idle;
  POINT m_ptPress{};
  CTlxPcAppMovieWnd m_wndMovie;
};

// Moves the player as its caption would: WM_NCLBUTTONDOWN (HTCAPTION) with the
// cursor's screen position, posted to the application's main window.
void vDragMainWindow();
