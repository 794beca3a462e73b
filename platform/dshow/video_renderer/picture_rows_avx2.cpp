// The AVX2 form of the YUY2 row: the SSE2 form's arithmetic (see
// picture_rows_sse2.cpp) on sixteen pixels at a time, eight in each 128-bit
// lane; the last pixels of a row go through the SSE2 form. Built for AVX2
// alone and called only on processors that have it.
#include <immintrin.h>

#include "picture_rows.h"

namespace tlx::dshow::video {
namespace {

inline __m256i Pair(int16_t first, int16_t second) {
  return _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16 |
                                            static_cast<uint16_t>(first)));
}

inline __m256i Rest(__m256i sum) { return _mm256_srai_epi32(sum, 16); }

// Sixteen pixels, eight a lane, from their y' values and the (d, e) pairs of
// their chroma samples in 16-bit lanes, stored as RGB32 at out.
inline void SixteenPixels(__m256i luma, __m256i chroma, QRgb* out) {
  const __m256i d = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chroma, 0xA0), 0xA0);
  const __m256i e = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chroma, 0xF5), 0xF5);
  const __m256i round = _mm256_set1_epi32(32768);
  const __m256i twos = _mm256_set1_epi16(2);
  __m256i rest[3][2];
  for (int half = 0; half < 2; ++half) {
    const __m256i yd = half == 0 ? _mm256_unpacklo_epi16(luma, d) : _mm256_unpackhi_epi16(luma, d);
    const __m256i ye = half == 0 ? _mm256_unpacklo_epi16(luma, e) : _mm256_unpackhi_epi16(luma, e);
    const __m256i e2 = half == 0 ? _mm256_unpacklo_epi16(e, twos) : _mm256_unpackhi_epi16(e, twos);
    rest[0][half] = Rest(_mm256_add_epi32(_mm256_madd_epi16(ye, Pair(10773, -26475)), round));
    rest[1][half] = Rest(
        _mm256_add_epi32(_mm256_madd_epi16(yd, Pair(10773, -25675)), _mm256_madd_epi16(e2, Pair(12257, 16384))));
    rest[2][half] = Rest(_mm256_add_epi32(_mm256_madd_epi16(yd, Pair(10773, 1129)), round));
  }
  const __m256i r =
      _mm256_add_epi16(_mm256_add_epi16(luma, _mm256_add_epi16(e, e)), _mm256_packs_epi32(rest[0][0], rest[0][1]));
  const __m256i g = _mm256_add_epi16(_mm256_sub_epi16(luma, e), _mm256_packs_epi32(rest[1][0], rest[1][1]));
  const __m256i b =
      _mm256_add_epi16(_mm256_add_epi16(luma, _mm256_add_epi16(d, d)), _mm256_packs_epi32(rest[2][0], rest[2][1]));
  const __m256i blueGreen = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, b), _mm256_packus_epi16(g, g));
  const __m256i redAlpha = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, r), _mm256_set1_epi8(-1));
  // Each lane holds its first four pixels low and its last four high.
  const __m256i low = _mm256_unpacklo_epi16(blueGreen, redAlpha);
  const __m256i high = _mm256_unpackhi_epi16(blueGreen, redAlpha);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(low, high, 0x31));
}

}  // namespace

void Yuy2RowAvx2(const uint8_t* row, QRgb* out, int width) {
  const __m256i lumaOffset = _mm256_set1_epi16(16);
  const __m256i chromaOffset = _mm256_set1_epi16(128);
  const __m256i lowBytes = _mm256_set1_epi16(0xFF);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i groups = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
    const __m256i luma = _mm256_sub_epi16(_mm256_and_si256(groups, lowBytes), lumaOffset);
    const __m256i chroma = _mm256_sub_epi16(_mm256_srli_epi16(groups, 8), chromaOffset);
    SixteenPixels(luma, chroma, out + x);
  }
  if (x < width) Yuy2RowSse2(row + 2 * x, out + x, width - x);
}

}  // namespace tlx::dshow::video
