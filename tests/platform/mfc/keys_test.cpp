/*
 * Checks the key layer in mfc/keys.h: Qt key events become Windows key messages with their
 * virtual-key codes and lParam bits, and GetKeyState and GetAsyncKeyState report modifiers either
 * from the keyboard or from a held-modifiers override that a test sets and later clears. Each test
 * makes sure the application exists first.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <thread>

#include "mfc/keys.h"
#include "support/gui_app.h"

namespace {

// Each case gives a Qt event and the message, virtual key, bit 29 and bit 30 it must become. For
// example, Alt+X gives WM_SYSKEYDOWN with bit 29 set, F10 alone gives WM_SYSKEYDOWN without it,
// and a repeated press or any release sets bit 30.
TEST(Keys, QtKeyEventsBecomeWindowsKeyMessages) {
  mfc_test::EnsureApp();  // key events need the application's input devices
  struct Case {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool repeat;
    UINT message;
    UINT vk;
    bool alt;
    bool bit30;
  } cases[] = {
      {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, WM_KEYDOWN, 'A', false, false},
      {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true, WM_KEYDOWN, 'A', false, true},
      {QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, false, WM_KEYUP, 'A', false, true},
      {QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, false, WM_KEYDOWN, '7', false, false},
      {QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, false, WM_SYSKEYDOWN, 'X', true, false},
      {QEvent::KeyRelease, Qt::Key_X, Qt::AltModifier, false, WM_SYSKEYUP, 'X', true, true},
      {QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, false, WM_SYSKEYDOWN, VK_SPACE, true, false},
      {QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, false, WM_SYSKEYDOWN, VK_F10, false, false},
      {QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, false, WM_KEYDOWN, VK_F1, false, false},
      {QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier, false, WM_KEYDOWN, VK_F12, false, false},
      {QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier, false, WM_KEYDOWN, VK_NUMPAD0 + 4, false, false},
      {QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, false, WM_KEYDOWN, VK_ADD, false, false},
      {QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier, false, WM_KEYDOWN, VK_DIVIDE, false, false},
      {QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, false, WM_KEYDOWN, VK_OEM_PLUS, false, false},
      {QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, false, WM_KEYDOWN, VK_OEM_MINUS, false, false},
      {QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier, false, WM_KEYDOWN, VK_APPS, false, false},
      {QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, false, WM_KEYDOWN, VK_ESCAPE, false, false},
      {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, WM_KEYDOWN, VK_RETURN, false, false},
      {QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, false, WM_KEYDOWN, VK_NEXT, false, false},
      {QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier, false, WM_KEYDOWN, VK_LEFT, false, false},
      {QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, false, WM_KEYDOWN, VK_DELETE, false, false},
      {QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, false, WM_KEYDOWN, VK_CONTROL, false, false},
  };
  // The handle is an arbitrary value; the test only checks that KeyMessage puts it in msg.hwnd.
  HWND hwnd = reinterpret_cast<HWND>(0x1234);
  for (const auto& c : cases) {
    QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.repeat);
    MSG msg{};
    ASSERT_TRUE(tlx::mfc::KeyMessage(event, hwnd, &msg)) << c.key;
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, c.message) << c.key;
    EXPECT_EQ(msg.wParam, c.vk) << c.key;
    // lParam as checked below: the low 16 bits are the repeat count, 1 in every case; bit 29 is
    // set when Alt is held; bit 30 is set for a repeat or a release.
    auto bits = static_cast<uint32_t>(msg.lParam);
    EXPECT_EQ(bits & 0xFFFF, 1u) << c.key;
    EXPECT_EQ((bits >> 29) & 1, c.alt ? 1u : 0u) << c.key;
    EXPECT_EQ((bits >> 30) & 1, c.bit30 ? 1u : 0u) << c.key;
  }
  // A key with no mapping, such as Media Play, makes KeyMessage return false.
  QKeyEvent unknown(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier);
  MSG msg{};
  EXPECT_FALSE(tlx::mfc::KeyMessage(unknown, hwnd, &msg));
}

// The high bit 0x8000 means held, and it must be clear for the generic codes and the left and
// right ones alike.
TEST(Keys, KeyStateFollowsTheModifiersForEitherSide) {
  mfc_test::EnsureApp();
  // Nothing is held in a test run.
  for (int vk : {VK_SHIFT, VK_LSHIFT, VK_RCONTROL, VK_MENU}) EXPECT_EQ(GetKeyState(vk) & 0x8000, 0) << vk;
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

// A test holds modifiers through the override: each answers for both sides,
// from any thread, and clearing it gives the keyboard back.
TEST(Keys, TheOverrideHoldsModifiersUntilCleared) {
  mfc_test::EnsureApp();
  // The checks below bear out what these fields mean: Shift up, Ctrl and Alt held.
  const tlx::mfc::HeldModifiers held{false, true, true};
  tlx::mfc::SetHeldModifiersOverride(&held);
  SHORT fromThread[3] = {};
  // The override is read from another thread to show it is not kept per thread.
  std::thread([&] {
    fromThread[0] = GetAsyncKeyState(VK_LCONTROL);
    fromThread[1] = GetAsyncKeyState(VK_RMENU);
    fromThread[2] = GetAsyncKeyState(VK_LSHIFT);
  }).join();
  EXPECT_EQ(fromThread[0] & 0x8000, 0x8000);
  EXPECT_EQ(fromThread[1] & 0x8000, 0x8000);
  EXPECT_EQ(fromThread[2] & 0x8000, 0);
  // Each held modifier answers for its generic code and for both sides.
  for (int vk : {VK_CONTROL, VK_RCONTROL, VK_MENU, VK_LMENU}) EXPECT_EQ(GetKeyState(vk) & 0x8000, 0x8000) << vk;
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // A letter is no modifier, so the override leaves it unheld.
  EXPECT_EQ(GetAsyncKeyState('A'), 0);

  // Passing null clears the override, after which the keys read from the keyboard, which holds
  // nothing in a test run.
  tlx::mfc::SetHeldModifiersOverride(nullptr);
  for (int vk : {VK_LCONTROL, VK_LMENU}) EXPECT_EQ(GetAsyncKeyState(vk) & 0x8000, 0) << vk;
}

}  // namespace
