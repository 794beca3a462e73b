/*
 * Counts pixel differences between a grabbed image and either a resource picture or a background
 * function. Only the low 24 bits are compared, so alpha never matters.
 */
#include "support/picture_compare.h"

#include <cstdlib>

#include "common/tlx_pc_cmn_img_bitmap.h"

namespace tlx::test {

QImage ChainImage(UINT id) {
  CImgBitmap image;
  // A failed load, or a load without a bitmap, gives a null image, which PictureMismatches reports
  // as -1.
  if (!image.LoadBitmapW(id) || image.GetBitmap() == nullptr) return QImage();
  return image.GetBitmap()->image().convertToFormat(QImage::Format_RGB32);
}

int PictureMismatches(const QImage& shot, UINT id, QPoint at, const std::function<QRgb(QPoint)>& under) {
  const QImage picture = ChainImage(id);
  if (picture.isNull()) return -1;
  int mismatches = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QPoint place = at + QPoint(x, y);
      // Picture pixels that fall outside the shot count as mismatches, so a picture placed partly
      // off the shot never fully matches.
      if (!shot.rect().contains(place)) {
        ++mismatches;
        continue;
      }
      const QRgb want = picture.pixel(x, y);
      // Key-colour pixels are checked against under(place) only when under is given; otherwise
      // they always match.
      if ((want & 0xFFFFFF) == 0xFF00FF) {
        if (under && (shot.pixel(place) & 0xFFFFFF) != (under(place) & 0xFFFFFF)) ++mismatches;
      } else if ((shot.pixel(place) & 0xFFFFFF) != (want & 0xFFFFFF)) {
        ++mismatches;
      }
    }
  }
  return mismatches;
}

int AreaMismatches(const QImage& shot, const QRect& area, const std::function<QRgb(QPoint)>& under) {
  int mismatches = 0;
  // Bounds are inclusive, and neither this loop nor the next checks them, so the area must lie
  // inside the shot.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((shot.pixel(x, y) & 0xFFFFFF) != (under(QPoint(x, y)) & 0xFFFFFF)) ++mismatches;
    }
  }
  return mismatches;
}

int PixelsNear(const QImage& shot, const QRect& area, const QColor& colour) {
  int near = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Each channel must differ by less than 48: (100,100,100) is near (140,60,147), but not near
      // (148,100,100).
      near += std::abs(c.red() - colour.red()) < 48 && std::abs(c.green() - colour.green()) < 48 &&
              std::abs(c.blue() - colour.blue()) < 48;
    }
  }
  return near;
}

}  // namespace tlx::test
