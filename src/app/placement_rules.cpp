#include "app/placement_rules.h"

#include <algorithm>

namespace {

bool bOverlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Moves `rect` onto `screen` by the least distance, keeping its size; the
// top-left corner stays on the screen when the rectangle is larger.
RECT MovedOnto(const RECT& rect, const RECT& screen) {
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  const LONG left = std::max(screen.left, std::min(rect.left, screen.right - width));
  const LONG top = std::max(screen.top, std::min(rect.top, screen.bottom - height));
  return RECT{left, top, left + width, top + height};
}

bool bMinimised(UINT showCommand) { return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE; }

}  // namespace

STLXAPP_PLACEMENT_RESTORE PlanPlacementRestore(const WINDOWPLACEMENT& saved, const std::vector<RECT>& screens) {
  STLXAPP_PLACEMENT_RESTORE plan;
  const RECT& normal = saved.rcNormalPosition;
  if (saved.length == 0 || normal.right - normal.left <= 0 || normal.bottom - normal.top <= 0) return plan;
  plan.placement = saved;
  const bool visible =
      std::any_of(screens.begin(), screens.end(), [&](const RECT& screen) { return bOverlaps(normal, screen); });
  if (!visible && !screens.empty()) plan.placement.rcNormalPosition = MovedOnto(normal, screens.front());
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
