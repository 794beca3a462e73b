/*
 * Sorts a key message for the floating windows; only key-down and system key-down messages count
 * as keys.
 */
#include "remote/rcn_window_keys.h"

#include "mfc/keys.h"
#include "mfc/message_ids.h"

namespace {

constexpr UINT kF4 = VK_F1 + 3;
constexpr UINT kF6 = VK_F1 + 5;

}  // namespace

RcnWindowKey tlxRcnWindowKey(UINT message, UINT key, bool control) {
  // With Alt held, only F4 closes the window; other system keys get the window's default.
  if (message == WM_SYSKEYDOWN) return key == kF4 ? RcnWindowKey::kClose : RcnWindowKey::kNotAKey;
  if (message != WM_KEYDOWN) return RcnWindowKey::kNotAKey;
  if (key == VK_TAB) return RcnWindowKey::kTab;
  if (((key == VK_ESCAPE || key == kF6) && !control) || (key == 'R' && control)) return RcnWindowKey::kClose;
  if (key == VK_APPS) return RcnWindowKey::kContextMenu;
  return RcnWindowKey::kSwallow;
}
