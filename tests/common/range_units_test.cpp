// Where the image slider's thumb goes and how much of the image progress bar
// fills, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/progress_geometry.h"
#include "common/slider_geometry.h"
#include "mfc/geometry.h"

namespace {

using namespace tlx::common;


// Track 100 over 0..50 gives 100/50 = 2; over 0..500 the quotient 0 is raised to 1; 50..0 gives
// the same 2 as 0..50. With no track or an empty range, the current value comes back unchanged.
TEST(SliderGeometry, PixelsPerUnitAreAtLeastOneForEitherOrderOfTheRange) {
  struct Case {
    int track, min, max, current, expected;
  } cases[] = {
      {100, 0, 50, 1, 2}, {100, 0, 500, 1, 1}, {100, 50, 0, 1, 2}, {100, -25, 25, 1, 2}, {100, 0, 100, 5, 1},
      {0, 0, 50, 7, 7},  // no track yet: as it was
      {100, 5, 5, 7, 7},  // an empty range: as it was
  };
  for (const Case& c : cases) {
    // The range is printed with each failure because several cases share the same track and
    // current values.
    EXPECT_EQ(SliderPixelsPerUnit(c.track, c.min, c.max, c.current), c.expected) << c.min << ".." << c.max;
  }
}

TEST(SliderGeometry, ThePointerSetsAPositionInsideTheRange) {
  struct Case {
    int x, ppu, min, max, expected;
  } cases[] = {
      {37, 2, 0, 50, 18}, {37, 2, 50, 0, 18}, {37, 2, 10, 60, 28}, {37, 1, 0, 500, 37},
      {-10, 2, 0, 50, 0}, {500, 2, 0, 50, 50}, {99, 2, 0, 50, 49},
  };
  // Case {37, 2, 10, 60} gives 10 + 37/2 = 28; x values outside the track clamp to the ends, so
  // -10 gives 0 and 500 gives 50.
  for (const Case& c : cases) EXPECT_EQ(SliderPositionFromX(c.x, c.ppu, c.min, c.max), c.expected) << c.x;
}

TEST(SliderGeometry, TheThumbIsCentredUnderThePointerThatSetItAndStaysOnTheTrack) {
  // A 100-pixel track, range 0 to 50, a 10-pixel thumb.
  EXPECT_EQ(CRect(SliderThumbRect(18, 0, 2, 10, 100, 20)), CRect(31, 0, 41, 20));
  // Position 0 would centre the thumb at x 0, so it is held at the left edge; position 50 would
  // centre it at 100, so it is held at 90..100.
  EXPECT_EQ(CRect(SliderThumbRect(0, 0, 2, 10, 100, 20)), CRect(0, 0, 10, 20));
  EXPECT_EQ(CRect(SliderThumbRect(50, 0, 2, 10, 100, 20)), CRect(90, 0, 100, 20));
  // The image centred on it.
  EXPECT_EQ(CRect(SliderImageRect(RECT{31, 0, 41, 20}, 10, 8)), CRect(31, 6, 41, 14));
  // x stays 5 to 94 so the thumb never meets a track end; halving x by 2 pixels per unit can put
  // the centre 1 pixel off.
  for (int x = 5; x < 95; ++x) {
    const int position = SliderPositionFromX(x, 2, 0, 50);
    const RECT thumb = SliderThumbRect(position, 0, 2, 10, 100, 20);
    EXPECT_LT(std::abs((thumb.left + thumb.right) / 2 - x), 2) << x;
  }
  // A range given backwards and one that does not start at 0.
  for (auto [min, max] : {std::pair{50, 0}, std::pair{10, 60}}) {
    const int position = SliderPositionFromX(37, 2, min, max);
    // The thumb takes the lower bound, so a backwards range passes std::min. Both ranges put 37 at
    // 18 units past the lower bound, a centre of 36.
    const RECT thumb = SliderThumbRect(position, std::min(min, max), 2, 10, 100, 20);
    EXPECT_EQ((thumb.left + thumb.right) / 2, 36) << min;
  }
}

// With 2-pixel margins the inner width is 96, so half fills 48 pixels to x 50. A reversed range
// fills from its upper end: 25 in 100..0 fills 75. A vertical bar fills upward from the bottom.
TEST(ProgressGeometry, TheFillIsItsShareOfTheAreaInsideTheMargins) {
  const RECT bar{0, 0, 100, 20};
  const RECT tall{0, 0, 20, 100};
  const RECT none{0, 0, 0, 0};
  struct Case {
    const char* what;
    RECT client, margins;
    bool vertical;
    int pos, lower, upper;
    RECT expected;
  } cases[] = {
      {"empty range", bar, none, false, 0, 0, 0, {0, 0, 0, 0}},
      {"horizontal quarter", bar, none, false, 25, 0, 100, {0, 0, 25, 20}},
      {"vertical half", tall, none, true, 50, 0, 100, {0, 50, 20, 100}},
      {"margins of 2", bar, {2, 2, 2, 2}, false, 100, 0, 100, {2, 2, 98, 18}},
      {"margins of 2, half", bar, {2, 2, 2, 2}, false, 50, 0, 100, {2, 2, 50, 18}},
      {"margins wider than the bar", bar, {60, 2, 50, 2}, false, 100, 0, 100, {0, 0, 100, 20}},
      {"past the end", bar, none, false, 150, 0, 100, {0, 0, 100, 20}},
      {"before the start", bar, none, false, -5, 0, 100, {0, 0, 0, 20}},
      {"reversed", bar, none, false, 25, 100, 0, {0, 0, 75, 20}},
      {"reversed, past its ends", bar, none, false, -50, 100, 0, {0, 0, 100, 20}},
      {"reversed, vertical", tall, none, true, 150, 100, 0, {0, 100, 20, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CRect(ProgressFillRect(c.client, c.margins, c.vertical, c.pos, c.lower, c.upper)), CRect(c.expected))
        << c.what;
  }
}

}  // namespace
