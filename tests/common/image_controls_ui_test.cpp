// The image slider, the image progress bar, the image+text button and the
// send-command button in a dialog, offscreen: what they draw is read from the
// pixels of a grab, what they tell the parent from the messages it gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "common/tlx_pc_cmn_img_slider_ctrl.h"
#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "open_dialog.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"

namespace {

using mfc_test::PumpFor;
using mfc_test::PumpUntil;

// The template repeats 340 and the control ids 11 to 15 literally, so these constants must match
// it.
constexpr UINT kImageDialog = 340;
constexpr int kSlider = 11, kProgress = 12, kText = 13, kSend = 14, kOther = 15;
// SetUpSlider has the slider notify its parent with this message, and WindowProc records it.
constexpr UINT kNotify = WM_APP + 5;
// The command id the send button carries; Posted expects every recorded message to hold it in
// lParam.
constexpr int kCommand = 21;

// Images: the slider's track, filled part and thumbs; the progress bar's
// background and tile; the buttons' base and inside images.
enum : UINT {
  // Consecutive ids from 62000; SetUp gives kBaseNormal + state the colour kBase[state], so each
  // base id's offset from kBaseNormal must equal the BTNSTATE whose colour the tests expect for
  // it.
  kTrack = 62000, kFilled, kThumbNormal, kThumbPressed, kThumbHover,
  kProgressBack, kProgressTile,
  kBaseNormal, kBasePressed, kBaseFocus, kBaseDisabled, kBaseHover,
  kInsideRed, kInsideYellow, kInsideWhite,
};
// kMagenta fills the base images' corners as their key colour, and kParent is the face the dialog
// paints.
const QColor kGrey(0x80, 0x80, 0x80), kBlue(0x20, 0x40, 0xC0), kRed(0xD0, 0x20, 0x20), kGreen(0x20, 0xB0, 0x20),
    kYellow(0xE0, 0xE0, 0x20), kOrange(0xF0, 0x90, 0x10), kBlack(0, 0, 0), kWhite(0xFF, 0xFF, 0xFF),
    kPaper(0xF0, 0xF0, 0xE0), kMagenta(0xFF, 0x00, 0xFF), kParent(0x10, 0x90, 0x40);
// Indexed by BTNSTATE, one base colour per state.
const QColor kBase[BTNSTATE_COUNT] = {QColor(0x30, 0x30, 0xA0), QColor(0x30, 0xA0, 0xA0), QColor(0xA0, 0x30, 0xA0),
                                      QColor(0x70, 0x70, 0x70), QColor(0xA0, 0xA0, 0x30)};
constexpr int kTrackWidth = 100, kTrackHeight = 20, kThumbWidth = 10;
constexpr int kButtonWidth = 60, kButtonHeight = 40;

// The slider's rect in the template differs from the track image; the slider test expects the
// control to take the track's size.
QByteArray ImageTemplate() {
  return R"({"id": 340, "caption": "Images", "size": [260, 200],
             "font": {"face": "DejaVu Sans", "size": 14, "weight": 400},
             "controls": [
               {"id": 11, "class": "msctls_trackbar32", "rect": [0, 0, 80, 16], "style": 1342177280},
               {"id": 12, "class": "msctls_progress32", "rect": [10, 40, 60, 20], "style": 1342177280},
               {"id": 13, "class": "Button", "text": "", "rect": [10, 80, 50, 30], "style": 1342177291},
               {"id": 14, "class": "Button", "text": "", "rect": [100, 80, 50, 30], "style": 1342177291},
               {"id": 15, "class": "Button", "text": "Other", "rect": [180, 80, 60, 24], "style": 1342242816}]})";
}

// Rather than handling them, the dialog records kNotify and the two send-command messages in
// received, and it paints its face kParent so that see-through parts of a control show it.
class ImagesDialog : public CDialog {
 public:
  ImagesDialog() : CDialog(kImageDialog) {}
  CTlxPcCmnImgSliderCtrl m_slider;
  CTlxPcCmnImgProgressCtrl m_progress;
  CTlxPcCmnImgTxtBtn m_text;
  CTlxPcCmnImgSendCmdBtn m_send;
  CButton m_other;
  // The slider's notifications and the send button's messages, in order.
  std::vector<mfc_test::RecordingWnd::Received> received;
  // Returns the recorded entries carrying the given message and clears everything recorded,
  // entries with other messages included.
  std::vector<mfc_test::RecordingWnd::Received> Take(UINT message) {
    std::vector<mfc_test::RecordingWnd::Received> taken;
    for (const auto& r : received) {
      if (r.message == message) taken.push_back(r);
    }
    received.clear();
    return taken;
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kSlider, m_slider);
    DDX_Control(dx, kProgress, m_progress);
    DDX_Control(dx, kText, m_text);
    DDX_Control(dx, kSend, m_send);
    DDX_Control(dx, kOther, m_other);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // These are caught before CDialog sees them and answered with 0.
    if (message == kNotify || message == WM_TLXCMN_SENDCMD_PRESS || message == WM_TLXCMN_SENDCMD_RELEASE) {
      received.push_back({message, wParam, lParam});
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  // A green face, for the buttons' key colour to show.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(kParent.red(), kParent.green(), kParent.blue()));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ImagesDialog, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class ImageControls : public ::testing::Test {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    tlx::resources::ModuleBuilder builder;
    builder.Resource("dialogs", kImageDialog, ImageTemplate());
    // String 19115 holds "Volume", which the slider test expects to see as its tooltip.
    builder.String(19115, "Volume");
    builder.String(20951, "DejaVu Sans");
    auto image = [&](UINT id, const QImage& picture) { builder.Resource("IMAGE", id, mfc_test::Png(picture)); };
    image(kTrack, mfc_test::SolidImage(kTrackWidth, kTrackHeight, kGrey));
    image(kFilled, mfc_test::SolidImage(kTrackWidth, kTrackHeight, kBlue));
    image(kThumbNormal, mfc_test::SolidImage(kThumbWidth, kTrackHeight, kRed));
    image(kThumbPressed, mfc_test::SolidImage(kThumbWidth, kTrackHeight, kGreen));
    image(kThumbHover, mfc_test::SolidImage(kThumbWidth, kTrackHeight, kYellow));
    // The progress background: white on the left half, grey on the right,
    // stretched to twice its size; the tile orange with a black last column.
    QImage back = mfc_test::SolidImage(30, 10, kPaper);
    // The temporary painter is destroyed at the end of this statement, so the painting is finished
    // before the image is stored.
    QPainter(&back).fillRect(15, 0, 15, 10, kGrey);
    image(kProgressBack, back);
    QImage tile = mfc_test::SolidImage(7, 5, kOrange);
    QPainter(&tile).fillRect(6, 0, 1, 5, kBlack);
    image(kProgressTile, tile);
    // The base images have key-coloured corners.
    for (int state = 0; state < BTNSTATE_COUNT; ++state) {
      QImage base = mfc_test::SolidImage(kButtonWidth, kButtonHeight, kBase[state]);
      QPainter paint(&base);
      for (QPoint corner : {QPoint(0, 0), QPoint(kButtonWidth - 6, 0), QPoint(0, kButtonHeight - 6),
                            QPoint(kButtonWidth - 6, kButtonHeight - 6)}) {
        paint.fillRect(QRect(corner, QSize(6, 6)), kMagenta);
      }
      // The named painter lives to the end of the loop body, so it is ended explicitly before base
      // is encoded.
      paint.end();
      image(kBaseNormal + static_cast<UINT>(state), base);
    }
    image(kInsideRed, mfc_test::SolidImage(10, 10, kRed));
    image(kInsideYellow, mfc_test::SolidImage(10, 10, kYellow));
    image(kInsideWhite, mfc_test::SolidImage(8, 8, kWhite));
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
    ASSERT_TRUE(OpenDialog(dlg_, kImageDialog));
    // The focus goes to the plain button, so no image control starts out focused.
    dlg_.m_other.SetFocus();
  }
  void TearDown() override {
    dlg_.DestroyWindow();
    fixtures_.reset();
  }
  // The control as it shows in the dialog, the dialog's face included.
  QImage Shown(CWnd& control) {
    QWidget* w = control.GetWidget();
    return dlg_.GetWidget()->grab(QRect(w->mapTo(dlg_.GetWidget(), QPoint(0, 0)), w->size())).toImage();
  }
  void SetUpSlider() {
    dlg_.m_slider.BuildBackItem(kTrack, kFilled);
    dlg_.m_slider.BuildThumbItem(kThumbNormal, kThumbPressed, kThumbHover);
    // Range 0 to 50 over a 100-pixel track; the expected positions match x × 50 / 100 truncated:
    // 37 gives 18.5, shown as 18, and 60 gives 30.
    dlg_.m_slider.SetRange(0, 50);
    dlg_.m_slider.SetNotifyParent(TRUE, kNotify);
  }

  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
  ImagesDialog dlg_;
};

TEST_F(ImageControls, TheSliderFollowsADragWithItsThumbUnderThePointer) {
  SetUpSlider();
  CTlxPcCmnImgSliderCtrl& slider = dlg_.m_slider;
  QWidget* w = slider.GetWidget();
  EXPECT_EQ(w->geometry(), QRect(0, 0, kTrackWidth, kTrackHeight));  // at the parent's corner, the track's size
  EXPECT_EQ(w->toolTip(), "Volume");

  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(w, QPoint(37, 10));
  EXPECT_EQ(slider.GetPos(), 18);
  auto notes = dlg_.Take(kNotify);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().lParam, MAKELPARAM(37, 10));
  EXPECT_TRUE(notes.back().wParam & MK_LBUTTON);
  // The pressed thumb spans 31 to 40, over the pointer; the filled part ends
  // at its left edge and the track shows after it.
  QImage shown = Shown(slider);
  // The thumb's left edge is at 31, so 30 is the last filled pixel and 41 the first one of the
  // bare track.
  EXPECT_EQ(shown.pixelColor(30, 10), kBlue);
  EXPECT_EQ(shown.pixelColor(31, 10), kGreen);
  EXPECT_EQ(shown.pixelColor(40, 10), kGreen);
  EXPECT_EQ(shown.pixelColor(41, 10), kGrey);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(37, 10));
  EXPECT_EQ(slider.GetPos(), 18);

  // Hovering shows the hover thumb; leaving the normal one.
  QTest::mouseMove(w, QPoint(70, 10));
  EXPECT_EQ(Shown(slider).pixelColor(35, 10), kYellow);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
  EXPECT_EQ(Shown(slider).pixelColor(35, 10), kRed);

  // A position set by the program moves the thumb.
  slider.SetPos(5);
  ASSERT_TRUE(PumpUntil([&] { return Shown(slider).pixelColor(35, 10) == kGrey; }));
  shown = Shown(slider);
  EXPECT_EQ(shown.pixelColor(4, 10), kBlue);
  // Position 5 puts the thumb's left edge at pixel 5, with the filled part ending just before it.
  EXPECT_EQ(shown.pixelColor(5, 10), kRed);

  // A range given backwards works the same.
  slider.SetRange(50, 0);
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(37, 10));
  EXPECT_EQ(slider.GetPos(), 18);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(37, 10));
}

TEST_F(ImageControls, AClickNotifiesTheParentTwiceAndTheWheelOnceWithoutMoving) {
  SetUpSlider();
  QWidget* w = dlg_.m_slider.GetWidget();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_EQ(dlg_.m_slider.GetPos(), 30);
  auto notes = dlg_.Take(kNotify);
  // The press and the release each notify, both with the click point.
  ASSERT_EQ(notes.size(), 2u);
  for (const auto& n : notes) EXPECT_EQ(n.lParam, MAKELPARAM(60, 10));

  const QImage before = Shown(dlg_.m_slider);
  // One notch down at x 20; it notifies once but moves neither the position nor the drawing.
  QWheelEvent wheel(QPointF(20, 10), w->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
  EXPECT_EQ(dlg_.Take(kNotify).size(), 1u);
  EXPECT_EQ(dlg_.m_slider.GetPos(), 30);
  EXPECT_EQ(Shown(dlg_.m_slider), before);
}

TEST_F(ImageControls, TheProgressBarTilesItsFillAndCutsTheLastColumnAndRow) {
  CTlxPcCmnImgProgressCtrl& progress = dlg_.m_progress;
  ASSERT_TRUE(progress.bSetPrgBkgImg(kProgressBack));
  ASSERT_TRUE(progress.bSetPrgBarImg(kProgressTile));
  // A negative margin is refused.
  EXPECT_FALSE(progress.bSetPrgBarMargin(CRect(2, 2, -1, 2)));
  ASSERT_TRUE(progress.bSetPrgBarMargin(CRect(2, 2, 2, 2)));
  ASSERT_TRUE(progress.bSizeToContent());
  // Sizing to content takes the background's 30 × 10; the bar is then stretched to 60 × 20, so the
  // background's halves are twice as wide.
  EXPECT_EQ(progress.GetWidget()->size(), QSize(30, 10));
  progress.SetWindowPos(nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);

  // An empty range shows the background only, stretched over the bar.
  progress.SetRange(0, 0);
  QImage shown = Shown(progress);
  EXPECT_EQ(shown.pixelColor(10, 10), kPaper);
  EXPECT_EQ(shown.pixelColor(29, 10), kPaper);
  // The background's halves meet at x 30 once stretched.
  EXPECT_EQ(shown.pixelColor(30, 10), kGrey);

  // 93 of 100 fills 52 of the 56 pixels inside the margins: seven whole
  // tiles and three columns of the eighth; three rows of tiles and one row of
  // the fourth.
  progress.SetRange(0, 100);
  progress.SetPos(93);
  ASSERT_TRUE(PumpUntil([&] { return Shown(progress).pixelColor(20, 10) != kPaper; }));
  shown = Shown(progress);
  // Inside the 2-pixel margins the bar is 56 × 16; 93% of 56 is 52.08, so the fill covers x 2 to
  // 53: seven 7-pixel tiles (49 pixels) and columns 51 to 53 of the eighth. Vertically, 16 = 3 × 5
  // + 1, so y 17 is a single cut row.
  EXPECT_EQ(shown.pixelColor(2, 2), kOrange);
  EXPECT_EQ(shown.pixelColor(8, 2), kBlack);       // the first tile's last column
  EXPECT_EQ(shown.pixelColor(53, 2), kOrange);     // the cut tile's third column
  EXPECT_EQ(shown.pixelColor(54, 2), kGrey);       // past the fill
  EXPECT_EQ(shown.pixelColor(1, 10), kPaper);      // the margins
  EXPECT_EQ(shown.pixelColor(20, 17), kOrange);    // the cut row
  EXPECT_EQ(shown.pixelColor(20, 18), kPaper);
  EXPECT_EQ(progress.GetPos(), 93);
}

TEST_F(ImageControls, TheImageTextButtonDrawsItsStatesOverTheParentsFace) {
  CTlxPcCmnImgTxtBtn& button = dlg_.m_text;
  QWidget* w = button.GetWidget();
  // A missing normal image or an unknown id such as 62999 makes the call fail.
  EXPECT_FALSE(button.bSetButtonBaseImg(0, kBasePressed, 0, 0, 0));
  EXPECT_FALSE(button.bSetButtonBaseImg(kBaseNormal, 62999, 0, 0, 0));
  EXPECT_EQ(Shown(button).pixelColor(20, 15), kParent);  // nothing drawn without base images

  // The normal image for every state: five copies; the window takes its size.
  ASSERT_TRUE(button.bSetButtonBaseImg(kBaseNormal, 0, 0, 0, 0));
  EXPECT_EQ(w->size(), QSize(kButtonWidth, kButtonHeight));
  EXPECT_EQ(CRect(*button.pGetBtnRect()), CRect(0, 0, kButtonWidth, kButtonHeight));
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_NORMAL]);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));

  // Each state its own image: pressed, hovered, focused, disabled.
  ASSERT_TRUE(button.bSetButtonBaseImg(kBaseNormal, kBasePressed, kBaseFocus, kBaseDisabled, kBaseHover));
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_PRESSED]);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));
  // The click gave the button the focus, so after the release it shows the focus image.
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_FOCUS]);  // the click gave it the focus
  QTest::mouseMove(w, QPoint(25, 20));
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_HOVER]);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_FOCUS]);
  button.EnableWindow(FALSE);
  EXPECT_EQ(Shown(button).pixelColor(20, 20), kBase[BTNSTATE_DISABLED]);
  button.EnableWindow(TRUE);
  dlg_.m_other.SetFocus();

  // The key-coloured corners show the parent; nothing of the button's own.
  const QImage shown = Shown(button);
  for (QPoint p : {QPoint(1, 1), QPoint(kButtonWidth - 2, 1), QPoint(1, kButtonHeight - 2)}) {
    EXPECT_EQ(shown.pixelColor(p), kParent) << p.x() << "," << p.y();
  }
  EXPECT_EQ(shown.pixelColor(7, 7), kBase[BTNSTATE_NORMAL]);

  // The border, once visible, in its colour.
  EXPECT_FALSE(button.bGetBorderVisible());
  // A width-3 border in yellow: pixel 1 in from an edge lies inside it, and the centre keeps the
  // base image.
  button.vSetBorderData(RGB(0xE0, 0xE0, 0x20), 3);
  button.vSetBorderVisible(TRUE);
  EXPECT_TRUE(button.bGetBorderVisible());
  const QImage framed = Shown(button);
  EXPECT_EQ(framed.pixelColor(1, kButtonHeight / 2), kYellow);
  EXPECT_EQ(framed.pixelColor(kButtonWidth / 2, kButtonHeight - 2), kYellow);
  EXPECT_EQ(framed.pixelColor(kButtonWidth / 2, kButtonHeight / 2), kBase[BTNSTATE_NORMAL]);
}

TEST_F(ImageControls, InsideImagesGoByTheirBitsThePreviousPlaceOrTheirOwn) {
  CTlxPcCmnImgTxtBtn& button = dlg_.m_text;
  ASSERT_TRUE(button.bSetButtonBaseImg(kBaseNormal, 0, 0, 0, 0));
  // Only sets 0 to 2 exist, and the missing id 62999 fails the load.
  EXPECT_FALSE(button.bSetButtonInsideImg(3, kInsideRed, 0, 0, 0, 0));
  EXPECT_FALSE(button.bSetButtonInsideImg(1, kInsideRed, 62999, 0, 0, 0));
  ASSERT_TRUE(button.bSetButtonInsideImg(0, kInsideRed, 0, 0, 0, 0));
  ASSERT_TRUE(button.bSetButtonInsideImg(1, kInsideYellow, 0, 0, 0, 0));
  ASSERT_TRUE(button.bSetButtonInsideImg(2, kInsideWhite, 0, 0, 0, 0));
  // Red 10 × 10 at the top left covers (2, 2); yellow 10 × 10 at the bottom right spans x 50 to 59
  // and y 30 to 39.
  ASSERT_TRUE(button.bSetInsideBtmPosition(0, CMNPOS_LEFT | CMNPOS_TOP));
  ASSERT_TRUE(button.bSetInsideBtmPosition(1, CMNPOS_RIGHT | CMNPOS_BOTTOM));
  // With no bit, white 8 × 8 goes where set 1 went, spanning x 50 to 57 and y 30 to 37; drawn
  // last, it covers (52, 32) but leaves (58, 38) yellow.
  ASSERT_TRUE(button.bSetInsideBtmPosition(2, 0u));  // no bit: where set 1 went
  EXPECT_FALSE(button.bSetInsideBtmPosition(3, 0u));
  QImage shown = Shown(button);
  EXPECT_EQ(shown.pixelColor(2, 2), kRed);
  EXPECT_EQ(shown.pixelColor(52, 32), kWhite);
  EXPECT_EQ(shown.pixelColor(58, 38), kYellow);
  EXPECT_EQ(shown.pixelColor(30, 20), kBase[BTNSTATE_NORMAL]);

  // At (20, 15) the white image spans x 20 to 27 and y 15 to 22, which uncovers the yellow at (52,
  // 32).
  ASSERT_TRUE(button.bSetInsideBtmPosition(2, 20, 15));  // an explicit place wins
  shown = Shown(button);
  EXPECT_EQ(shown.pixelColor(22, 17), kWhite);
  EXPECT_EQ(shown.pixelColor(52, 32), kYellow);

  // Loading set 0 again drops the others.
  ASSERT_TRUE(button.bSetButtonInsideImg(0, kInsideWhite, 0, 0, 0, 0));
  shown = Shown(button);
  EXPECT_EQ(shown.pixelColor(2, 2), kWhite);
  EXPECT_EQ(shown.pixelColor(52, 32), kBase[BTNSTATE_NORMAL]);
}

TEST_F(ImageControls, CaptionLinesAreJoinedAndLineZeroStartsAfresh) {
  CTlxPcCmnImgTxtBtn& button = dlg_.m_text;
  ASSERT_TRUE(button.bSetButtonBaseImg(kBaseNormal, 0, 0, 0, 0));
  button.SetTextFont(CString(u"ignored"), 9, TRUE);
  button.SetTextColor(RGB(255, 255, 255), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(button.bSetTextPosition(0, CMNPOS_HCENTER | CMNPOS_VCENTER, 0, 4));
  auto drawn = [&](std::initializer_list<std::pair<int, const char16_t*>> lines) {
    for (auto [line, text] : lines) EXPECT_TRUE(button.bSetButtonText(line, CString(text)));
    return Shown(button);
  };
  EXPECT_FALSE(button.bSetButtonText(2, CString(u"x")));
  const QImage blank = drawn({{0, u""}});
  const QImage play = drawn({{0, u"Play"}});
  EXPECT_NE(play, blank);
  EXPECT_EQ(drawn({{0, u""}, {1, u"Play"}}), play);  // line 1 with no line 0 is the first line
  const QImage list = drawn({{0, u"List"}});
  EXPECT_NE(list, play);
  EXPECT_EQ(drawn({{0, u"Play"}, {1, u"Play"}, {0, u"List"}}), list);  // line 0 leaves only its own text
  // Lines are joined with no separator, so "Play" followed by "List" draws the same as "PlayList".
  EXPECT_EQ(drawn({{0, u"Play"}, {1, u"List"}}), drawn({{0, u"PlayList"}, {1, u""}}));
}

class SendButton : public ImageControls {
 protected:
  void SetUp() override {
    ImageControls::SetUp();
    ASSERT_TRUE(dlg_.m_send.bSetButtonBaseImg(kBaseNormal, kBasePressed, 0, 0, 0));
    // A 60-second interval keeps repeats out of these tests unless a test shortens it.
    dlg_.m_send.SetBtnResID(kCommand).SetCmdInterval(60000);
  }
  // The send button's messages since the last call, as "P" and "R".
  std::string Posted() {
    // Pumping first lets any posted messages arrive; each is expected to hold its own message id
    // in wParam and the command in lParam.
    PumpFor(20);
    std::string posted;
    for (const auto& r : dlg_.received) {
      EXPECT_EQ(r.wParam, r.message);
      EXPECT_EQ(r.lParam, kCommand);
      if (r.message == WM_TLXCMN_SENDCMD_PRESS) posted += "P";
      if (r.message == WM_TLXCMN_SENDCMD_RELEASE) posted += "R";
    }
    dlg_.received.clear();
    return posted;
  }
};

TEST_F(SendButton, AHeldButtonRepeatsAndReleasesOnceAtButtonUp) {
  // With a 15 ms interval, holding the button posts repeated presses; four arrive before any
  // release.
  dlg_.m_send.SetCmdInterval(15);
  QWidget* w = dlg_.m_send.GetWidget();
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
  std::string posted;
  ASSERT_TRUE(PumpUntil([&] {
    posted += Posted();
    return posted.size() >= 4;
  }));
  EXPECT_EQ(posted.find('R'), std::string::npos);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));
  posted = Posted();
  // No tick presses again after the release, so the whole sequence after the press is a single
  // "R".
  PumpFor(60);  // no tick presses again after the release
  posted += Posted();
  EXPECT_EQ(posted, "R");
}

TEST_F(SendButton, DraggingOutReleasesAndComingBackPressesAgain) {
  QWidget* w = dlg_.m_send.GetWidget();
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(w, QPoint(kButtonWidth + 10, 20));
  QTest::mouseMove(w, QPoint(kButtonWidth + 20, 20));
  QTest::mouseMove(w, QPoint(30, 20));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(30, 20));
  // Press gives P, leaving gives R, the second move outside adds nothing, coming back gives P, and
  // the release gives R.
  EXPECT_EQ(Posted(), "PRPR");
  // Without a command the button sends nothing.
  dlg_.m_send.SetBtnResID(-1);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(Posted(), "");
}

TEST_F(SendButton, LosingTheMouseHidingDisablingOrDestroyingTheHeldButtonReleasesOnce) {
  struct Case {
    const char* what;
    std::function<void(ImagesDialog&)> act;
    std::function<void(ImagesDialog&)> undo;
  } cases[] = {
      {"another window takes the mouse", [](ImagesDialog& d) { SetCapture(d.m_other.m_hWnd); },
       [](ImagesDialog&) { ReleaseCapture(); }},
      {"hidden", [](ImagesDialog& d) { d.m_send.ShowWindow(SW_HIDE); },
       [](ImagesDialog& d) { d.m_send.ShowWindow(SW_SHOW); }},
      {"disabled", [](ImagesDialog& d) { d.m_send.EnableWindow(FALSE); },
       [](ImagesDialog& d) { d.m_send.EnableWindow(TRUE); }},
      {"destroyed", [](ImagesDialog& d) { d.m_send.DestroyWindow(); }, [](ImagesDialog&) {}},
  };
  // Each case releases once while the button is held, and a later mouse release adds nothing;
  // "destroyed" comes last because the cases after it would need the window back, and its release
  // is skipped since no window remains.
  for (const Case& c : cases) {
    QWidget* w = dlg_.m_send.GetWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Posted(), "P") << c.what;
    c.act(dlg_);
    EXPECT_EQ(Posted(), "R") << c.what;
    if (dlg_.m_send.m_hWnd != nullptr) {
      QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));
      EXPECT_EQ(Posted(), "") << c.what;
    }
    // Undoing the case restores the capture, visibility or enabled state for the next case.
    c.undo(dlg_);
  }
}

}  // namespace
