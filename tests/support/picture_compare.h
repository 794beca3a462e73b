// Grabbed windows compared with the pictures of the resource chain (the
// region's bundle and the common library's pictures, as the image controls
// and the windows take them), for the tests of the panel windows, the
// shell's frame and the whole player.
// Users link tlx_picture_compare.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

#include "win32/types.h"

namespace tlx::test {

// A picture of the resource chain as the image controls take it, as RGB32;
// a null image when there is none.
QImage ChainImage(UINT id);

// How many pixels of picture `id` differ from `shot` at `at`; a key-colour
// pixel of the picture counts when `under` is given and the shot has
// another colour than under(x, y) there (shot coordinates), and is a match
// without it. -1 when the picture is missing.
int PictureMismatches(const QImage& shot, UINT id, QPoint at, const std::function<QRgb(QPoint)>& under = {});
// How many pixels of `area` of `shot` differ from under(x, y).
int AreaMismatches(const QImage& shot, const QRect& area, const std::function<QRgb(QPoint)>& under);
// Pixels of `area` within 48 per channel of `colour`.
int PixelsNear(const QImage& shot, const QRect& area, const QColor& colour);

}  // namespace tlx::test
