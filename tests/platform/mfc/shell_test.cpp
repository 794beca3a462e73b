/*
 * Checks the shell, session, hot-key, cursor, capture, enable and end-session calls of the MFC
 * layer on its Qt backing. Hooks such as the shell opener and the pop-up presenter are installed
 * through tlx::mfc setters and removed with nullptr before a test ends. StateWnd, CaptureButton
 * and EndingWnd record through their message maps which notifications arrived and in what order,
 * and RecordingWnd collects received messages. Deliveries that arrive later are awaited with
 * PumpUntil.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>

#include "support/gui_app.h"

namespace {

using mfc_test::PumpUntil;
using mfc_test::RecordingWnd;

TEST(Shell, OpenGoesThroughTheOpenerAndReportsItsResult) {
  mfc_test::EnsureApp();
  std::vector<QUrl> opened;
  bool answer = true;
  // Every open is routed to this hook, which records the URL and returns `answer`.
  tlx::mfc::SetShellOpener([&](const QUrl& url) {
    opened.push_back(url);
    return answer;
  });
  // A result above 32 means success, which a true answer gives.
  EXPECT_GT(ShellExecute(nullptr, u"open", u"http://127.0.0.1/help", nullptr, nullptr, SW_SHOWNORMAL), 32);
  // A plain path reaches the opener as a file URL, as checked below.
  EXPECT_GT(ShellExecute(nullptr, u"open", u"/tmp/manual.pdf", nullptr, nullptr, SW_SHOWNORMAL), 32);
  answer = false;
  // A false answer becomes SE_ERR_NOASSOC.
  EXPECT_EQ(ShellExecute(nullptr, u"open", u"/tmp/x", nullptr, nullptr, SW_SHOWNORMAL), SE_ERR_NOASSOC);
  // The print verb fails too and never reaches the opener, which is why only three URLs are
  // recorded.
  EXPECT_EQ(ShellExecute(nullptr, u"print", u"/tmp/x", nullptr, nullptr, SW_SHOWNORMAL), SE_ERR_NOASSOC);
  tlx::mfc::SetShellOpener(nullptr);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].toString(), "http://127.0.0.1/help");
  EXPECT_EQ(opened[1], QUrl::fromLocalFile("/tmp/manual.pdf"));
}

TEST(Shell, SessionEventsReachTheRegisteredWindowsOnly) {
  RecordingWnd registered;
  RecordingWnd other;
  registered.first = other.first = WM_POWERBROADCAST;
  ASSERT_TRUE(WTSRegisterSessionNotification(registered.m_hWnd, NOTIFY_FOR_THIS_SESSION));
  // Delivery comes later, so the test pumps until the registered window has it.
  tlx::mfc::DeliverSessionEvent(WM_WTSSESSION_CHANGE, 7, 1);
  ASSERT_TRUE(PumpUntil([&] { return !registered.received.empty(); }));
  EXPECT_EQ(registered.received[0].message, WM_WTSSESSION_CHANGE);
  EXPECT_EQ(registered.received[0].wParam, 7u);
  EXPECT_TRUE(other.received.empty());
  EXPECT_TRUE(WTSUnRegisterSessionNotification(registered.m_hWnd));
  // Unregistering a window that is no longer registered fails.
  EXPECT_FALSE(WTSUnRegisterSessionNotification(registered.m_hWnd));
}

TEST(Shell, AHotKeyIsAShortcutOfItsWindowThatPostsWmHotkey) {
  RecordingWnd wnd;
  wnd.first = WM_HOTKEY;
  wnd.ShowWindow(SW_SHOW);
  wnd.GetWidget()->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return wnd.GetWidget()->isActiveWindow(); }));
  ASSERT_TRUE(RegisterHotKey(wnd.m_hWnd, 3, 0, VK_RETURN));
  EXPECT_FALSE(RegisterHotKey(wnd.m_hWnd, 3, 0, VK_ESCAPE));  // the id is taken
  // Return pressed in the window posts WM_HOTKEY with the id in wParam and the key in the high
  // word of lParam.
  QTest::keyClick(wnd.GetWidget(), Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return !wnd.received.empty(); }));
  EXPECT_EQ(wnd.received[0].message, WM_HOTKEY);
  EXPECT_EQ(wnd.received[0].wParam, 3u);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(wnd.received[0].lParam)), VK_RETURN);
  EXPECT_TRUE(UnregisterHotKey(wnd.m_hWnd, 3));
  EXPECT_FALSE(UnregisterHotKey(wnd.m_hWnd, 3));
}

TEST(Shell, TheCursorCounterAndTheWaitCursorAreBalanced) {
  mfc_test::EnsureApp();
  // The counter starts at 0: hiding drops it to -1 and sets a blank override cursor; showing
  // brings it back to 0 and removes the override.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Two begins and one end leave the wait cursor on; only the second end removes it, so begins and
  // ends nest.
  AfxBeginWaitCursor();
  AfxBeginWaitCursor();
  AfxEndWaitCursor();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  AfxEndWaitCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
  SetCursor(nullptr);
  POINT p{-5, -5};
  EXPECT_TRUE(GetCursorPos(&p));

  RecordingWnd wnd;
  SetCapture(wnd.m_hWnd);
  EXPECT_EQ(GetCapture(), wnd.m_hWnd);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

// A window that records the capture it loses, its enabled-state changes and
// its destruction through its message map: a top-level pop-up, or a shown
// child of `parent`.
class StateWnd : public CWnd {
 public:
  explicit StateWnd(CWnd* parent = nullptr) {
    mfc_test::EnsureApp();
    if (parent == nullptr) {
      CreateEx(0, nullptr, u"state", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    } else {
      CreateEx(0, nullptr, u"child", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, parent->m_hWnd, 1);
    }
  }
  std::vector<HWND> lostTo;
  std::vector<BOOL> enabled;
  // WM_CAPTURECHANGED, WM_ENABLE and WM_DESTROY in the order they came.
  std::vector<UINT> order;

 protected:
  void OnCaptureChanged(CWnd* gaining) override {
    // nullptr means no window took the capture.
    lostTo.push_back(gaining == nullptr ? nullptr : gaining->m_hWnd);
    order.push_back(WM_CAPTURECHANGED);
  }
  void OnEnable(BOOL enable) override {
    enabled.push_back(enable);
    order.push_back(WM_ENABLE);
  }
  void OnDestroy() override { order.push_back(WM_DESTROY); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StateWnd, CWnd)
  ON_WM_CAPTURECHANGED()
  ON_WM_ENABLE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(Shell, TheWindowLosingTheCaptureLearnsWhoTookIt) {
  StateWnd first;
  StateWnd second;
  SetCapture(first.m_hWnd);
  SetCapture(first.m_hWnd);  // taken again by its holder: nothing is lost
  EXPECT_TRUE(first.lostTo.empty());
  SetCapture(second.m_hWnd);
  EXPECT_EQ(first.lostTo, std::vector<HWND>{second.m_hWnd});
  ReleaseCapture();
  EXPECT_EQ(second.lostTo, std::vector<HWND>{nullptr});
  ReleaseCapture();  // nobody holds it any more
  EXPECT_EQ(second.lostTo.size(), 1u);
  EXPECT_EQ(first.lostTo.size(), 1u);

  // A pop-up menu takes the mouse from the window holding it before it shows.
  SetCapture(first.m_hWnd);
  size_t lostWhenShown = 0;
  // Runs when the menu would show; saving lostTo's size there shows whether `first` had already
  // lost the capture.
  tlx::mfc::SetPopupPresenter([&](const std::vector<tlx::mfc::MenuItemView>&, POINT) {
    lostWhenShown = first.lostTo.size();
    // Returns 0, so no command is chosen.
    return 0u;
  });
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1, u"One"));
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 0, 0, &second));
  tlx::mfc::SetPopupPresenter(nullptr);
  // Two losses: one to `second` earlier and one, to nobody, before the menu was shown.
  EXPECT_EQ(lostWhenShown, 2u);
  EXPECT_EQ(first.lostTo.back(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Shell, AWindowLetsTheMouseGoWhenItCanNoLongerTakeIt) {
  struct Case {
    const char* what;
    std::function<void(StateWnd& top, StateWnd& holder, StateWnd& sibling)> act;
    UINT after;  // the message the loss comes before (0: none)
  } cases[] = {
      {"destroyed", [](StateWnd&, StateWnd& holder, StateWnd&) { holder.DestroyWindow(); }, WM_DESTROY},
      {"disabled", [](StateWnd&, StateWnd& holder, StateWnd&) { holder.EnableWindow(FALSE); }, WM_ENABLE},
      {"its window disabled", [](StateWnd& top, StateWnd&, StateWnd&) { top.EnableWindow(FALSE); }, 0},
      {"hidden", [](StateWnd&, StateWnd& holder, StateWnd&) { holder.ShowWindow(SW_HIDE); }, 0},
      {"its window hidden", [](StateWnd& top, StateWnd&, StateWnd&) { top.ShowWindow(SW_HIDE); }, 0},
  };
  // Fresh windows for each case, so the capture and the records start empty.
  for (const Case& c : cases) {
    StateWnd top;
    top.ShowWindow(SW_SHOW);
    StateWnd holder(&top);
    StateWnd sibling(&top);
    SetCapture(holder.m_hWnd);
    // What happens to another window leaves the capture where it is.
    sibling.EnableWindow(FALSE);
    sibling.ShowWindow(SW_HIDE);
    sibling.DestroyWindow();
    EXPECT_EQ(GetCapture(), holder.m_hWnd) << c.what;
    c.act(top, holder, sibling);
    EXPECT_EQ(GetCapture(), nullptr) << c.what;
    EXPECT_EQ(holder.lostTo, std::vector<HWND>{nullptr}) << c.what;
    // When the act sends its own message, the capture loss must come just before it; for hiding
    // and a disabled parent the order is not checked.
    if (c.after != 0) {
      EXPECT_EQ(holder.order, (std::vector<UINT>{WM_CAPTURECHANGED, c.after})) << c.what;
    }
    top.DestroyWindow();
  }
}

TEST(Shell, AQtPopUpTakesTheMouseFromTheWindowHoldingIt) {
  StateWnd holder;
  QWidget popup(nullptr, Qt::Popup);
  popup.resize(20, 20);
  popup.show();  // nobody holds the mouse: nothing to lose
  popup.close();
  SetCapture(holder.m_hWnd);
  popup.show();
  // Showing the pop-up took the capture from `holder`, reporting no new holder.
  EXPECT_EQ(holder.lostTo, std::vector<HWND>{nullptr});
  EXPECT_EQ(GetCapture(), nullptr);
  popup.close();
}

// A button that records the capture it loses.
class CaptureButton : public CButton {
 public:
  std::vector<HWND> lostTo;

 protected:
  void OnCaptureChanged(CWnd* gaining) override { lostTo.push_back(gaining == nullptr ? nullptr : gaining->m_hWnd); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CaptureButton, CButton)
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

TEST(Shell, AButtonHoldsTheMouseWhileItsLeftButtonIsDown) {
  StateWnd top;
  top.ShowWindow(SW_SHOW);
  CaptureButton button;
  ASSERT_TRUE(button.Create(u"Button", u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &top, 5));
  // A left press on the button takes the capture for it.
  QTest::mousePress(button.GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(GetCapture(), button.m_hWnd);
  QTest::mouseRelease(button.GetWidget(), Qt::LeftButton, {}, QPoint(60, 5));  // let go away from it
  EXPECT_EQ(GetCapture(), nullptr);
  // Releasing away from the button still ends the capture, reported with no new holder.
  EXPECT_EQ(button.lostTo, std::vector<HWND>{nullptr});
  top.DestroyWindow();
}

TEST(Shell, EnableWindowTellsTheWindowOfEachChange) {
  StateWnd wnd;
  // EnableWindow returns whether the window was disabled before the call: FALSE the first time,
  // TRUE once it is disabled.
  EXPECT_FALSE(wnd.EnableWindow(FALSE));
  EXPECT_TRUE(wnd.EnableWindow(FALSE));  // already disabled: no message
  EXPECT_TRUE(wnd.EnableWindow(TRUE));
  EXPECT_FALSE(wnd.EnableWindow(TRUE));
  // Only the two real changes sent WM_ENABLE.
  EXPECT_EQ(wnd.enabled, (std::vector<BOOL>{FALSE, TRUE}));
}

// A window that answers whether the session may end, and counts the asks.
class EndingWnd : public CWnd {
 public:
  explicit EndingWnd(BOOL allow) : allow_(allow) {
    mfc_test::EnsureApp();
    CreateEx(0, nullptr, u"ending", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  int asked = 0;

 protected:
  BOOL OnQueryEndSession() override {
    ++asked;
    return allow_;
  }
  DECLARE_MESSAGE_MAP()

 private:
  BOOL allow_;
};

BEGIN_MESSAGE_MAP(EndingWnd, CWnd)
  ON_WM_QUERYENDSESSION()
END_MESSAGE_MAP()

TEST(Shell, TheSessionEndsOnlyWhenNoTopLevelWindowRefuses) {
  EndingWnd first(TRUE);
  RecordingWnd plain;  // CWnd's own answer lets the session end
  // `first` agrees and `plain` uses CWnd's default answer, so the session may end.
  EXPECT_TRUE(tlx::mfc::QueryEndSession());
  EXPECT_EQ(first.asked, 1);

  EndingWnd refusing(FALSE);
  EndingWnd later(TRUE);
  // `first` is asked, then `refusing`, and the refusal ends the round before `later` is asked.
  EXPECT_FALSE(tlx::mfc::QueryEndSession());
  EXPECT_EQ(first.asked, 2);
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(later.asked, 0);  // asking stops at the refusal
}

}  // namespace
