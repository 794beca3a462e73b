// What an image+text button draws where: its state, the places of its
// inside images and the rectangle of its caption. The button calls these;
// they touch no window.
#pragma once

#include "win32/messages.h"
#include "win32/rect.h"
#include "win32/types.h"

namespace tlx::common {

// The ECmnBtnState an owner-draw item state (ODS_*) and the hover flag give:
// pressed, else disabled, else hovered, else focused, else normal.
int ImgTxtBtnState(UINT itemState, bool hover);

// Where an inside image of `image` size goes over a base image of `base`
// size. An explicit place (x and y not both -1) is taken as it is. Otherwise
// each axis follows its alignment bits: CMNPOS_LEFT 0, CMNPOS_HCENTER
// centred, CMNPOS_RIGHT against the far edge (CMNPOS_TOP, CMNPOS_VCENTER,
// CMNPOS_BOTTOM likewise), and without a bit for the axis the place of the
// set drawn before, `previous` ((0, 0) for the first).
POINT InsideImagePosition(UINT align, int x, int y, SIZE base, SIZE image, POINT previous);

// The caption's rectangle in the button's client area: from line 0's x, and
// from a pixel below its y, to a pixel past the right edge, with two pixels
// more above and below, the room the UI face of the later systems needs.
RECT CaptionRect(const RECT& client, int x, int y);

}  // namespace tlx::common
