#include "app/placement_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

// The area `rect` shares with `screen`, 0 when they do not meet.
int64_t nOverlap(const RECT& rect, const RECT& screen) {
  if (!bOverlaps(rect, screen)) return 0;
  return (int64_t{std::min(rect.right, screen.right)} - std::max(rect.left, screen.left)) *
         (int64_t{std::min(rect.bottom, screen.bottom)} - std::max(rect.top, screen.top));
}

// `rect` made wholly visible on `screen`: where it is wider or higher than
// the screen it shrinks to it, keeping its proportions (the side that
// overshoots most takes the screen's length, the other follows, at least one
// pixel); then it moves by the least distance onto the screen.
RECT FittedOnto(const RECT& rect, const RECT& screen) {
  int64_t width = nSpan(rect.left, rect.right);
  int64_t height = nSpan(rect.top, rect.bottom);
  const int64_t screenWidth = nSpan(screen.left, screen.right);
  const int64_t screenHeight = nSpan(screen.top, screen.bottom);
  if (width > screenWidth || height > screenHeight) {
    if (width * screenHeight >= height * screenWidth) {
      height = std::max<int64_t>(1, height * screenWidth / width);
      width = screenWidth;
    } else {
      width = std::max<int64_t>(1, width * screenHeight / height);
      height = screenHeight;
    }
  }
  const int64_t left = std::max<int64_t>(screen.left, std::min<int64_t>(rect.left, screen.right - width));
  const int64_t top = std::max<int64_t>(screen.top, std::min<int64_t>(rect.top, screen.bottom - height));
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
  // The screen it lies on most, else the primary one: it comes back wholly on
  // it when it was larger or lay on no screen at all.
  const RECT* screen = nullptr;
  int64_t most = 0;
  for (const RECT& candidate : screens) {
    if (const int64_t overlap = nOverlap(normal, candidate); overlap > most) {
      most = overlap;
      screen = &candidate;
    }
  }
  const bool visible = screen != nullptr;
  if (!visible && !screens.empty()) screen = &screens.front();
  if (screen != nullptr &&
      (!visible || width > nSpan(screen->left, screen->right) || height > nSpan(screen->top, screen->bottom))) {
    plan.placement.rcNormalPosition = FittedOnto(normal, *screen);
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
