/*
 * Layout arithmetic for the image+text button: picks its drawing state from owner-draw flags and
 * hover, places inside images axis by axis, and sizes the caption rectangle.
 */
#include "common/img_txt_btn_layout.h"

#include "common/tlx_pc_cmn_draw_text.h"
#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "mfc/controls.h"

namespace tlx::common {

namespace {

// One axis: `near`, `centre` and `far` are the axis's three bits.
int Place(UINT align, UINT nearBit, UINT centreBit, UINT farBit, int base, int size, int previous) {
  if (align & nearBit) return 0;
  // Integer halving: base 40 and size 15 give 12, and an image larger than its base gives a
  // negative place.
  if (align & centreBit) return (base - size) / 2;
  if (align & farBit) return base - size;
  return previous;
}

}  // namespace

int ImgTxtBtnState(UINT itemState, bool hover) {
  // Pressed outranks disabled, and hover outranks focus.
  if (itemState & ODS_SELECTED) return BTNSTATE_PRESSED;
  if (itemState & ODS_DISABLED) return BTNSTATE_DISABLED;
  if (hover) return BTNSTATE_HOVER;
  if (itemState & ODS_FOCUS) return BTNSTATE_FOCUS;
  return BTNSTATE_NORMAL;
}

POINT InsideImagePosition(UINT align, int x, int y, SIZE base, SIZE image, POINT previous) {
  // Alignment applies only when both are -1; (-1, 5) is returned unchanged.
  if (x != -1 || y != -1) return POINT{x, y};
  return POINT{Place(align, CMNPOS_LEFT, CMNPOS_HCENTER, CMNPOS_RIGHT, base.cx, image.cx, previous.x),
               Place(align, CMNPOS_TOP, CMNPOS_VCENTER, CMNPOS_BOTTOM, base.cy, image.cy, previous.y)};
}

RECT CaptionRect(const RECT& client, int x, int y) {
  // The top is y - 1, so y = 4 gives 3.
  return RECT{x, y + 1 - 2, client.right + 1, client.bottom + 2};
}

}  // namespace tlx::common
