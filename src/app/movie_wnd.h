// CTlxPcAppMovieWnd: the window the panel and the stream engine show the
// video in, inside the view. It keeps the picture's aspect when the view fits
// it, tells the panel its size whenever it changes and, while connected,
// every 3 seconds; while nothing plays it shows the idle picture on black. A
// click toggles the panel windows and a drag moves the player.
#pragma once

#include "app/idle_picture.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

class CTlxPcAppMovieWnd : public CWnd {
 public:
  // Timer 10, every 3000 ms from the connection until the disconnection.
  static constexpr UINT_PTR kRefreshTimer = 10;
  static constexpr UINT kRefreshMs = 3000;

  // Starts the refresh timer (again, when it runs).
  void vStartRefreshTimer();
  void vStopRefreshTimer();
  // Whether the refresh timer runs.
  BOOL bIsRefreshing() const { return m_nTimer != 0 ? TRUE : FALSE; }
  // Enabled: the view fits the window into its client area; disabled (the
  // wizard shows the picture in itself), the window stays where it is.
  void vEnableMovie(BOOL enable);
  // Fits the window into `area` (its parent's client coordinates) at the
  // panel's aspect, while enabled.
  void vFitMovieWindow(const RECT& area);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR idEvent) override;
  DECLARE_MESSAGE_MAP()

 private:
  // The panel's picture area follows the stored size while a movie runs.
  void vRefreshMovieSize();

  CTlxPcCmnErrInfo m_errInfo;
  CTlxPcAppIdlePicture m_idle;
  POINT m_ptPress{};
  BOOL m_bEnable = TRUE;
  SIZE m_szMovie{};
  UINT_PTR m_nTimer = 0;
};
