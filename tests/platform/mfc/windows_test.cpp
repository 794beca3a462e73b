/*
 * Tests MFC window classes whose windows are backed by Qt widgets, using gtest: frames, child
 * windows, focus, system commands, the application's run loop and window text. Most frame tests
 * use SkinFrame, a frameless popup that paints a 4-pixel band in its non-client area and corrects
 * sizing to 4:3. It records the paint, sizing, size and position messages it gets, so the tests
 * can compare those records and the window rectangles with worked values. Input reaches windows
 * through MouseAt and Mouse, which feed mouse events to Qt as the window system would, and through
 * QTest key clicks; queued work is drained with PumpFor and PumpUntil. The tests that install the
 * move hook or the popup presenter reset it to null before they end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringView>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <ostream>

#include "support/fixture_module.h"
#include "support/gui_app.h"

// A rectangle in a failure's message: its edges.
void PrintTo(const CRect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using mfc_test::PumpUntil;

// Colour of the non-client band that OnNcPaint fills; the screenshot tests expect it in the outer
// 4 pixels.
constexpr COLORREF kBand = RGB(0x20, 0x40, 0x60);
// Colour of the client area that OnEraseBkgnd fills; the screenshots expect it from pixel 4
// inwards.
constexpr COLORREF kFace = RGB(0xFF, 0xFF, 0xFF);

// A frameless skinned frame: it paints its border band, keeps a 4:3 aspect
// while sized and never gets smaller than 200 x 150.
class SkinFrame : public CFrameWnd {
 public:
  // Creates its window at once, so every test gets a 400 x 300 frame at (40, 40) on the screen.
  SkinFrame() {
    // The application object is ensured before Create.
    mfc_test::EnsureApp();
    Create(nullptr, u"skin", WS_POPUP | WS_THICKFRAME, CRect(40, 40, 440, 340));
  }
  // Message ids in the order the paint handlers ran; the paint test clears it after the first
  // show.
  std::vector<UINT> painted;
  // The edge and the proposed screen rectangle for each WM_SIZING, recorded before the 4:3
  // correction is applied.
  std::vector<std::pair<UINT, CRect>> sizing;
  std::vector<UINT> sizeKinds;  // of WM_SIZE
  // Reset by a test before the call it measures; the count then shows whether a position request
  // reached the window.
  int posChanges = 0;           // WM_WINDOWPOSCHANGED seen
  // Height of the strip at the top of the client area that hit-tests as a caption; at 0 no point
  // qualifies.
  int captionHeight = 0;

 protected:
  void OnNcPaint() override {
    // A window DC is used so the fill covers the whole window from its top-left corner, not just
    // the client area.
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    dc.FillSolidRect(0, 0, window.Width(), window.Height(), kBand);
    painted.push_back(WM_NCPAINT);
  }
  // Returning TRUE reports the background as erased.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kFace);
    painted.push_back(WM_ERASEBKGND);
    return TRUE;
  }
  void OnPaint() override {
    CPaintDC dc(this);
    painted.push_back(WM_PAINT);
  }
  // The bottom edge is recomputed from the width, so the height follows the width whichever edge
  // is dragged. Example: a proposed (40, 40, 540, 352) is 500 wide, 500 * 3 / 4 = 375, so the
  // bottom becomes 415. Integer division truncates: a width of 201 gives 150.
  void OnSizing(UINT side, LPRECT rect) override {
    sizing.emplace_back(side, CRect(*rect));
    rect->bottom = rect->top + (rect->right - rect->left) * 3 / 4;
  }
  // Sets the smallest size a drag can reach; the drag test pulls the corner far up and left and
  // ends at exactly 200 x 150.
  void OnGetMinMaxInfo(MINMAXINFO* info) override { info->ptMinTrackSize = POINT{200, 150}; }
  // Records the size kind (maximized, restored) and then calls the base, so the frame's own
  // handling, including the view's layout, still runs.
  void OnSize(UINT type, int cx, int cy) override {
    sizeKinds.push_back(type);
    CFrameWnd::OnSize(type, cx, cy);
  }
  void OnWindowPosChanged(WINDOWPOS* pos) override {
    ++posChanges;
    CFrameWnd::OnWindowPosChanged(pos);
  }
  // Starts from the base hit code and turns only client hits within captionHeight of the client
  // top into HTCAPTION, which makes that strip draggable.
  LRESULT OnNcHitTest(CPoint point) override {
    LRESULT hit = CFrameWnd::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    if (hit == HTCLIENT && client.y < captionHeight) return HTCAPTION;
    return hit;
  }
  DECLARE_MESSAGE_MAP()
};

// Routes each message that SkinFrame handles to its override.
BEGIN_MESSAGE_MAP(SkinFrame, CFrameWnd)
  ON_WM_NCPAINT()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SIZING()
  ON_WM_GETMINMAXINFO()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

// The left button and the pointer as the window system reports them, so the
// application's button state follows: at `global` on the screen, to the
// window of `w`.
void MouseAt(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  // Static, so every event this file sends gets a later time than the one before.
  static int timestamp = 0;
  timestamp += 1000;  // never a double click
  // Moves carry no changed button; presses and releases always name the left button, while
  // `buttons` gives the state after the event.
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QWindow* window = w->window()->windowHandle();
  // Delivers the event to the top-level QWindow with both window-relative and global positions, as
  // the platform layer would.
  qt_handleMouseEvent(window, window->mapFromGlobal(global), global, buttons, button, type, Qt::NoModifier, timestamp);
}

// Same as MouseAt, with the position given in `w`'s own coordinates.
void Mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
  MouseAt(w, type, w->mapToGlobal(local), buttons);
}

CRect WindowRect(CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  return rect;
}

TEST(FrameWindows, ASkinnedFramePaintsItsBandThenErasesAndPaintsItsClientArea) {
  SkinFrame frame;
  frame.ShowWindow(SW_SHOW);
  CRect client;
  frame.GetClientRect(&client);
  // The band takes 4 pixels from each side: 400 - 8 by 300 - 8.
  EXPECT_EQ(client, CRect(0, 0, 400 - 8, 300 - 8));
  frame.painted.clear();
  frame.Invalidate();
  // Invalidate only queues repaints, so the loop pumps until all three handlers have run.
  ASSERT_TRUE(PumpUntil([&] { return frame.painted.size() >= 3; }));
  EXPECT_EQ(frame.painted, (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));

  QImage shot = frame.GetWidget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), ToQColor(kBand));
  // (3, 150) is the last band column on the left edge, and (4, 4) is the first face pixel.
  EXPECT_EQ(shot.pixelColor(3, 150), ToQColor(kBand));
  EXPECT_EQ(shot.pixelColor(399, 299), ToQColor(kBand));
  EXPECT_EQ(shot.pixelColor(4, 4), ToQColor(kFace));
  EXPECT_EQ(shot.pixelColor(395, 295), ToQColor(kFace));
}

TEST(FrameWindows, DraggingTheBottomRightBandResizesThroughSizingAndTheLimits) {
  SkinFrame frame;
  frame.ShowWindow(SW_SHOW);
  QWidget* w = frame.GetWidget();
  // (398, 298) lies in the bottom-right band, so the press starts a bottom-right resize.
  Mouse(w, QEvent::MouseButtonPress, QPoint(398, 298), Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, QPoint(498, 310), Qt::LeftButton);
  ASSERT_FALSE(frame.sizing.empty());
  EXPECT_EQ(frame.sizing.back().first, WMSZ_BOTTOMRIGHT);
  // The proposed rectangle moves the corner by (100, 12) from (440, 340) before the handler
  // corrects it.
  EXPECT_EQ(frame.sizing.back().second, CRect(40, 40, 540, 352));  // screen coordinates
  CRect window;
  frame.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(40, 40, 540, 415));  // the handler's 4:3 correction

  // Far above and to the left of the frame, so only the minimum track size holds the size.
  Mouse(w, QEvent::MouseMove, QPoint(50, 50), Qt::LeftButton);
  frame.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 200);
  EXPECT_EQ(window.Height(), 150);
  Mouse(w, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);
  // Once the button is released, moves must add no WM_SIZING.
  size_t seen = frame.sizing.size();
  Mouse(w, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton);
  EXPECT_EQ(frame.sizing.size(), seen);  // the loop has ended
}

TEST(FrameWindows, ACaptionHitGoesToTheMoveHookWhereATestSetsOne) {
  SkinFrame frame;
  frame.captionHeight = 20;
  frame.ShowWindow(SW_SHOW);
  std::vector<HWND> moved;
  // While a hook is set, a caption press hands the window's handle to the hook instead of moving
  // the window.
  tlx::mfc::SetSystemMoveHook([&](HWND h) { moved.push_back(h); });
  Mouse(frame.GetWidget(), QEvent::MouseButtonPress, QPoint(100, 10), Qt::LeftButton);
  Mouse(frame.GetWidget(), QEvent::MouseButtonRelease, QPoint(100, 10), Qt::NoButton);
  // Cleared before the check, so a failing expectation cannot leave the hook set for later tests.
  tlx::mfc::SetSystemMoveHook(nullptr);
  EXPECT_EQ(moved, std::vector<HWND>{frame.m_hWnd});
}

TEST(FrameWindows, ACaptionDragMovesTheFrameWithThePointerUntilTheReleaseAndAClickMovesNothing) {
  SkinFrame frame;
  frame.captionHeight = 20;
  frame.ShowWindow(SW_SHOW);
  QWidget* w = frame.GetWidget();
  const CRect start = WindowRect(frame);
  const QPoint press = w->mapToGlobal(QPoint(100, 10));
  // The expected rectangle: the start moved by the pointer's offset from the press, at an
  // unchanged size.
  auto at = [&](int dx, int dy) { return CRect(start.TopLeft() + CPoint(dx, dy), start.Size()); };

  MouseAt(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
  MouseAt(w, QEvent::MouseButtonRelease, press, Qt::NoButton);
  // A press and release with no move between them must not start a move; the move that follows has
  // no button held.
  MouseAt(w, QEvent::MouseMove, press + QPoint(30, 20), Qt::NoButton);
  EXPECT_EQ(WindowRect(frame), start) << "a click";

  // With the button held, the frame follows the pointer by the same offset, for example (30, 20)
  // from the press.
  MouseAt(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
  MouseAt(w, QEvent::MouseMove, press + QPoint(30, 20), Qt::LeftButton);
  EXPECT_EQ(WindowRect(frame), at(30, 20));
  MouseAt(w, QEvent::MouseMove, press + QPoint(50, -25), Qt::LeftButton);
  MouseAt(w, QEvent::MouseButtonRelease, press + QPoint(50, -25), Qt::NoButton);
  EXPECT_EQ(WindowRect(frame), at(50, -25));
  MouseAt(w, QEvent::MouseMove, press + QPoint(90, 60), Qt::NoButton);
  EXPECT_EQ(WindowRect(frame), at(50, -25)) << "the frame stays where the release left it";
}

// A window asks for a drag in a message it posts, handled after the press
// (and after its release, for a click): the drag follows the pointer from the
// press while the button is held, and a click's request starts nothing.
TEST(FrameWindows, APostedDragStartsOnlyWhileThePressIsHeldAndFollowsThePointerFromThePress) {
  struct Case {
    const char* name;
    LRESULT hit;
    // Whether the button is released before the posted request is pumped.
    bool released;  // before the request is handled
    CRect expected;
  };
  const CRect start(40, 40, 440, 340);
  // The press is at (100, 100) and the pointer then moves by (40, 30). Held, a move shifts (40,
  // 40) to (80, 70). A bottom-right resize makes the frame 440 wide, and 440 * 3 / 4 = 330 puts
  // the bottom at 370.
  const Case cases[] = {
      {"a move, held: the frame catches up with the pointer", HTCAPTION, false, CRect(80, 70, 480, 370)},
      {"a move after the release", HTCAPTION, true, start},
      {"a resize, held", HTBOTTOMRIGHT, false, CRect(40, 40, 480, 370)},  // 4:3 by the handler
      {"a resize after the release", HTBOTTOMRIGHT, true, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinFrame frame;
    frame.ShowWindow(SW_SHOW);
    QWidget* w = frame.GetWidget();
    ASSERT_EQ(WindowRect(frame), start);
    // Each case builds a fresh frame at the same start, so the press maps to the same screen
    // point.
    const QPoint press = w->mapToGlobal(QPoint(100, 100));
    MouseAt(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
    MouseAt(w, QEvent::MouseMove, press + QPoint(40, 30), Qt::LeftButton);
    if (c.released) MouseAt(w, QEvent::MouseButtonRelease, press + QPoint(40, 30), Qt::NoButton);
    // The hit code in wParam chooses between a move and a resize; the request is handled only
    // after the pointer events above.
    frame.PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(c.hit), MAKELPARAM(100, 100));
    mfc_test::PumpFor(20);
    // While the button is held, the drag catches up with the pointer's current offset from the
    // press; after a release the frame stays at the start.
    EXPECT_EQ(WindowRect(frame), c.expected);
    if (!c.released) MouseAt(w, QEvent::MouseButtonRelease, press + QPoint(40, 30), Qt::NoButton);
    MouseAt(w, QEvent::MouseMove, press + QPoint(80, 60), Qt::NoButton);
    EXPECT_EQ(WindowRect(frame), c.expected) << "after the release";
  }
}

TEST(FrameWindows, ShowWindowReturnsThePreviousVisibility) {
  SkinFrame frame;
  // Each call returns whether the window was visible before it. Only the first show and the second
  // hide find it hidden.
  EXPECT_FALSE(frame.ShowWindow(SW_SHOW));
  EXPECT_TRUE(frame.ShowWindow(SW_SHOWNA));
  EXPECT_TRUE(frame.ShowWindow(SW_HIDE));
  EXPECT_FALSE(frame.ShowWindow(SW_HIDE));
  EXPECT_FALSE(frame.IsWindowVisible());
  // From another thread the change is queued and the answer comes from the table.
  BOOL before = TRUE;
  std::thread other([&] { before = frame.ShowWindow(SW_SHOW); });
  other.join();
  EXPECT_FALSE(before);
  EXPECT_TRUE(PumpUntil([&] { return frame.IsWindowVisible() != FALSE; }));

  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(frame.GetWindowPlacement(&placement));
  // The length the placement reports.
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  // The normal position is the rectangle given at creation.
  EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(40, 40, 440, 340));
}

// The view is the child with id AFX_IDW_PANE_FIRST; RecalcLayout sizes it to the client area
// inside the band, (40 + 4, 40 + 4) to (440 - 4, 340 - 4).
TEST(FrameWindows, TheViewFillsTheClientAreaAndKeepsItsChildrenWhenReparented) {
  SkinFrame frame;
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
  CWnd surface;
  ASSERT_TRUE(surface.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(1, 2, 30, 40), &view, 5));
  frame.RecalcLayout();
  CRect rect;
  view.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(44, 44, 436, 336));
  EXPECT_EQ(frame.GetActiveView(), &view);

  SkinFrame other;
  // The other frame has the same rectangle, so the view's screen position stays the same and its
  // child stays 1, 2 from its corner.
  view.SetParent(&other);
  EXPECT_EQ(view.GetParent(), &other);
  EXPECT_EQ(view.GetDlgItem(5), &surface);
  EXPECT_TRUE(IsWindow(surface.m_hWnd));
  surface.GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(44 + 1, 44 + 2));
}

// A focused window, or a window with a focused child, that leaves its
// top-level window (made top-level itself, moved into another window, or
// turned into a popup) and is then destroyed: the window it left names no
// gone widget as its focus, and can ask for and give up its focus safely.
TEST(Windows, AWindowLeavingItsTopLevelWindowGivesUpTheFocusThere) {
  // Each case builds fresh windows: `moving` is a child of `top`, and `inner` is a child of
  // `moving`.
  mfc_test::EnsureApp();
  enum class Move { kTopLevel, kIntoOther, kPopup };
  struct Case {
    const char* what;
    Move move;
    bool focusInside;  // the focus on a child of the window that moves
  } cases[] = {
      {"made top-level", Move::kTopLevel, false},
      {"made top-level, its child focused", Move::kTopLevel, true},
      {"moved into another window, its child focused", Move::kIntoOther, true},
      {"turned into a popup", Move::kPopup, false},
      {"turned into a popup, its child focused", Move::kPopup, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, 0));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_POPUP | WS_VISIBLE, 220, 0, 200, 150, nullptr, 0));
    CWnd moving;
    ASSERT_TRUE(moving.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 90), &top, 1));
    CWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 40), &moving, 2));
    // The widgets are taken before destruction so they can be compared with the focus widget
    // afterwards.
    const QWidget* gone[] = {moving.GetWidget(), inner.GetWidget()};
    (c.focusInside ? inner : moving).SetFocus();
    ASSERT_EQ(top.GetWidget()->focusWidget(), (c.focusInside ? inner : moving).GetWidget());

    switch (c.move) {
      case Move::kTopLevel:
        moving.SetParent(nullptr);
        break;
      case Move::kIntoOther:
        moving.SetParent(&other);
        break;
      case Move::kPopup:
        moving.ModifyStyle(WS_CHILD, WS_POPUP);
        break;
    }
    // Checks that each kind of move really takes the window out of `top` before it is destroyed.
    ASSERT_FALSE(top.GetWidget()->isAncestorOf(moving.GetWidget()));
    moving.DestroyWindow();
    mfc_test::PumpFor(20);
    // After the destroy is pumped, top must not name either destroyed widget as its focus.
    for (const QWidget* widget : gone) EXPECT_NE(top.GetWidget()->focusWidget(), widget);
    // Asking for and clearing the focus on top must work once the window has gone.
    top.SetFocus();
    top.GetWidget()->clearFocus();
    top.DestroyWindow();
    other.DestroyWindow();
  }
}

// An application with the about command.
class AboutApp : public CWinApp {
 public:
  int abouts = 0;
  // ON_COMMAND routes ID_APP_ABOUT here.
  void OnAbout() { ++abouts; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AboutApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

TEST(FrameWindows, AFrameWhoseCaptionIsTakenAwayGetsItsBandAndTheApplicationHearsCommandsLast) {
  // EnsureApp runs before AboutApp is built.
  mfc_test::EnsureApp();
  AboutApp app;
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame(0, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
  frame.MoveWindow(40, 40, 400, 300);
  CRect client;
  frame.GetClientRect(&client);
  // With a caption the frame is drawn outside the window rectangle, so the client area is the full
  // 400 x 300.
  EXPECT_EQ(client, CRect(0, 0, 400, 300)) << "a captioned frame has the window system's frame";

  frame.ModifyStyle(WS_CAPTION, WS_BORDER);
  frame.GetClientRect(&client);
  // Once the caption is replaced by a border, the 4-pixel band takes the place of the system
  // frame, and the view is laid out again inside it.
  EXPECT_EQ(client, CRect(0, 0, 400 - 8, 300 - 8));
  CRect rect;
  view.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(44, 44, 436, 336)) << "the view moves inside the band";
  // x = 41 is 1 pixel inside the left band of a window whose left edge is 40, so the hit is
  // HTLEFT.
  EXPECT_EQ(frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(41, 200)), HTLEFT);

  // Neither the view nor the frame handles ID_APP_ABOUT, so the command reaches AboutApp's map.
  frame.SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  EXPECT_EQ(app.abouts, 1) << "a command neither the view nor the frame takes goes to the application";
  frame.DestroyWindow();
}

// Records the system commands, closes and help requests it gets.
class CommandRecorder : public CWnd {
 public:
  // Creates a hidden 120 x 90 popup with a child whose control id is 33; unique_ptr owns the child
  // object.
  CommandRecorder() {
    mfc_test::EnsureApp();
    CreateEx(0, nullptr, u"recorder", WS_POPUP, 0, 0, 120, 90, nullptr, 0);
    CWnd* child = new CWnd();
    child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), this, 33);
    child_.reset(child);
  }
  std::vector<std::pair<UINT, LPARAM>> seen;
  int helpId = -1;
  std::unique_ptr<CWnd> child_;

 protected:
  // Records system commands (wParam, lParam), closes and the control id of help requests, then
  // passes every message on unchanged.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND) seen.emplace_back(static_cast<UINT>(wParam), lParam);
    if (message == WM_CLOSE) seen.emplace_back(WM_CLOSE, 0);
    if (message == WM_HELP) helpId = reinterpret_cast<HELPINFO*>(lParam)->iCtrlId;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(FrameWindows, SystemKeysAndTheWindowManagersCloseBecomeSystemCommands) {
  CommandRecorder wnd;
  wnd.ShowWindow(SW_SHOW);
  // F1 on the child asks for help; the HELPINFO names the child's id, 33.
  QTest::keyClick(wnd.child_->GetWidget(), Qt::Key_F1);
  EXPECT_EQ(wnd.helpId, 33);
  QTest::keyClick(wnd.GetWidget(), Qt::Key_Space, Qt::AltModifier);
  ASSERT_EQ(wnd.seen.size(), 1u);
  // For SC_KEYMENU the lParam carries the character of the key, and 32 is the space character.
  EXPECT_EQ(wnd.seen[0], (std::pair<UINT, LPARAM>{SC_KEYMENU, 32}));
  wnd.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE | 0x3, 0);  // the low bits are the system's
  EXPECT_TRUE(IsIconic(wnd.m_hWnd));
  wnd.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(wnd.m_hWnd));
  wnd.seen.clear();
  // Alt+F4 arrives first as SC_CLOSE and then as WM_CLOSE; the default close destroys the window,
  // which clears m_hWnd.
  QTest::keyClick(wnd.GetWidget(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(wnd.seen, (std::vector<std::pair<UINT, LPARAM>>{{SC_CLOSE, 0}, {WM_CLOSE, 0}}));
  EXPECT_EQ(wnd.m_hWnd, nullptr);

  // A second window checks that Qt's close() goes through the same two messages.
  CommandRecorder closed;
  closed.ShowWindow(SW_SHOW);
  closed.GetWidget()->close();  // what the window manager's close button does
  EXPECT_EQ(closed.seen, (std::vector<std::pair<UINT, LPARAM>>{{SC_CLOSE, 0}, {WM_CLOSE, 0}}));
  EXPECT_EQ(closed.m_hWnd, nullptr);
}

// A skinned frame maximized covers the whole screen with its band beyond
// the screen's edges; restored, the band is back where it was. Its system
// menu (0x313) offers what the state allows, with the texts of the commands'
// string ids, and sends the choice as a system command.
TEST(FrameWindows, AMaximizedSkinnedFrameCoversTheScreenAndItsSystemMenuFollowsItsState) {
  // Builds a resource module whose strings give the system menu its item texts; FixtureModule
  // makes it available while `fixtures` lives.
  tlx::resources::ModuleBuilder builder;
  builder.String(61728, "Restore");
  builder.String(61472, "Minimize");
  builder.String(61488, "Maximize");
  builder.String(61536, "Close");
  mfc_test::FixtureModule fixtures(builder);
  SkinFrame frame;
  CWnd view;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
  frame.ShowWindow(SW_SHOW);
  std::vector<QString> texts;
  POINT at{};
  UINT choice = 0;
  // Takes the place of the menu UI: it records each item's text, with "[g]" added when the item is
  // grayed, and the point, and returns `choice`; 0 chooses nothing.
  tlx::mfc::SetPopupPresenter([&](const std::vector<tlx::mfc::MenuItemView>& items, POINT where) {
    texts.clear();
    for (const auto& item : items) texts.push_back(item.text + (item.grayed ? "[g]" : ""));
    at = where;
    return choice;
  });
  // The WM_SYSMENU is posted with a screen point, then pumped so the presenter runs.
  const auto menu = [&](POINT where) {
    frame.PostMessage(WM_SYSMENU, 0, MAKELPARAM(where.x, where.y));
    mfc_test::PumpFor(20);
  };
  menu(POINT{42, 43});
  EXPECT_EQ(texts, (std::vector<QString>{"Restore[g]", "Minimize", "Maximize", "Close"}));
  EXPECT_EQ(at.x, 42);
  EXPECT_EQ(at.y, 43);

  choice = SC_MAXIMIZE;
  frame.sizeKinds.clear();
  menu(POINT{42, 43});
  // Maximizing completes asynchronously, so the test waits for IsZoomed and then pumps once more
  // for the size messages.
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(frame.m_hWnd) != FALSE; }));
  mfc_test::PumpFor(20);
  ASSERT_FALSE(frame.sizeKinds.empty());
  EXPECT_EQ(frame.sizeKinds.back(), SIZE_MAXIMIZED);
  const QRect screen = frame.GetWidget()->screen()->geometry();
  CRect window;
  frame.GetWindowRect(&window);
  // The band lies beyond each screen edge by 4. QRect's right() and bottom() are inclusive, so the
  // exclusive edge is +1 and the band adds 4, giving +5.
  EXPECT_EQ(window, CRect(screen.left() - 4, screen.top() - 4, screen.right() + 5, screen.bottom() + 5));
  CRect rect;
  frame.GetClientRect(&rect);
  // The client area, and so the view, covers exactly the screen.
  EXPECT_EQ(rect.Size(), CSize(screen.width(), screen.height()));
  view.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1));
  WINDOWPLACEMENT placement{};
  frame.GetWindowPlacement(&placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_MAXIMIZE));
  frame.Invalidate();
  mfc_test::PumpFor(20);
  // The grab's (0, 0) is face colour, so no band is shown on the screen.
  EXPECT_EQ(frame.GetWidget()->grab().toImage().pixelColor(0, 0), ToQColor(kFace)) << "no band on the screen";

  choice = 0;
  // In the maximized state Restore is enabled and Maximize is grayed.
  menu(POINT{0, 0});
  EXPECT_EQ(texts, (std::vector<QString>{"Restore", "Minimize", "Maximize[g]", "Close"}));
  choice = SC_RESTORE;
  menu(POINT{0, 0});
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(frame.m_hWnd) == FALSE; }));
  mfc_test::PumpFor(20);
  EXPECT_EQ(frame.sizeKinds.back(), SIZE_RESTORED);
  frame.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(40, 40, 440, 340));
  view.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(44, 44, 436, 336)) << "the view inside the band again";

  // Minimized, the menu grays Minimize instead.
  frame.ShowWindow(SW_MINIMIZE);
  choice = 0;
  menu(POINT{0, 0});
  EXPECT_EQ(texts, (std::vector<QString>{"Restore", "Minimize[g]", "Maximize", "Close"}));
  tlx::mfc::SetPopupPresenter(nullptr);
}

// The window system holds a maximized frame: a place asked of it, as the
// player's panels ask while they follow it, leaves it maximized and reports
// nothing; a restore brings back the place it had before, at once, and the
// placement names that place all along.
TEST(FrameWindows, AMaximizedFrameKeepsItsStateWhenAskedToMoveAndRestoresToItsOwnPlace) {
  SkinFrame frame;
  frame.ShowWindow(SW_SHOW);
  frame.MoveWindow(100, 80, 400, 300);
  frame.ShowWindow(SW_MAXIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(frame.m_hWnd) != FALSE; }));
  mfc_test::PumpFor(20);
  const QRect screen = frame.GetWidget()->screen()->geometry();
  // The rectangle of a maximized SkinFrame, derived from the screen as in the previous test.
  const CRect full(screen.left() - 4, screen.top() - 4, screen.right() + 5, screen.bottom() + 5);

  // A position request while maximized; posChanges is zeroed afterwards, so only the SetWindowPos
  // that follows is counted.
  frame.MoveWindow(10, 10, 300, 200);
  frame.posChanges = 0;
  // Must leave the frame maximized and full-screen, with no WM_WINDOWPOSCHANGED.
  frame.SetWindowPos(nullptr, 20, 20, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  mfc_test::PumpFor(20);
  EXPECT_TRUE(IsZoomed(frame.m_hWnd));
  EXPECT_EQ(frame.posChanges, 0);
  CRect window;
  frame.GetWindowRect(&window);
  EXPECT_EQ(window, full);
  WINDOWPLACEMENT placement{};
  frame.GetWindowPlacement(&placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_MAXIMIZE));
  // The normal position stays the one set before maximizing, (100, 80) to (100 + 400, 80 + 300);
  // the requests made while maximized do not replace it.
  EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(100, 80, 500, 380));

  // The restored rectangle is in place as soon as ShowWindow returns, and it is the same after
  // pumping.
  frame.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(IsZoomed(frame.m_hWnd));
  frame.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(100, 80, 500, 380)) << "restored before the window system reports it";
  mfc_test::PumpFor(20);
  frame.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(100, 80, 500, 380));
}

class ClosingApp : public CWinApp {
 public:
  SkinFrame* frame = nullptr;
  // Makes the frame the main window and posts WM_CLOSE, so the message loop in Run closes it
  // first.
  BOOL InitInstance() override {
    frame = new SkinFrame();
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->PostMessage(WM_CLOSE);
    return TRUE;
  }
  // AfxWinMain returns this value, which lets the test tell that ExitInstance ran.
  int ExitInstance() override { return 5; }
};

TEST(Application, OleStartsAndTheCommonControlsAndControlContainerNeedNothing) {
  InitCommonControls();
  AfxEnableControlContainer();
  // Only AfxOleInit has a result to check; the other two calls must simply return.
  EXPECT_TRUE(AfxOleInit());
}

TEST(Application, RunEndsWhenTheMainWindowIsClosed) {
  mfc_test::EnsureApp();
  ClosingApp app;
  char name[] = "app";
  char* argv[] = {name, nullptr};
  // Run returns only after the posted close destroys the main window; the app then clears
  // m_pMainWnd.
  EXPECT_EQ(AfxWinMain(1, argv), 5);
  EXPECT_FALSE(IsWindow(app.frame->m_hWnd));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  // The SkinFrame object survives its window, so the test deletes it.
  delete app.frame;
}

// Takes windows over with Attach; records the application messages it gets.
class Borrower : public CWnd {
 public:
  std::vector<UINT> seen;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records only messages at or above WM_APP, so the window's own traffic is left out.
    if (message >= WM_APP) seen.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Attach moves the handle from owner to borrower: owner's m_hWnd becomes null, and FromHandle and
// message delivery go to the borrower.
TEST(Windows, AttachTakesAWindowOverUntilDetachGivesItBack) {
  mfc_test::RecordingWnd owner(u"owned");
  owner.first = WM_APP;
  HWND h = owner.m_hWnd;
  Borrower borrower;
  ASSERT_TRUE(borrower.Attach(h));
  EXPECT_EQ(owner.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandle(h), &borrower);
  ::SendMessage(h, WM_APP + 1, 0, 0);
  EXPECT_EQ(borrower.seen, std::vector<UINT>{WM_APP + 1});
  EXPECT_TRUE(owner.received.empty());
  // The window text changes while the borrower holds the window; owner's list stays empty, and the
  // text is still there after Detach.
  borrower.SetWindowText(CString(u"borrowed"));
  EXPECT_EQ(owner.received.size(), 0u);
  EXPECT_FALSE(borrower.Attach(h));                          // it has a window
  // A temporary Borrower tries a handle that names no window.
  EXPECT_FALSE(Borrower().Attach(reinterpret_cast<HWND>(3)));  // dead handle

  // Detach returns the handle once; a second Detach returns null, and the handle goes back to
  // owner.
  EXPECT_EQ(borrower.Detach(), h);
  EXPECT_EQ(borrower.m_hWnd, nullptr);
  EXPECT_EQ(borrower.Detach(), nullptr);
  EXPECT_EQ(owner.m_hWnd, h);
  ::SendMessage(h, WM_APP + 2, 0, 0);
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0].message, WM_APP + 2);
  EXPECT_EQ(owner.GetWindowTextString(), CString(u"borrowed"));

  // A borrower that goes away with the window destroys it; the lender is left
  // without one.
  {
    // Destroying brief destroys the window it attached, and owner is left with a null handle.
    Borrower brief;
    ASSERT_TRUE(brief.Attach(h));
  }
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(owner.m_hWnd, nullptr);
}

// A window's text that starts with U+FEFF or U+FFFE keeps it, whether given
// at creation or set later, and is found by it.
TEST(Windows, AWindowTextKeepsALeadingFeffOrFffe) {
  mfc_test::EnsureApp();
  // Each text starts with one of the two byte-order-mark code points; the trace shows which one.
  for (const std::u16string text : {u"\ufffeTitle", u"\ufeffTitle"}) {
    SCOPED_TRACE(static_cast<int>(text[0]));
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, text.c_str(), WS_POPUP, 0, 0, 50, 50, nullptr, 0));
    EXPECT_EQ(std::u16string(wnd.GetWindowTextString().GetString()), text);
    EXPECT_EQ(wnd.GetWidget()->windowTitle(), QStringView(text).toString());
    EXPECT_EQ(FindWindowW(nullptr, text.c_str()), wnd.m_hWnd);
    // The new text is 7 characters, which fits the 16-character buffer below.
    const std::u16string other = text + u"2";
    ::SendMessage(wnd.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(other.c_str()));
    WCHAR back[16] = {};
    // GetWindowTextW returns the number of characters copied, without the terminator.
    EXPECT_EQ(GetWindowTextW(wnd.m_hWnd, back, 16), static_cast<int>(other.size()));
    EXPECT_EQ(std::u16string(back), other);
    EXPECT_EQ(wnd.GetWidget()->windowTitle(), QStringView(other).toString());
    wnd.DestroyWindow();
  }
}

TEST(Windows, AWindowDetachedFromItsObjectLivesOnUntilDestroyed) {
  auto* made = new CWnd();
  mfc_test::EnsureApp();
  ASSERT_TRUE(made->CreateEx(0, nullptr, u"detached", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
  HWND h = made->Detach();
  ASSERT_NE(h, nullptr);
  // Deleting the object after Detach leaves the window alive and still findable by its title.
  delete made;
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(FindWindowW(nullptr, u"detached"), h);
  ::SendMessage(h, WM_CLOSE, 0, 0);  // the plain keeper goes with its window
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
