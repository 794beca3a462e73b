// What the remote control's two floating windows share, the preset remote
// window and the TV channel-entry window: skinned dialogs without a caption
// that the remote-control interface makes, places, shows and deletes when
// they close. The body drags the window, the keys of tlxRcnWindowKey close
// it or bring up the main window's menu, and the close key closes it.
//
// The close operation, however it is asked for (the close key, the keys,
// WM_SYSCOMMAND SC_CLOSE or the interface): what the window does before it
// goes (vBeforeClose), its position kept, the window destroyed, the
// interface told (vSetRcnDlgDispFlag(0), which deletes the object), then
// WM_TLXAPP_SHOWREMOCON (0, 0) sent to the application's main window.
//
// User-interface thread only.
#pragma once

#include "mfc/afxwin.h"
#include "mfc/dialog.h"

class RcnFloatingDialog : public CDialog {
 public:
  // Where the window goes when it is created (screen coordinates).
  void vSetPosition(const POINT& point) { m_ptPosition = point; }
  // Creates the window from its template, without a parent.
  BOOL bCreate(UINT templateId) { return Create(templateId, nullptr); }
  BOOL bShowWindow(int command) { return ShowWindow(command); }
  BOOL bIsVisible() const { return m_hWnd != nullptr && IsWindowVisible(); }
  // The window's top-left corner while it exists (and kept), else the one
  // kept.
  POINT ptGetPosition();
  // The close operation; this object may be gone when it returns. A window
  // that the interface runs modally closes its own way.
  virtual void vClose();
  void vDestroyWindow();

 protected:
  // `closeKey`: the control that closes the window. `tabMoves`: Tab moves
  // between the controls (else it is swallowed as other keys are).
  RcnFloatingDialog(UINT templateId, int closeKey, bool tabMoves);

  // What the window does as it closes, before it is destroyed.
  virtual void vBeforeClose() {}
  // A key press the window takes before the key table.
  virtual void vKeyDown(UINT /*key*/) {}
  // Places the window at its position with its size, shown.
  void vPlace(int width, int height);
  // Repaints a part of the client area without erasing it or the controls.
  void vRepaint(const RECT& rect);

  // The face is painted whole: nothing is erased.
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  // The window moves as its caption would move it.
  void vDragBody(CPoint point);

  POINT m_ptPosition = {0, 0};
  int m_nCloseKey;
  bool m_bTabMoves;
};
