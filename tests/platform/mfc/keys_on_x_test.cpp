// The key state on a real X display (an Xvfb of the test's own): what a
// key's handler reads is the keyboard as of that key. On a loaded machine the
// player handles a key long after it was typed, when the keyboard may hold
// nothing any more: Ctrl+R must still be Ctrl+R. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mfc/afxwin.h"
#include "support/child_process.h"
#include "support/gui_app.h"

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr char kXdotool[] = "/usr/bin/xdotool";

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
  if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXdotool)) GTEST_SKIP() << "no Xvfb or xdotool";
  tlx::test::ChildProcess server(kXvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  ASSERT_TRUE(server.started());
  const std::string display = server.ReadLine();
  ASSERT_FALSE(display.empty()) << "Xvfb gave no display";
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  mfc_test::EnsureApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  KeyWatcher window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"keys", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, 0));
  window.GetWidget()->activateWindow();
  ASSERT_TRUE(mfc_test::PumpUntil(
      [&] { return QGuiApplication::focusWindow() == window.GetWidget()->windowHandle(); }, 10000))
      << "the window never took the keyboard";

  // The whole chord is typed while the player handles nothing: by the time
  // it reads the letter, the keyboard holds no Ctrl.
  tlx::test::ChildProcess typist(kXdotool, {"keydown", "ctrl", "key", "r", "keyup", "ctrl"});
  ASSERT_EQ(typist.Wait(), 0);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return window.seen > 0; }, 10000)) << "the letter never came";
  EXPECT_TRUE(window.controlAsOfTheKey) << "Ctrl+R read as R";
  EXPECT_FALSE(window.controlNow) << "the keyboard still holds Ctrl";
  window.DestroyWindow();
}

}  // namespace
