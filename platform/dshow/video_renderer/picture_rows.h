// The row converters of the renderer's picture conversion: each turns one row
// of `width` pixels (width >= 1) of its layout into RGB32 words (0xFFRRGGBB).
// A RowConverters table holds one set, chosen once: the plain set, which is
// the reference, or a vector set (SSE2, or AVX2 for the YUY2 rows), whose
// forms give the same words and read and write nothing outside the row.
//
// YUV is BT.601 studio range, converted per pixel in 16.16 fixed point (see
// YuvToRgb); each chroma sample serves the two pixels of its pair.
#pragma once

#include <QRgb>
#include <algorithm>
#include <cstdint>

namespace tlx::dshow::video {

struct RowConverters {
  // A YUY2 row: ceil(width / 2) groups of Y0 U Y1 V.
  void (*yuy2)(const uint8_t* row, QRgb* out, int width);
  // A row of a planar picture: width luma samples, ceil(width / 2) samples
  // of each chroma plane.
  void (*planar)(const uint8_t* luma, const uint8_t* u, const uint8_t* v, QRgb* out, int width);
  // Rows of 4, 3 and 2 bytes a pixel, blue in the low bits: RGB32 (the top
  // byte ignored), RGB24, RGB565 and RGB555 (5 or 6 bits widened to 8 by
  // repeating their top bits).
  void (*rgb32)(const uint8_t* row, QRgb* out, int width);
  void (*rgb24)(const uint8_t* row, QRgb* out, int width);
  void (*rgb565)(const uint8_t* row, QRgb* out, int width);
  void (*rgb555)(const uint8_t* row, QRgb* out, int width);
};

extern const RowConverters kPlainRowConverters;
// The SSE2 forms of the YUV, RGB32 and RGB24 rows; the 16-bit rows are the
// plain ones.
extern const RowConverters kSse2RowConverters;
// The SSE2 set with the AVX2 form of the YUY2 rows.
extern const RowConverters kAvx2RowConverters;

// By the processor's features masked by TLX_CPU_FEATURES: the AVX2 set with
// AVX2 (0x10000) and SSE2 (0x2000), the SSE2 set with SSE2 alone, else the
// plain set. Probed once.
const RowConverters& ProcessorRowConverters();

// One pixel: BT.601 studio range to full-range RGB, in 16.16 fixed point: Y
// scaled by 255/219, the colour differences by the matrix's factors times
// 255/224, each channel rounded and clipped to 0..255.
inline QRgb YuvToRgb(int y, int u, int v) {
  const auto clip = [](int c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
  const int c = 76309 * (y - 16) + 32768;
  const int d = u - 128;
  const int e = v - 128;
  return 0xFF000000u | clip((c + 104597 * e) >> 16) << 16 | clip((c - 25675 * d - 53279 * e) >> 16) << 8 |
         clip((c + 132201 * d) >> 16);
}

// The plain rows, which the SSE2 forms finish their rows with (and the
// AVX2 form its rows with the SSE2 form).
void Yuy2RowPlain(const uint8_t* row, QRgb* out, int width);
void PlanarRowPlain(const uint8_t* luma, const uint8_t* u, const uint8_t* v, QRgb* out, int width);
void Rgb32RowPlain(const uint8_t* row, QRgb* out, int width);
void Rgb24RowPlain(const uint8_t* row, QRgb* out, int width);

void Yuy2RowSse2(const uint8_t* row, QRgb* out, int width);
void PlanarRowSse2(const uint8_t* luma, const uint8_t* u, const uint8_t* v, QRgb* out, int width);
void Rgb32RowSse2(const uint8_t* row, QRgb* out, int width);
void Rgb24RowSse2(const uint8_t* row, QRgb* out, int width);

void Yuy2RowAvx2(const uint8_t* row, QRgb* out, int width);

}  // namespace tlx::dshow::video
