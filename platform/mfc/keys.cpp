/*
 * Emulates the Windows keyboard queries and key messages on Qt. GetKeyState and GetAsyncKeyState
 * answer only for Shift, Control and Alt, read from Qt's modifier state or from a test override
 * held in one atomic. VirtualKey turns a QKeyEvent into a virtual-key code, and KeyMessage builds
 * from it the key MSG a window procedure expects.
 */
#include "mfc/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <atomic>

#include "mfc/message_ids.h"

namespace {

// The modifiers a test holds: Qt's modifier bits, or -1 for the keyboard's.
std::atomic<int> g_heldOverride{-1};

// The keyboard's modifiers: as of the input events handled so far (`now`
// false), or as the keyboard holds them now.
Qt::KeyboardModifiers ModifiersHeld(bool now) {
  // -1 means no override. Qt's modifier bits are never negative, so an override of nothing held
  // (0) still replaces the keyboard.
  const int held = g_heldOverride.load();
  if (held >= 0) return Qt::KeyboardModifiers(held);
  return now ? QGuiApplication::queryKeyboardModifiers() : QGuiApplication::keyboardModifiers();
}

// Left and right keys share one Qt modifier, so VK_RSHIFT reads as down while either Shift is
// held. Any other key returns 0: never down, never toggled.
SHORT KeyState(int virtualKey, bool now) {
  Qt::KeyboardModifiers held = ModifiersHeld(now);
  Qt::KeyboardModifier modifier;
  switch (static_cast<UINT>(virtualKey)) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
      modifier = Qt::ShiftModifier;
      break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      modifier = Qt::ControlModifier;
      break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      modifier = Qt::AltModifier;
      break;
    default:
      return 0;
  }
  // Only the high bit is set, so a held key gives a negative SHORT and a test for < 0 sees it
  // down.
  return (held & modifier) ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace

SHORT GetKeyState(int virtualKey) { return KeyState(virtualKey, false); }

SHORT GetAsyncKeyState(int virtualKey) { return KeyState(virtualKey, true); }

namespace tlx::mfc {

// Null ends the override. A struct with every field false still overrides, as nothing held.
void SetHeldModifiersOverride(const HeldModifiers* held) {
  if (held == nullptr) {
    g_heldOverride.store(-1);
    return;
  }
  Qt::KeyboardModifiers bits;
  if (held->shift) bits |= Qt::ShiftModifier;
  if (held->control) bits |= Qt::ControlModifier;
  if (held->alt) bits |= Qt::AltModifier;
  g_heldOverride.store(static_cast<int>(bits.toInt()));
}

UINT VirtualKey(const QKeyEvent& event) {
  int key = event.key();
  bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  // Keypad keys come first, so keypad 7 gives VK_NUMPAD0 + 7 rather than '7'. Keypad keys not
  // listed fall through to the main mapping.
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk:
        return VK_MULTIPLY;
      case Qt::Key_Plus:
        return VK_ADD;
      case Qt::Key_Minus:
        return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return VK_DECIMAL;
      case Qt::Key_Slash:
        return VK_DIVIDE;
      case Qt::Key_Enter:
        return VK_RETURN;
      default:
        break;
    }
  }
  // Qt's codes for digits and capital letters equal the virtual keys and pass through unchanged.
  // F5 gives VK_F1 + 4; F13 and above give 0.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>(key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return VK_APPS;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return VK_OEM_MINUS;
    case Qt::Key_Comma:
      return VK_OEM_COMMA;
    case Qt::Key_Period:
      return VK_OEM_PERIOD;
    default:
      // 0 marks a key without a virtual key, and KeyMessage then makes no message.
      return 0;
  }
}

bool KeyMessage(const QKeyEvent& event, HWND hwnd, MSG* msg) {
  UINT vk = VirtualKey(event);
  if (vk == 0) return false;
  bool release = event.type() == QEvent::KeyRelease;
  bool alt = (event.modifiers() & Qt::AltModifier) != 0;
  // Alt held, or F10, makes a WM_SYSKEYDOWN/WM_SYSKEYUP instead of a plain key message.
  bool system = alt || vk == VK_F10;
  // Repeat count 1 sits in the low word, bit 29 is Alt, bit 30 means the key was down (a repeat or
  // a release), and bit 31 means release. Releasing Alt+X sets all three high bits.
  uint32_t bits = 1;  // repeat count
  if (alt) bits |= 1u << 29;
  if (event.isAutoRepeat() || release) bits |= 1u << 30;
  if (release) bits |= 1u << 31;
  UINT message = release ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
  *msg = MSG{hwnd, message, vk, static_cast<LPARAM>(bits), 0, {0, 0}};
  return true;
}

}  // namespace tlx::mfc
