/*
 * Turns pre-translated key messages into panel actions without side effects: every WM_KEYDOWN is
 * taken, a non-repeated system Enter toggles maximise, and other messages pass on.
 */
#include "panel/hot_keys.h"

#include "mfc/keys.h"
#include "mfc/message_ids.h"

namespace {

// Function-key codes are consecutive, so F4 is F1 plus 3.
constexpr UINT VK_F4 = VK_F1 + 3;
constexpr UINT VK_F5 = VK_F1 + 4;
constexpr UINT VK_F6 = VK_F1 + 5;
constexpr UINT VK_F7 = VK_F1 + 6;
constexpr UINT VK_F8 = VK_F1 + 7;
// lParam bit 29: Alt is held; bit 30: the key was down before (a repeat).
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kRepeatBit = LPARAM{1} << 30;

ePanelKeyAction KeyDownAction(UINT key, bool control, bool playing, bool alterChChangeKey) {
  // The swap happens before every test, so with it set Up selects the previous channel.
  if (alterChChangeKey && (key == VK_UP || key == VK_DOWN)) key = key == VK_UP ? VK_DOWN : VK_UP;
  // Letter keys count only with Control down; a letter's virtual-key code is its uppercase
  // character.
  auto ctrl = [&](char letter) { return control && key == static_cast<UINT>(letter); };
  if (key == VK_LEFT) return ePanelKeyAction::kVolumeDown;
  if (key == VK_RIGHT) return ePanelKeyAction::kVolumeUp;
  if (ctrl('L') || key == VK_F7) return ePanelKeyAction::kBitrate;
  if (ctrl('M') || key == VK_F8) return ePanelKeyAction::kMuteToggle;
  if (ctrl('P') || key == VK_F12) return ePanelKeyAction::kSetting;
  // Without playback this yields kNone, yet PanelHotKey still takes the key.
  if (ctrl('R') || key == VK_F6) return playing ? ePanelKeyAction::kRemocon : ePanelKeyAction::kNone;
  // One key toggles: disconnect while playing, connect otherwise.
  if (ctrl('S') || key == VK_F5) return playing ? ePanelKeyAction::kDisconnect : ePanelKeyAction::kConnect;
  if (ctrl('W')) return ePanelKeyAction::kClose;
  if (key == VK_UP) return ePanelKeyAction::kNextChannel;
  if (key == VK_DOWN) return ePanelKeyAction::kPreviousChannel;
  // Space, the keypad's minus and every other key: nothing.
  return ePanelKeyAction::kNone;
}

}  // namespace

SPanelKey PanelHotKey(const MSG& msg, bool control, bool playing, bool alterChChangeKey, bool mainMaximised) {
  const UINT key = static_cast<UINT>(msg.wParam);
  if (msg.message == WM_KEYDOWN) return {KeyDownAction(key, control, playing, alterChChangeKey), 1};
  // A set repeat bit means auto-repeat, so holding Enter toggles the window only once.
  if (msg.message == WM_SYSKEYDOWN && key == VK_RETURN && (msg.lParam & kRepeatBit) == 0) {
    return {mainMaximised ? ePanelKeyAction::kRestore : ePanelKeyAction::kMaximize, 1};
  }
  return {ePanelKeyAction::kNone, 0};
}

bool bPanelIsAltF4(const MSG& msg) {
  return msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4 && (msg.lParam & kAltBit) != 0;
}
