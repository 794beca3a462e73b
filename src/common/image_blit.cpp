/*
 * Draws a CImgBitmap into a DC. The image is selected into a temporary memory DC under the global
 * image lock, then copied, copied without a key colour, or stretched from its top-left corner. The
 * memory DC's previous bitmap is restored before the lock is released.
 */
#include "common/image_blit.h"

#include <algorithm>

namespace tlx::common {

namespace {

// Calls `draw` with a DC that holds the image and the image's size, under the
// image lock; nothing for an empty image.
template <typename Draw>
void WithImage(CDC* dc, const CImgBitmap& image, Draw draw) {
  CImgBitmap::Lock();
  if (CBitmap* bitmap = image.GetBitmap(); bitmap != nullptr && dc != nullptr) {
    BITMAP bm{};
    bitmap->GetBitmap(&bm);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    draw(memory, CSize(bm.bmWidth, bm.bmHeight));
    // Restoring the previous bitmap before the memory DC is destroyed leaves the image's bitmap
    // free for later use.
    memory.SelectObject(old);
  }
  CImgBitmap::Unlock();
}

}  // namespace

CSize ImageSize(const CImgBitmap& image) {
  BITMAP bm{};
  // A GetBitmap result of 0 means no bitmap could be read, which gives (0, 0).
  if (image.GetBitmap(&bm) == 0) return CSize();
  return CSize(bm.bmWidth, bm.bmHeight);
}

void BlitImage(CDC* dc, const CImgBitmap& image, int x, int y, int width, int height) {
  WithImage(dc, image, [&](CDC& memory, CSize size) {
    // The copy is clamped to the image. A width of 200 for a 120-pixel image copies 120 pixels.
    dc->BitBlt(x, y, std::min<int>(width, size.cx), std::min<int>(height, size.cy), &memory, 0, 0, SRCCOPY);
  });
}

void BlitImageKeyed(CDC* dc, const CImgBitmap& image, int x, int y, int width, int height, COLORREF key) {
  WithImage(dc, image, [&](CDC& memory, CSize size) {
    const int w = std::min<int>(width, size.cx);
    const int h = std::min<int>(height, size.cy);
    dc->TransparentBlt(x, y, w, h, &memory, 0, 0, w, h, key);
  });
}

void StretchImage(CDC* dc, const CImgBitmap& image, const RECT& target) {
  WithImage(dc, image, [&](CDC& memory, CSize size) {
    // The whole source is scaled into the target, so the aspect ratio follows the target
    // rectangle.
    dc->StretchBlt(target.left, target.top, target.right - target.left, target.bottom - target.top, &memory, 0, 0,
                   size.cx, size.cy, SRCCOPY);
  });
}

}  // namespace tlx::common
