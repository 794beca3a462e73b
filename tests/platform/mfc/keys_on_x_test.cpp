// The key state on a real X display (an Xvfb of the test's own): what a
// key's handler reads is the keyboard as of that key. On a loaded machine the
// player handles a key long after it was typed, when the keyboard may hold
// nothing any more: Ctrl+R must still be Ctrl+R. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "mfc/afxwin.h"
#include "x_display.h"

namespace {

using namespace mfc_test;

// A window that notes the key state each Ctrl+R's letter saw.
class KeyWatcher : public CWnd {
 public:
  int seen = 0;
  bool controlAsOfTheKey = false;
  bool controlNow = true;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == 'R') {
      ++seen;
      controlAsOfTheKey = GetKeyState(VK_CONTROL) < 0;
      controlNow = GetAsyncKeyState(VK_CONTROL) < 0;
    }
    return FALSE;
  }
};

TEST(KeysOnX, AKeysHandlerSeesTheModifiersAsOfThatKeyNotAsTheKeyboardHoldsThemLater) {
  if (std::string missing = MissingProgram({kXvfb, kXdotool}); !missing.empty()) GTEST_SKIP() << "no " << missing;
  OwnXDisplay display(false);
  ASSERT_EQ(display.failure(), "");

  KeyWatcher window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"keys", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, 0));
  window.GetWidget()->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == window.GetWidget()->windowHandle(); }, 10000))
      << "the window never took the keyboard";

  // The whole chord is typed while the player handles nothing: by the time
  // it reads the letter, the keyboard holds no Ctrl.
  Xdotool({"keydown", "ctrl", "key", "r", "keyup", "ctrl"});
  ASSERT_TRUE(PumpUntil([&] { return window.seen > 0; }, 10000)) << "the letter never came";
  EXPECT_TRUE(window.controlAsOfTheKey) << "Ctrl+R read as R";
  EXPECT_FALSE(window.controlNow) << "the keyboard still holds Ctrl";
  window.DestroyWindow();
}

}  // namespace
