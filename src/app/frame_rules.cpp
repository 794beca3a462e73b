/*
 * Geometry for the main frame, with no window touched: the aspect chosen from the panel's answer,
 * a sizing rectangle corrected to that aspect, the frame's tracking limits, and where its menus
 * open.
 */
#include "app/frame_rules.h"

STLXAPP_ASPECT FrameAspect(int panelAspect) {
  return panelAspect == 1 ? STLXAPP_ASPECT{16, 9} : STLXAPP_ASPECT{4, 3};
}

RECT SizingCorrection(UINT edge, const RECT& r, STLXAPP_ASPECT aspect, int screenWidth) {
  RECT fixed = r;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT:
      // At 16:9, a 640-wide drag gives bottom = top + 640 * 9 / 16 = top + 360.
      fixed.bottom = r.top + width * aspect.b / aspect.a;
      break;
    case WMSZ_TOP:
      fixed.left = r.right - height * aspect.a / aspect.b;
      break;
    case WMSZ_TOPLEFT:
      fixed.left = r.right - height * aspect.a / aspect.b;
      // Past the screen's left edge, left is pinned at 0 and the top comes from the full width
      // r.right. At 16:9 with right 800 and bottom 600, that gives top 600 - 450 = 150.
      if (fixed.left < 0) {
        fixed.left = 0;
        fixed.top = r.bottom - r.right * aspect.b / aspect.a;
      }
      break;
    case WMSZ_TOPRIGHT:
      fixed.right = r.left + height * aspect.a / aspect.b;
      if (fixed.right > screenWidth) {
        fixed.right = screenWidth;
        fixed.top = r.bottom - (screenWidth - r.left) * aspect.b / aspect.a;
      }
      break;
    case WMSZ_BOTTOM:
      fixed.right = r.left + height * aspect.a / aspect.b;
      break;
    default:
      break;
  }
  return fixed;
}

STLXAPP_TRACKING TrackingSizes(int band, STLXAPP_ASPECT aspect, bool maximized, SIZE screen) {
  // The maximized frame lies over the screen with its band beyond each edge.
  constexpr int kMaximizedOverhang = 12;
  constexpr int kSmallestClient = 225;
  STLXAPP_TRACKING sizes{};
  const int minHeight = 2 * band + kSmallestClient;
  // For band 4 at 4:3, the minimum height is 233 and the minimum width is 233 * 4 / 3 = 310 after
  // truncation.
  sizes.minSize = POINT{minHeight * aspect.a / aspect.b, minHeight};
  if (maximized) {
    sizes.maxSize = POINT{screen.cx + kMaximizedOverhang, screen.cy + kMaximizedOverhang};
  } else {
    sizes.maxSize = POINT{screen.cx, screen.cx * aspect.b / aspect.a};
  }
  return sizes;
}

POINT SystemMenuPoint(const RECT& window, bool maximized) {
  constexpr int kInset = 2;
  if (maximized) return POINT{0, 0};
  // A top above the screen opens the menu at y 0 rather than off the screen.
  return POINT{window.left + kInset, window.top < 0 ? 0 : window.top + kInset};
}

POINT ContextMenuPoint(const POINT& cursor, const RECT& window) {
  // The comparisons are strict, so a cursor on the rectangle's own edge counts as outside and the
  // menu opens at the centre.
  const bool inside =
      cursor.x > window.left && cursor.x < window.right && cursor.y > window.top && cursor.y < window.bottom;
  if (inside) return cursor;
  return POINT{window.left + (window.right - window.left) / 2, window.top + (window.bottom - window.top) / 2};
}
