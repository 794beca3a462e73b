// The SSE2 forms of the YUV, RGB32 and RGB24 rows. They do the plain form's
// arithmetic exactly, eight pixels at a time; the last pixels of a row that
// does not fill a step go through the plain form.
//
// A coefficient of the 16.16 arithmetic does not fit a 16-bit multiplier, so
// each channel splits into a multiple of 65536 and a rest:
//   red   76309 y' + 104597 e + 32768 = 65536 (y' + 2e) + (10773 y' - 26475 e + 32768)
//   green 76309 y' - 25675 d - 53279 e + 32768 = 65536 (y' - e) + (10773 y' - 25675 d + 12257 e + 32768)
//   blue  76309 y' + 132201 d + 32768 = 65536 (y' + 2d) + (10773 y' + 1129 d + 32768)
// with y' = Y - 16, d = U - 128, e = V - 128. Shifted down 16 bits, a channel
// is its multiple plus the rest shifted down; the rests come from pairwise
// multiply-adds in 32-bit lanes, the multiples and the sums in 16-bit lanes.
#include <emmintrin.h>

#include <cstring>

#include "picture_rows.h"

namespace tlx::dshow::video {
namespace {

// Coefficient pairs of _mm_madd_epi16 for the rests: (y', e) for red, (y', d)
// and (e, 2) for green, (y', d) for blue; (e, 2) times (12257, 16384) brings
// green's rounding.
inline __m128i Pair(int16_t first, int16_t second) {
  return _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16 |
                                         static_cast<uint16_t>(first)));
}

// The rest of four pixels, shifted down 16 bits.
inline __m128i Rest(__m128i sum) { return _mm_srai_epi32(sum, 16); }

// Eight pixels from eight y' values and the (d, e) pairs of their four chroma
// samples, both in 16-bit lanes, stored as RGB32 at out.
inline void EightPixels(__m128i luma, __m128i chroma, QRgb* out) {
  const __m128i d = _mm_shufflehi_epi16(_mm_shufflelo_epi16(chroma, 0xA0), 0xA0);  // d0 d0 d1 d1 ...
  const __m128i e = _mm_shufflehi_epi16(_mm_shufflelo_epi16(chroma, 0xF5), 0xF5);  // e0 e0 e1 e1 ...
  const __m128i round = _mm_set1_epi32(32768);
  const __m128i twos = _mm_set1_epi16(2);
  __m128i rest[3][2];
  for (int half = 0; half < 2; ++half) {
    const __m128i yd = half == 0 ? _mm_unpacklo_epi16(luma, d) : _mm_unpackhi_epi16(luma, d);
    const __m128i ye = half == 0 ? _mm_unpacklo_epi16(luma, e) : _mm_unpackhi_epi16(luma, e);
    const __m128i e2 = half == 0 ? _mm_unpacklo_epi16(e, twos) : _mm_unpackhi_epi16(e, twos);
    rest[0][half] = Rest(_mm_add_epi32(_mm_madd_epi16(ye, Pair(10773, -26475)), round));
    rest[1][half] = Rest(_mm_add_epi32(_mm_madd_epi16(yd, Pair(10773, -25675)), _mm_madd_epi16(e2, Pair(12257, 16384))));
    rest[2][half] = Rest(_mm_add_epi32(_mm_madd_epi16(yd, Pair(10773, 1129)), round));
  }
  // The sums stay within 16 bits; the saturating pack to bytes clips to
  // 0..255 as the plain form does.
  const __m128i r = _mm_add_epi16(_mm_add_epi16(luma, _mm_add_epi16(e, e)), _mm_packs_epi32(rest[0][0], rest[0][1]));
  const __m128i g = _mm_add_epi16(_mm_sub_epi16(luma, e), _mm_packs_epi32(rest[1][0], rest[1][1]));
  const __m128i b = _mm_add_epi16(_mm_add_epi16(luma, _mm_add_epi16(d, d)), _mm_packs_epi32(rest[2][0], rest[2][1]));
  const __m128i blueGreen = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
  const __m128i redAlpha = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_set1_epi8(-1));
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
