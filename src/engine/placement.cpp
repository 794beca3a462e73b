/*
 * Works out where the live video is drawn. DefaultPlacement picks a placement record from the
 * colour system and scaling mode, and ReadMoviePlacement lets section "Movie" of the engine's INI
 * file override it. WindowRect, DestinationRect and the two source-rectangle functions then turn
 * that record and a caller's area or video size into rectangles, computing sizes as
 * numerator/denominator scalings in long arithmetic.
 */
#include "engine/placement.h"

#include "engine/engine_ini.h"

namespace tlx::engine {

PlacementRecord DefaultPlacement(int colourSystem, int scalingMode, bool tvTuner) {
  PlacementRecord record;
  // A tuner source, or a scaling mode other than 0 or 1, keeps the record's own defaults. So does
  // any colour system other than 2, 3 or 4. The denominators are never set here.
  if (tvTuner || (scalingMode != 0 && scalingMode != 1)) return record;
  switch (colourSystem) {
    case 2:
    case 3:
      record.pos_x = -9;
      record.pos_y = -7;
      record.size_x_num = 840;
      record.size_y_num = 620;
      break;
    case 4:
      record.pos_x = -7;
      record.pos_y = -7;
      record.size_x_num = 870;
      record.size_y_num = 640;
      break;
    default:
      break;
  }
  return record;
}

PlacementRecord ReadMoviePlacement(const PlacementRecord& defaults) {
  PlacementRecord record = defaults;
  auto readSize = [](const char16_t* key, int fallback) {
    const int value = ReadEngineIniInt(u"Movie", key, fallback);
    // A size key read as 0 keeps the default, so a zero in the file never becomes a numerator or
    // denominator. The position keys accept 0 as a real offset.
    return value != 0 ? value : fallback;
  };
  record.pos_x = ReadEngineIniInt(u"Movie", u"pos_x", defaults.pos_x);
  record.pos_y = ReadEngineIniInt(u"Movie", u"pos_y", defaults.pos_y);
  record.size_x_num = readSize(u"size_x_num", defaults.size_x_num);
  record.size_x_den = readSize(u"size_x_den", defaults.size_x_den);
  record.size_y_num = readSize(u"size_y_num", defaults.size_y_num);
  record.size_y_den = readSize(u"size_y_den", defaults.size_y_den);
  record.scaling_source = ReadEngineIniInt(u"Movie", u"scaling_source", defaults.scaling_source ? 1 : 0) != 0;
  record.auto_adj = ReadEngineIniInt(u"Movie", u"auto_adj", defaults.auto_adj ? 1 : 0) != 0;
  return record;
}

PlacementRect WindowRect(const PlacementRecord& record, int x, int y, int width, int height) {
  const long scaledWidth = static_cast<long>(record.size_x_num) * width / record.size_x_den;
  const long scaledHeight = static_cast<long>(record.size_y_num) * height / record.size_y_den;
  long posX = record.pos_x;
  long posY = record.pos_y;
  // Auto adjustment centres a 4:3 picture in the scaled area by moving the corner back by half the
  // excess. For 840 by 620, 630 >= 620, so posX drops by (840 - 826) / 2 = 7.
  if (record.auto_adj) {
    if (scaledWidth * 3 / 4 < scaledHeight) {
      posY -= (scaledHeight - scaledWidth * 3 / 4) / 2;
    } else {
      posX -= (scaledWidth - scaledHeight * 4 / 3) / 2;
    }
  }
  return {x + posX, y + posY, scaledWidth, scaledHeight};
}

// The destination is the window's own client area: corner 0, 0 and the scaled size.
PlacementRect DestinationRect(const PlacementRect& window) { return {0, 0, window.width, window.height}; }

PlacementRect ModeSourceRect(int scalingMode, long videoWidth, long videoHeight) {
  if (scalingMode == 0) {
    // Mode 0 crops on a 320 by 240 grid to left 4, top 4, width 292, height 226, so a 640 by 480
    // video gives {8, 8, 584, 452}. Any other mode uses 12, 8, 296, 224.
    return {videoWidth * 4 / 320, videoHeight * 4 / 240, videoWidth * 292 / 320, videoHeight * 226 / 240};
  }
  return {videoWidth * 12 / 320, videoHeight * 8 / 240, videoWidth * 296 / 320, videoHeight * 224 / 240};
}

// Inverts WindowRect's scaling by dividing by the numerator. With size_x_num 840 and size_x_den
// 800, an 840-wide video maps back to 800.
PlacementRect ScaledSourceRect(const PlacementRecord& record, int x, int y, long videoWidth, long videoHeight) {
  // The position comes from the INI file and may lie anywhere in the int
  // range, so the corner is moved in long arithmetic.
  return {long{x} - record.pos_x, long{y} - record.pos_y, record.size_x_den * videoWidth / record.size_x_num,
          record.size_y_den * videoHeight / record.size_y_num};
}

}  // namespace tlx::engine
