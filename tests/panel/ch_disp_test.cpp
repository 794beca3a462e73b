// The channel display on the JP bundle over a player frame: the number in
// digit pictures and the name, the pictures of each state, what shows at
// each width, the caption buttons with their failure lines, the restore look
// of a maximised player, the drag and the activation.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "common/tlx_pc_cmn_app_messages.h"
#include "overlay_fixture.h"
#include "panel/ch_disp_rules.h"
#include "support/exit_recorder.h"

namespace overlay_test {
namespace {

class ChDisp : public OverlayFixture {
 protected:
  // A display `width` pixels wide over the frame's movie window, shown.
  CTlxPcPanelChDispDlg& Display(int width = 644) {
    frame->Move(100, 120, width - 4, 300);
    display_ = std::make_unique<CTlxPcPanelChDispDlg>();
    EXPECT_TRUE(display_->bCreateWindow(&frame->Movie()));
    display_->vPlace(frame->MovieArea());
    display_->vShow(TRUE);
    Settle();
    return *display_;
  }
  void TearDown() override {
    if (display_ != nullptr) display_->vDestroyWindow();
    display_.reset();
  }
  CWnd& Control(int id) { return *display_->GetDlgItem(id); }
  // White pixels of the name's place.
  static int NamePixels(const QImage& shot) { return PixelsNear(shot, QRect(126, 4, 90, 26), Qt::white); }

  std::unique_ptr<CTlxPcPanelChDispDlg> display_;
};

// Channel 112 with a name in state 1: the "C", "1" and "2" pictures at 73,
// 85 and 97, the name in white, the TV channel's left part.
TEST_F(ChDisp, ShowsTheNumberInDigitPicturesAndTheName) {
  CTlxPcPanelChDispDlg& display = Display();
  display.vSetReception(TRUE);
  display.vSetChannel(1, 112, u"News\nTwelve");
  Settle();
  const QImage shot = Grab(display);
  ASSERT_EQ(shot.size(), QSize(644, 34));
  EXPECT_EQ(PictureMismatches(shot, 11395, QPoint(73, 10)), 0);
  EXPECT_EQ(PictureMismatches(shot, 11397, QPoint(85, 10)), 0);
  EXPECT_EQ(PictureMismatches(shot, 11398, QPoint(97, 10)), 0);
  const QImage left = ChainImage(11318);
  EXPECT_EQ(AreaMismatches(shot, QRect(0, 0, 70, 34), [&](QPoint p) { return left.pixel(p); }), 0);
  EXPECT_GT(NamePixels(shot), 40);
  // A name of two lines shows as its lines joined.
  display.vSetChannel(1, 112, u"NewsTwelve");
  Settle();
  EXPECT_EQ(Grab(display), shot);

  // The number of each kind.
  const struct {
    int kind, number;
    std::vector<UINT> digits;  // 0: hidden
  } cases[] = {{1, 0, {11406, 11406, 0}}, {1, 7, {11403, 0, 0}},       {1, 100, {11397, 11396, 11396}},
               {1, 101, {11395, 11397, 0}}, {2, 7, {0, 0, 0}}, {0, 5, {11406, 11406, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.number));
    display.vSetChannel(c.kind, c.number, u"Name");
    Settle();
    const QImage now = Grab(display);
    for (int n = 0; n < 3; ++n) {
      CWnd& digit = Control(11421 + n);
      if (c.digits[n] == 0 || c.kind == 0) {
        EXPECT_FALSE(digit.IsWindowVisible()) << n;
      } else {
        EXPECT_TRUE(digit.IsWindowVisible()) << n;
        EXPECT_EQ(PictureMismatches(now, c.digits[n], QPoint(73 + 12 * n, 10)), 0) << n;
      }
    }
    EXPECT_EQ(NamePixels(now) > 40, c.kind == 1) << "the name shows for a TV channel only";
  }
}

// The left and middle parts of each state, the tuner picture of each value
// and the reception pictures; no reception clears the state.
TEST_F(ChDisp, ShowsThePicturesOfEachStateAndStatus) {
  for (const LANGID language : {LANGID{1033}, LANGID{1041}}) {
    UiLanguage ui(language);
    CTlxPcPanelChDispDlg& display = Display(500);
    display.vSetReception(TRUE);
    for (int state = 1; state <= 4; ++state) {
      SCOPED_TRACE(std::to_string(language) + " state " + std::to_string(state));
      display.vSetChannel(state, 3, nullptr);
      Settle();
      const QImage shot = Grab(display);
      const QImage left = ChainImage(nChDispLeftBitmap(state));
      EXPECT_EQ(AreaMismatches(shot, QRect(0, 0, 70, 34), [&](QPoint p) { return left.pixel(p); }), 0);
      const QImage middle = ChainImage(nChDispMiddleBitmap(state));
      EXPECT_EQ(AreaMismatches(shot, QRect(114, 0, 10, 34), [&](QPoint p) { return middle.pixel(p - QPoint(114, 0)); }), 0);
    }
    const int tunerX = 500 - 211;
    for (const int value : {1, 2, 3, 5, 0}) {
      display.vSetTunerStatus(value);
      Settle();
      EXPECT_EQ(PictureMismatches(Grab(display), nChDispTunerBitmap(value), QPoint(tunerX, 0)), 0) << value;
    }
    EXPECT_EQ(PictureMismatches(Grab(display), 11409, QPoint(500 - 151, 0)), 0);
    display.vSetReception(FALSE);
    Settle();
    const QImage off = Grab(display);
    EXPECT_EQ(PictureMismatches(off, 11408, QPoint(500 - 151, 0)), 0);
    const QImage none = ChainImage(11410);
    EXPECT_EQ(AreaMismatches(off, QRect(0, 0, 114, 34), [&](QPoint p) { return none.pixel(p); }), 0);
    for (int n = 0; n < 3; ++n) EXPECT_FALSE(Control(11421 + n).IsWindowVisible());
    TearDown();
  }
}

// The name shows above a width of 303, the reception picture above 371 and
// the tuner picture above 431.
TEST_F(ChDisp, WhatShowsAtEachWidth) {
  const struct {
    int width;
    bool name, reception, tuner;
  } cases[] = {{300, false, false, false}, {304, true, false, false}, {371, true, false, false},
               {372, true, true, false},   {431, true, true, false},  {432, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CTlxPcPanelChDispDlg& display = Display(c.width);
    display.vSetReception(TRUE);
    display.vSetChannel(1, 12, u"WWWWWWWW");
    Settle();
    const QImage shot = Grab(display);
    EXPECT_EQ(NamePixels(shot) > 40, c.name);
    EXPECT_EQ(Control(11363).IsWindowVisible() != FALSE, c.reception);
    EXPECT_EQ(Control(11366).IsWindowVisible() != FALSE, c.tuner);
    EXPECT_FALSE(Control(11364).IsWindowVisible());
    EXPECT_FALSE(Control(11365).IsWindowVisible());
    EXPECT_EQ(PictureMismatches(shot, 11302, QPoint(c.width - 29, 0), [&](QPoint p) { return shot.pixel(p); }), 0);
    EXPECT_EQ(PictureMismatches(shot, 11305, QPoint(c.width - 54, 0), [&](QPoint p) { return shot.pixel(p); }), 0);
    EXPECT_EQ(PictureMismatches(shot, 11308, QPoint(c.width - 83, 0), [&](QPoint p) { return shot.pixel(p); }), 0);
    TearDown();
  }
}

// The caption buttons post the system commands; maximised, the middle one
// restores and shows the restore look; a refused post stops the player with
// the button's line.
TEST_F(ChDisp, TheCaptionButtonsPostTheSystemCommands) {
  CTlxPcPanelChDispDlg& display = Display(500);
  const struct {
    int id;
    WPARAM command;
  } buttons[] = {{11351, SC_MINIMIZE}, {11350, SC_MAXIMIZE}, {11349, SC_CLOSE}};
  for (const auto& b : buttons) display.SendMessage(WM_COMMAND, static_cast<WPARAM>(b.id), 0);
  ASSERT_TRUE(main.WaitFor(WM_SYSCOMMAND, 3));
  for (size_t n = 0; n < 3; ++n) EXPECT_EQ(Posted(WM_SYSCOMMAND)[n].wParam, buttons[n].command);

  main.SetMaximised(true);
  frame->Move(100, 120, 480, 300);
  display.vPlace(frame->MovieArea());
  Settle();
  const QImage shot = Grab(display);
  EXPECT_EQ(PictureMismatches(shot, 11345, QPoint(484 - 54, 0), [&](QPoint p) { return shot.pixel(p); }), 0);
  main.Clear();
  display.SendMessage(WM_COMMAND, 11350, 0);
  ASSERT_TRUE(main.WaitFor(WM_SYSCOMMAND));
  EXPECT_EQ(Posted(WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_RESTORE));

  main.SetMaximised(false);
  tlx::test::ExitRecorder exits;
  main.RefusePosts(true);
  const struct {
    int id;
    const char* record;
  } refused[] = {{11350, "(1-1-575-2)"}, {11351, "(1-1-587-2)"}, {11349, "(1-1-600-2)"}};
  for (const auto& r : refused) {
    presenter->Answer(IDOK);
    display.SendMessage(WM_COMMAND, static_cast<WPARAM>(r.id), 0);
    ASSERT_FALSE(presenter->shown().empty());
    EXPECT_EQ(presenter->shown().back().id, 20942u);
    EXPECT_EQ(presenter->shown().back().record.toStdString(), r.record);
  }
  main.RefusePosts(false);
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>(3, static_cast<UINT>(-1)));
}

// A drag with the left button moves the player; activation keeps the
// windows longer; help asks for the support page.
TEST_F(ChDisp, DragsThePlayerAndKeepsTheWindows) {
  CTlxPcPanelChDispDlg& display = Display(500);
  QWidget* w = display.GetWidget();
  QMouseEvent drag(QEvent::MouseMove, QPointF(150, 20), w->mapToGlobal(QPointF(150, 20)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drag);
  ASSERT_TRUE(main.WaitFor(WM_NCLBUTTONDOWN));
  EXPECT_EQ(Posted(WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTCAPTION));
  const QPoint global = w->mapToGlobal(QPoint(150, 20));
  EXPECT_EQ(Posted(WM_NCLBUTTONDOWN)[0].lParam, MAKELPARAM(global.x(), global.y()));

  fakes.host.Log().Clear();
  display.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(fakes.host.Log().Count("bNotifyExtendTimer"), 1);
  HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, display.m_hWnd, 0, {0, 0}};
  display.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_OPENSUPPORT));
  tlx::test::ExitRecorder exits;
  main.RefusePosts(true);
  presenter->Answer(IDOK);
  display.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  EXPECT_EQ(presenter->shown().back().record.toStdString(), "(1-3-1019-1)");
  main.RefusePosts(false);
}

}  // namespace
}  // namespace overlay_test
