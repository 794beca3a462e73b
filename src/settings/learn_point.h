// Where the custom-remote window opens when the settings window starts
// learning a remote: beside the settings window's right edge, or against
// the screen's right and bottom edges when the remote window (209 by 511
// pixels) would not fit there.
#pragma once

#include "mfc/geometry.h"

namespace tlx::settings {

// `window` is the settings window's rectangle on a screen of the given size.
POINT LearnWindowPoint(const RECT& window, int screenWidth, int screenHeight);

}  // namespace tlx::settings
