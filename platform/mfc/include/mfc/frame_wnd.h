// CFrameWnd: a top-level frame whose client area holds one view, the child
// with id AFX_IDW_PANE_FIRST, kept filling it. A frameless frame with
// WS_THICKFRAME has a border band of SM_CXFRAME pixels around the client area,
// which it paints in WM_NCPAINT and which sizes the frame when dragged; a
// frame whose caption is taken away later (ModifyStyle) gets its band then.
// Maximized (SW_MAXIMIZE, SC_MAXIMIZE), such a frame asks for the full-screen
// state; once the window manager has made it as large as the screen, its
// band lies beyond the screen's edges: its window rectangle is the screen
// grown by the band, its client area the screen, and the band shows again
// when it is restored.
#pragma once

#include "mfc/wnd.h"

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// A frame style: the title would carry the active document's name. A frame
// without documents keeps the title it was made with.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)

 public:
  static const CRect rectDefault;
  // Creates the frame with the title string `resourceId` and its icon image
  // of the same id from the resource chain. FALSE when creation fails.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr);
  BOOL Create(const WCHAR* className, const WCHAR* title, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = nullptr);
  // Fits the view to the client area.
  virtual void RecalcLayout();
  CWnd* GetActiveView() const { return GetDlgItem(AFX_IDW_PANE_FIRST); }
  // Commands go to the view first, then to the frame's own map, then to the
  // application's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, LRESULT* result) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* oldWnd) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnStyleChanged(int styleType, LPSTYLESTRUCT styles) override;
  DECLARE_MESSAGE_MAP()
};
