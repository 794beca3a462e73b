// The deblocking filter of a whole plane in one pass over it, sixteen lines
// at a time: one byte lane per line for the mode decisions (flat steps,
// range, outer samples), 16-bit lanes for the default mode's terms and the
// low-pass sums, each decision a lane mask. Horizontal edges read the source
// and write the destination, so the copy is the filter's own store; each
// band of sixteen rows, once no later horizontal edge writes it, is
// transposed into a column buffer (a column of the band per 16-byte row),
// where its vertical edges are the same row filter, and transposed back.
// Every intermediate fits its lane: 5 x |a0| + 32 stays below 9000 and a
// low-pass sum below 4100.
#include <emmintrin.h>

#include <algorithm>

#include "filters/mpeg4/core/output/deblocking.h"

namespace tlx::mpeg4 {
namespace {

// The per-plane constants of the decisions, as byte lanes.
struct Thresholds {
  __m128i flatStep;     // thr1: a step of at most this much is flat
  __m128i flatCountLow;  // thr2 - 1: more flat steps than this select the DC offset mode
};

[[gnu::always_inline]] inline __m128i AbsDiff(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// Byte lanes where a < b (unsigned).
[[gnu::always_inline]] inline __m128i Below(__m128i a, __m128i b) {
  return _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(b, a), _mm_setzero_si128()), _mm_set1_epi8(-1));
}

[[gnu::always_inline]] inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

[[gnu::always_inline]] inline __m128i Abs16(__m128i x) {
  return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// 2(a - d) - 5(b - c) in 16-bit lanes.
[[gnu::always_inline]] inline __m128i Term(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i outer = _mm_sub_epi16(a, d);
  const __m128i inner = _mm_sub_epi16(b, c);
  return _mm_sub_epi16(_mm_add_epi16(outer, outer), _mm_add_epi16(_mm_slli_epi16(inner, 2), inner));
}

// The default mode's move of samples 4 and 5 for eight lines (16-bit lanes
// w[1..8] of the samples, qp per lane): min((5(|a0| - min|a|) + 32) / 64,
// |s4 - s5| / 2) where |a0| / 8 < qp and a0 and s4 - s5 differ in sign, else
// 0. A zero a0 or step gives 0 anyway, so the sign test needs no zero test.
[[gnu::always_inline]] inline __m128i DefaultMove(const __m128i (&w)[9], __m128i qp) {
  const __m128i step = _mm_sub_epi16(w[4], w[5]);
  const __m128i a0 = Term(w[3], w[4], w[5], w[6]);
  const __m128i abs0 = Abs16(a0);
  const __m128i abs1 = Abs16(Term(w[1], w[2], w[3], w[4]));
  const __m128i abs2 = Abs16(Term(w[5], w[6], w[7], w[8]));
  const __m128i applies =
      _mm_and_si128(_mm_cmpgt_epi16(qp, _mm_srai_epi16(abs0, 3)), _mm_srai_epi16(_mm_xor_si128(a0, step), 15));
  const __m128i excess = _mm_sub_epi16(abs0, _mm_min_epi16(abs0, _mm_min_epi16(abs1, abs2)));
  const __m128i fiveTimes = _mm_add_epi16(_mm_slli_epi16(excess, 2), excess);
  const __m128i m = _mm_srai_epi16(_mm_add_epi16(fiveTimes, _mm_set1_epi16(32)), 6);
  return _mm_and_si128(applies, _mm_min_epi16(m, _mm_srai_epi16(Abs16(step), 1)));
}

// Eight lines' samples 1-8 (16-bit lanes w[1..8]) after their filter: the
// default mode's move brings samples 4 and 5 towards each other, then the
// nine-tap low-pass replaces all eight where `lowPass`, e0 and e9 standing in
// beyond samples 1 and 8: out[n] = (nine-sample sum + five-sample sum +
// 2 s[n] + 8) >> 4, both sums carried along the line. Each output row goes
// to `store` as soon as it is made.
template <typename Store>
[[gnu::always_inline]] inline void FinishLines(const __m128i (&w)[9], __m128i move, __m128i lowPass, __m128i e0,
                                               __m128i e9, bool anyLowPass, Store&& store) {
  // Where s4 > s5, s4 falls by the move and s5 rises; elsewhere the reverse.
  const __m128i down = _mm_cmpgt_epi16(w[4], w[5]);
  const __m128i toward = _mm_sub_epi16(_mm_xor_si128(move, down), down);  // -move where down
  const __m128i sample4 = _mm_add_epi16(w[4], toward);
  const __m128i sample5 = _mm_sub_epi16(w[5], toward);
  const auto finished = [&](int n) { return n == 4 ? sample4 : n == 5 ? sample5 : w[n]; };
  if (!anyLowPass) {
#pragma GCC unroll 8
    for (int n = 1; n <= 8; ++n) store(n, finished(n));
    return;
  }
  const __m128i twice0 = _mm_add_epi16(e0, e0);
  const __m128i firstThree = _mm_add_epi16(_mm_add_epi16(w[1], w[2]), w[3]);
  __m128i nine = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(twice0, twice0), _mm_set1_epi16(8)),
                               _mm_add_epi16(firstThree, _mm_add_epi16(w[4], w[5])));
  __m128i five = _mm_add_epi16(twice0, firstThree);
  const auto out = [&](int n) {
    const __m128i smooth = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(nine, five), _mm_add_epi16(w[n], w[n])), 4);
    store(n, Select(lowPass, smooth, finished(n)));
  };
  // From output n to n + 1 the nine-sample sum takes sample n + 5 and drops
  // n - 4, the five-sample sum takes n + 3 and drops n - 2.
  const auto slide = [&](__m128i nineIn, __m128i nineOut, __m128i fiveIn, __m128i fiveOut) {
    nine = _mm_add_epi16(nine, _mm_sub_epi16(nineIn, nineOut));
    five = _mm_add_epi16(five, _mm_sub_epi16(fiveIn, fiveOut));
  };
  out(1);
  slide(w[6], e0, w[4], e0);
  out(2);
  slide(w[7], e0, w[5], e0);
  out(3);
  slide(w[8], e0, w[6], w[1]);
  out(4);
  slide(e9, e0, w[7], w[2]);
  out(5);
  slide(e9, w[1], w[8], w[3]);
  out(6);
  slide(e9, w[2], e9, w[4]);
  out(7);
  slide(e9, w[3], e9, w[5]);
  out(8);
}

template <int kWidth>
[[gnu::always_inline]] inline __m128i LoadRow(const uint8_t* p) {
  if constexpr (kWidth == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
}

template <int kWidth>
[[gnu::always_inline]] inline void StoreRow(uint8_t* p, __m128i v) {
  if constexpr (kWidth == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  }
}

// Filters kWidth lines (16 or 8) across one edge: s[k] holds sample k of
// every line (one line per byte lane, the edge between samples 4 and 5), qp
// the quantiser of each line. Row n of the result (sample n of every line,
// n 1-8) goes to row n - 1 of `out`, rows outStride apart. The decisions are
// made on bytes for all lines at once, the arithmetic on 16-bit lanes eight
// lines at a time, each half stored as it is done.
template <int kWidth>
[[gnu::always_inline]] inline void FilterLines(const __m128i (&s)[10], __m128i qp, const Thresholds& thresholds,
                                               uint8_t* out, ptrdiff_t outStride) {
  const __m128i zero = _mm_setzero_si128();
  // The mode of each line: its count of flat steps.
  __m128i flat = zero;
#pragma GCC unroll 9
  for (int k = 0; k < 9; ++k) {
    flat = _mm_sub_epi8(flat, _mm_cmpeq_epi8(_mm_subs_epu8(AbsDiff(s[k], s[k + 1]), thresholds.flatStep), zero));
  }
  const __m128i dcMode = _mm_cmpgt_epi8(flat, thresholds.flatCountLow);
  // DC offset mode, where samples 1-8 span less than 2 qp: (max - min) / 2
  // < qp holds exactly then, and fits a byte.
  __m128i high = s[1], low = s[1];
#pragma GCC unroll 7
  for (int k = 2; k <= 8; ++k) high = _mm_max_epu8(high, s[k]), low = _mm_min_epu8(low, s[k]);
  const __m128i halfRange = _mm_and_si128(_mm_srli_epi16(_mm_sub_epi8(high, low), 1), _mm_set1_epi8(0x7F));
  const __m128i lowPass = _mm_and_si128(dcMode, Below(halfRange, qp));
  constexpr int kAll = kWidth == 16 ? 0xFFFF : 0xFF;
  const int lowPassLines = _mm_movemask_epi8(lowPass) & kAll;
  const bool defaultLines = (_mm_movemask_epi8(dcMode) & kAll) != kAll;
  if (lowPassLines == 0 && !defaultLines) {
    // Every line is flat but spans too much: nothing changes.
#pragma GCC unroll 8
    for (int n = 1; n <= 8; ++n) StoreRow<kWidth>(out + (n - 1) * outStride, s[n]);
    return;
  }
  const __m128i e0 = Select(Below(AbsDiff(s[1], s[0]), qp), s[0], s[1]);
  const __m128i e9 = Select(Below(AbsDiff(s[8], s[9]), qp), s[9], s[8]);
#pragma GCC unroll 2
  for (int half = 0; half < kWidth / 8; ++half) {
    const auto widen = [&](__m128i bytes) {
      return half == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
    };
    const auto widenMask = [&](__m128i mask) {
      return half == 0 ? _mm_unpacklo_epi8(mask, mask) : _mm_unpackhi_epi8(mask, mask);
    };
    __m128i w[9];
#pragma GCC unroll 8
    for (int k = 1; k <= 8; ++k) w[k] = widen(s[k]);
    const __m128i move = defaultLines ? _mm_andnot_si128(widenMask(dcMode), DefaultMove(w, widen(qp))) : zero;
    FinishLines(w, move, widenMask(lowPass), widen(e0), widen(e9), lowPassLines != 0, [&](int n, __m128i row) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (n - 1) * outStride + 8 * half), _mm_packus_epi16(row, row));
    });
  }
}

// One edge across kWidth lines that run down the columns: sample 0 from
// `first`, samples 1-9 from `in` (rows inStride apart), samples 1-8 filtered
// to `out` (rows outStride apart; `in` and `out` may be the same rows).
template <int kWidth>
[[gnu::always_inline]] inline void FilterEdge(uint8_t* out, ptrdiff_t outStride, const uint8_t* first,
                                              const uint8_t* in, ptrdiff_t inStride, __m128i qp,
                                              const Thresholds& thresholds) {
  __m128i s[10];
  s[0] = LoadRow<kWidth>(first);
#pragma GCC unroll 9
  for (int k = 1; k <= 9; ++k) s[k] = LoadRow<kWidth>(in + (k - 1) * inStride);
  FilterLines<kWidth>(s, qp, thresholds, out, outStride);
}

// The 16 x 16 byte matrix m (m[i] byte j = entry i, j) transposed in place.
[[gnu::always_inline]] inline void Transpose(__m128i (&m)[16]) {
  __m128i a[16], b[16];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    a[i] = _mm_unpacklo_epi8(m[2 * i], m[2 * i + 1]);
    a[i + 8] = _mm_unpackhi_epi8(m[2 * i], m[2 * i + 1]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    b[i] = _mm_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
    b[i + 4] = _mm_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
    b[i + 8] = _mm_unpacklo_epi16(a[2 * i + 8], a[2 * i + 9]);
    b[i + 12] = _mm_unpackhi_epi16(a[2 * i + 8], a[2 * i + 9]);
  }
#pragma GCC unroll 2
  for (int i = 0; i < 8; i += 4) {
#pragma GCC unroll 2
    for (int h = 0; h < 16; h += 8) {
      a[h + i / 2] = _mm_unpacklo_epi32(b[h + i], b[h + i + 1]);
      a[h + i / 2 + 1] = _mm_unpackhi_epi32(b[h + i], b[h + i + 1]);
      a[h + i / 2 + 4] = _mm_unpacklo_epi32(b[h + i + 2], b[h + i + 3]);
      a[h + i / 2 + 5] = _mm_unpackhi_epi32(b[h + i + 2], b[h + i + 3]);
    }
  }
#pragma GCC unroll 2
  for (int h = 0; h < 16; h += 8) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      m[h + 2 * i] = _mm_unpacklo_epi64(a[h + i], a[h + i + 4]);
      m[h + 2 * i + 1] = _mm_unpackhi_epi64(a[h + i], a[h + i + 4]);
    }
  }
}

// The quantisers of two runs of eight lanes.
[[gnu::always_inline]] inline __m128i Quantisers(uint8_t low, uint8_t high) {
  return _mm_unpacklo_epi64(_mm_set1_epi8(char(low)), _mm_set1_epi8(char(high)));
}

struct Plane {
  uint8_t* destination;
  ptrdiff_t destinationStride;
  const uint8_t* source;
  ptrdiff_t sourceStride;
  int width, height;
  const uint8_t* quantiserMap;
  int mapColumns, macroblockSize;
  Thresholds thresholds;

  uint8_t Quantiser(int x, int y) const {
    return quantiserMap[(y / macroblockSize) * mapColumns + x / macroblockSize];
  }
  uint8_t* Row(int y) const { return destination + y * destinationStride; }
  const uint8_t* SourceRow(int y) const { return source + y * sourceStride; }
};

void CopyRows(const Plane& p, int from, int to) {
  for (int y = from; y < to; ++y) std::copy(p.SourceRow(y), p.SourceRow(y) + p.width, p.Row(y));
}

// The horizontal edge at row y across the plane: source rows y - 4 .. y + 4
// and destination row y - 5 (filtered by the edge above, or a copy) give
// destination rows y - 4 .. y + 3.
void HorizontalEdge(const Plane& p, int y) {
  uint8_t* out = p.Row(y - 4);
  const uint8_t* first = p.Row(y - 5);
  const uint8_t* in = p.SourceRow(y - 4);
  int x = 0;
  for (; x + 16 <= p.width; x += 16) {
    FilterEdge<16>(out + x, p.destinationStride, first + x, in + x, p.sourceStride,
                   Quantisers(p.Quantiser(x, y), p.Quantiser(x + 8, y)), p.thresholds);
  }
  if (x < p.width) {
    FilterEdge<8>(out + x, p.destinationStride, first + x, in + x, p.sourceStride,
                  Quantisers(p.Quantiser(x, y), 0), p.thresholds);
  }
}

// Columns of the band a column buffer holds at a time (its vertical edges),
// and the columns around them it reads.
constexpr int kBandColumns = 512;
constexpr int kBandMargin = 8;

// kColumns columns (16 or 8) at column x of the kRows-row band at row y,
// between the destination and 16-byte rows of a column buffer, one per
// column (byte j: row y + j; bytes from kRows on unused).
template <int kRows, int kColumns>
[[gnu::always_inline]] inline void ColumnsIn(const Plane& p, int y, int x, uint8_t* columns) {
  __m128i m[16];
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) m[j] = j < kRows ? LoadRow<kColumns>(p.Row(y + j) + x) : _mm_setzero_si128();
  Transpose(m);
#pragma GCC unroll 16
  for (int c = 0; c < kColumns; ++c) StoreRow<16>(columns + 16 * c, m[c]);
}

template <int kRows, int kColumns>
[[gnu::always_inline]] inline void ColumnsOut(const Plane& p, int y, int x, const uint8_t* columns) {
  __m128i m[16];
#pragma GCC unroll 16
  for (int c = 0; c < 16; ++c) m[c] = c < kColumns ? LoadRow<16>(columns + 16 * c) : _mm_setzero_si128();
  Transpose(m);
#pragma GCC unroll 16
  for (int j = 0; j < kRows; ++j) StoreRow<kColumns>(p.Row(y + j) + x, m[j]);
}

// Columns [from, to) (multiples of 8) of the kRows-row band at row y into
// the column buffer (kIntoColumns: its row c holds column from + c) or back.
template <int kRows, bool kIntoColumns>
void TransposeBand(const Plane& p, int y, int from, int to, uint8_t* columns) {
  int x = from;
  for (; x + 16 <= to; x += 16) {
    if constexpr (kIntoColumns) {
      ColumnsIn<kRows, 16>(p, y, x, columns + 16 * (x - from));
    } else {
      ColumnsOut<kRows, 16>(p, y, x, columns + 16 * (x - from));
    }
  }
  if (x < to) {
    if constexpr (kIntoColumns) {
      ColumnsIn<kRows, 8>(p, y, x, columns + 16 * (x - from));
    } else {
      ColumnsOut<kRows, 8>(p, y, x, columns + 16 * (x - from));
    }
  }
}

// The vertical edges of the kRows-row band at row y (8 or 16 rows), in place,
// left to right, a buffer of columns at a time.
template <int kRows>
void VerticalEdges(const Plane& p, int y) {
  alignas(16) uint8_t columns[16 * (kBandColumns + 2 * kBandMargin)];
  const int lowerRow = kRows == 16 ? y + 8 : y;
  for (int start = 8; start < p.width; start += kBandColumns) {
    const int end = std::min(start + kBandColumns, p.width);
    const int from = start - kBandMargin;
    const int to = std::min(end + kBandMargin, p.width);
    TransposeBand<kRows, true>(p, y, from, to, columns);
    for (int x = start; x < end; x += 8) {
      uint8_t* edge = columns + 16 * (x - from);
      FilterEdge<16>(edge - 4 * 16, 16, edge - 5 * 16, edge - 4 * 16, 16,
                     Quantisers(p.Quantiser(x, y), p.Quantiser(x, lowerRow)), p.thresholds);
    }
    TransposeBand<kRows, false>(p, y, from, to, columns);
  }
}

}  // namespace

void DeblockPlaneSse2(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                      ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                      int macroblockSize, int thr1, int thr2) {
  // The vector walk serves planes of whole 8 x 8 blocks in macroblocks of
  // whole blocks, with a flat-step threshold that fits a byte; anything else
  // takes the plain walk.
  if (width % 8 != 0 || height % 8 != 0 || macroblockSize <= 0 || macroblockSize % 8 != 0 || thr1 < 0 ||
      thr1 > 255) {
    DeblockPlane(destination, destinationStride, source, sourceStride, width, height, quantiserMap, mapColumns,
                 macroblockSize, thr1, thr2);
    return;
  }
  if (width <= 0 || height <= 0) return;
  const Plane p = {destination, destinationStride, source, sourceStride, width, height, quantiserMap, mapColumns,
                   macroblockSize,
                   {_mm_set1_epi8(char(thr1)), _mm_set1_epi8(char(std::clamp(thr2, 0, 10) - 1))}};
  // Rows 0-3 are copies; each horizontal edge writes the eight rows around
  // it; a band of sixteen rows is final once the edge at its end is done
  // (the next edge reads only below it); the last four rows are copies.
  CopyRows(p, 0, std::min(4, height));
  int band = 0;
  for (int y = 8; y < height; y += 8) {
    HorizontalEdge(p, y);
    if (y - band == 16) {
      VerticalEdges<16>(p, band);
      band = y;
    }
  }
  CopyRows(p, std::max(height - 4, 4), height);
  for (; band < height; band += 16) {
    if (height - band >= 16) {
      VerticalEdges<16>(p, band);
    } else {
      VerticalEdges<8>(p, band);
    }
  }
}

}  // namespace tlx::mpeg4
