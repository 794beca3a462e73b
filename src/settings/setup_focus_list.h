// CTlxPcSetUpFocusList: the keyboard focus order of the settings window or
// one of its pages, and the keys that move through it (Tab, Shift+Tab) or
// act on the whole window (Enter, Escape, Alt+F4). When the order has no
// further control it hands the Tab cycle to its fallback window, and it
// posts Enter, Escape and Alt+F4 to its owner window, both as
// WM_TLXSETUP_KEYNAV. The rules themselves are setup_focus_rules.h's.
//
// User-interface thread only.
#pragma once

#include <map>
#include <vector>

#include "mfc/afxwin.h"
#include "settings/setup_focus_rules.h"

class CTlxPcSetUpFocusList {
 public:
  // The window that receives Enter, Escape and Alt+F4, and the one that
  // continues the Tab cycle; either may be null.
  void vSetOwner(CWnd* owner) { m_hOwner = owner != nullptr ? owner->m_hWnd : nullptr; }
  void vSetFallback(CWnd* fallback) { m_hFallback = fallback != nullptr ? fallback->m_hWnd : nullptr; }
  // Empties the order.
  void vRemoveAll();
  // Appends a control (null is skipped).
  void vAddControl(CWnd* control);
  // Appends the dialog's control `id`, when it has one.
  void vAddControl(CWnd* dialog, int id);
  // Builds the index from control id to position; after the last control
  // was added.
  void vBuildIndex();

  int nGetCount() const { return static_cast<int>(m_controls.size()); }
  // The position of the control with the focus; -1 when it is none of the
  // order's.
  int nGetFocusPosition() const;
  // Focuses the first focusable control from `from` on (forward) or back
  // from it. When there is none and `passOn` is set, the fallback is sent
  // (256, 9) forward or (256, 8) backward. TRUE when a control of the order
  // took the focus.
  BOOL bMoveFocus(int from, bool forward, bool passOn);
  BOOL bFocusFirst(bool passOn) { return bMoveFocus(0, true, passOn); }
  BOOL bFocusLast(bool passOn) { return bMoveFocus(nGetCount() - 1, false, passOn); }
  // Focuses the control at `position` whatever its state.
  void vSetFocusAt(int position);

  // The key rules for a message before the dialog handles it; TRUE when the
  // message is taken.
  BOOL bPreTranslate(const MSG* msg);
  // WM_TLXSETUP_KEYNAV at a dialog that keeps it to itself: (256, 8) and
  // (256, 9) focus the order's last or first focusable control, (260, 13)
  // clicks the dialog's OK, (260, 27) and (260, 115) its Cancel.
  void vKeepKeyNav(CWnd* dialog, WPARAM message, LPARAM key);

 private:
  class WindowView;

  // The focus window's class name, read into the name buffer.
  CString strFocusClassName();

  HWND m_hOwner = nullptr;
  HWND m_hFallback = nullptr;
  std::vector<HWND> m_controls;
  std::map<int, int> m_positionOfId;
  WCHAR m_szClassName[64] = {};
};
