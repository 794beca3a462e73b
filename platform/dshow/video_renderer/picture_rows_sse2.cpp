// The SSE2 forms of the YUV, RGB32 and RGB24 rows. They do the plain form's
// arithmetic exactly, eight pixels at a time in 32-bit lanes; the last
// pixels of a row that does not fill a step go through the plain form.
//
// A coefficient of the 16.16 arithmetic does not fit a 16-bit multiplier, so
// each channel is split into a multiple of 65536 and a 16-bit part:
//   76309 y'        = 65536 y' + 10773 y'
//   104597 e        = 131072 e - 26475 e
//   -25675 d - 53279 e = -65536 e - 25675 d + 12257 e
//   132201 d        = 131072 d + 1129 d
// with y' = Y - 16, d = U - 128, e = V - 128. The multiples of 65536 are
// (y' + 2e), (y' - e) and (y' + 2d) moved up 16 bits; the 16-bit parts come
// from pairwise multiply-adds.
#include <emmintrin.h>

#include <cstring>

#include "picture_rows.h"

namespace tlx::dshow::video {
namespace {

// Pairs of 16-bit coefficients for _mm_madd_epi16: (y', 2) pairs with
// (10773, 16384) give 10773 y' + 32768, the luma part with the rounding;
// (d, e) pairs give the chroma parts of red, green and blue.
const __m128i kLumaPair = _mm_set1_epi32((16384 << 16) | 10773);
const __m128i kRedPair = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(-26475) << 16));
const __m128i kGreenPair = _mm_set1_epi32(static_cast<int>((12257u << 16) | static_cast<uint16_t>(-25675)));
const __m128i kBluePair = _mm_set1_epi32(1129);

// Sign-extends the low 16 bits of each 32-bit lane.
inline __m128i LowHalf(__m128i pairs) { return _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16); }

// One channel of four pixels: (high << 16) + luma part + the chroma pairs'
// multiply-add, shifted down 16.
inline __m128i Channel(__m128i high, __m128i luma, __m128i chroma, __m128i coefficients) {
  const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(high, 16), luma), _mm_madd_epi16(chroma, coefficients));
  return _mm_srai_epi32(sum, 16);
}

struct Channels {
  __m128i r, g, b;
};

// Four pixels: `luma` holds (y', 2) in each 32-bit lane, `chroma` (d, e).
inline Channels FourPixels(__m128i luma, __m128i chroma) {
  const __m128i y = LowHalf(luma);
  const __m128i d = LowHalf(chroma);
  const __m128i e = _mm_srai_epi32(chroma, 16);
  const __m128i lumaPart = _mm_madd_epi16(luma, kLumaPair);
  return {Channel(_mm_add_epi32(y, _mm_add_epi32(e, e)), lumaPart, chroma, kRedPair),
          Channel(_mm_sub_epi32(y, e), lumaPart, chroma, kGreenPair),
          Channel(_mm_add_epi32(y, _mm_add_epi32(d, d)), lumaPart, chroma, kBluePair)};
}

// Eight pixels from eight y' values (16-bit lanes) and the (d, e) pairs of
// their four chroma samples (32-bit lanes), stored as RGB32 at out.
inline void EightPixels(__m128i luma, __m128i chroma, QRgb* out) {
  const __m128i twos = _mm_set1_epi16(2);
  const Channels low = FourPixels(_mm_unpacklo_epi16(luma, twos), _mm_unpacklo_epi32(chroma, chroma));
  const Channels high = FourPixels(_mm_unpackhi_epi16(luma, twos), _mm_unpackhi_epi32(chroma, chroma));
  // Saturating packs clip to 0..255 as the plain form does.
  const __m128i r = _mm_packus_epi16(_mm_packs_epi32(low.r, high.r), _mm_setzero_si128());
  const __m128i g = _mm_packus_epi16(_mm_packs_epi32(low.g, high.g), _mm_setzero_si128());
  const __m128i b = _mm_packus_epi16(_mm_packs_epi32(low.b, high.b), _mm_setzero_si128());
  const __m128i blueGreen = _mm_unpacklo_epi8(b, g);
  const __m128i redAlpha = _mm_unpacklo_epi8(r, _mm_set1_epi8(-1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(blueGreen, redAlpha));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
}

const __m128i kLumaOffset = _mm_set1_epi16(16);
const __m128i kChromaOffset = _mm_set1_epi16(128);

}  // namespace

void Yuy2RowSse2(const uint8_t* row, QRgb* out, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // Four groups: Y0 U Y1 V as 16-bit words, luma low, chroma high.
    const __m128i groups = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    const __m128i luma = _mm_sub_epi16(_mm_and_si128(groups, _mm_set1_epi16(0xFF)), kLumaOffset);
    const __m128i chroma = _mm_sub_epi16(_mm_srli_epi16(groups, 8), kChromaOffset);
    EightPixels(luma, chroma, out + x);
  }
  if (x < width) Yuy2RowPlain(row + 2 * x, out + x, width - x);
}

void PlanarRowSse2(const uint8_t* luma, const uint8_t* u, const uint8_t* v, QRgb* out, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    int32_t uBytes, vBytes;
    std::memcpy(&uBytes, u + x / 2, 4);
    std::memcpy(&vBytes, v + x / 2, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x));
    const __m128i uv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(uBytes), _mm_cvtsi32_si128(vBytes));
    EightPixels(_mm_sub_epi16(_mm_unpacklo_epi8(y, zero), kLumaOffset),
                _mm_sub_epi16(_mm_unpacklo_epi8(uv, zero), kChromaOffset), out + x);
  }
  if (x < width) PlanarRowPlain(luma + x, u + x / 2, v + x / 2, out + x, width - x);
}

void Rgb32RowSse2(const uint8_t* row, QRgb* out, int width) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(pixels, alpha));
  }
  if (x < width) Rgb32RowPlain(row + 4 * x, out + x, width - x);
}

void Rgb24RowSse2(const uint8_t* row, QRgb* out, int width) {
  // Four pixels from 16 bytes read (12 used): pixel k's three bytes move up
  // k bytes into lane k.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i lane0 = _mm_setr_epi32(0xFFFFFF, 0, 0, 0);
  const __m128i lane1 = _mm_setr_epi32(0, 0xFFFFFF, 0, 0);
  const __m128i lane2 = _mm_setr_epi32(0, 0, 0xFFFFFF, 0);
  const __m128i lane3 = _mm_setr_epi32(0, 0, 0, 0xFFFFFF);
  int x = 0;
  // The read of 16 bytes must stay in the row: 4 bytes past the 12 used.
  for (; x + 6 <= width; x += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
    const __m128i pixels = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(bytes, lane0), _mm_and_si128(_mm_slli_si128(bytes, 1), lane1)),
        _mm_or_si128(_mm_and_si128(_mm_slli_si128(bytes, 2), lane2), _mm_and_si128(_mm_slli_si128(bytes, 3), lane3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(pixels, alpha));
  }
  if (x < width) Rgb24RowPlain(row + 3 * x, out + x, width - x);
}

}  // namespace tlx::dshow::video
