/*
 * Builds the border's drawing plan from the window's size, the system frame widths and the
 * top-left corner picture's size. The plan holds four black fills for the inner band, then eight
 * picture copies laid out around the window's edge.
 */
#include "app/border_plan.h"

STLXAPP_BORDER_PLAN BorderPlan(int width, int height, int frameX, int frameY, SIZE corner) {
  const int W = width;
  const int H = height;
  const int cx = frameX;
  const int cy = frameY;
  // w and h are the stretched edges' lengths. For a 640 x 480 window with 4 x 4 corners, the top
  // edge runs from x 4 for 632 pixels, and the right column and bottom row start at x 636 and y
  // 476.
  const int w = W - 8;
  const int h = H - 8;
  const int cw = corner.cx;
  const int ch = corner.cy;
  return STLXAPP_BORDER_PLAN{
      {RECT{4, 4, cx, H - 4}, RECT{W - cx, 4, W - 4, H - 4}, RECT{cx, 4, W - cx, cy}, RECT{cx, H - cy, W - cx, H - 4}},
      {STLXAPP_BORDER_COPY{kBorderTopLeft, 0, 0, kOwnSize, kOwnSize},
       STLXAPP_BORDER_COPY{kBorderLeft, 0, ch, kOwnSize, h},
       STLXAPP_BORDER_COPY{kBorderBottomLeft, 0, h + ch, kOwnSize, kOwnSize},
       STLXAPP_BORDER_COPY{kBorderTop, cw, 0, w, kOwnSize},
       STLXAPP_BORDER_COPY{kBorderTopRight, w + cw, 0, kOwnSize, kOwnSize},
       STLXAPP_BORDER_COPY{kBorderRight, w + cw, ch, kOwnSize, h},
       STLXAPP_BORDER_COPY{kBorderBottomRight, w + cw, h + ch, kOwnSize, kOwnSize},
       STLXAPP_BORDER_COPY{kBorderBottom, cw, h + ch, w, kOwnSize}}};
}
