// The filled part of the image progress bar. The progress bar calls this; it
// touches no window.
#pragma once

#include "win32/rect.h"

namespace tlx::common {

// The part of `client` the bar image covers at `position` of the range from
// `lower` to `upper`: the client area less the margins (left, top, right,
// bottom; kept only while they leave some of the area), filled from the left,
// or from the bottom when `vertical`, by |position - lower| / |upper - lower|
// of it. The position is taken inside the range first. Empty for an empty
// range.
RECT ProgressFillRect(const RECT& client, const RECT& margins, bool vertical, int position, int lower, int upper);

}  // namespace tlx::common
