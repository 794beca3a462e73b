/*
 * Converts one row of pixels per call into QRgb values, from packed and planar YUV, 32- and 24-bit
 * BGR, and 16-bit 565 or 555 words. Each format's converter sits in a RowConverters table, and the
 * table used is chosen once from the processor's features.
 */
#include "picture_rows.h"


#include "win32/cpu_features.h"

namespace tlx::dshow::video {
namespace {

// 5 or 6 bits widened to 8 by repeating the top bits.
int Widen5(int v) { return (v << 3) | (v >> 2); }
// The top bits refill the low bits, so the largest value maps to 255 and zero to 0: 63 gives 252 |
// 3 = 255.
int Widen6(int v) { return (v << 2) | (v >> 4); }

void Rgb565RowPlain(const uint8_t* row, QRgb* out, int width) {
  for (int x = 0; x < width; ++x, row += 2) {
    // Each pixel is a little-endian 16-bit word, with red in the top bits.
    const int word = row[0] | (row[1] << 8);
    out[x] = qRgb(Widen5(word >> 11), Widen6((word >> 5) & 0x3F), Widen5(word & 0x1F));
  }
}

void Rgb555RowPlain(const uint8_t* row, QRgb* out, int width) {
  for (int x = 0; x < width; ++x, row += 2) {
    const int word = row[0] | (row[1] << 8);
    // The word's top bit is ignored.
    out[x] = qRgb(Widen5((word >> 10) & 0x1F), Widen5((word >> 5) & 0x1F), Widen5(word & 0x1F));
  }
}

const RowConverters& ChooseRowConverters() {
  const uint32_t features = win32::MaskedCpuFeatures();
  // Without SSE2 the plain table is used; AVX2 is honoured only when SSE2 is also reported.
  if ((features & win32::kCpuFeatureSse2) == 0) return kPlainRowConverters;
  return (features & win32::kCpuFeatureAvx2) != 0 ? kAvx2RowConverters : kSse2RowConverters;
}

}  // namespace

void Yuy2RowPlain(const uint8_t* row, QRgb* out, int width) {
  for (int x = 0; x < width; ++x) {
    // Two pixels share a 4-byte group with luma at offsets 0 and 2, U at 1 and V at 3; pixel 3,
    // for instance, reads luma from byte 6.
    const uint8_t* group = row + static_cast<size_t>(x / 2) * 4;
    out[x] = YuvToRgb(group[(x & 1) * 2], group[1], group[3]);
  }
}

void PlanarRowPlain(const uint8_t* luma, const uint8_t* u, const uint8_t* v, QRgb* out, int width) {
  // Chroma has half the horizontal resolution, so pixels 2x and 2x+1 share one U and one V.
  for (int x = 0; x < width; ++x) out[x] = YuvToRgb(luma[x], u[x / 2], v[x / 2]);
}

void Rgb32RowPlain(const uint8_t* row, QRgb* out, int width) {
  // Bytes come in blue, green, red order; the fourth byte is skipped.
  for (int x = 0; x < width; ++x, row += 4) out[x] = qRgb(row[2], row[1], row[0]);
}

void Rgb24RowPlain(const uint8_t* row, QRgb* out, int width) {
  for (int x = 0; x < width; ++x, row += 3) out[x] = qRgb(row[2], row[1], row[0]);
}

const RowConverters kPlainRowConverters = {Yuy2RowPlain,  PlanarRowPlain, Rgb32RowPlain,
                                           Rgb24RowPlain, Rgb565RowPlain, Rgb555RowPlain};
const RowConverters kSse2RowConverters = {Yuy2RowSse2,  PlanarRowSse2,  Rgb32RowSse2,
                                          Rgb24RowSse2, Rgb565RowPlain, Rgb555RowPlain};
// Even the AVX2 table keeps SSE2 for planar and RGB rows, and every table uses plain 16-bit
// converters.
const RowConverters kAvx2RowConverters = {Yuy2RowAvx2,  PlanarRowSse2,  Rgb32RowSse2,
                                          Rgb24RowSse2, Rgb565RowPlain, Rgb555RowPlain};

const RowConverters& ProcessorRowConverters() {
  // Chosen on the first call and kept for the life of the process.
  static const RowConverters& chosen = ChooseRowConverters();
  return chosen;
}

}  // namespace tlx::dshow::video
