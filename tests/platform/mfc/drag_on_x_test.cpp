// Windows dragged by the mouse on a real X display (an Xvfb of the test's
// own), with a window manager and without one, driven by xdotool as a user
// drags: a click moves nothing and leaves the keys to the windows; a drag
// moves the window while the button is held, and the window stays where the
// release left it. Skipped where a program it needs is missing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "support/gui_app.h"
#include "support/x_display.h"

namespace {

using mfc_test::PumpFor;
using mfc_test::PumpUntil;

constexpr int kBand = 30;  // the frame's caption band

// The letters typed at either window.
int g_keys = 0;

class KeyCounting : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == 'M') ++g_keys;
    return FALSE;
  }
};

// A frameless frame dragged in both ways a window asks for it: a band along
// its top answers the hit test as a caption, and its body posts the
// caption's press to itself at each press and each release of the button.
class DragFrame : public KeyCounting {
 protected:
  LRESULT OnNcHitTest(CPoint point) override {
    ScreenToClient(&point);
    return point.y < kBand ? HTCAPTION : HTCLIENT;
  }
  void OnLButtonDown(UINT, CPoint point) override { PostCaptionPress(point); }
  void OnLButtonUp(UINT, CPoint point) override { PostCaptionPress(point); }

 private:
  void PostCaptionPress(CPoint point) { PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DragFrame, KeyCounting)
  ON_WM_NCHITTEST()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// A bar in a window of its own: a move with the left button alone drags the
// frame, posted to it with the cursor's place.
class DragBar : public KeyCounting {
 public:
  CWnd* frame = nullptr;

 protected:
  void OnMouseMove(UINT flags, CPoint) override {
    if (flags != MK_LBUTTON) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    frame->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DragBar, KeyCounting)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CRect WindowRect(CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  return rect;
}

std::string Text(const CRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::to_string(r.Width()) + " x " +
         std::to_string(r.Height());
}

// The display of the running test, which xdotool drives.
tlx::test::XDisplay* g_display = nullptr;

void Xdotool(const std::vector<std::string>& arguments) {
  ASSERT_EQ(g_display->Xdotool(arguments), 0) << "xdotool " << arguments.front();
}

void MoveTo(const CPoint& p) { Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }

class DragOnX : public testing::TestWithParam<bool> {};

TEST_P(DragOnX, AClickMovesNothingAndADragMovesTheWindowUntilTheRelease) {
  const bool windowManager = GetParam();
  if (const std::string missing = tlx::test::XDisplay::MissingTools(windowManager); !missing.empty()) {
    GTEST_SKIP() << "no " << missing;
  }
  tlx::test::XDisplay display(windowManager, "800x600x24");
  ASSERT_TRUE(display.ready()) << "no X display";
  g_display = &display;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  mfc_test::EnsureApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  // The frame is shown last: a window manager gives a new window the keyboard.
  DragFrame frame;
  DragBar bar;
  bar.frame = &frame;
  ASSERT_TRUE(bar.CreateEx(0, nullptr, u"bar", WS_POPUP | WS_VISIBLE, 450, 420, 200, 40, nullptr, 0));
  PumpFor(300);
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 100, 80, 300, 240, nullptr, 0));
  auto frameHasTheKeyboard = [&] { return QGuiApplication::focusWindow() == frame.GetWidget()->windowHandle(); };
  for (int tries = 0; tries < 10 && !frameHasTheKeyboard(); ++tries) {
    frame.GetWidget()->activateWindow();
    PumpUntil(frameHasTheKeyboard, 1000);
  }
  ASSERT_TRUE(frameHasTheKeyboard()) << "the frame never took the keyboard";

  struct Row {
    const char* where;
    CWnd* pressed;
    CPoint at;  // in the pressed window
    CPoint drag;
  };
  const Row rows[] = {
      {"the frame's caption band", &frame, CPoint(150, 10), CPoint(60, 30)},
      {"the frame's body, which posts the caption's press", &frame, CPoint(150, 150), CPoint(-60, 30)},
      {"a bar of its own window, whose moves post the caption's press", &bar, CPoint(100, 20), CPoint(60, -30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    const CRect before = WindowRect(frame);
    const CPoint press = WindowRect(*row.pressed).TopLeft() + row.at;

    // A click, then a key.
    const int keys = g_keys;
    MoveTo(press);
    Xdotool({"click", "1"});
    PumpFor(300);
    Xdotool({"key", "m"});
    EXPECT_TRUE(PumpUntil([&] { return g_keys > keys; }, 10000)) << "the key after the click was lost";
    MoveTo(press + CPoint(40, 40));
    PumpFor(300);
    EXPECT_EQ(Text(WindowRect(frame)), Text(before)) << "a click moved the frame";

    // A drag in two steps, each seen before the next, then the release and
    // the pointer going on without the button.
    auto leftHeld = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
    MoveTo(press);
    Xdotool({"mousedown", "1"});
    ASSERT_TRUE(PumpUntil(leftHeld, 10000)) << "the press never came";
    const CPoint halfway(row.drag.x / 2, row.drag.y / 2);
    for (const CPoint& step : {halfway, row.drag}) {
      MoveTo(press + step);
      const CRect place(before.TopLeft() + step, before.Size());
      EXPECT_TRUE(PumpUntil([&] { return WindowRect(frame) == place; }, 10000))
          << "the pointer " << step.x << ", " << step.y << " away with the button held: the frame at "
          << Text(WindowRect(frame)) << ", not " << Text(place);
    }
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return !leftHeld(); }, 10000)) << "the release never came";
    const CRect dragged(before.TopLeft() + row.drag, before.Size());
    MoveTo(press + row.drag + CPoint(70, 50));
    PumpFor(500);
    EXPECT_EQ(Text(WindowRect(frame)), Text(dragged)) << "the frame went on after the release";
  }
  bar.DestroyWindow();
  frame.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DragOnX, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
