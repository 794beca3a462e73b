/*
 * Connection notices are carried across threads by posting a private message to a hidden window.
 * That window's procedure turns each notice into a call on the wizard interface, on the window's
 * own thread.
 */
#include "wizard/wizard_notify_relay.h"

#include "wizard/tlx_pc_wizard_if.h"

namespace {

constexpr UINT kNotice = WM_USER + 1;  // (notice, 0)

}  // namespace

BOOL CTlxPcWzdNotifyRelay::bCreate() { return CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0); }

BOOL CTlxPcWzdNotifyRelay::bPost(ENotice notice) { return ::PostMessage(m_hWnd, kNotice, notice, 0); }

LRESULT CTlxPcWzdNotifyRelay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Any other value of wParam is consumed without a call.
  if (message != kNotice) return CWnd::WindowProc(message, wParam, lParam);
  if (wParam == kConnected) {
    m_wizard.vDeliverConnected();
  } else if (wParam == kAutoDisconnected) {
    m_wizard.vDeliverAutoDisconnected();
  }
  return 0;
}
