// The keyboard after a modal run on a real X display (an Xvfb of the test's
// own), with and without a window manager: when a dialog, a message box or a
// menu ends, or an owned tool window that had the keyboard is hidden or
// destroyed, the window that was active before it has the keyboard again,
// so the next key reaches it without a click, wherever the mouse is.
// Skipped where the display's programs are missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>

#include "messages/tlx_pc_message.h"
#include "mfc/afxwin.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"
#include "support/x_display.h"

namespace {

constexpr UINT kDialog = 300;

// A window that counts the R keys it hears.
class KeyCounter : public CWnd {
 public:
  int heard = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == 'R') ++heard;
    return FALSE;
  }
};

// An owned window that hides or destroys itself on Escape, as a tool window
// closes on its own shortcut.
class ToolWindow : public CWnd {
 public:
  bool destroyOnEscape = false;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return FALSE;
    if (destroyOnEscape) {
      DestroyWindow();
    } else {
      ShowWindow(SW_HIDE);
    }
    return TRUE;
  }
  bool Gone() const { return m_hWnd == nullptr || !GetWidget()->isVisible(); }
};

enum class Run { kDialog, kMessageBox, kMenu, kToolHidden, kToolDestroyed };

struct Case {
  const char* name;
  Run run;
  bool windowManager;
};

// What a run (a modal one, or a tool window's time on screen) is to the
// test: `open` runs it to its end, `up` tells when its
// window has the keyboard, `end` ends it from the program.
struct ModalRun {
  std::function<void()> open;
  std::function<bool()> up;
  std::function<void()> end;
};

bool HasKeyboard(QWidget* widget) {
  return widget != nullptr && QGuiApplication::focusWindow() != nullptr &&
         QGuiApplication::focusWindow() == widget->windowHandle();
}

class ActivationOnX : public testing::TestWithParam<Case> {};

TEST_P(ActivationOnX, TheWindowActiveBeforeARunHearsTheFirstKeyAfterIt) {
  const Case& c = GetParam();
  if (const std::string missing = tlx::test::XDisplay::MissingTools(c.windowManager); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  tlx::test::XDisplay display(c.windowManager);
  ASSERT_TRUE(display.ready()) << "no X display";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("TLX_MESSAGE_SCRIPT");
  mfc_test::EnsureApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  tlx::resources::ModuleBuilder builder;
  builder.Resource("dialogs", kDialog,
                   "{\"caption\": \"Modal\", \"size\": [120, 60], \"controls\": [{\"id\": 1, \"class\": "
                   "\"Button\", \"text\": \"OK\", \"rect\": [30, 20, 60, 24], \"style\": " +
                       QByteArray::number(static_cast<qulonglong>(WS_TABSTOP | BS_DEFPUSHBUTTON)) + "}]}");
  mfc_test::FixtureModule fixtures(builder);

  KeyCounter frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 240, 160, nullptr, 0));
  // A window manager may refuse a program's first activation: a user's
  // click gives the frame the keyboard then.
  frame.GetWidget()->activateWindow();
  if (!mfc_test::PumpUntil([&] { return HasKeyboard(frame.GetWidget()); }, 2000)) {
    ASSERT_EQ(display.Xdotool({"mousemove", "100", "80", "click", "1"}), 0);
  }
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return HasKeyboard(frame.GetWidget()); }, 10000))
      << "the frame never took the keyboard";
  // The mouse away from every window: a key that goes to no window in
  // particular is not caught by the window under the mouse.
  ASSERT_EQ(display.Xdotool({"mousemove", "630", "470"}), 0);

  CDialog dialog(kDialog, &frame);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 101, u"Play"));
  ToolWindow tool;
  tool.destroyOnEscape = c.run == Run::kToolDestroyed;
  ModalRun run;
  const ModalRun toolRun = {
      [&] {
        ASSERT_TRUE(tool.CreateEx(0, nullptr, u"tool", WS_POPUP | WS_VISIBLE, 60, 60, 120, 80, frame.m_hWnd, 0));
        mfc_test::PumpUntil([&] { return tool.Gone(); }, 15000);
      },
      [&] { return tool.m_hWnd != nullptr && HasKeyboard(tool.GetWidget()); },
      [&] { tool.ShowWindow(SW_HIDE); }};
  switch (c.run) {
    case Run::kDialog:
      run = {[&] { dialog.DoModal(); }, [&] { return dialog.m_hWnd != nullptr && HasKeyboard(dialog.GetWidget()); },
             [&] { dialog.EndDialog(IDCANCEL); }};
      break;
    case Run::kMessageBox:
      run = {[&] { nTlxPcMessageBoxEx2(u"Saved", MB_OK, frame.m_hWnd); },
             [] { return HasKeyboard(qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); },
             [] {
               if (QWidget* box = QApplication::activeModalWidget()) box->close();
             }};
      break;
    case Run::kMenu:
      run = {[&] { menu.TrackPopupMenu(TPM_RETURNCMD, 60, 60, &frame); },
             [] { return QApplication::activePopupWidget() != nullptr && QApplication::activePopupWidget()->isVisible(); },
             [] { EndMenu(); }};
      break;
    case Run::kToolHidden:
    case Run::kToolDestroyed:
      run = toolRun;
      break;
  }

  // Escape goes to whatever has the keyboard once the run's window shows;
  // a run that never shows or never ends is ended after a while.
  bool typed = false;
  bool endedByProgram = false;
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (!run.up()) return;
    typist.stop();
    typed = display.Xdotool({"key", "Escape"}) == 0;
  });
  typist.start(20);
  QTimer::singleShot(10000, &typist, [&] {
    endedByProgram = true;
    run.end();
  });
  run.open();
  typist.stop();
  ASSERT_TRUE(typed) << "the run's window never had the keyboard";
  ASSERT_FALSE(endedByProgram) << "Escape did not end the run";

  // A window manager hands the keyboard back a few milliseconds after the
  // run's window went, well before a user's next key.
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return HasKeyboard(frame.GetWidget()); }, 3000))
      << "the keyboard never came back";
  ASSERT_EQ(display.Xdotool({"key", "r"}), 0);
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return frame.heard > 0; }, 3000)) << "the first key after the run went astray";
  frame.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Runs, ActivationOnX,
                         testing::Values(Case{"DialogWithoutWindowManager", Run::kDialog, false},
                                         Case{"DialogUnderOpenbox", Run::kDialog, true},
                                         Case{"MessageBoxWithoutWindowManager", Run::kMessageBox, false},
                                         Case{"MessageBoxUnderOpenbox", Run::kMessageBox, true},
                                         Case{"MenuWithoutWindowManager", Run::kMenu, false},
                                         Case{"MenuUnderOpenbox", Run::kMenu, true},
                                         Case{"ToolWindowHiddenWithoutWindowManager", Run::kToolHidden, false},
                                         Case{"ToolWindowHiddenUnderOpenbox", Run::kToolHidden, true},
                                         Case{"ToolWindowDestroyedWithoutWindowManager", Run::kToolDestroyed, false},
                                         Case{"ToolWindowDestroyedUnderOpenbox", Run::kToolDestroyed, true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
