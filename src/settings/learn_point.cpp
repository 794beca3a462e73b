/*
 * Places the custom-remote window beside the settings window, pulled left or up when it would
 * leave the screen.
 */
#include "settings/learn_point.h"

namespace tlx::settings {

namespace {

constexpr int kRemoteWidth = 209;
constexpr int kRemoteHeight = 511;

}  // namespace

POINT LearnWindowPoint(const RECT& window, int screenWidth, int screenHeight) {
  POINT point;
  // Screen width 1024 and right edge 900: 124 is not above 208, so x becomes 1024 - 209 = 815.
  point.x = screenWidth - window.right > kRemoteWidth - 1 ? window.right : screenWidth - kRemoteWidth;
  point.y = screenHeight - window.top < kRemoteHeight + 1 ? screenHeight - kRemoteHeight : window.top;
  return point;
}

}  // namespace tlx::settings
