// The main frame's placement: how a saved one is restored at start-up and
// what is saved at the close.
#pragma once

#include <vector>

#include "mfc/wnd.h"

enum class ePlacementRestore {
  kNone,          // nothing to restore: the frame takes its default place
  kAsSaved,       // SetWindowPlacement with `placement`
  kThenMaximize,  // SetWindowPlacement, then SC_MAXIMIZE posted to the frame
};

struct STLXAPP_PLACEMENT_RESTORE {
  ePlacementRestore how = ePlacementRestore::kNone;
  WINDOWPLACEMENT placement{};
};

// The restore of `saved` over the screens (their rectangles, the primary
// first). None without a length, with an all-zero normal rectangle, or with
// one that is not at least one pixel wide and high or wider or higher than a
// coordinate reaches. A rectangle comes back wholly on the screen it lies on
// most when it is wider or higher than that screen (shrunk to it, keeping its
// proportions), and on the primary screen when it lies on none; otherwise
// where it was saved. Saved to come back maximized: with the flags exactly
// WPF_RESTORETOMAXIMIZED and the show command SW_SHOWNORMAL it is set as it
// is; with WPF_RESTORETOMAXIMIZED among other flags or another show command,
// both are cleared and the frame is maximized after.
STLXAPP_PLACEMENT_RESTORE PlanPlacementRestore(const WINDOWPLACEMENT& saved, const std::vector<RECT>& screens);

// What the close saves of the frame's `current` placement: a minimised show
// command as SW_SHOWNORMAL, and WPF_RESTORETOMAXIMIZED added while the frame
// is maximized (`zoomed`).
WINDOWPLACEMENT PlacementToSave(const WINDOWPLACEMENT& current, BOOL zoomed);
