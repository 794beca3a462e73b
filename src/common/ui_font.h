// The font of the captions and rows the player's controls draw themselves:
// the system's UI font with the region's face name (string 20951, or 20950
// on the systems before it), at a size and weight, with clear-type quality.
#pragma once

#include "mfc/gdi.h"

namespace tlx::common {

// Replaces `font` with the caption font of `pointSize` points and `weight`
// (FW_NORMAL, FW_BOLD).
void MakeUiFont(CFont& font, int pointSize, LONG weight);

}  // namespace tlx::common
