#include "app/movie_fit.h"

#include <algorithm>
#include <cstdlib>

bool bFitMovieRect(const RECT& area, int aspect, RECT* fitted) {
  int a;
  int b;
  if (aspect == 0) {
    a = 4;
    b = 3;
  } else if (aspect == 1) {
    a = 16;
    b = 9;
  } else {
    return false;
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const int sx = width * 100 / a;
  const int sy = height * 100 / b;
  if (sx == sy) {
    *fitted = area;
    return true;
  }
  const int s = std::min(sx, sy);
  const int w = a * s / 100;
  const int h = b * s / 100;
  const int left = area.left + (width - w) / 2;
  const int top = area.top + (height - h) / 2;
  *fitted = RECT{left, top, left + w, top + h};
  return true;
}

bool bIsMovieClick(const POINT& press, const POINT& release) {
  return std::abs(release.x - press.x) <= kMovieClickSlop && std::abs(release.y - press.y) <= kMovieClickSlop;
}

bool bIsMovieDrag(const POINT& press, const POINT& point) { return !bIsMovieClick(press, point); }
