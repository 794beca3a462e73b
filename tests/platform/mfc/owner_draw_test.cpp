/*
 * Checks how owner-drawn list boxes, reflected notifications, kept mouse presses and a progress
 * bar's painting behave on the Qt-backed MFC layer. Each list test creates a ListParent pop-up and
 * one list inside it. Fill then gives every item a colour from kItemColours as its data, and the
 * test shows the parent and grabs the list's widget into an image. Centre reads the pixel at an
 * item's centre, so painting is checked by colour: whoever filled the item rectangle, the parent
 * through PaintItem or the list itself, shows in the image. ListParent copies every measure, draw
 * and key request, so tests compare what was sent with what was expected.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "support/gui_app.h"

namespace {

// Control id given to the lists and to the ON_CONTROL entry of ListParent's map; a list with any
// other id, such as the plain one at kListId + 1, never reaches OnSelChange.
constexpr int kListId = 40;
// Fill for the selected item in PaintItem and the erase colour of ErasingList; the progress test
// compares its mark with the same three components written as a QColor.
constexpr COLORREF kChosen = RGB(0xC0, 0x30, 0x30);
// Colour SwatchList paints every item with, so its items can be told apart from those the parent
// painted.
constexpr COLORREF kOwn = RGB(0x00, 0x97, 0xB0);
// One colour per item, stored by Fill as item data; the first test indexes it by itemID, so it
// needs an entry for each of the three items Fill adds.
const COLORREF kItemColours[] = {RGB(0x10, 0x80, 0x20), RGB(0x20, 0x20, 0xA0), RGB(0xA0, 0xA0, 0x10)};

// Fills an owner-drawn item: the chosen colour when selected, else the colour
// kept as the item's data.
void PaintItem(const DRAWITEMSTRUCT* dis) {
  // Fills the whole item rectangle, so any pixel inside it, such as its centre, shows the colour;
  // itemData is read as a COLORREF because Fill stored one there.
  CDC::FromHandle(dis->hDC)
      ->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? kChosen : static_cast<COLORREF>(dis->itemData));
}

// The parent of owner-drawn lists: it measures and paints their items and
// answers their keys, recording each request.
class ListParent : public CWnd {
 public:
  ListParent() {
    mfc_test::EnsureApp();
    // A hidden pop-up of 260 by 160 with no parent; lists become its children and it is shown only
    // after they are filled.
    CreateEx(0, nullptr, u"lists", WS_POPUP, 0, 0, 260, 160, nullptr, 0);
  }
  // Copies taken before the height is answered, so each entry shows what was asked rather than
  // what was replied.
  std::vector<MEASUREITEMSTRUCT> measured;
  // Every draw request in arrival order; repaints add more entries, so the test checks each entry
  // rather than a count.
  std::vector<DRAWITEMSTRUCT> drawn;
  // Pairs of virtual key and caret index, one per WM_VKEYTOITEM.
  std::vector<std::pair<UINT, UINT>> keys;
  // Returned from OnVKeyToItem: -1 lets the list act on the key itself, -2 means handled with
  // nothing more to do, and a non-negative value selects that item.
  int keyAnswer = -1;
  int selChanges = 0;

 protected:
  // Every item of a fixed-height list gets 23 pixels; the first test expects this to be asked
  // exactly once.
  void OnMeasureItem(int, MEASUREITEMSTRUCT* mis) override {
    measured.push_back(*mis);
    mis->itemHeight = 23;
  }
  void OnDrawItem(int, DRAWITEMSTRUCT* dis) override {
    drawn.push_back(*dis);
    PaintItem(dis);
  }
  int OnVKeyToItem(UINT key, CListBox*, UINT index) override {
    keys.emplace_back(key, index);
    return keyAnswer;
  }
  void OnSelChange() { ++selChanges; }
  DECLARE_MESSAGE_MAP()
};

// Maps measure, draw and key messages from any owner-drawn child, but LBN_SELCHANGE only from the
// child with id kListId.
BEGIN_MESSAGE_MAP(ListParent, CWnd)
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_VKEYTOITEM()
  ON_CONTROL(LBN_SELCHANGE, kListId, OnSelChange)
END_MESSAGE_MAP()

// A list of a common library: it measures and paints its items itself.
class SwatchList : public CListBox {
 public:
  // Counts MeasureItem calls; the answer of 17, unlike the parent's 23, lets the item height show
  // who measured.
  int measured = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    mis->itemHeight = 17;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override { CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, kOwn); }
};

// A list that hears its own selection changes first and lets the parent hear
// them too only when it answers FALSE.
class ReflectingList : public CListBox {
 public:
  // When TRUE the handler returns FALSE, so the notification also goes on to the parent.
  BOOL passOn = FALSE;
  int heard = 0;

 protected:
  // With ON_CONTROL_REFLECT_EX a TRUE result ends the notification at the list, while FALSE lets
  // the parent's own handler run as well.
  BOOL OnReflectedSelChange() {
    ++heard;
    return !passOn;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingList, CListBox)
  ON_CONTROL_REFLECT_EX(LBN_SELCHANGE, OnReflectedSelChange)
END_MESSAGE_MAP()

// A list that erases below its items in its own colour.
class ErasingList : public SwatchList {
 protected:
  // Fills the whole client area, not just the part below the items; item painting then covers the
  // items, leaving kChosen only below the last one. Returning TRUE reports the background as
  // erased.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kChosen);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ErasingList, SwatchList)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A list that keeps the presses on its items (no default processing).
class KeepingList : public CListBox {
 public:
  // Points of each press, in the list's client coordinates.
  std::vector<CPoint> pressed;
  bool keep = true;

 protected:
  // The press is always recorded; only when keep is false does the base handler run, which selects
  // the item and takes the focus.
  void OnLButtonDown(UINT flags, CPoint point) override {
    pressed.push_back(point);
    if (!keep) CListBox::OnLButtonDown(flags, point);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeepingList, CListBox)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void Fill(CListBox& list) {
  // SetItemData by i assumes the list starts empty, so the item added on pass i sits at index i.
  for (int i = 0; i < 3; ++i) {
    list.AddString(CString(u"item"));
    list.SetItemData(i, kItemColours[i]);
  }
}

// Uses the centre of the rectangle GetItemRect gives for the item and reads that pixel of the
// grabbed image.
QColor Centre(CListBox& list, int index, const QImage& shot) {
  CRect item;
  list.GetItemRect(index, &item);
  return shot.pixelColor(item.CenterPoint().x, item.CenterPoint().y);
}

TEST(OwnerDrawnLists, TheParentMeasuresOnceAndPaintsEachItemWithItsState) {
  ListParent parent;
  CListBox list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(10, 10, 110, 150),
                          &parent, kListId));
  Fill(list);
  parent.ShowWindow(SW_SHOW);
  // Selected before the grab, so item 2 is drawn with ODS_SELECTED.
  list.SetCurSel(2);
  // Grabbing paints the widget, so every draw request made by then is already in parent.drawn.
  QImage shot = list.GetWidget()->grab().toImage();

  // A fixed-height list is measured once for all its items, not once per item.
  ASSERT_EQ(parent.measured.size(), 1u);
  EXPECT_EQ(parent.measured[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(parent.measured[0].CtlID, static_cast<UINT>(kListId));
  CRect first;
  CRect second;
  list.GetItemRect(0, &first);
  list.GetItemRect(1, &second);
  EXPECT_EQ(first.Height(), 23);
  // Items follow one another without a gap.
  EXPECT_EQ(second.top, first.bottom);
  EXPECT_EQ(Centre(list, 0, shot), ToQColor(kItemColours[0]));
  EXPECT_EQ(Centre(list, 1, shot), ToQColor(kItemColours[1]));
  EXPECT_EQ(Centre(list, 2, shot), ToQColor(kChosen));
  ASSERT_FALSE(parent.drawn.empty());
  for (const DRAWITEMSTRUCT& dis : parent.drawn) {
    EXPECT_EQ(dis.CtlType, ODT_LISTBOX);
    EXPECT_EQ(dis.hwndItem, list.m_hWnd);
    // itemID indexes kItemColours, so each draw must carry the data Fill stored for that item.
    EXPECT_EQ(dis.itemData, kItemColours[dis.itemID]);
    EXPECT_EQ((dis.itemState & ODS_SELECTED) != 0, dis.itemID == 2u);
  }

  // Heights of 0 and 256 are refused; 30 is accepted and, the list being fixed-height, applies to
  // every item.
  EXPECT_EQ(list.SetItemHeight(0, 0), LB_ERR);
  EXPECT_EQ(list.SetItemHeight(0, 256), LB_ERR);
  EXPECT_EQ(list.SetItemHeight(0, 30), 0);
  list.GetItemRect(2, &second);
  // With 30-pixel items, item 2 starts 2 × 30 = 60 below item 0's top and ends at 90.
  EXPECT_EQ(second, CRect(first.left, first.top + 60, first.right, first.top + 90));
  // Changing the height does not ask the parent to measure again.
  EXPECT_EQ(parent.measured.size(), 1u);
}

TEST(OwnerDrawnLists, AListOfACommonLibraryMeasuresAndPaintsItself) {
  ListParent parent;
  SwatchList list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(10, 10, 110, 150),
                          &parent, kListId));
  Fill(list);
  parent.ShowWindow(SW_SHOW);
  QImage shot = list.GetWidget()->grab().toImage();
  // The list measured itself once, and ListParent's vectors stay empty because the list answered
  // its own measure and draw.
  EXPECT_EQ(list.measured, 1);
  CRect item;
  list.GetItemRect(1, &item);
  EXPECT_EQ(item.Height(), 17);
  EXPECT_EQ(Centre(list, 1, shot), ToQColor(kOwn));
  EXPECT_TRUE(parent.measured.empty());
  EXPECT_TRUE(parent.drawn.empty());
}

TEST(OwnerDrawnLists, TheAreaBelowTheItemsIsErasedThroughTheListsProcedure) {
  ListParent parent;
  ErasingList list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(10, 10, 110, 150),
                          &parent, kListId));
  Fill(list);
  parent.ShowWindow(SW_SHOW);
  QImage shot = list.GetWidget()->grab().toImage();
  // The items are still painted by SwatchList over the erased background.
  EXPECT_EQ(Centre(list, 2, shot), ToQColor(kOwn));
  CRect last;
  list.GetItemRect(2, &last);
  // Three items of 17 end at 51 in a list 140 high, so ten pixels below the last item is still
  // inside the list and shows the erase colour.
  EXPECT_EQ(shot.pixelColor(last.CenterPoint().x, last.bottom + 10), ToQColor(kChosen));
}

TEST(OwnerDrawnLists, KeysOfAListThatWantsThemGoToVKeyToItemFirst) {
  ListParent parent;
  CListBox list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT,
                          CRect(10, 10, 110, 150), &parent, kListId));
  Fill(list);
  parent.ShowWindow(SW_SHOW);
  list.SetCurSel(0);
  QWidget* w = list.GetWidget();

  parent.keyAnswer = 2;  // selects that item, as the user would
  QTest::keyClick(w, Qt::Key_End);
  // The key arrives with caret index 0, set by SetCurSel(0).
  EXPECT_EQ(parent.keys, (std::vector<std::pair<UINT, UINT>>{{VK_END, 0}}));
  EXPECT_EQ(list.GetCurSel(), 2);
  // Selecting through the answer sends one LBN_SELCHANGE.
  EXPECT_EQ(parent.selChanges, 1);

  parent.keyAnswer = -2;  // handled: the list does nothing
  QTest::keyClick(w, Qt::Key_Up);
  // With -2 the Up key leaves the selection at 2.
  EXPECT_EQ(list.GetCurSel(), 2);

  parent.keyAnswer = -1;  // the list's own action
  QTest::keyClick(w, Qt::Key_Up);
  // With -1 the list moves from 2 to 1; the recorded index is the caret before the move, 2.
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(parent.keys.back(), (std::pair<UINT, UINT>{VK_UP, 2}));

  // Without LBS_WANTKEYBOARDINPUT nobody is asked.
  CListBox plain;
  // Neither owner-drawn nor asking for keys; its id kListId + 1 also keeps its selection changes
  // out of selChanges.
  ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(120, 10, 250, 150), &parent, kListId + 1));
  Fill(plain);
  size_t asked = parent.keys.size();
  QTest::keyClick(plain.GetWidget(), Qt::Key_Down);
  EXPECT_EQ(parent.keys.size(), asked);
}

TEST(OwnerDrawnLists, AReflectedNotificationReachesTheParentOnlyWhenTheListLetsItGo) {
  ListParent parent;
  ReflectingList list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 150), &parent, kListId));
  Fill(list);
  parent.ShowWindow(SW_SHOW);
  QWidget* w = list.GetWidget();
  list.SetCurSel(0);
  list.SetFocus();

  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.heard, 1);
  // passOn was FALSE, so the handler returned TRUE and the parent never heard it.
  EXPECT_EQ(parent.selChanges, 0);

  list.passOn = TRUE;
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(list.heard, 2);
  // Now the handler returns FALSE and the parent's handler runs too.
  EXPECT_EQ(parent.selChanges, 1);
}

TEST(OwnerDrawnLists, APressOnTheItemsReachesTheListsProcedureFirst) {
  ListParent parent;
  KeepingList list;
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(10, 10, 110, 150),
                          &parent, kListId));
  Fill(list);
  CEdit other;
  // An edit that holds the focus first, so the test can see whether a press moves it to the list.
  ASSERT_TRUE(other.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(120, 10, 200, 30), &parent, 50));
  parent.ShowWindow(SW_SHOW);
  parent.GetWidget()->activateWindow();
  // hasFocus is checked later, which depends on the parent being the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
  other.SetFocus();
  // Clicks go to the list widget's viewport, so the viewport's offset is taken off the client
  // point.
  auto* qlist = static_cast<QListWidget*>(list.GetWidget());
  CRect item;
  list.GetItemRect(1, &item);
  QPoint centre(item.CenterPoint().x, item.CenterPoint().y);

  // Kept: neither selected nor focused.
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, centre - qlist->viewport()->pos());
  ASSERT_EQ(list.pressed.size(), 1u);
  EXPECT_EQ(list.pressed[0], item.CenterPoint());  // in the list's client coordinates
  // LB_ERR: nothing was selected because the base handler did not run.
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_FALSE(qlist->hasFocus());

  // Left to the default: the list selects and takes the focus.
  list.keep = false;
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, centre - qlist->viewport()->pos());
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_TRUE(qlist->hasFocus());
  // The default selection sends exactly one LBN_SELCHANGE to the parent.
  EXPECT_EQ(parent.selChanges, 1);
}

}  // namespace

// A progress bar whose painting handler leaves the default painting first and
// then marks its top-left corner.
class MarkedProgress : public CProgressCtrl {
 protected:
  // The base painting runs first; a separate client DC then draws a 4 by 4 square at the client
  // origin on top of it.
  void OnPaint() override {
    CProgressCtrl::OnPaint();
    CClientDC dc(this);
    dc.FillSolidRect(0, 0, 4, 4, kChosen);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MarkedProgress, CProgressCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(OwnerDraw, ARangeControlsDefaultPaintingIsItsOwnLookUnderWhatItsHandlerDraws) {
  ListParent parent;
  CProgressCtrl plain;
  MarkedProgress marked;
  ASSERT_TRUE(plain.Create(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 1));
  ASSERT_TRUE(marked.Create(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), &parent, 2));
  // Both bars get range 0 to 40 and position 10, which is 10 / 40, a quarter.
  for (CProgressCtrl* bar : {&plain, static_cast<CProgressCtrl*>(&marked)}) {
    bar->SetRange(0, 40);
    bar->SetPos(10);
    int lower = -1, upper = -1;
    bar->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 40);
  }
  parent.ShowWindow(SW_SHOW);
  const QImage own = plain.GetWidget()->grab().toImage();
  QImage shown = marked.GetWidget()->grab().toImage();
  // Pixel (1, 1) lies inside the 4 by 4 mark.
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(0xC0, 0x30, 0x30));
  // Outside the mark the bar looks as the plain one does.
  for (int y = 0; y < 4; ++y) {
    // Copying the plain bar's pixels into the mark's square makes the images equal only if every
    // other pixel already matches.
    for (int x = 0; x < 4; ++x) shown.setPixelColor(x, y, own.pixelColor(x, y));
  }
  EXPECT_EQ(shown, own);
  // On a 100-pixel bar the fill reaches about x = 25, so x = 5 is in the filled part and x = 95 in
  // the empty one.
  EXPECT_NE(own.pixelColor(5, 10), own.pixelColor(95, 10));  // a quarter filled: the look is not blank
}
