// The limit edit, the transparent static and the text drawing in a dialog,
// offscreen: what they show is read from the control and from grabbed pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "common/tlx_pc_cmn_draw_text.h"
#include "common/tlx_pc_cmn_limit_edit.h"
#include "common/tlx_pc_cmn_transparent_static.h"
#include "open_dialog.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"

namespace {

using mfc_test::PumpUntil;

// These ids must equal the "id" fields in TextTemplate. The dialog is opened by resource id, and
// DoDataExchange binds the members by control id.
constexpr UINT kTextDialog = 320;
constexpr int kEdit = 11, kOtherEdit = 12, kStatic = 13;
constexpr COLORREF kPaintRed = RGB(255, 0, 0);

QByteArray TextTemplate() {
  return R"({"id": 320, "caption": "Text", "size": [220, 140],
             "font": {"face": "DejaVu Sans", "size": 14, "weight": 400},
             "controls": [
               {"id": 11, "class": "Edit", "text": "", "rect": [10, 10, 120, 24], "style": 1342242816},
               {"id": 12, "class": "Edit", "text": "", "rect": [10, 40, 120, 24], "style": 1342242816},
               {"id": 13, "class": "Static", "text": "MMMM", "rect": [10, 80, 120, 30], "style": 1342177280}]})";
}

// The members wrap the template's controls once the dialog is open. Before that, GetWidget on them
// has nothing to return.
class TextDialog : public CDialog {
 public:
  TextDialog() : CDialog(kTextDialog) {}
  CTlxPcCmnLimitEdit m_edit;
  CEdit m_other;
  CTlxPcCmnTransparentStatic m_static;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kEdit, m_edit);
    DDX_Control(dx, kOtherEdit, m_other);
    DDX_Control(dx, kStatic, m_static);
  }
  // The dialog's background is red, for the transparent static to show.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    // Red is the colour the transparent-static test expects to see in the static's corner. It must
    // vanish once the static paints a solid background.
    dc->FillSolidRect(&client, kPaintRed);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TextDialog, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class TextControls : public ::testing::Test {
 protected:
  // The order matters. The application must exist before any widget is made, and the module
  // holding the template must be built before OpenDialog looks the template up by id. A failed
  // open stops the test here.
  void SetUp() override {
    mfc_test::EnsureApp();
    tlx::resources::ModuleBuilder builder;
    builder.Resource("dialogs", kTextDialog, TextTemplate());
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
    ASSERT_TRUE(OpenDialog(dlg_, kTextDialog));
  }
  // Teardown runs in the reverse order of SetUp: first the dialog, then the module it was built
  // from.
  void TearDown() override {
    dlg_.DestroyWindow();
    fixtures_.reset();
  }
  // qobject_cast gives null if the edit's widget is not a QLineEdit. The first test asserts on
  // that case.
  QLineEdit* Edit() { return qobject_cast<QLineEdit*>(dlg_.m_edit.GetWidget()); }
  void Focus(CWnd& wnd) {
    wnd.SetFocus();
    // Focus arrives through the event loop, so events are pumped until the widget reports it. The
    // test fails if it never does.
    ASSERT_TRUE(PumpUntil([&] { return wnd.GetWidget()->hasFocus(); }));
  }

  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
  TextDialog dlg_;
};

TEST_F(TextControls, TypingStopsAtTheByteLimitAndKeepsTheCaret) {
  ASSERT_NE(Edit(), nullptr);
  // A limit of 4 bytes, with single-byte ASCII: "abcde" keeps "abcd", and the caret stays at 4.
  dlg_.m_edit.SetLimitTextSjis(4);
  Focus(dlg_.m_edit);
  QTest::keyClicks(Edit(), "abcde");
  EXPECT_EQ(Edit()->text(), "abcd");
  EXPECT_EQ(Edit()->cursorPosition(), 4);
  EXPECT_EQ(dlg_.m_edit.GetCountSjis(), 4);

  // A character typed in the middle pushes the last one out; the caret stays after it.
  Edit()->setCursorPosition(2);
  // Inserting at 2 gives "abXcd", which is 5 bytes. The filter drops the trailing "d", and the
  // caret stays just after X, at 3.
  QTest::keyClicks(Edit(), "X");
  EXPECT_EQ(Edit()->text(), "abXc");
  EXPECT_EQ(Edit()->cursorPosition(), 3);

  // -1 lifts the limit, so "yz" goes in at caret 3, giving "abXyzc".
  dlg_.m_edit.SetLimitTextSjis(-1);
  QTest::keyClicks(Edit(), "yz");
  EXPECT_EQ(Edit()->text(), "abXyzc");
}

TEST_F(TextControls, APastedTextKeepsOnlyTheAllowedCharacters) {
  // The range is [u'0', u':'), which covers exactly '0' to '9', since ':' follows '9'. The end is
  // exclusive, so the 'a' of "12a3" is dropped.
  dlg_.m_edit.vSetAllowingCodes(u'0', u':');
  Focus(dlg_.m_edit);
  QApplication::clipboard()->setText("12a3");
  QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit()->text(), "123");
  EXPECT_EQ(Edit()->cursorPosition(), 3);

  // A paste past the byte limit keeps what fits, with the caret at its end.
  dlg_.m_edit.vSetAllowingCodes(0, 0);
  // Pasting at caret 3 gives "123ab" (5 bytes). U+3042 counts two bytes, which would make 7, past
  // the limit of 6, so it and everything after it, "cd", are dropped.
  dlg_.m_edit.SetLimitTextSjis(6);
  QApplication::clipboard()->setText("ab\u3042cd");
  QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit()->text(), "123ab");
  EXPECT_EQ(Edit()->cursorPosition(), 5);
}

TEST_F(TextControls, WithoutTheInputMethodItIsOffOnlyWhileFocused) {
  // The input method stays enabled while another control has focus. It is cleared only while this
  // edit holds focus.
  dlg_.m_edit.vEnableIME(FALSE);
  Focus(dlg_.m_other);
  EXPECT_TRUE(Edit()->testAttribute(Qt::WA_InputMethodEnabled));
  Focus(dlg_.m_edit);
  EXPECT_FALSE(Edit()->testAttribute(Qt::WA_InputMethodEnabled));
  Focus(dlg_.m_other);
  EXPECT_TRUE(Edit()->testAttribute(Qt::WA_InputMethodEnabled));
}

// The static's area as shown in the dialog.
QImage StaticArea(TextDialog& dlg) {
  CRect r;
  dlg.m_static.GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  const QPoint origin = dlg.m_static.GetWidget()->mapTo(dlg.GetWidget(), QPoint(0, 0));
  return dlg.GetWidget()->grab(QRect(origin, QSize(r.Width(), r.Height()))).toImage();
}

// Only exact matches count, so anti-aliased text edges are not counted as blue.
int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  }
  return n;
}

TEST_F(TextControls, TheTransparentStaticShowsItsTextOverTheParentOrOverItsColour) {
  dlg_.m_static.vSetTextColor(RGB(0, 0, 255));
  // Painting happens through the event loop, so events are pumped until some pure-blue text pixel
  // shows.
  ASSERT_TRUE(PumpUntil([&] { return CountColour(StaticArea(dlg_), QColor(0, 0, 255)) > 0; }));
  QImage shown = StaticArea(dlg_);
  // A point 2 pixels inside the bottom-right corner is read as background. In transparent mode it
  // must be the parent's red, and no white may appear.
  EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(255, 0, 0));
  EXPECT_EQ(CountColour(shown, QColor(255, 255, 255)), 0);

  dlg_.m_static.vSetBkgMode(0);  // solid, white until a colour is set
  ASSERT_TRUE(PumpUntil([&] {
    const QImage s = StaticArea(dlg_);
    return s.pixelColor(s.width() - 2, s.height() - 2) == QColor(255, 255, 255);
  }));
  // Once the solid background is green, none of the parent's red may show through anywhere in the
  // area.
  dlg_.m_static.vSetBkgColor(RGB(0, 255, 0));
  ASSERT_TRUE(PumpUntil([&] {
    const QImage s = StaticArea(dlg_);
    return s.pixelColor(s.width() - 2, s.height() - 2) == QColor(0, 255, 0);
  }));
  shown = StaticArea(dlg_);
  EXPECT_GT(CountColour(shown, QColor(0, 0, 255)), 0);
  EXPECT_EQ(CountColour(shown, QColor(255, 0, 0)), 0);
}

// Draws into a white image through a memory DC in the dialog's font.
class ImageDc {
 public:
  // A QImage-backed bitmap is selected into a memory DC, filled white, and then given the font.
  // Text drawn with the same font therefore lands on identical white images.
  ImageDc(CFont* font, int width, int height) {
    bitmap_.Attach(QImage(width, height, QImage::Format_RGB32));
    dc_.CreateCompatibleDC(nullptr);
    dc_.SelectObject(&bitmap_);
    dc_.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc_.SelectObject(font);
  }
  CDC& dc() { return dc_; }
  // The bitmap is deselected before its image is read. Call this only after all drawing is done.
  QImage Finish() {
    dc_.SelectObject(static_cast<CBitmap*>(nullptr));
    return bitmap_.image();
  }

 private:
  CBitmap bitmap_;
  CDC dc_;
};

TEST_F(TextControls, DrawTextWrapsAlignsAndEndsWithAnEllipsisAsTheLinesWouldBeDrawnByHand) {
  CFont* font = dlg_.GetFont();
  ASSERT_NE(font, nullptr);
  ImageDc probe(font, 10, 10);
  const int height = CTlxPcCmnDrawText::nGetTextHeight(probe.dc());
  ASSERT_GT(height, 0);
  // The width is that of "Play List " plus 2, so a line holds "Play List " but not another word.
  // This forces the wraps the cases expect.
  const int width = probe.dc().GetTextExtent(CString(u"Play List ")).cx + 2;
  probe.Finish();

  struct Case {
    const char16_t* text;
    int lines;
    UINT align;
    std::vector<const char16_t*> expected;
  } cases[] = {
      {u"Play\nList", 3, CMNPOS_HCENTER | CMNPOS_VCENTER, {u"Play", u"List"}},
      {u"Play List Play List", 2, CMNPOS_RIGHT | CMNPOS_BOTTOM, {u"Play List", u"Play List"}},
      {u"Play List Play List Stop", 2, CMNPOS_LEFT | CMNPOS_TOP, {u"Play List", u"Play Lis..."}},
  };
  for (const Case& c : cases) {
    // Three lines of height fit in the rect, and the image has a 4-pixel margin on each side. The
    // first case's 3-line limit therefore leaves spare room for the vertical centring to show.
    const CRect rect(4, 4, 4 + width, 4 + 3 * height);
    ImageDc drawn(font, width + 8, 3 * height + 8);
    drawn.dc().SetTextColor(0);
    RECT r = rect;
    CTlxPcCmnDrawText::vDrawText(&drawn.dc(), c.text, &r, c.align, c.lines);

    ImageDc byHand(font, width + 8, 3 * height + 8);
    byHand.dc().SetTextColor(0);
    byHand.dc().SetBkMode(TRANSPARENT);
    CRect area = rect;
    // In the third case, "Play List Stop" is what remains for the second line. strAddEllipsis cuts
    // it to fit the area, and that result replaces the placeholder "Play Lis...".
    CString last = CTlxPcCmnDrawText::strAddEllipsis(byHand.dc(), area, CString(u"Play List Stop"));
    // The start is computed from the count of expected lines, not c.lines. The first case allows 3
    // lines but centres its 2.
    int y = CTlxPcCmnDrawText::nGetYStartPos(area, height, static_cast<int>(c.expected.size()), c.align);
    for (const char16_t* text : c.expected) {
      CString line(text);
      if (line == CString(u"Play Lis...")) line = last;
      byHand.dc().TextOut(CTlxPcCmnDrawText::nGetXStartPos(area, byHand.dc(), line, c.align), y, line);
      y += height;
    }
    // The images are compared pixel for pixel. The message names the case's text.
    EXPECT_EQ(drawn.Finish(), byHand.Finish()) << QString::fromUtf16(c.text).toStdString();
  }
}

}  // namespace
