// The image list box in a dialog, offscreen: what it draws is read from the
// pixels of a grab or of a memory DC it erases.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/tlx_pc_cmn_img_list_box.h"
#include "open_dialog.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"

namespace {

using mfc_test::PumpUntil;

// The list control uses id 21, as in the dialog template; id 22 is an Edit that later takes the
// focus.
constexpr UINT kListDialog = 320;
constexpr int kList = 21;
// Row positions are computed as row * kRowHeight, so the tests rely on 32-pixel rows, the height
// of the background images.
constexpr int kRowWidth = 200, kRowHeight = 32;
// These are x offsets inside a row. The 32-pixel icons are sampled at offset + 16, their middle;
// the icon at 4 ends at 35, left of the text column at 40.
constexpr int kIconX = 4, kTextX = 40, kTextWidth = 100, kMarkX = 150;
constexpr int kBackX = 190;  // where only the row background shows
// Images and icons by id.
constexpr UINT kNormal = 62000, kSelected = 62001, kHover = 62002;
constexpr UINT kFamily1 = 62010;  // normal, selected, hover
constexpr UINT kFamily2 = 62020;
constexpr UINT kMarks = 62030;  // five
// Each background image is one solid colour per state, so a single sampled pixel shows the look of
// a row.
const QColor kNormalBg(0x40, 0x40, 0x48), kSelectedBg(0x20, 0x60, 0xA0), kHoverBg(0x60, 0x90, 0x30);
const QColor kFamily1Colour[3] = {QColor(0xF0, 0x80, 0x10), QColor(0xE0, 0x10, 0x10), QColor(0xF0, 0xF0, 0x10)};
const QColor kFamily2Colour[3] = {QColor(0x10, 0xC0, 0xC0), QColor(0x80, 0x10, 0xC0), QColor(0xC0, 0x10, 0x80)};
const QColor kMarkColour[5] = {QColor(0x11, 0x22, 0x33), QColor(0x44, 0x55, 0x66), QColor(0x77, 0x88, 0x99),
                               QColor(0xAA, 0xBB, 0xCC), QColor(0xDD, 0xEE, 0xFF)};

// The dialog subclasses control 21 as m_list and counts LBN_SELCHANGE notifications, so a test can
// see that the list passes selection changes on to its parent.
class ListDialog : public CDialog {
 public:
  ListDialog() : CDialog(kListDialog) {}
  CTlxPcCmnImgListBox m_list;
  int selChanges = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, m_list); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The count goes up before the base handler runs, and every other command still reaches
    // CDialog.
    if (LOWORD(wParam) == kList && HIWORD(wParam) == LBN_SELCHANGE) ++selChanges;
    return CDialog::OnCommand(wParam, lParam);
  }
};

class ImgListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    tlx::resources::ModuleBuilder builder;
    // The list is owner-drawn with fixed-height rows and takes keyboard input; the style goes into
    // the template as a decimal number.
    DWORD style = WS_VISIBLE | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT;
    builder.Resource("dialogs", kListDialog,
                     "{\"id\": 320, \"size\": [260, 300], \"style\": {\"visible\": true}, \"controls\": ["
                     "{\"id\": 21, \"class\": \"ListBox\", \"rect\": [10, 10, 200, 260], \"style\": " +
                         QByteArray::number(static_cast<qulonglong>(style)) +
                         "}, {\"id\": 22, \"class\": \"Edit\", \"rect\": [10, 275, 100, 20], \"style\": " +
                         QByteArray::number(static_cast<qulonglong>(WS_VISIBLE | WS_TABSTOP)) + "}]}");
    builder.String(20951, "DejaVu Sans");
    builder.String(19116, "Properties");
    builder.Resource("IMAGE", kNormal, mfc_test::SolidPng(kRowWidth, kRowHeight, kNormalBg));
    builder.Resource("IMAGE", kSelected, mfc_test::SolidPng(kRowWidth, kRowHeight, kSelectedBg));
    builder.Resource("IMAGE", kHover, mfc_test::SolidPng(kRowWidth, kRowHeight, kHoverBg));
    for (int i = 0; i < 3; ++i) {
      builder.Resource("ICON", kFamily1 + i, mfc_test::SolidPng(32, 32, kFamily1Colour[i]));
      builder.Resource("ICON", kFamily2 + i, mfc_test::SolidPng(32, 32, kFamily2Colour[i]));
    }
    for (int i = 0; i < 5; ++i) builder.Resource("ICON", kMarks + i, mfc_test::SolidPng(32, 32, kMarkColour[i]));
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
    // The dialog opens after the module exists, because its template comes from that module.
    ASSERT_TRUE(OpenDialog(dlg_, kListDialog));
  }
  void TearDown() override {
    // The window is destroyed before the module is reset, so nothing drawn from the module
    // outlives it.
    dlg_.DestroyWindow();
    fixtures_.reset();
  }
  // Backgrounds, colours, icons, `rows` rows.
  void Build(int rows, int backRows, UINT attributes) {
    CTlxPcCmnImgListBox& list = dlg_.m_list;
    list.BuildBackItem(kNormal, kSelected, kHover);
    list.BuildTextColor(RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 0, 0), kTextX, kTextWidth, 0);
    // The icons come as normal, selected, hover.
    list.BuildHXR1IconItem(kFamily1 + 1, kFamily1, kFamily1 + 2, kIconX);
    // With this argument order a normal row shows colour index 1, a selected row index 0 and a
    // hover row index 2, as the tests check.
    list.BuildHXR2IconItem(kFamily2 + 1, kFamily2, kFamily2 + 2, kIconX);
    list.BuildPrptyIconItem(kMarks, kMarks + 1, kMarks + 2, kMarks + 3, kMarks + 4, kMarkX);
    // Build takes the row count, the number of background rows and the LBATTR flags. Even rows get
    // icon type 2 and odd rows type 3; the tests see type 2 drawn with the first family and type 3
    // with the second.
    list.ConfigAttribs(backRows, attributes);
    for (int i = 0; i < rows; ++i) {
      int row = list.AddListItem();
      CExtItem item(CString(u"Station"), i % 2 == 0 ? 2 : 3, i % 2);
      list.SetListItem(row, &item);
    }
  }
  // The message goes straight to the list with a client point, with no pointer movement through
  // Qt.
  LRESULT Mouse(UINT message, int x, int y) { return dlg_.m_list.SendMessage(message, 0, MAKELPARAM(x, y)); }
  // The pointer over the list at client point (x, y), as the user moves and
  // clicks it.
  QWidget* Viewport() { return static_cast<QListWidget*>(dlg_.m_list.GetWidget())->viewport(); }
  // The point is given relative to the list widget, so the viewport's offset inside it is
  // subtracted.
  QPoint Over(int x, int y) { return QPoint(x, y) - Viewport()->pos(); }
  void Move(int x, int y) { QTest::mouseMove(Viewport(), Over(x, y)); }
  void Click(int x, int y) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Over(x, y)); }
  // The colour at (x, y) of row `row` in a grab.
  QColor At(int row, int x, int y) {
    CRect rect;
    dlg_.m_list.GetItemRect(row, &rect);
    // The item rect is added directly to grab coordinates, so it is taken in widget coordinates.
    return dlg_.m_list.GetWidget()->grab().toImage().pixelColor(rect.left + x, rect.top + y);
  }

  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
  ListDialog dlg_;
};

TEST_F(ImgListBox, AShortListErasesToItsBackgroundRowsAndALongerOneByDefault) {
  Build(2, 6, 0);
  // WM_ERASEBKGND is sent with a memory DC over a white 200x300 bitmap, so any pixel the erase
  // leaves alone stays white.
  auto erase = [&](QImage* out) {
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, kRowWidth, 300);
    bitmap.image().fill(Qt::white);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    LRESULT answer = dlg_.m_list.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    // The bitmap is deselected before its image is read, so the DC no longer holds it.
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    *out = bitmap.image();
    return answer;
  };
  QImage shot;
  EXPECT_TRUE(erase(&shot));
  // With 2 rows and 6 background rows, the erase paints 6 normal rows (y = 5 to 165) and stops at
  // y = 197.
  for (int row = 0; row < 6; ++row) EXPECT_EQ(shot.pixelColor(5, row * kRowHeight + 5), kNormalBg) << row;
  EXPECT_EQ(shot.pixelColor(5, 6 * kRowHeight + 5), QColor(Qt::white));

  // On screen: 2 rows drawn, then 4 background rows, then the list's base.
  QImage screen = dlg_.m_list.GetWidget()->grab().toImage();
  // At x = 190 only the row background shows, so rows 2 to 5, which have no item, still show the
  // background image.
  for (int row = 2; row < 6; ++row) EXPECT_EQ(screen.pixelColor(kBackX, row * kRowHeight + 5), kNormalBg) << row;
  EXPECT_NE(screen.pixelColor(kBackX, 6 * kRowHeight + 5), kNormalBg);

  // With 7 rows, more than the 6 background rows, the background rows are not painted on erase or
  // below the last row.
  for (int i = 0; i < 5; ++i) dlg_.m_list.AddListItem();
  erase(&shot);
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));  // 7 rows: the list's own erase
  screen = dlg_.m_list.GetWidget()->grab().toImage();
  EXPECT_NE(screen.pixelColor(kBackX, 7 * kRowHeight + 5), kNormalBg);
}

TEST_F(ImgListBox, BackgroundRowsComeFirstThenTheAttributes) {
  Build(2, 8, LBATTR_CLICKSELECT);
  // Only click selection is on, so moving the pointer over row 1 must leave the selection at -1.
  Move(20, kRowHeight + 5);  // no hover selection
  EXPECT_EQ(dlg_.m_list.GetCurSel(), -1);
  Click(20, kRowHeight + 5);
  EXPECT_EQ(dlg_.m_list.GetCurSel(), 1);
  // Selected by a click, left of the mark: the selected look and the fifth mark.
  EXPECT_EQ(At(1, kBackX, 5), kSelectedBg);
  EXPECT_EQ(At(1, kMarkX + 16, 16), kMarkColour[4]);
  EXPECT_EQ(At(1, kIconX + 16, 16), kFamily2Colour[0]);
  // y = 69 falls below the two rows but inside the 8 background rows, and a click there keeps row
  // 1 selected.
  Click(20, 2 * kRowHeight + 5);  // below the rows: nothing
  EXPECT_EQ(dlg_.m_list.GetCurSel(), 1);

  CExtItem out(CString(), 0, 0);
  // Index 2 equals the count and -1 is below zero; both fail. Row 1 is odd, so its icon type is 3.
  EXPECT_FALSE(dlg_.m_list.GetListItem(2, &out));
  EXPECT_FALSE(dlg_.m_list.GetListItem(-1, &out));
  ASSERT_TRUE(dlg_.m_list.GetListItem(1, &out));
  EXPECT_EQ(out.m_nIconType, 3);
  EXPECT_TRUE(dlg_.m_list.DeleteListItem(0));
  EXPECT_EQ(dlg_.m_list.GetCount(), 1);
  // After the delete only one row is left, so index 1 is out of range.
  EXPECT_FALSE(dlg_.m_list.DeleteListItem(1));
}

TEST_F(ImgListBox, HoverSelectsTheRowUnderTheMouseAndBelowTheRowsClearsIt) {
  // Only hover selection is on: moving the pointer selects the row under it and draws it with the
  // hover look and icon.
  Build(2, 6, LBATTR_HOVERSELECT);
  Move(20, kRowHeight + 5);
  EXPECT_EQ(dlg_.m_list.GetCurSel(), 1);
  EXPECT_EQ(At(1, kBackX, 5), kHoverBg);
  EXPECT_EQ(At(1, kIconX + 16, 16), kFamily2Colour[2]);
  EXPECT_EQ(At(1, kMarkX + 16, 16), kMarkColour[3]);  // left of the mark: the fourth
  EXPECT_EQ(At(0, kBackX, 5), kNormalBg);
  EXPECT_EQ(At(0, kIconX + 16, 16), kFamily1Colour[1]);
  Move(kMarkX + 5, kRowHeight + 5);  // right of the mark: the third
  EXPECT_EQ(At(1, kMarkX + 16, 16), kMarkColour[2]);
  Move(20, 2 * kRowHeight + 5);
  EXPECT_EQ(dlg_.m_list.GetCurSel(), -1);
  EXPECT_EQ(At(1, kBackX, 5), kNormalBg);
  // Without click selection a click neither selects nor takes the focus.
  dlg_.GetDlgItem(22)->SetFocus();
  Click(20, kRowHeight + 5);
  EXPECT_FALSE(dlg_.m_list.GetWidget()->hasFocus());
  Move(20, 2 * kRowHeight + 5);
  EXPECT_EQ(dlg_.m_list.GetCurSel(), -1);
}

TEST_F(ImgListBox, TheDownKeyMovesTheSelectionAndTheParentHearsIt) {
  Build(3, 6, LBATTR_CLICKSELECT);
  // The list takes the focus so the key click reaches it.
  dlg_.m_list.SetCurSel(0);
  dlg_.m_list.SetFocus();
  int heard = dlg_.selChanges;
  QTest::keyClick(dlg_.m_list.GetWidget(), Qt::Key_Down);
  EXPECT_EQ(dlg_.m_list.GetCurSel(), 1);
  EXPECT_GT(dlg_.selChanges, heard);  // the list took it and passed it on
  EXPECT_EQ(At(1, kBackX, 5), kHoverBg);   // selected by a key: the hover look
  EXPECT_EQ(At(0, kBackX, 5), kNormalBg);
  // The row text in its column.
  QImage row = dlg_.m_list.GetWidget()->grab().toImage();
  CRect rect;
  dlg_.m_list.GetItemRect(0, &rect);
  // This counts pixels in row 0's text column that differ from the normal background; more than 20
  // means the text was drawn there.
  int ink = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left + kTextX; x < rect.left + kTextX + kTextWidth; ++x) ink += row.pixelColor(x, y) != kNormalBg;
  EXPECT_GT(ink, 20);
  // Column 39, just left of the text, stays background: the text does not spill left and the icon
  // ends at 35.
  for (int y = rect.top; y < rect.bottom; ++y) EXPECT_EQ(row.pixelColor(rect.left + kTextX - 1, y), kNormalBg);
}

// Each row reads back and draws its own item whatever changed the rows
// before: a refill, a deletion by either call, a row added with a text.
TEST_F(ImgListBox, EveryRowChangeKeepsTheRowWithTheItemItDraws) {
  // The list starts with no rows, no background rows and no attributes, so only the item drawing
  // is compared.
  Build(0, 0, 0);
  CTlxPcCmnImgListBox& list = dlg_.m_list;
  auto set = [&](int row, const char16_t* text) {
    CExtItem item{CString(text), 2, 0};
    return list.SetListItem(row, &item);
  };
  // fill resets the list first, so each case starts from a known state whatever the case before it
  // left.
  auto fill = [&](std::vector<const char16_t*> texts) {
    list.ResetContent();
    for (const char16_t* text : texts) ASSERT_TRUE(set(list.AddListItem(), text));
  };
  // The text column of row `row` as drawn.
  auto drawn = [&](int row) {
    CRect rect;
    list.GetItemRect(row, &rect);
    return list.GetWidget()->grab().toImage().copy(rect.left + kTextX, rect.top, kTextWidth, kRowHeight);
  };
  // What each text looks like, drawn by a list filled once.
  const std::vector<const char16_t*> texts = {u"", u"KS-10", u"KS-20", u"RM-3", u"A longer name"};
  std::map<std::u16string, QImage> looks;
  fill(texts);
  for (size_t i = 0; i < texts.size(); ++i) looks[texts[i]] = drawn(static_cast<int>(i));
  ASSERT_NE(looks[u"KS-10"], looks[u""]);
  ASSERT_NE(looks[u"KS-10"], looks[u"KS-20"]);

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<const char16_t*> rows;
  };
  const Case cases[] = {
      {"a refill narrows two rows to one", [&] { fill({u"KS-10", u"KS-20"}); fill({u"KS-20"}); }, {u"KS-20"}},
      {"a refill grows one row to three",
       [&] { fill({u"RM-3"}); fill({u"KS-10", u"A longer name", u"KS-20"}); },
       {u"KS-10", u"A longer name", u"KS-20"}},
      {"a middle row deleted by DeleteString, then the next row set",
       [&] { fill({u"KS-10", u"KS-20", u"RM-3"}); list.DeleteString(1); set(1, u"A longer name"); },
       {u"KS-10", u"A longer name"}},
      {"the first row deleted by DeleteListItem, then the new first row set",
       [&] { fill({u"KS-10", u"KS-20", u"RM-3"}); list.DeleteListItem(0); set(0, u"KS-10"); },
       {u"KS-10", u"RM-3"}},
      {"a row added by its text, then set",
       [&] { fill({u"KS-10"}); list.AddString(CString(u"RM-3")); list.AddString(CString(u"KS-20")); set(1, u""); },
       {u"KS-10", u"", u"KS-20"}},
      {"a reset leaves no rows", [&] { fill({u"KS-10", u"KS-20"}); list.ResetContent(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // After each change the count must match, and each row must read back its expected text and
    // draw the same pixels as that text's reference.
    ASSERT_EQ(list.GetCount(), static_cast<int>(c.rows.size()));
    for (int row = 0; row < list.GetCount(); ++row) {
      // The text is preset to "-", so a read that filled nothing in would fail the comparison.
      CExtItem out(CString(u"-"), 0, 0);
      ASSERT_TRUE(list.GetListItem(row, &out)) << row;
      EXPECT_EQ(out.m_strText, CString(c.rows[row])) << row;
      EXPECT_EQ(drawn(row), looks[c.rows[row]]) << row;
    }
    CExtItem past(CString(u"X"), 2, 0);
    // An index equal to the count is out of range for reading, setting and deleting.
    EXPECT_FALSE(list.GetListItem(list.GetCount(), &past));
    EXPECT_FALSE(list.SetListItem(list.GetCount(), &past));
    EXPECT_FALSE(list.DeleteListItem(list.GetCount()));
  }
}

TEST_F(ImgListBox, WithoutABackgroundTheMouseSelectsNothing) {
  CTlxPcCmnImgListBox& list = dlg_.m_list;
  // Build is never called, so no background images are set; even with both selection attributes,
  // the raw mouse messages over row 0 must select nothing.
  list.ConfigAttribs(6, LBATTR_HOVERSELECT | LBATTR_CLICKSELECT);
  list.AddListItem();
  list.AddListItem();
  Mouse(WM_MOUSEMOVE, 20, 5);
  Mouse(WM_LBUTTONDOWN, 20, 5);
  Mouse(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(list.GetCurSel(), -1);
}

}  // namespace
