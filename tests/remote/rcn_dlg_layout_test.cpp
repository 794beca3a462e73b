// Where the preset remote window puts its controls, apart from the window,
// and what its keys do: the layout of a kind and page from its rows, and the
// key table of the floating windows.
#include <gtest/gtest.h>

#include <map>

#include "mfc/keys.h"
#include "mfc/message_ids.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_dlg_layout.h"
#include "remote/rcn_window_keys.h"

namespace {

using namespace rcn_dlg;

// Every image is 10 wide and as high as its id's last digit plus 10, so a
// place shows which image sized it.
SIZE FakeSize(int id) { return SIZE{10, 10 + id % 10}; }

// Pairs the layout with its places keyed by control id, so a test reads a control's place by id
// rather than by its position in the controls vector.
struct Laid {
  RcnDlgLayout layout;
  std::map<int, RcnControlPlace> byControl;
};

// Fills a dialog state for one kind and page and lays it out with FakeSize. The rows array belongs
// to the caller and state.rows points into it, so the caller can walk the same rows afterwards and
// they stay alive while the layout reads them. The label rows are looked up only because the
// lookup needs a buffer for them. The tab count comes from the kind table, not from the page.
Laid Lay(int kind, int page, bool twoKinds, bool swap, RcnButtonRow (&rows)[kRcnButtonBufferRows]) {
  RcnLabelRow labels[kRcnLabelBufferRows];
  tlxRcnLayoutLookup(kind, rows, labels);
  RcnDlgState state;
  state.kind = kind;
  state.page = page;
  tlxRcnKindTabCount(kind, &state.tabCount);
  state.twoKinds = twoKinds;
  state.swap = swap;
  state.rows = &rows;
  Laid laid{tlxRcnDialogLayout(state, FakeSize), {}};
  // A duplicate control id would overwrite its earlier place here. EveryControlOnceInIdOrder
  // checks the vector itself, so that case would not go unseen.
  for (const RcnControlPlace& place : laid.layout.controls) laid.byControl[place.control] = place;
  return laid;
}

// Returns the visible ids in [first, first + count). map::at throws if an id in the range has no
// place, which fails the test instead of skipping the id.
std::vector<int> Visible(const Laid& laid, int first, int count) {
  std::vector<int> shown;
  for (int id = first; id < first + count; ++id) {
    if (laid.byControl.at(id).visible) shown.push_back(id);
  }
  return shown;
}

// The controls run without a gap from kCloseKey to the last every-page key, and then through the
// page keys. So page-key ids sort after every other control, and a test can pick the page keys
// with control >= kPageKeys.
TEST(RcnDlgLayout, EveryControlOnceInIdOrder) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  const Laid laid = Lay(2, 1, false, false, rows);
  std::vector<int> ids;
  for (const RcnControlPlace& place : laid.layout.controls) ids.push_back(place.control);
  std::vector<int> expected;
  for (int id = kCloseKey; id < kEveryPageKeys + kPageKeyCount; ++id) expected.push_back(id);
  for (int id = kPageKeys; id < kPageKeys + kPageKeyCount; ++id) expected.push_back(id);
  EXPECT_EQ(ids, expected);
}

// The title is 170 wide unless the swap key shows, and then it is 130: both cases with swap set
// give 130. Kind -1 is unknown to the tables but still gets the fixed keys.
TEST(RcnDlgLayout, TheFixedKeysShowAsTheRemoteHasThem) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  struct Case {
    int kind;
    bool twoKinds;
    bool swap;
    int titleWidth;
  } cases[] = {{1, false, false, 170}, {1, true, true, 130}, {30, false, true, 130}, {-1, false, false, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Laid laid = Lay(c.kind, 0, c.twoKinds, c.swap, rows);
    const auto& p = laid.byControl;
    EXPECT_TRUE(p.at(kCloseKey).visible);
    EXPECT_EQ(p.at(kCloseKey).rect.left, 177);
    EXPECT_EQ(p.at(kCloseKey).rect.top, 7);
    // FakeSize(20491) is {10, 10 + 1}, so the close key's bottom is 7 + 11 = 18.
    EXPECT_EQ(p.at(kCloseKey).rect.bottom, 7 + FakeSize(20491).cy) << "sized by its normal image";
    EXPECT_EQ(p.at(kSwapKey).visible, c.swap);
    EXPECT_EQ(p.at(kKindKey).visible, c.twoKinds);
    EXPECT_EQ(p.at(kDubKey).visible, c.twoKinds);
    EXPECT_EQ(p.at(kKindKey).commandId, 21040);
    EXPECT_EQ(p.at(kDubKey).rect.left, 98);
    // Kind 30 alone has no power key; an unknown kind shows it.
    EXPECT_EQ(p.at(kPowerKey).visible, c.kind != 30);
    EXPECT_EQ(p.at(kPowerKey).identifier, kPowerKey);
    EXPECT_EQ(laid.layout.title.left, 8);
    EXPECT_EQ(laid.layout.title.top, 12);
    EXPECT_EQ(laid.layout.title.bottom - laid.layout.title.top, 14);
    EXPECT_EQ(laid.layout.title.right - laid.layout.title.left, c.titleWidth);
  }
}

// With nameKey set, the second place (the swap key's control) shows the name image at (8, 8)
// instead. FakeSize(21382).cy is 12, so its bottom is 20.
TEST(RcnDlgLayout, TheCustomWindowsNameKeyStandsInTheSwapKeysPlace) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  RcnLabelRow labels[kRcnLabelBufferRows];
  tlxRcnLayoutLookup(1, rows, labels);
  RcnDlgState state;
  state.kind = 1;
  state.rows = &rows;
  state.nameKey = true;
  const RcnDlgLayout layout = tlxRcnDialogLayout(state, FakeSize);
  const RcnControlPlace& name = layout.controls[1];
  ASSERT_EQ(name.control, kSwapKey);
  EXPECT_TRUE(name.visible);
  EXPECT_EQ(name.rect.left, 8);
  EXPECT_EQ(name.rect.top, 8);
  EXPECT_EQ(name.rect.bottom, 8 + FakeSize(21382).cy) << "sized by its image";
  EXPECT_EQ(name.normalImage, 21382);
  EXPECT_EQ(name.identifier, -1) << "it sends nothing";
}

// The area a page change repaints starts at y 101 and ends at the kind's footer. For kind 8, which
// has no footer, it ends at 502.
TEST(RcnDlgLayout, APageChangeRepaintsDownToTheFooter) {
  EXPECT_EQ(tlxRcnPageArea(2).top, 101);
  EXPECT_EQ(tlxRcnPageArea(2).bottom, tlxRcnKindFooterY(2));
  EXPECT_EQ(tlxRcnPageArea(8).bottom, 502) << "no footer";
}

// Tabs are spaced by their count: two tabs at x 8 and 108, three at 8, 75 and 140. Kind 1 on page
// 0 shows none. The selected tab uses its selected image for both normal and pressed, with caption
// colour 0xC2C2C2; the others use their own images and 0x737373.
TEST(RcnDlgLayout, TabsStandByTheirCountWithTheSelectedOnesLook) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  struct Case {
    int kind;
    int page;
    std::vector<int> x;  // of the tabs shown
  } cases[] = {{2, 1, {8, 108}}, {2, 2, {8, 108}}, {18, 3, {8, 75, 140}}, {1, 0, {}}, {13, 1, {8, 108}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.page));
    const Laid laid = Lay(c.kind, c.page, false, false, rows);
    ASSERT_EQ(Visible(laid, kTabs, kTabCount).size(), c.x.size());
    for (size_t n = 0; n < c.x.size(); ++n) {
      const RcnControlPlace& tab = laid.byControl.at(kTabs + static_cast<int>(n));
      // Tab rows are numbered from 1 while the tab controls start at kTabs + 0, so tab n's row is
      // n + 1.
      const RcnTabRow* row = tlxRcnFindTab(c.kind, static_cast<int>(n) + 1);
      ASSERT_NE(row, nullptr);
      const bool selected = static_cast<int>(n) + 1 == c.page;
      EXPECT_EQ(tab.rect.left, c.x[n]);
      EXPECT_EQ(tab.rect.top, 77);
      EXPECT_EQ(tab.captionId, row->captionId);
      EXPECT_EQ(tab.normalImage, selected ? row->selectedImage : row->normalImage);
      EXPECT_EQ(tab.pressedImage, selected ? row->selectedImage : row->pressedImage);
      EXPECT_EQ(tab.textColour, selected ? 0xC2C2C2u : 0x737373u);
      EXPECT_EQ(tab.identifier, -1) << "a tab sends nothing";
    }
  }
  // tlxRcnTabX gives 158 for the fourth of four tabs and -1 for the third of two or any tab of
  // none. So its second argument counts from 0 and is out of range at the count.
  EXPECT_EQ(tlxRcnTabX(4, 3), 158);
  EXPECT_EQ(tlxRcnTabX(2, 2), -1);
  EXPECT_EQ(tlxRcnTabX(0, 0), -1);
}

// For the page's own rows and then the every-page rows, each matching row fills the next key of
// its group in table order. Its rect is the row's x and y plus the size of its normal image; for
// example, a row at (20, 30) with image 21495 gets {20, 30, 30, 45}. Every key left over, up to
// kPageKeyCount, must be hidden.
TEST(RcnDlgLayout, ThePageRowsFillTheKeysInRowOrder) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  for (const auto& [kind, page] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {2, 2}, {18, 3}, {8, 2}, {13, 1}}) {
    SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(page));
    const Laid laid = Lay(kind, page, false, false, rows);
    for (const auto& [group, first] : {std::pair{page, kPageKeys}, std::pair{kRcnEveryPage, kEveryPageKeys}}) {
      int control = first;
      for (const RcnButtonRow& row : rows) {
        // A row of kind -1 ends the looked-up rows; nothing after it is read.
        if (row.kind == -1) break;
        if (row.page != group) continue;
        const RcnControlPlace& key = laid.byControl.at(control++);
        EXPECT_TRUE(key.visible);
        EXPECT_EQ(key.identifier, row.control);
        EXPECT_EQ(key.commandId, row.commandId);
        EXPECT_EQ(key.captionId, row.captionId);
        EXPECT_EQ(key.normalImage, row.normalImage);
        EXPECT_EQ(key.pressedImage, row.pressedImage);
        const SIZE size = FakeSize(row.normalImage);
        EXPECT_EQ(key.rect.left, row.x);
        EXPECT_EQ(key.rect.top, row.y);
        EXPECT_EQ(key.rect.right, row.x + size.cx);
        EXPECT_EQ(key.rect.bottom, row.y + size.cy);
      }
      for (; control < first + kPageKeyCount; ++control) EXPECT_FALSE(laid.byControl.at(control).visible);
    }
  }
  // Kind 18's function row: two keys, the rest hidden.
  const Laid laid = Lay(18, 1, false, false, rows);
  EXPECT_EQ(Visible(laid, kFunctionKeys, kFunctionKeyCount), (std::vector<int>{21485, 21486}));
  EXPECT_EQ(laid.byControl.at(21486).rect.left, 53);
  EXPECT_EQ(laid.byControl.at(21486).captionId, 21155);
  EXPECT_EQ(laid.byControl.at(21486).commandId, 20985);
}

// Escape, F6, Ctrl+R and Alt+F4 close the window. Alt+F4 arrives as WM_SYSKEYDOWN without the
// control flag. The same keys with the control state flipped are swallowed, as is any other
// key-down except Apps (context menu) and Tab. Key-ups, characters and other system keys are not
// keys for the window.
TEST(RcnWindowKeys, WhatEachKeyDoes) {
  // Virtual-key codes for F1 onward are consecutive, so F4 and F6 are offsets from VK_F1.
  constexpr UINT kF4 = VK_F1 + 3;
  constexpr UINT kF6 = VK_F1 + 5;
  struct Case {
    UINT message;
    UINT key;
    bool control;
    RcnWindowKey does;
  } cases[] = {
      {WM_KEYDOWN, VK_ESCAPE, false, RcnWindowKey::kClose},
      {WM_KEYDOWN, kF6, false, RcnWindowKey::kClose},
      {WM_KEYDOWN, 'R', true, RcnWindowKey::kClose},
      {WM_SYSKEYDOWN, kF4, false, RcnWindowKey::kClose},
      {WM_KEYDOWN, VK_ESCAPE, true, RcnWindowKey::kSwallow},
      {WM_KEYDOWN, kF6, true, RcnWindowKey::kSwallow},
      {WM_KEYDOWN, 'R', false, RcnWindowKey::kSwallow},
      {WM_KEYDOWN, kF4, false, RcnWindowKey::kSwallow},
      {WM_KEYDOWN, VK_APPS, false, RcnWindowKey::kContextMenu},
      {WM_KEYDOWN, VK_TAB, false, RcnWindowKey::kTab},
      {WM_KEYDOWN, VK_RETURN, false, RcnWindowKey::kSwallow},
      {WM_KEYDOWN, 'A', false, RcnWindowKey::kSwallow},
      {WM_SYSKEYDOWN, 'X', false, RcnWindowKey::kNotAKey},
      {WM_KEYUP, VK_ESCAPE, false, RcnWindowKey::kNotAKey},
      {WM_CHAR, 'r', true, RcnWindowKey::kNotAKey},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tlxRcnWindowKey(c.message, c.key, c.control), c.does) << c.message << " " << c.key << " " << c.control;
  }
}

}  // namespace
