// The main frame's border band as its pictures make it, for the tests that
// grab the whole frame: the corner pictures at the four corners and each
// edge's picture along its side. An edge picture is the same along its
// length, so its first line stands for every place on that side. The
// pictures come from the resource chain (the region's bundle).
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "app/border_plan.h"
#include "mfc/resources.h"

namespace app_test {

// A picture of the resource chain as the window layer takes it, as RGB32.
inline QImage ResourcePicture(UINT id) {
  QImage image;
  tlx::mfc::LoadResourceImage(id, &image);
  return image.convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the band of `shot` (a grab of the whole frame, as wide
// as the corner pictures all round) differ from the border pictures,
// leaving out those inside `covered`; -1 when a picture is missing.
inline int BorderBandMismatches(const QImage& shot, const std::vector<QRect>& covered = {}) {
  const QImage topLeft = ResourcePicture(kBorderTopLeft), topRight = ResourcePicture(kBorderTopRight);
  const QImage bottomLeft = ResourcePicture(kBorderBottomLeft), bottomRight = ResourcePicture(kBorderBottomRight);
  const QImage top = ResourcePicture(kBorderTop), bottom = ResourcePicture(kBorderBottom);
  const QImage left = ResourcePicture(kBorderLeft), right = ResourcePicture(kBorderRight);
  for (const QImage* picture : {&topLeft, &topRight, &bottomLeft, &bottomRight, &top, &bottom, &left, &right}) {
    if (picture->isNull()) return -1;
  }
  const int W = shot.width();
  const int H = shot.height();
  const int bandX = topLeft.width();
  const int bandY = topLeft.height();
  int mismatches = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool atLeft = x < bandX, atRight = x >= W - bandX, atTop = y < bandY, atBottom = y >= H - bandY;
      if (!atLeft && !atRight && !atTop && !atBottom) continue;
      const QPoint p(x, y);
      bool skip = false;
      for (const QRect& r : covered) skip = skip || r.contains(p);
      if (skip) continue;
      QRgb want;
      if (atTop && atLeft) {
        want = topLeft.pixel(x, y);
      } else if (atTop && atRight) {
        want = topRight.pixel(x - (W - bandX), y);
      } else if (atBottom && atLeft) {
        want = bottomLeft.pixel(x, y - (H - bandY));
      } else if (atBottom && atRight) {
        want = bottomRight.pixel(x - (W - bandX), y - (H - bandY));
      } else if (atTop) {
        want = top.pixel(0, y);
      } else if (atBottom) {
        want = bottom.pixel(0, y - (H - bandY));
      } else if (atLeft) {
        want = left.pixel(x, 0);
      } else {
        want = right.pixel(x - (W - bandX), 0);
      }
      if ((shot.pixel(p) & 0xFFFFFF) != (want & 0xFFFFFF)) ++mismatches;
    }
  }
  return mismatches;
}

}  // namespace app_test
