// The deblocking filter of a whole plane in one pass over it, written once
// over the vector type V: one byte lane per line, so 16 lines at a time with
// 128-bit vectors and 32 with 256-bit ones (the SSE2 and AVX2 files each
// compile their own copy: every function here is always inlined and has
// internal linkage). The mode decisions (flat steps, range, outer samples)
// are made on bytes for all lines at once, the default mode's terms and the
// low-pass sums on 16-bit lanes half the lines at a time, each decision a
// lane mask. Horizontal edges read the source and write the destination, so
// the copy is the filter's own store; each band of as many rows as a vector
// has lanes, once no later horizontal edge writes it, is transposed into a
// column buffer (a column of the band per vector-wide row), where its
// vertical edges are the same row filter, and transposed back. Every
// intermediate fits its lane: 5 x |a0| + 32 stays below 9000 and a low-pass
// sum below 4100.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "filters/mpeg4/core/output/deblocking.h"
#include "filters/mpeg4/core/yuv_rgb/vector_lanes.h"

#define TLX_DEBLOCK_INLINE [[gnu::always_inline]] static inline

namespace tlx::mpeg4::deblock_vector {

using namespace vector;

// The byte-lane operations the filter needs beyond vector_lanes.h.
TLX_DEBLOCK_INLINE __m128i SubSaturatedU8(__m128i a, __m128i b) { return _mm_subs_epu8(a, b); }
TLX_DEBLOCK_INLINE __m128i Equal8(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
TLX_DEBLOCK_INLINE __m128i Greater8(__m128i a, __m128i b) { return _mm_cmpgt_epi8(a, b); }
TLX_DEBLOCK_INLINE __m128i Sub8(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
TLX_DEBLOCK_INLINE __m128i MaxU8(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
TLX_DEBLOCK_INLINE __m128i MinU8(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
TLX_DEBLOCK_INLINE uint32_t Signs8(__m128i a) { return uint32_t(_mm_movemask_epi8(a)); }

#if defined(__AVX2__)
TLX_DEBLOCK_INLINE __m256i SubSaturatedU8(__m256i a, __m256i b) { return _mm256_subs_epu8(a, b); }
TLX_DEBLOCK_INLINE __m256i Equal8(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
TLX_DEBLOCK_INLINE __m256i Greater8(__m256i a, __m256i b) { return _mm256_cmpgt_epi8(a, b); }
TLX_DEBLOCK_INLINE __m256i Sub8(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
TLX_DEBLOCK_INLINE __m256i MaxU8(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
TLX_DEBLOCK_INLINE __m256i MinU8(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
TLX_DEBLOCK_INLINE uint32_t Signs8(__m256i a) { return uint32_t(_mm256_movemask_epi8(a)); }
#endif

// Rows of kBytes bytes (32, 16 or 8) as the low bytes of a vector, the rest
// zero.
template <typename V, int kBytes>
TLX_DEBLOCK_INLINE V LoadRow(const uint8_t* p) {
  if constexpr (kBytes == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (kBytes == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
}

template <int kBytes, typename V>
TLX_DEBLOCK_INLINE void StoreRow(uint8_t* p, V v) {
  if constexpr (kBytes == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (kBytes == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
}

// Half `half` of the byte lanes as 16-bit lanes: bytes 8 half .. 8 half + 7
// of a 128-bit vector, 16 half .. 16 half + 15 of a 256-bit one, zero- or
// (for masks) sign-extended; and one half's 16-bit results back to bytes,
// stored at `out` (8 or 16 bytes).
template <int kHalf>
TLX_DEBLOCK_INLINE __m128i WidenHalf(__m128i bytes) {
  return kHalf == 0 ? _mm_unpacklo_epi8(bytes, _mm_setzero_si128()) : _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
}
template <int kHalf>
TLX_DEBLOCK_INLINE __m128i WidenHalfMask(__m128i mask) {
  return kHalf == 0 ? _mm_unpacklo_epi8(mask, mask) : _mm_unpackhi_epi8(mask, mask);
}
TLX_DEBLOCK_INLINE void StoreHalf(uint8_t* out, __m128i row) { StoreRow<8>(out, _mm_packus_epi16(row, row)); }
constexpr int HalfBytes(__m128i) { return 8; }

#if defined(__AVX2__)
template <int kHalf>
TLX_DEBLOCK_INLINE __m128i HalfOf(__m256i bytes) {
  return kHalf == 0 ? _mm256_castsi256_si128(bytes) : _mm256_extracti128_si256(bytes, 1);
}
template <int kHalf>
TLX_DEBLOCK_INLINE __m256i WidenHalf(__m256i bytes) {
  return _mm256_cvtepu8_epi16(HalfOf<kHalf>(bytes));
}
template <int kHalf>
TLX_DEBLOCK_INLINE __m256i WidenHalfMask(__m256i mask) {
  return _mm256_cvtepi8_epi16(HalfOf<kHalf>(mask));
}
TLX_DEBLOCK_INLINE void StoreHalf(uint8_t* out, __m256i row) {
  // Packing works per 128-bit lane: quadwords 0 and 2 hold the 16 bytes.
  StoreRow<16>(out, _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(row, row), 0x08)));
}
constexpr int HalfBytes(__m256i) { return 16; }
#endif

// The per-plane constants of the decisions, as byte lanes.
template <typename V>
struct Thresholds {
  V flatStep;      // thr1: a step of at most this much is flat
  V flatCountLow;  // thr2 - 1: more flat steps than this select the DC offset mode
};

template <typename V>
TLX_DEBLOCK_INLINE V AbsDiff(V a, V b) {
  return Or(SubSaturatedU8(a, b), SubSaturatedU8(b, a));
}

// Byte lanes where a < b (unsigned).
template <typename V>
TLX_DEBLOCK_INLINE V Below(V a, V b) {
  return Xor(Equal8(SubSaturatedU8(b, a), Zero(V{})), Splat8(V{}, 0xFF));
}

template <typename V>
TLX_DEBLOCK_INLINE V Select(V mask, V yes, V no) {
  return Or(And(mask, yes), AndNot(mask, no));
}

template <typename V>
TLX_DEBLOCK_INLINE V Abs(V x) {
  return Max(x, Sub(Zero(V{}), x));
}

// 2(a - d) - 5(b - c) in 16-bit lanes.
template <typename V>
TLX_DEBLOCK_INLINE V Term(V a, V b, V c, V d) {
  const V outer = Sub(a, d);
  const V inner = Sub(b, c);
  return Sub(Add(outer, outer), Add(ShiftLeft<2>(inner), inner));
}

// The default mode's move of samples 4 and 5 (16-bit lanes w[1..8] of the
// samples, qp per lane): min((5(|a0| - min|a|) + 32) / 64, |s4 - s5| / 2)
// where |a0| / 8 < qp and a0 and s4 - s5 differ in sign, else 0. A zero a0
// or step gives 0 anyway, so the sign test needs no zero test.
template <typename V>
TLX_DEBLOCK_INLINE V DefaultMove(const V (&w)[9], V qp) {
  const V step = Sub(w[4], w[5]);
  const V a0 = Term(w[3], w[4], w[5], w[6]);
  const V abs0 = Abs(a0);
  const V abs1 = Abs(Term(w[1], w[2], w[3], w[4]));
  const V abs2 = Abs(Term(w[5], w[6], w[7], w[8]));
  const V applies = And(Greater(qp, ShiftRightArithmetic<3>(abs0)), ShiftRightArithmetic<15>(Xor(a0, step)));
  const V excess = Sub(abs0, Min(abs0, Min(abs1, abs2)));
  const V fiveTimes = Add(ShiftLeft<2>(excess), excess);
  const V m = ShiftRightArithmetic<6>(Add(fiveTimes, Splat16(V{}, 32)));
  return And(applies, Min(m, ShiftRightArithmetic<1>(Abs(step))));
}

// Samples 1-8 (16-bit lanes w[1..8]) after their filter: the default mode's
// move brings samples 4 and 5 towards each other, then the nine-tap low-pass
// replaces all eight where `lowPass`, e0 and e9 standing in beyond samples 1
// and 8: out[n] = (nine-sample sum + five-sample sum + 2 s[n] + 8) >> 4,
// both sums carried along the line. Each output row goes to `store` as soon
// as it is made.
template <typename V, typename Store>
TLX_DEBLOCK_INLINE void FinishLines(const V (&w)[9], V move, V lowPass, V e0, V e9, bool anyLowPass, Store&& store) {
  // Where s4 > s5, s4 falls by the move and s5 rises; elsewhere the reverse.
  const V down = Greater(w[4], w[5]);
  const V toward = Sub(Xor(move, down), down);  // -move where down
  const V sample4 = Add(w[4], toward);
  const V sample5 = Sub(w[5], toward);
  const auto finished = [&](int n) { return n == 4 ? sample4 : n == 5 ? sample5 : w[n]; };
  if (!anyLowPass) {
#pragma GCC unroll 8
    for (int n = 1; n <= 8; ++n) store(n, finished(n));
    return;
  }
  const V twice0 = Add(e0, e0);
  const V firstThree = Add(Add(w[1], w[2]), w[3]);
  V nine = Add(Add(Add(twice0, twice0), Splat16(V{}, 8)), Add(firstThree, Add(w[4], w[5])));
  V five = Add(twice0, firstThree);
  const auto out = [&](int n) {
    const V smooth = ShiftRightLogical<4>(Add(Add(nine, five), Add(w[n], w[n])));
    store(n, Select(lowPass, smooth, finished(n)));
  };
  // From output n to n + 1 the nine-sample sum takes sample n + 5 and drops
  // n - 4, the five-sample sum takes n + 3 and drops n - 2.
  const auto slide = [&](V nineIn, V nineOut, V fiveIn, V fiveOut) {
    nine = Add(nine, Sub(nineIn, nineOut));
    five = Add(five, Sub(fiveIn, fiveOut));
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

// One half of the lines in 16-bit lanes, stored to its bytes of `out`.
template <int kHalf, typename V>
TLX_DEBLOCK_INLINE void FinishHalf(const V (&s)[10], V qp, V dcMode, V lowPass, V e0, V e9, bool defaultLines,
                                   bool anyLowPass, uint8_t* out, ptrdiff_t outStride) {
  V w[9];
#pragma GCC unroll 8
  for (int k = 1; k <= 8; ++k) w[k] = WidenHalf<kHalf>(s[k]);
  const V move = defaultLines ? AndNot(WidenHalfMask<kHalf>(dcMode), DefaultMove(w, WidenHalf<kHalf>(qp))) : Zero(V{});
  FinishLines(w, move, WidenHalfMask<kHalf>(lowPass), WidenHalf<kHalf>(e0), WidenHalf<kHalf>(e9), anyLowPass,
              [&](int n, V row) { StoreHalf(out + (n - 1) * outStride + kHalf * HalfBytes(V{}), row); });
}

// Filters kLines lines across one edge (all of V's byte lanes, or the first
// 8 of a 128-bit vector): s[k] holds sample k of every line (one line per
// byte lane, the edge between samples 4 and 5), qp the quantiser of each
// line. Row n of the result (sample n of every line, n 1-8) goes to row
// n - 1 of `out`, rows outStride apart.
template <int kLines, typename V>
TLX_DEBLOCK_INLINE void FilterLines(const V (&s)[10], V qp, const Thresholds<V>& thresholds, uint8_t* out,
                                    ptrdiff_t outStride) {
  const V zero = Zero(V{});
  // The mode of each line: its count of flat steps.
  V flat = zero;
#pragma GCC unroll 9
  for (int k = 0; k < 9; ++k) {
    flat = Sub8(flat, Equal8(SubSaturatedU8(AbsDiff(s[k], s[k + 1]), thresholds.flatStep), zero));
  }
  const V dcMode = Greater8(flat, thresholds.flatCountLow);
  // DC offset mode, where samples 1-8 span less than 2 qp: (max - min) / 2
  // < qp holds exactly then, and fits a byte.
  V high = s[1], low = s[1];
#pragma GCC unroll 7
  for (int k = 2; k <= 8; ++k) high = MaxU8(high, s[k]), low = MinU8(low, s[k]);
  const V halfRange = And(ShiftRightLogical<1>(Sub8(high, low)), Splat8(V{}, 0x7F));
  const V lowPass = And(dcMode, Below(halfRange, qp));
  constexpr uint32_t kAll = kLines == 32 ? 0xFFFFFFFFu : (1u << kLines) - 1;
  const bool anyLowPass = (Signs8(lowPass) & kAll) != 0;
  const bool defaultLines = (Signs8(dcMode) & kAll) != kAll;
  if (!anyLowPass && !defaultLines) {
    // Every line is flat but spans too much: nothing changes.
#pragma GCC unroll 8
    for (int n = 1; n <= 8; ++n) StoreRow<kLines>(out + (n - 1) * outStride, s[n]);
    return;
  }
  const V e0 = Select(Below(AbsDiff(s[1], s[0]), qp), s[0], s[1]);
  const V e9 = Select(Below(AbsDiff(s[8], s[9]), qp), s[9], s[8]);
  FinishHalf<0>(s, qp, dcMode, lowPass, e0, e9, defaultLines, anyLowPass, out, outStride);
  if constexpr (kLines > 8) FinishHalf<1>(s, qp, dcMode, lowPass, e0, e9, defaultLines, anyLowPass, out, outStride);
}

// One edge across kLines lines that run down the columns: sample 0 from
// `first`, samples 1-9 from `in` (rows inStride apart), samples 1-8 filtered
// to `out` (rows outStride apart; `in` and `out` may be the same rows).
template <int kLines, typename V>
TLX_DEBLOCK_INLINE void FilterEdge(uint8_t* out, ptrdiff_t outStride, const uint8_t* first, const uint8_t* in,
                                   ptrdiff_t inStride, V qp, const Thresholds<V>& thresholds) {
  V s[10];
  s[0] = LoadRow<V, kLines>(first);
#pragma GCC unroll 9
  for (int k = 1; k <= 9; ++k) s[k] = LoadRow<V, kLines>(in + (k - 1) * inStride);
  FilterLines<kLines>(s, qp, thresholds, out, outStride);
}

// The 16 x 16 byte matrix in each 128-bit lane of m (m[i] byte j = entry
// i, j) transposed in place.
template <typename V>
TLX_DEBLOCK_INLINE void Transpose(V (&m)[16]) {
  V a[16], b[16];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    a[i] = Unpack8Low(m[2 * i], m[2 * i + 1]);
    a[i + 8] = Unpack8High(m[2 * i], m[2 * i + 1]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    b[i] = Unpack16Low(a[2 * i], a[2 * i + 1]);
    b[i + 4] = Unpack16High(a[2 * i], a[2 * i + 1]);
    b[i + 8] = Unpack16Low(a[2 * i + 8], a[2 * i + 9]);
    b[i + 12] = Unpack16High(a[2 * i + 8], a[2 * i + 9]);
  }
#pragma GCC unroll 2
  for (int i = 0; i < 8; i += 4) {
#pragma GCC unroll 2
    for (int h = 0; h < 16; h += 8) {
      a[h + i / 2] = Unpack32Low(b[h + i], b[h + i + 1]);
      a[h + i / 2 + 1] = Unpack32High(b[h + i], b[h + i + 1]);
      a[h + i / 2 + 4] = Unpack32Low(b[h + i + 2], b[h + i + 3]);
      a[h + i / 2 + 5] = Unpack32High(b[h + i + 2], b[h + i + 3]);
    }
  }
#pragma GCC unroll 2
  for (int h = 0; h < 16; h += 8) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      m[h + 2 * i] = Unpack64Low(a[h + i], a[h + i + 4]);
      m[h + 2 * i + 1] = Unpack64High(a[h + i], a[h + i + 4]);
    }
  }
}

// A vector of per-line quantisers from runs of eight lanes: run r from
// quantiser(r).
template <typename V, typename Quantiser>
TLX_DEBLOCK_INLINE V QuantiserRuns(Quantiser&& quantiser) {
  if constexpr (sizeof(V) == 16) {
    return _mm_set_epi64x(int64_t(0x0101010101010101ull * quantiser(1)),
                          int64_t(0x0101010101010101ull * quantiser(0)));
  } else {
    return _mm256_set_epi64x(int64_t(0x0101010101010101ull * quantiser(3)),
                             int64_t(0x0101010101010101ull * quantiser(2)),
                             int64_t(0x0101010101010101ull * quantiser(1)),
                             int64_t(0x0101010101010101ull * quantiser(0)));
  }
}

struct Plane {
  uint8_t* destination;
  ptrdiff_t destinationStride;
  const uint8_t* source;
  ptrdiff_t sourceStride;
  int width, height;
  const uint8_t* quantiserMap;
  int mapColumns;
  int macroblockShift;  // macroblocks of 8 (3) or 16 (4) samples

  // The map row of picture row y, and the quantiser at column x of a map row.
  const uint8_t* MapRow(int y) const { return quantiserMap + (y >> macroblockShift) * mapColumns; }
  uint64_t Quantiser(const uint8_t* mapRow, int x) const { return mapRow[x >> macroblockShift]; }
  uint8_t* Row(int y) const { return destination + y * destinationStride; }
  const uint8_t* SourceRow(int y) const { return source + y * sourceStride; }
};

TLX_DEBLOCK_INLINE void CopyRows(const Plane& p, int from, int to) {
  for (int y = from; y < to; ++y) std::copy(p.SourceRow(y), p.SourceRow(y) + p.width, p.Row(y));
}

// The horizontal edge at row y across the plane: source rows y - 4 .. y + 4
// and destination row y - 5 (filtered by the edge above, or a copy) give
// destination rows y - 4 .. y + 3; a 256-bit walk ends in 128-bit steps.
template <typename V>
TLX_DEBLOCK_INLINE void HorizontalEdge(const Plane& p, int y, const Thresholds<V>& thresholds,
                                       const Thresholds<Vector128>& narrow) {
  uint8_t* out = p.Row(y - 4);
  const uint8_t* first = p.Row(y - 5);
  const uint8_t* in = p.SourceRow(y - 4);
  const uint8_t* mapRow = p.MapRow(y);
  constexpr int kLines = int(sizeof(V));
  int x = 0;
  for (; x + kLines <= p.width; x += kLines) {
    FilterEdge<kLines>(out + x, p.destinationStride, first + x, in + x, p.sourceStride,
                       QuantiserRuns<V>([&](int run) { return p.Quantiser(mapRow, x + 8 * run); }), thresholds);
  }
  if constexpr (kLines == 32) {
    if (x + 16 <= p.width) {
      FilterEdge<16>(out + x, p.destinationStride, first + x, in + x, p.sourceStride,
                     QuantiserRuns<__m128i>([&](int run) { return p.Quantiser(mapRow, x + 8 * run); }), narrow);
      x += 16;
    }
  }
  if (x < p.width) {
    FilterEdge<8>(out + x, p.destinationStride, first + x, in + x, p.sourceStride,
                  QuantiserRuns<__m128i>([&](int run) { return run == 0 ? p.Quantiser(mapRow, x) : 0; }), narrow);
  }
}

// Columns of the band a column buffer holds at a time (its vertical edges),
// and the columns around them it reads.
constexpr int kBandColumns = 512;
constexpr int kBandMargin = 8;

// kColumns columns (16 or 8) at column x of the kRows-row band at row y,
// between the destination and rows of a column buffer, one per column, as
// wide as V (byte j: row y + j; bytes from kRows on unused). A 256-bit
// vector holds rows y .. y + 15 in its low lane and y + 16 .. y + 31 in its
// high one, each lane transposed on its own.
template <typename V, int kRows, int kColumns>
TLX_DEBLOCK_INLINE void ColumnsIn(const Plane& p, int y, int x, uint8_t* columns) {
  constexpr int kLines = int(sizeof(V));
  V m[16];
  // Rows j and j + 16, stepped to by pointer.
  const uint8_t* upper = p.Row(y) + x;
  const uint8_t* lower = upper + 16 * p.destinationStride;
  const auto row = [&](int j, const uint8_t* at) {
    return j < kRows ? LoadRow<__m128i, kColumns>(at) : _mm_setzero_si128();
  };
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    if constexpr (kLines == 16) {
      m[j] = row(j, upper);
    } else {
      m[j] = _mm256_inserti128_si256(_mm256_castsi128_si256(row(j, upper)), row(j + 16, lower), 1);
      lower += p.destinationStride;
    }
    upper += p.destinationStride;
  }
  Transpose(m);
#pragma GCC unroll 16
  for (int c = 0; c < kColumns; ++c) StoreRow<kLines>(columns + kLines * c, m[c]);
}

template <typename V, int kRows, int kColumns>
TLX_DEBLOCK_INLINE void ColumnsOut(const Plane& p, int y, int x, const uint8_t* columns) {
  constexpr int kLines = int(sizeof(V));
  V m[16];
#pragma GCC unroll 16
  for (int c = 0; c < 16; ++c) m[c] = c < kColumns ? LoadRow<V, kLines>(columns + kLines * c) : Zero(V{});
  Transpose(m);
  uint8_t* upper = p.Row(y) + x;
  uint8_t* lower = upper + 16 * p.destinationStride;
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    if constexpr (kLines == 16) {
      if (j < kRows) StoreRow<kColumns>(upper, m[j]);
    } else {
      if (j < kRows) StoreRow<kColumns>(upper, _mm256_castsi256_si128(m[j]));
      if (j + 16 < kRows) StoreRow<kColumns>(lower, _mm256_extracti128_si256(m[j], 1));
      lower += p.destinationStride;
    }
    upper += p.destinationStride;
  }
}

// Columns [from, to) (multiples of 8) of the kRows-row band at row y into
// the column buffer (kIntoColumns: its row c holds column from + c) or back.
template <typename V, int kRows, bool kIntoColumns>
TLX_DEBLOCK_INLINE void TransposeBand(const Plane& p, int y, int from, int to, uint8_t* columns) {
  constexpr int kLines = int(sizeof(V));
  int x = from;
  for (; x + 16 <= to; x += 16) {
    if constexpr (kIntoColumns) {
      ColumnsIn<V, kRows, 16>(p, y, x, columns + kLines * (x - from));
    } else {
      ColumnsOut<V, kRows, 16>(p, y, x, columns + kLines * (x - from));
    }
  }
  if (x < to) {
    if constexpr (kIntoColumns) {
      ColumnsIn<V, kRows, 8>(p, y, x, columns + kLines * (x - from));
    } else {
      ColumnsOut<V, kRows, 8>(p, y, x, columns + kLines * (x - from));
    }
  }
}

// The vertical edges of the kRows-row band at row y (a multiple of 8 up to
// V's lanes), in place, left to right, a buffer of columns at a time. Lanes
// past the band's rows filter zeros that are never stored.
template <typename V, int kRows>
[[gnu::noinline]] static void VerticalEdges(const Plane& p, int y, const Thresholds<V>& thresholds) {
  constexpr int kLines = int(sizeof(V));
  alignas(32) uint8_t columns[kLines * (kBandColumns + 2 * kBandMargin)];
  // The map rows of the runs of eight rows (the band's first for runs past
  // its rows, whose lanes are never stored).
  const uint8_t* mapRows[4];
  for (int run = 0; run < 4; ++run) mapRows[run] = p.MapRow(8 * run < kRows ? y + 8 * run : y);
  for (int start = 8; start < p.width; start += kBandColumns) {
    const int end = std::min(start + kBandColumns, p.width);
    const int from = start - kBandMargin;
    const int to = std::min(end + kBandMargin, p.width);
    TransposeBand<V, kRows, true>(p, y, from, to, columns);
    for (int x = start; x < end; x += 8) {
      uint8_t* edge = columns + kLines * (x - from);
      const V qp = QuantiserRuns<V>([&](int run) { return p.Quantiser(mapRows[run], x); });
      FilterEdge<kLines>(edge - 4 * kLines, kLines, edge - 5 * kLines, edge - 4 * kLines, kLines, qp, thresholds);
    }
    TransposeBand<V, kRows, false>(p, y, from, to, columns);
  }
}

// The vertical edges of the band at row y of `rows` rows (a multiple of 8
// below V's lanes: the plane's last band).
template <typename V>
TLX_DEBLOCK_INLINE void LastVerticalEdges(const Plane& p, int y, int rows, const Thresholds<V>& thresholds) {
  if constexpr (sizeof(V) == 16) {
    VerticalEdges<V, 8>(p, y, thresholds);
  } else {
    if (rows == 8) VerticalEdges<V, 8>(p, y, thresholds);
    if (rows == 16) VerticalEdges<V, 16>(p, y, thresholds);
    if (rows == 24) VerticalEdges<V, 24>(p, y, thresholds);
  }
}

// The whole plane walk (DeblockPlane's contract) with V's lanes, for the
// planes VectorWalkServes; the caller takes the plain walk for anything else.
template <typename V>
TLX_DEBLOCK_INLINE void DeblockPlaneOf(const Plane& p, int thr1, int thr2) {
  const auto thresholdsOf = [&](auto width) {
    using W = decltype(width);
    return Thresholds<W>{Splat8(W{}, uint8_t(thr1)), Splat8(W{}, uint8_t(std::clamp(thr2, 0, 10) - 1))};
  };
  const Thresholds<V> thresholds = thresholdsOf(V{});
  const Thresholds<Vector128> narrow = thresholdsOf(Vector128{});
  constexpr int kBand = int(sizeof(V));
  // Rows 0-3 are copies; each horizontal edge writes the eight rows around
  // it; a band is final once the edge at its end is done (the next edge
  // reads only below it); the last four rows are copies.
  CopyRows(p, 0, std::min(4, p.height));
  int band = 0;
  for (int y = 8; y < p.height; y += 8) {
    HorizontalEdge(p, y, thresholds, narrow);
    if (y - band == kBand) {
      VerticalEdges<V, kBand>(p, band, thresholds);
      band = y;
    }
  }
  CopyRows(p, std::max(p.height - 4, 4), p.height);
  for (; band < p.height; band += kBand) {
    if (p.height - band >= kBand) {
      VerticalEdges<V, kBand>(p, band, thresholds);
    } else {
      LastVerticalEdges(p, band, p.height - band, thresholds);
    }
  }
}

// Whether the vector walk serves a plane: whole 8 x 8 blocks, macroblocks of
// 8 or 16 samples, a flat-step threshold that fits a byte.
constexpr bool VectorWalkServes(int width, int height, int macroblockSize, int thr1) {
  return width % 8 == 0 && height % 8 == 0 && (macroblockSize == 8 || macroblockSize == 16) && thr1 >= 0 &&
         thr1 <= 255;
}

// A plane kernel (DeblockPlaneKernel's arguments) with V's lanes, the plain
// walk for a plane the vector walk does not serve.
template <typename V>
TLX_DEBLOCK_INLINE void DeblockPlaneWith(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                                         ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap,
                                         int mapColumns, int macroblockSize, int thr1, int thr2) {
  if (!VectorWalkServes(width, height, macroblockSize, thr1)) {
    DeblockPlane(destination, destinationStride, source, sourceStride, width, height, quantiserMap, mapColumns,
                 macroblockSize, thr1, thr2);
    return;
  }
  if (width <= 0 || height <= 0) return;
  DeblockPlaneOf<V>({destination, destinationStride, source, sourceStride, width, height, quantiserMap, mapColumns,
                     macroblockSize == 8 ? 3 : 4},
                    thr1, thr2);
}

}  // namespace tlx::mpeg4::deblock_vector

#undef TLX_DEBLOCK_INLINE
