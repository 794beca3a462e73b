/*
 * Maps between slider positions and track pixels at a whole number of pixels per unit, computed in
 * long long so that range differences cannot overflow.
 */
#include "common/slider_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace tlx::common {

int SliderPixelsPerUnit(int trackWidth, int minimum, int maximum, int current) {
  const long long range = std::llabs(static_cast<long long>(maximum) - minimum);
  if (trackWidth == 0 || range == 0) return current;
  // A track 200 wide over range 0 to 50 gives 4. Over 0 to 500, 200/500 is 0, which is raised to
  // 1.
  return static_cast<int>(std::max<long long>(1, trackWidth / range));
}

int SliderPositionFromX(int x, int pixelsPerUnit, int minimum, int maximum) {
  const int lower = std::min(minimum, maximum);
  const int upper = std::max(minimum, maximum);
  // With x 37, 4 pixels per unit and range 10 to 60, the position is 10 + 9 = 19. A negative x
  // truncates toward zero, and the clamp holds it at the lower end.
  const long long position = static_cast<long long>(lower) + x / std::max(1, pixelsPerUnit);
  return static_cast<int>(std::clamp<long long>(position, lower, upper));
}

RECT SliderThumbRect(int position, int lower, int pixelsPerUnit, int thumbWidth, int trackWidth, int height) {
  const long long centre = (static_cast<long long>(position) - lower) * pixelsPerUnit;
  // Position 19, lower 10 and 4 pixels per unit put the centre at 36. A thumb 10 wide then starts
  // at 31. The max with 0 keeps the upper bound at or above 0 when the thumb is wider than the
  // track.
  const long long left = std::clamp<long long>(centre - thumbWidth / 2, 0, std::max(0, trackWidth - thumbWidth));
  return RECT{static_cast<LONG>(left), 0, static_cast<LONG>(left + thumbWidth), height};
}

RECT SliderImageRect(const RECT& thumb, int width, int height) {
  const LONG left = (thumb.left + thumb.right - width) / 2;
  const LONG top = (thumb.top + thumb.bottom - height) / 2;
  return RECT{left, top, left + width, top + height};
}

}  // namespace tlx::common
