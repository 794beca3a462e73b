/*
 * Builds the full control list of the remote windows' template from an RcnDlgState, in control id
 * order. The fixed keys come first (close, then swap or name key, kind, dub), then four function
 * keys from the top-button table, power, four tabs, and twenty every-page and twenty page keys
 * from the kind's buffered rows. Slots with nothing to show are still pushed hidden, so every id
 * keeps its place. tlxRcnKeyCommand maps a reported identifier back to its command string id
 * through the same fixed keys and tables.
 */
#include "remote/rcn_dlg_layout.h"

#include "remote/data/rcn_code_modes.h"
#include "remote/data/rcn_kind_table.h"

namespace {

using namespace rcn_dlg;

// The fixed keys: where they stand, their images and what they send.
struct FixedKey {
  int control;
  int x;
  int y;
  int normal;
  int pressed;
  // -1 when the key sends nothing, which also leaves its identifier at -1.
  int command;
};
constexpr FixedKey kClose = {kCloseKey, 177, 7, 20491, 20492, -1};
constexpr FixedKey kSwap = {kSwapKey, 138, 7, 20499, 20500, -1};
// Shares the swap key's control id, and uses one image for both states, so pressing shows no
// change.
constexpr FixedKey kName = {kSwapKey, 8, 8, 21382, 21382, -1};
constexpr FixedKey kKind = {kKindKey, 8, 43, 20497, 20498, 21040};
constexpr FixedKey kDub = {kDubKey, 98, 43, 20514, 20515, 20990};
constexpr FixedKey kPower = {kPowerKey, 162, 43, 20507, 20508, kRcnPowerCommandId};

constexpr int kTabY = 77;
// The keys' area of the face, from the top of the first page's keys (below
// the tabs) to the bottom of the area.
constexpr RECT kPageArea = {8, 101, 200, 502};
// 170 wide and 14 high, giving (8, 12)-(178, 26).
constexpr RECT kTitle = {8, 12, 8 + 170, 12 + 14};
// The swap key takes the title's right end.
constexpr int kTitleWidthBesideSwap = 130;

// An image that does not load gives (0, 0), so the rect is empty at (x, y).
RECT At(int x, int y, SIZE size) { return RECT{x, y, x + size.cx, y + size.cy}; }

RcnControlPlace Fixed(const FixedKey& key, bool visible, const RcnImageSize& imageSize) {
  RcnControlPlace place;
  place.control = key.control;
  place.visible = visible;
  place.rect = At(key.x, key.y, imageSize(key.normal));
  place.normalImage = key.normal;
  place.pressedImage = key.pressed;
  place.commandId = key.command;
  // The identifier is the control id, which tlxRcnKeyCommand recognises for the kind, dub and
  // power keys.
  place.identifier = key.command == -1 ? -1 : key.control;
  return place;
}

// The buffered rows of `page`, in row order, into the twenty keys from
// `first`.
void PageKeys(const RcnDlgState& state, int page, int first, const RcnImageSize& imageSize,
              std::vector<RcnControlPlace>& out) {
  int used = 0;
  if (state.rows != nullptr) {
    for (const RcnButtonRow& row : *state.rows) {
      // A row of kind -1 ends the buffer, and no more than twenty keys are placed. Rows of other
      // pages are skipped without using a slot.
      if (row.kind == -1 || used == kPageKeyCount) break;
      if (row.page != page) continue;
      RcnControlPlace place;
      place.control = first + used++;
      place.visible = true;
      place.rect = At(row.x, row.y, imageSize(row.normalImage));
      place.normalImage = row.normalImage;
      place.pressedImage = row.pressedImage;
      place.captionId = row.captionId;
      place.commandId = row.commandId;
      place.identifier = row.control;
      out.push_back(place);
    }
  }
  // The remaining slots are hidden places with only their id: a page of 3 rows gives 3 visible
  // keys and 17 hidden ones.
  for (; used < kPageKeyCount; ++used) out.push_back(RcnControlPlace{.control = first + used});
}

}  // namespace

int tlxRcnKeyCommand(int kind, int page, const RcnButtonRow (*rows)[kRcnButtonBufferRows], int identifier) {
  if (identifier == kKindKey) return kKind.command;
  if (identifier == kDubKey) return kDub.command;
  if (identifier == kPowerKey) return kPower.command;
  if (identifier >= kFunctionKeys && identifier < kFunctionKeys + kFunctionKeyCount) {
    return tlxRcnTopButtonCommand(kind, identifier);
  }
  // The fixed and function keys resolve without rows, and only the page keys need them.
  if (rows == nullptr) return -1;
  if (identifier >= kEveryPageKeys && identifier < kEveryPageKeys + kPageKeyCount) {
    return tlxRcnPageButtonCommand(*rows, kRcnEveryPage, identifier);
  }
  if (identifier >= kPageKeys && identifier < kPageKeys + kPageKeyCount) {
    return tlxRcnPageButtonCommand(*rows, page, identifier);
  }
  return -1;
}

RECT tlxRcnPageArea(int kind) {
  RECT area = kPageArea;
  const int footer = tlxRcnKindFooterY(kind);
  // Without a footer (-1) the bottom stays at 502.
  if (footer != -1) area.bottom = footer;
  return area;
}

int tlxRcnTabX(int count, int n) {
  static constexpr int kX2[] = {8, 108};
  static constexpr int kX3[] = {8, 75, 140};
  static constexpr int kX4[] = {8, 58, 108, 158};
  // An n outside 0 to count - 1, or a count other than 2, 3 or 4, gives -1. For example, count 3
  // with n 2 gives 140.
  if (n < 0 || n >= count) return -1;
  switch (count) {
    case 2:
      return kX2[n];
    case 3:
      return kX3[n];
    case 4:
      return kX4[n];
    default:
      return -1;
  }
}

RcnDlgLayout tlxRcnDialogLayout(const RcnDlgState& state, const RcnImageSize& imageSize) {
  RcnDlgLayout layout;
  std::vector<RcnControlPlace>& out = layout.controls;
  out.push_back(Fixed(kClose, true, imageSize));
  // The name key is always visible, while the swap key shows only when the input has both remotes.
  out.push_back(state.nameKey ? Fixed(kName, true, imageSize) : Fixed(kSwap, state.swap, imageSize));
  out.push_back(Fixed(kKind, state.twoKinds, imageSize));
  out.push_back(Fixed(kDub, state.twoKinds, imageSize));

  int used = 0;
  // The table ends at kind -1. The first four rows of the shown kind fill the function keys, in
  // table order.
  for (const RcnTopButtonRow* row = kRcnTopButtonTable; row->kind != -1 && used < kFunctionKeyCount; ++row) {
    if (row->kind != state.kind) continue;
    RcnControlPlace place;
    place.control = kFunctionKeys + used++;
    place.visible = true;
    place.rect = At(row->x, row->y, imageSize(row->normalImage));
    place.normalImage = row->normalImage;
    place.pressedImage = row->pressedImage;
    place.captionId = row->captionId;
    place.commandId = row->commandId;
    place.identifier = row->control;
    out.push_back(place);
  }
  for (; used < kFunctionKeyCount; ++used) out.push_back(RcnControlPlace{.control = kFunctionKeys + used});

  // Pushed even when hidden, to keep the id order.
  out.push_back(Fixed(kPower, tlxRcnKindPowerFlag(state.kind) == 1, imageSize));

  for (int n = 0; n < kTabCount; ++n) {
    RcnControlPlace place;
    place.control = kTabs + n;
    // A tab shows only when it has an x for the tab count and the kind has a tab row numbered n +
    // 1.
    const RcnTabRow* row = tlxRcnTabX(state.tabCount, n) == -1 ? nullptr : tlxRcnFindTab(state.kind, n + 1);
    if (row != nullptr) {
      // The selected tab uses its selected image for both states, so pressing it changes nothing
      // visible.
      const bool selected = n + 1 == state.page;
      place.visible = true;
      place.normalImage = selected ? row->selectedImage : row->normalImage;
      place.pressedImage = selected ? row->selectedImage : row->pressedImage;
      place.rect = At(tlxRcnTabX(state.tabCount, n), kTabY, imageSize(place.normalImage));
      place.captionId = row->captionId;
      place.textColour = selected ? kRcnSelectedTabColour : kRcnTabColour;
    }
    out.push_back(place);
  }

  PageKeys(state, kRcnEveryPage, kEveryPageKeys, imageSize, out);
  PageKeys(state, state.page, kPageKeys, imageSize, out);

  layout.title = kTitle;
  // With the swap key shown, the title ends at 8 + 130 = 138, the swap key's x.
  if (state.swap) layout.title.right = layout.title.left + kTitleWidthBesideSwap;
  return layout;
}
