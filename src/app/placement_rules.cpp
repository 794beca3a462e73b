#include "app/placement_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool bOverlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A rectangle's sides as a saved text gives them may lie further apart than
// a coordinate reaches, so sizes and moves are worked out in 64 bits.
int64_t nSpan(LONG from, LONG to) { return int64_t{to} - from; }

bool bFits(int64_t value) {
  return value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max();
}

// Moves `rect` onto `screen` by the least distance, keeping its size; the
// top-left corner stays on the screen when the rectangle is larger. Nothing
// when the moved rectangle would end beyond the coordinates.
std::optional<RECT> MovedOnto(const RECT& rect, const RECT& screen) {
  const int64_t width = nSpan(rect.left, rect.right);
  const int64_t height = nSpan(rect.top, rect.bottom);
  const int64_t left = std::max<int64_t>(screen.left, std::min<int64_t>(rect.left, screen.right - width));
  const int64_t top = std::max<int64_t>(screen.top, std::min<int64_t>(rect.top, screen.bottom - height));
  if (!bFits(left + width) || !bFits(top + height)) return std::nullopt;
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
              static_cast<LONG>(top + height)};
}

bool bMinimised(UINT showCommand) { return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE; }

}  // namespace

STLXAPP_PLACEMENT_RESTORE PlanPlacementRestore(const WINDOWPLACEMENT& saved, const std::vector<RECT>& screens) {
  STLXAPP_PLACEMENT_RESTORE plan;
  const RECT& normal = saved.rcNormalPosition;
  const int64_t width = nSpan(normal.left, normal.right);
  const int64_t height = nSpan(normal.top, normal.bottom);
  if (saved.length == 0 || width <= 0 || height <= 0 || !bFits(width) || !bFits(height)) return plan;
  plan.placement = saved;
  const bool visible =
      std::any_of(screens.begin(), screens.end(), [&](const RECT& screen) { return bOverlaps(normal, screen); });
  if (!visible && !screens.empty()) {
    const std::optional<RECT> moved = MovedOnto(normal, screens.front());
    if (!moved) return STLXAPP_PLACEMENT_RESTORE{};
    plan.placement.rcNormalPosition = *moved;
  }
  plan.how = ePlacementRestore::kAsSaved;
  const bool maximized = (saved.flags & WPF_RESTORETOMAXIMIZED) != 0;
  if (maximized && !(saved.showCmd == SW_SHOWNORMAL && saved.flags == WPF_RESTORETOMAXIMIZED)) {
    plan.placement.flags = 0;
    plan.placement.showCmd = 0;
    plan.how = ePlacementRestore::kThenMaximize;
  }
  return plan;
}

WINDOWPLACEMENT PlacementToSave(const WINDOWPLACEMENT& current, BOOL zoomed) {
  WINDOWPLACEMENT saved = current;
  if (bMinimised(saved.showCmd)) saved.showCmd = SW_SHOWNORMAL;
  if (zoomed) saved.flags |= WPF_RESTORETOMAXIMIZED;
  return saved;
}
