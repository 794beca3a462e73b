#include "panel/ui_relay.h"

#include "panel/mouse_watch.h"

namespace {

constexpr UINT kMouseMove = WM_USER + 1;  // (x, y)

}  // namespace

BOOL CTlxPcPanelUiRelay::bCreate() { return CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0); }

BOOL CTlxPcPanelUiRelay::bPostMouseMove(int x, int y) {
  return ::PostMessage(m_hWnd, kMouseMove, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

LRESULT CTlxPcPanelUiRelay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kMouseMove) return CWnd::WindowProc(message, wParam, lParam);
  m_cursorHider.OnMouseMove(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}
