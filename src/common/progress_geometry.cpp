/*
 * Computes the rectangle the progress image fills. It first drops the margins unless they leave
 * some area, then scales the length from the left (or the height from the bottom) by the
 * position's share of the range.
 */
#include "common/progress_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace tlx::common {

RECT ProgressFillRect(const RECT& client, const RECT& margins, bool vertical, int position, int lower, int upper) {
  RECT r = client;
  const bool anyMargin = margins.left != 0 || margins.top != 0 || margins.right != 0 || margins.bottom != 0;
  const LONG width = client.right - client.left;
  const LONG height = client.bottom - client.top;
  if (anyMargin && margins.left + margins.right < width && margins.top + margins.bottom < height) {
    r = RECT{client.left + margins.left, client.top + margins.top, client.right - margins.right,
             client.bottom - margins.bottom};
  }
  // The range is computed in long long, so upper − lower cannot overflow int at the extremes.
  const long long range = std::llabs(static_cast<long long>(upper) - lower);
  if (range == 0) return RECT{r.left, r.top, r.left, r.top};
  const long long pos = std::clamp<long long>(position, std::min(lower, upper), std::max(lower, upper));
  // With client {0,0,100,20}, margins {2,2,2,2}, lower 0, upper 100 and position 25, r is
  // {2,2,98,18}, done is 25 and right is 2 + 96*25/100 = 26. With lower 100 and upper 0, the same
  // position gives a done of 75.
  const long long done = std::llabs(pos - lower);
  if (vertical) {
    r.top = static_cast<LONG>(r.bottom - (r.bottom - r.top) * done / range);
  } else {
    r.right = static_cast<LONG>(r.left + (r.right - r.left) * done / range);
  }
  return r;
}

}  // namespace tlx::common
