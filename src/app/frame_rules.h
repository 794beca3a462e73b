// What the main frame decides about its own place: the picture's aspect it
// keeps while the user sizes it, the sizes it may take, and where its system
// menu and the player's context menu open.
#pragma once

#include "mfc/message_ids.h"
#include "win32/rect.h"
#include "win32/types.h"

// The picture's aspect a:b.
struct STLXAPP_ASPECT {
  int a;
  int b;
};
// 16:9 for the panel's aspect answer 1, 4:3 for any other answer.
STLXAPP_ASPECT FrameAspect(int panelAspect);

// The window rectangle `r` being sized at `edge` (WMSZ_) corrected to the
// aspect, in integer steps that truncate: the side edges and the bottom
// corners set the height from the width, the top and bottom edges the width
// from the height, and the top corners the width from the height, kept on
// the screen (left at 0 at most, right at `screenWidth` at most) by moving
// the top instead. Any other edge leaves `r` as it is.
RECT SizingCorrection(UINT edge, const RECT& r, STLXAPP_ASPECT aspect, int screenWidth);

// The smallest and largest sizes the frame may be sized to.
struct STLXAPP_TRACKING {
  POINT minSize;
  POINT maxSize;
};
// For a sizing band `band` pixels wide: at least 2·band + 225 high and as
// wide as the aspect makes that height; at most, while maximized, the screen
// grown by 12 pixels each way, otherwise the screen's width and the height
// the aspect gives it.
STLXAPP_TRACKING TrackingSizes(int band, STLXAPP_ASPECT aspect, bool maximized, SIZE screen);

// Where the system menu opens for the frame's window rectangle: the screen's
// corner while maximized, else 2 pixels inside the window's top-left corner
// (at the screen's top when the window's top lies above it).
POINT SystemMenuPoint(const RECT& window, bool maximized);

// Where the context menu opens: the cursor when it lies strictly inside the
// window rectangle, else the rectangle's centre.
POINT ContextMenuPoint(const POINT& cursor, const RECT& window);
