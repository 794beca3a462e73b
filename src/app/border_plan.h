// The main frame's border: which parts of the band around the client area
// are filled black and where the eight border pictures are copied.
#pragma once

#include <array>

#include "win32/rect.h"
#include "win32/types.h"

// The border pictures.
inline constexpr UINT kBorderBottom = 10500;
inline constexpr UINT kBorderBottomLeft = 10501;
inline constexpr UINT kBorderBottomRight = 10502;
inline constexpr UINT kBorderTopLeft = 10503;
inline constexpr UINT kBorderTopRight = 10504;
inline constexpr UINT kBorderLeft = 10505;
inline constexpr UINT kBorderRight = 10506;
inline constexpr UINT kBorderTop = 10507;

// A copy of a picture to (x, y); a width or height of kOwnSize is the
// picture's own, any other stretches it.
inline constexpr int kOwnSize = -1;
struct STLXAPP_BORDER_COPY {
  UINT id;
  int x;
  int y;
  int width;
  int height;
};

// In the order they are drawn: the four fills first, then the copies.
struct STLXAPP_BORDER_PLAN {
  std::array<RECT, 4> fills;
  std::array<STLXAPP_BORDER_COPY, 8> copies;
};

// The plan for a window of `width` x `height` (window coordinates) whose band
// is `frameX` wide at the sides and `frameY` high at the top and bottom, with
// the top-left corner picture's size `corner`. The fills are the inner band
// inside the outer 4 pixels; the edges are stretched over the window's size
// less 8, between corners of `corner`'s size. Pictures of 4 x 4 corners and
// 4-pixel edges exactly cover the outer 4 pixels.
STLXAPP_BORDER_PLAN BorderPlan(int width, int height, int frameX, int frameY, SIZE corner);
