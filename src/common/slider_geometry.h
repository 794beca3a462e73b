// Where the image slider's thumb sits and which position the pointer sets.
// The thumb moves over the track `pixelsPerUnit` pixels per range unit, so
// the thumb is centred under the pointer that set its position. The slider
// calls these; they touch no window.
#pragma once

#include "win32/rect.h"
#include "win32/types.h"

namespace tlx::common {

// Pixels per range unit over a track `trackWidth` wide: the width over the
// range |maximum - minimum|, and at least 1 (a range wider than the track
// moves the thumb a pixel per unit). `current` stays while the track has no
// width or the range is empty.
int SliderPixelsPerUnit(int trackWidth, int minimum, int maximum, int current);

// The position the pointer at client x sets: the range's lower end plus
// x / pixelsPerUnit, kept inside the range (either order of the ends).
int SliderPositionFromX(int x, int pixelsPerUnit, int minimum, int maximum);

// The thumb of a track `trackWidth` wide and `height` high: the full height,
// `thumbWidth` wide, centred on (position - lower) * pixelsPerUnit and kept
// inside the track.
RECT SliderThumbRect(int position, int lower, int pixelsPerUnit, int thumbWidth, int trackWidth, int height);

// The thumb image of `width` x `height` centred on the thumb rectangle.
RECT SliderImageRect(const RECT& thumb, int width, int height);

}  // namespace tlx::common
