// What the watcher and cursor-hider tests share: two owned windows whose
// areas count as inside (one shown, one hidden), points inside and outside
// them, the cursor placed where a test says, and the display count of the
// cursor.
#pragma once

#include <gtest/gtest.h>

#include <QCursor>

#include "mfc/afxwin.h"
#include "support/gui_app.h"

namespace panel_test {

class TwoWindows {
 public:
  TwoWindows() {
    mfc_test::EnsureApp();
    shown.CreateEx(0, nullptr, u"shown", WS_POPUP, 100, 100, 200, 100, nullptr, 0);
    hidden.CreateEx(0, nullptr, u"hidden", WS_POPUP, 400, 100, 100, 100, nullptr, 0);
    shown.ShowWindow(SW_SHOWNA);
  }
  // The point `dx`, `dy` from the window rectangle's top-left corner.
  static POINT At(const CWnd& window, int dx, int dy) {
    CRect area;
    window.GetWindowRect(&area);
    return POINT{area.left + dx, area.top + dy};
  }
  static CSize Size(const CWnd& window) {
    CRect area;
    window.GetWindowRect(&area);
    return area.Size();
  }
  static constexpr POINT kAway{20, 20};

  CWnd shown;
  CWnd hidden;
};

inline void PlaceCursor(POINT point) { QCursor::setPos(point.x, point.y); }

// The window layer's cursor display count, read without changing it.
inline int CursorCount() {
  ShowCursor(TRUE);
  return ShowCursor(FALSE);
}

}  // namespace panel_test
