// Drawing a control's image into a DC, under the image lock: copied plainly,
// with a key colour left out, or stretched. Each copies from the image's
// top-left corner and draws nothing for an empty image.
#pragma once

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "mfc/gdi.h"

namespace tlx::common {

// The image's size; (0, 0) when empty.
CSize ImageSize(const CImgBitmap& image);

// Copies `width` x `height` of the image to (x, y); a size larger than the
// image's copies what there is.
void BlitImage(CDC* dc, const CImgBitmap& image, int x, int y, int width, int height);
// As BlitImage, leaving out the pixels of colour `key`, so what is under
// them shows.
void BlitImageKeyed(CDC* dc, const CImgBitmap& image, int x, int y, int width, int height, COLORREF key);
// Stretches the whole image over `target`.
void StretchImage(CDC* dc, const CImgBitmap& image, const RECT& target);

}  // namespace tlx::common
