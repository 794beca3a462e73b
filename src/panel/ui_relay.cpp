/*
 * The controller thread posts to the hidden window's handle. The window procedure, running on the
 * user-interface thread, turns each message back into the cursor hider's or the settings' call, in
 * the order posted.
 */
#include "panel/ui_relay.h"

#include "panel/mouse_watch.h"
#include "panel/panel_ports.h"

namespace {

// The coordinates ride in wParam and lParam and are cast back to int on receipt, so a negative x
// such as -5 arrives as -5.
constexpr UINT kMouseMove = WM_USER + 1;  // (x, y)
constexpr UINT kRemoteSettingsToBase = WM_USER + 2;

}  // namespace

BOOL CTlxPcPanelUiRelay::bCreate() { return CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0); }

BOOL CTlxPcPanelUiRelay::bPostMouseMove(int x, int y) {
  return ::PostMessage(m_hWnd, kMouseMove, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

BOOL CTlxPcPanelUiRelay::bPostRemoteSettingsToBase() { return ::PostMessage(m_hWnd, kRemoteSettingsToBase, 0, 0); }

LRESULT CTlxPcPanelUiRelay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMouseMove:
      m_cursorHider.OnMouseMove(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case kRemoteSettingsToBase:
      m_setUp.vNotifyRemoteSettingsToBase();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
