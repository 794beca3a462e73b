// The view, the movie window and the border of the frame started over the
// panel's fakes: clicks, drags and the context menu, the movie window's fit,
// size and refresh, and what the frame shows (grabbed offscreen) with the
// build's pictures.
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/border_band.h"
#include "app/shell_fixture.h"
#include "app/shell_ids.h"
#include "mfc/resources.h"
#include "panel/panel_states.h"

namespace app_test {
namespace {

// Each test starts the shell in SetUp and keeps its frame; the helpers read window places, log
// counts and an offscreen grab of the frame.
class ViewAndBorder : public ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    frame = Frame();
    ASSERT_NE(frame, nullptr);
  }
  static CRect WindowRect(CWnd* wnd) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    return rect;
  }
  // The movie window's place in the view's client area.
  CRect MoviePlace() {
    // The screen rectangle is mapped into the view's client coordinates, so it compares directly
    // with the view's 792 x 592 area.
    CRect rect = WindowRect(&Movie());
    frame->View().ScreenToClient(&rect);
    return rect;
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // vShow calls on the channel display fake are the sign that a click toggled the panel.
  int ShownPanels() { return collab.windows.chDisp->Log().Count("vShow"); }
  // The grab is converted to RGB32 so that pixel and image compares do not depend on the format
  // the grab comes in.
  QImage Grab() { return frame->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  CMainFrame* frame = nullptr;
};

TEST_F(ViewAndBorder, AClickWithinTwoPixelsOnTheMovieWindowTogglesThePanelAndAFurtherMoveDragsThePlayer) {
  // The panel goes idle and the controller catches up, then the log is cleared so that only this
  // test's vShow calls count.
  Controller().vChangeState(PANEL_STATE_IDLE);
  ASSERT_TRUE(SyncController());
  collab.windows.chDisp->Log().Clear();
  Movie().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
  // From (100,100) to (102,98) is 2 pixels on each axis, still within the click tolerance.
  Movie().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(102, 98));
  Movie().SendMessage(WM_LBUTTONUP, 0, At(102, 98));
  ASSERT_TRUE(SyncController());
  EXPECT_EQ(ShownPanels(), 1) << "2 pixels apart: a click";
  // A short pump gives a drag time to reach moved if one had started.
  mfc_test::PumpFor(20);
  EXPECT_TRUE(moved.empty()) << "and no drag";

  Movie().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
  // From (100,100) to (103,100) is 3 pixels, past the tolerance, so this press drags instead of
  // clicking.
  Movie().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(103, 100));
  Movie().SendMessage(WM_LBUTTONUP, 0, At(103, 100));
  ASSERT_TRUE(SyncController());
  EXPECT_EQ(ShownPanels(), 1) << "3 pixels apart: no click";
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return !moved.empty(); }));
  EXPECT_EQ(moved.at(0), frame->m_hWnd) << "the drag moves the whole player";

  // On the view itself a click is a release on the press point, and any move
  // with the button drags.
  moved.clear();
  frame->View().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
  frame->View().SendMessage(WM_LBUTTONUP, 0, At(2, 2));
  frame->View().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
  // A release one pixel off its press point is no click on the view, so the count rises by one,
  // not two.
  frame->View().SendMessage(WM_LBUTTONUP, 0, At(3, 2));
  ASSERT_TRUE(SyncController());
  EXPECT_EQ(ShownPanels(), 2);
  frame->View().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(3, 2));
  // A move with Shift held alongside the left button starts no second drag.
  frame->View().SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(3, 2));
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return !moved.empty(); }));
  mfc_test::PumpFor(20);
  EXPECT_EQ(moved.size(), 1u) << "only the left button alone drags";
}

TEST_F(ViewAndBorder, TheMovieWindowKeepsTheAspectUnlessDisabledOrTheAnswerIsUnknown) {
  // The fitted window is 789 x 591, one pixel in from the view's left edge.
  EXPECT_EQ(MoviePlace(), CRect(1, 0, 790, 591)) << "4:3 in the view's 792 x 592";
  collab.setUp.Answers().Set("nGetAspect", 1);
  frame->MoveWindow(0, 0, 808, 508);  // a view of 800 x 500
  // With answer 1, the 800 x 500 view gets an 800 x 450 window (800 * 9 / 16) and (500 - 450) / 2
  // = 25 pixels above and below.
  EXPECT_EQ(MoviePlace(), CRect(0, 25, 800, 475));
  collab.setUp.Answers().Set("nGetAspect", 2);
  frame->MoveWindow(0, 0, 1008, 508);
  // Answer 2 is not handled, so the window keeps its last place although the frame widened.
  EXPECT_EQ(MoviePlace(), CRect(0, 25, 800, 475)) << "any other answer leaves it";

  collab.setUp.Answers().Set("nGetAspect", 0);
  // While the movie window is disabled, a resize does not fit it again, even with answer 0.
  frame->SendMessage(WM_TLXAPP_ENABLEMOVIE, FALSE);
  EXPECT_FALSE(Movie().IsWindowEnabled());
  frame->MoveWindow(0, 0, 808, 508);
  EXPECT_EQ(MoviePlace(), CRect(0, 25, 800, 475)) << "the wizard has it";
  frame->SendMessage(WM_TLXAPP_ENABLEMOVIE, TRUE);
  frame->MoveWindow(0, 0, 808, 500 + 8 + 1);
  // With answer 0 again, the 800 x 501 view gets 668 x 501 (501 * 4 / 3) at x = (800 - 668) / 2 =
  // 66.
  EXPECT_EQ(MoviePlace(), CRect(66, 0, 734, 501)) << "fitted again once enabled";
}

TEST_F(ViewAndBorder, TheMovieWindowTellsThePanelItsSizeAndWhileConnectedEveryRefresh) {
  auto positions = [&] { return collab.ravix.Log().CallsOf("bSetMoviePosition"); };
  collab.ravix.Log().Clear();
  frame->MoveWindow(0, 0, 808, 508);
  ASSERT_FALSE(positions().empty());
  // Both panel fakes are told the same size, given as 0, 0, 666 and 499.
  EXPECT_EQ(positions().back().values, (std::vector<intptr_t>{0, 0, 666, 499}));
  EXPECT_EQ(collab.file.Log().CallsOf("bSetMoviePosition").back().values, (std::vector<intptr_t>{0, 0, 666, 499}));

  // The refresh timer runs from the established connection to the
  // disconnection.
  for (WPARAM stage : {WPARAM{1}, WPARAM{4}}) {
    // Stages 1 and 4 leave the refresh timer stopped; only stage 8 starts it, and a repeated 8
    // keeps it running.
    frame->SendMessage(WM_TLXAPP_CONNECTED, stage);
    EXPECT_FALSE(Movie().bIsRefreshing()) << stage;
  }
  // A disconnect comes first, so stage 8 below starts from a stopped timer.
  frame->SendMessage(WM_TLXAPP_DISCONNECTED);
  frame->SendMessage(WM_TLXAPP_CONNECTED, 8);
  EXPECT_TRUE(Movie().bIsRefreshing());
  frame->SendMessage(WM_TLXAPP_CONNECTED, 8);
  EXPECT_TRUE(Movie().bIsRefreshing());

  // Each tick hands the panel the size while a movie runs, and only then.
  collab.ravix.Log().Clear();
  // A tick while no movie runs hands the panel nothing.
  Movie().SendMessage(WM_TIMER, CTlxPcAppMovieWnd::kRefreshTimer);
  EXPECT_TRUE(positions().empty()) << "no movie runs";
  Controller().vChangeState(PANEL_STATE_TV_SHOWN);
  Movie().SendMessage(WM_TIMER, CTlxPcAppMovieWnd::kRefreshTimer);
  ASSERT_EQ(positions().size(), 1u);
  EXPECT_EQ(positions().at(0).values, (std::vector<intptr_t>{0, 0, 666, 499}));

  frame->SendMessage(WM_TLXAPP_DISCONNECTED);
  EXPECT_FALSE(Movie().bIsRefreshing());
}

TEST_F(ViewAndBorder, TheContextMenuOpensAtTheCursorOrTheViewsCentreAndThePanelWindowsGoOverTheView) {
  const CRect view = WindowRect(&frame->View());
  QCursor::setPos(view.left + 30, view.top + 40);
  // An lParam of (-1, -1) marks a keyboard-raised menu, so the view uses the cursor, here inside
  // it.
  frame->View().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->View().m_hWnd), At(-1, -1));
  QCursor::setPos(view.right + 50, view.top + 40);
  // With the cursor outside the view, the menu opens at the view's centre.
  frame->View().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->View().m_hWnd), At(-1, -1));
  const std::vector<tlx::test::PanelCall> menus = collab.windows.ctrlBar->Log().CallsOf("bShowContextMenu");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].values, (std::vector<intptr_t>{view.left + 30, view.top + 40}));
  EXPECT_EQ(menus[1].values, (std::vector<intptr_t>{view.CenterPoint().x, view.CenterPoint().y}));

  collab.windows.chDisp->Log().Clear();
  frame->View().vMovePanelWindows();
  const std::vector<tlx::test::PanelCall> placed = collab.windows.chDisp->Log().CallsOf("vPlace");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].values, (std::vector<intptr_t>{view.left, view.top, view.right, view.bottom}))
      << "a band of 4 pixels grows the area by nothing";
}

// The frame's look: the border pictures in the band, black around the
// movie window, and the idle picture centred in it.
void ExpectFrameLook(const QImage& shot, const CRect& movie, const char* when) {
  const int W = shot.width();
  const int H = shot.height();
  EXPECT_EQ(BorderBandMismatches(shot), 0) << when << ": the border band";
  // Black beside the movie window, the idle picture at its centre.
  EXPECT_EQ(shot.pixelColor(4, 4), QColor(Qt::black)) << when;
  EXPECT_EQ(shot.pixelColor(W - 5, H - 5), QColor(Qt::black)) << when;
  const QImage idle = ResourcePicture(kIdbIdlePicture);
  // The offset is 4 for the band, plus the movie window's place, plus half the spare room; for a
  // 789 x 591 window and a 100 x 80 picture it is (4 + 1 + 344, 4 + 0 + 255).
  const QPoint at(4 + movie.left + (movie.Width() - idle.width()) / 2, 4 + movie.top + (movie.Height() - idle.height()) / 2);
  EXPECT_EQ(shot.copy(QRect(at, idle.size())), idle) << when << ": the idle picture centred in the movie window";
  // The pixel just up and to the left of the picture is black, so nothing is drawn past its
  // corner.
  EXPECT_EQ(shot.pixelColor(at.x() - 1, at.y() - 1), QColor(Qt::black)) << when;
}

TEST_F(ViewAndBorder, TheFrameShowsItsBorderAndTheIdlePictureOnBlackBeforeAndAfterAResizeAndActivation) {
  ExpectFrameLook(Grab(), MoviePlace(), "idle");

  // A frame of 648 x 408 leaves a view of 640 x 400 inside the band.
  frame->MoveWindow(20, 20, 648, 408);
  const QImage resized = Grab();
  ASSERT_EQ(resized.size(), QSize(648, 408));
  ExpectFrameLook(resized, MoviePlace(), "resized");

  // WM_NCACTIVATE with FALSE answers TRUE, and like the redraw it must leave the grab as it was.
  EXPECT_EQ(frame->SendMessage(WM_NCACTIVATE, FALSE), TRUE);
  frame->SendMessage(WM_TLXAPP_REDRAW);
  EXPECT_EQ(Grab(), resized) << "activation and a redraw leave the look as it is";
  EXPECT_EQ(collab.windows.chDisp->Log().Count("vRedrawNow"), 1) << "the redraw reaches the panel windows";
}

// What a window's erase draws, on a picture of `size` first filled with a
// colour no erase draws.
QImage Erased(CWnd& wnd, QSize size) {
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(QColor(0x11, 0x22, 0x33));
  CBitmap bitmap;
  // The canvas is attached to a bitmap that is selected into a memory DC, so the erase paints into
  // it through that DC's handle.
  bitmap.Attach(canvas);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  memory.SelectObject(&bitmap);
  EXPECT_EQ(wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.GetSafeHdc())), TRUE);
  memory.DeleteDC();
  return bitmap.image().convertToFormat(QImage::Format_RGB32);
}

TEST_F(ViewAndBorder, BothWindowsEraseToTheIdlePictureOnBlackAndTheMovieWindowLeavesARunningMovieToTheVideo) {
  // A frame of 808 x 608 gives an 800 x 600 view.
  frame->MoveWindow(0, 0, 808, 608);
  const QImage idle = ResourcePicture(kIdbIdlePicture);
  for (CWnd* wnd : {static_cast<CWnd*>(&frame->View()), static_cast<CWnd*>(&Movie())}) {
    CRect client;
    wnd->GetClientRect(&client);
    const QImage erased = Erased(*wnd, QSize(client.Width(), client.Height()));
    const QPoint at((client.Width() - idle.width()) / 2, (client.Height() - idle.height()) / 2);
    EXPECT_EQ(erased.copy(QRect(at, idle.size())), idle);
    EXPECT_EQ(erased.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(erased.pixelColor(client.Width() - 1, client.Height() - 1), QColor(Qt::black));
  }
  Controller().vChangeState(PANEL_STATE_TV_SHOWN);
  // With a movie running, the movie window's erase still answers TRUE but paints nothing, so the
  // fill colour stays.
  const QImage running = Erased(Movie(), QSize(64, 48));
  EXPECT_EQ(running.pixelColor(32, 24), QColor(0x11, 0x22, 0x33)) << "nothing drawn while a movie runs";
  Controller().vChangeState(PANEL_STATE_IDLE);
  EXPECT_EQ(Erased(Movie(), QSize(64, 48)).pixelColor(0, 0), QColor(Qt::black)) << "and the idle look after it";
}

TEST_F(ViewAndBorder, TheAboutBoxShowsTheIconAndTheVersionAfterItsPrefix) {
  // The language is set only for the dialog and unset once SendMessage returns.
  setenv("TLX_UI_LANGUAGE", "1033", 1);
  CString shownText;
  QImage icon;
  // Once the box shows its version line, read it and the icon, and close it.
  QTimer poll;
  // The box is modal, so a 5 ms timer polls from inside its loop, reads the version line once it
  // has text, then ends the dialog so that SendMessage returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // #32770 is the standard dialog class name.
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandle(FindWindowW(u"#32770", nullptr)));
    CWnd* line = dialog != nullptr ? dialog->GetDlgItem(kIdcAboutVersion) : nullptr;
    if (line == nullptr || line->GetWindowTextString().IsEmpty()) return;
    shownText = line->GetWindowTextString();
    // The icon is read from the control with id 0xFFFF, through its label's pixmap.
    if (CWnd* picture = dialog->GetDlgItem(0xFFFF)) icon = static_cast<QLabel*>(picture->GetWidget())->pixmap().toImage();
    poll.stop();
    dialog->EndDialog(IDOK);
  });
  poll.start(5);
  frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
  unsetenv("TLX_UI_LANGUAGE");
  EXPECT_EQ(shownText, CString(u"Version 2.1.0.0")) << "the version prefix, then the panel's version";
  QImage expected;
  tlx::mfc::LoadResourceImage(kIdrMainFrame, &expected);
  // The expected icon is the main frame resource, smoothly scaled to 32 x 32.
  expected = expected.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Both sides are converted to ARGB32, so only the pixels are compared and not the formats.
  EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
      << "the icon at 32 x 32";
}

}  // namespace
}  // namespace app_test
