/*
 * Decides start-up outcomes and places the connect dialog from plain numbers, with no window
 * involved.
 */
#include "wizard/wizard_interface_rules.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kRowHeight = 32;
constexpr int kMaxRows = 10;
constexpr int kTopBand = 70;
constexpr int kDialogWidth = 289;
constexpr int kButtonBand = 36;  // the separator and the wizard button under the list

}  // namespace

EWzdStartUp TlxPcWzdDecideStartUp(const SWzdStartUpFacts& facts) {
  const auto startUpTest = [&facts] {
    return facts.leftControlDown() || facts.rightControlDown() || facts.autoConnect();
  };
  // Example: file set, history 2, test failing: the test is asked a second time for the connect
  // case, then kShowDialog follows.
  if (facts.bFileNameSet && startUpTest()) return EWzdStartUp::kPlayFile;
  if (facts.nHistorySize > 0 && startUpTest()) return EWzdStartUp::kConnect;
  return facts.nHistorySize > 0 ? EWzdStartUp::kShowDialog : EWzdStartUp::kShowDialogAndWizard;
}

int TlxPcWzdConnectListHeight(int anchorTop, int rows) {
  const int list = rows <= 0 ? 0 : rows <= kMaxRows ? kRowHeight * rows : kRowHeight * kMaxRows;
  // Example: anchorTop 400, 3 rows: room is 330 less 330 % 32, which is 320, so the list keeps 96;
  // with 12 rows it is cut to 320.
  const uint32_t above = static_cast<uint32_t>(anchorTop) - static_cast<uint32_t>(kTopBand);
  const uint32_t room = above - above % static_cast<uint32_t>(kRowHeight);
  return static_cast<uint32_t>(list) >= room ? static_cast<int>(room) : list;
}

RECT TlxPcWzdPlaceConnectDialog(int anchorTop, const RECT& anchor, int rows, const RECT& screen) {
  const int height = TlxPcWzdConnectListHeight(anchorTop, rows) + kButtonBand;
  // Into [low, high - size], the low edge winning where there is no room.
  const auto inside = [](int at, int size, int low, int high) { return std::max(low, std::min(at, high - size)); };
  const int left = inside(anchor.left - 1, kDialogWidth, screen.left, screen.right);
  // Example: anchor top 700, 3 rows: height 132, top 568; near the screen's top, the top is raised
  // to screen.top.
  const int top = inside(anchor.top - height, height, screen.top, screen.bottom);
  return RECT{left, top, left + kDialogWidth, top + height};
}
