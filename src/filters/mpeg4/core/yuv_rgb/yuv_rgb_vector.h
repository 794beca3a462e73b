// The vector arithmetic the SSE2 and AVX2 line kernels share. The chroma
// terms and their blends work on one chunk of 8 samples in 128-bit vectors;
// the pixel arithmetic and the four-byte pixel layout are written once over
// the vector type and behave per 128-bit lane, so a 256-bit vector holds
// two rows' chunks of 16 pixels side by side with the same bytes.
//
// Chroma terms stay within -8266..8200 and luma terms within -1160..19000 for
// every state SetRange makes, so every sum below fits its lane or saturates
// only where the final clamp gives 255 anyway.
//
// Every function here is always inlined and has internal linkage: each
// kernel file compiles its own copy for its instruction set.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "filters/mpeg4/core/yuv_rgb/yuv_rgb_kernels.h"
#include "vector_lanes.h"

#define TLX_VECTOR_INLINE [[gnu::always_inline]] static inline

namespace tlx::mpeg4::vector {

// The lane operations this family needs beyond vector_lanes.h.
// Entries 1-7 of a and entry 0 of b, per 128-bit lane (one byte alignment
// where the instruction set has it).
TLX_VECTOR_INLINE __m128i Following(__m128i a, __m128i b) {
#if defined(__SSSE3__)
  return _mm_alignr_epi8(b, a, 2);
#else
  return _mm_or_si128(_mm_srli_si128(a, 2), _mm_slli_si128(b, 14));
#endif
}
// Entry 7 of a in entry 0, per 128-bit lane: the term after a row's last.
TLX_VECTOR_INLINE __m128i EdgeOf(__m128i a) { return _mm_srli_si128(a, 14); }
TLX_VECTOR_INLINE __m128i Widen(__m128i, __m128i lanes) { return lanes; }
#if defined(__SSSE3__)
TLX_VECTOR_INLINE __m128i ShuffleBytes(__m128i a, __m128i order) { return _mm_shuffle_epi8(a, order); }
#endif

#if defined(__AVX2__)
TLX_VECTOR_INLINE __m256i Following(__m256i a, __m256i b) { return _mm256_alignr_epi8(b, a, 2); }
TLX_VECTOR_INLINE __m256i EdgeOf(__m256i a) { return _mm256_bsrli_epi128(a, 14); }
TLX_VECTOR_INLINE __m256i ShuffleBytes(__m256i a, __m256i order) { return _mm256_shuffle_epi8(a, order); }
// Both lanes a copy of the given 128-bit lanes.
TLX_VECTOR_INLINE __m256i Widen(__m256i, __m128i lanes) { return _mm256_broadcastsi128_si256(lanes); }
#endif

TLX_VECTOR_INLINE __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
TLX_VECTOR_INLINE void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
TLX_VECTOR_INLINE __m128i Broadcast(const int16_t (&lanes)[8]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

// Terms per 128-bit lane: 8 of each colour, one chunk of a row or entries
// 0-7 of a window.
template <typename V>
struct TermsOf {
  V r, g, b;
};
using Terms = TermsOf<Vector128>;

TLX_VECTOR_INLINE Terms LoadWindow(const int16_t* window) {
  return {Load(window), Load(window + kWindowRun), Load(window + 2 * kWindowRun)};
}

TLX_VECTOR_INLINE void StoreWindow(int16_t* window, const Terms& t) {
  Store(window, t.r);
  Store(window + kWindowRun, t.g);
  Store(window + 2 * kWindowRun, t.b);
}

// The chroma coefficients of a colour state, loaded once per call.
template <typename V>
struct ChromaCoefficients {
  V cbToB, crToR, greenPairs;
  explicit ChromaCoefficients(const ColourState& colour)
      : cbToB(Widen(V{}, Broadcast(colour.cbToB8))),
        crToR(Widen(V{}, Broadcast(colour.crToR8))),
        greenPairs(Widen(V{}, Broadcast(colour.greenPairs8))) {}
};

// Chroma samples at p, one per 16-bit lane in its high byte with the top bit
// flipped: (s - 128) x 256. A 128-bit vector takes 8 samples, a 256-bit one
// 16 (8 per lane, in order).
TLX_VECTOR_INLINE __m128i LoadChroma(__m128i, const uint8_t* p) {
  const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_xor_si128(_mm_unpacklo_epi8(_mm_setzero_si128(), samples), _mm_set1_epi16(int16_t(0x8000)));
}

// Red and blue terms: the high half of the products.
TLX_VECTOR_INLINE __m128i MulHighSigned(__m128i a, __m128i b) { return _mm_mulhi_epi16(a, b); }

// Green terms of the samples u and v: (cbToG x u + crToG x v + 32768) >> 16.
TLX_VECTOR_INLINE __m128i GreenTerms(__m128i u, __m128i v, __m128i greenPairs) {
  const __m128i round = _mm_set1_epi32(32768);
  const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, v), greenPairs), round), 16);
  const __m128i high =
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, v), greenPairs), round), 16);
  return _mm_packs_epi32(low, high);
}

// Term-line entries at p, 8 per lane.
TLX_VECTOR_INLINE __m128i LoadLine(__m128i, const int16_t* p) { return Load(p); }

// Stores the chunks of t whose index is below `chunks` (only a positive
// count stores) at the term lines' `position`.
TLX_VECTOR_INLINE void StoreLines(const TermLines& lines, int position, const TermsOf<Vector128>& t, int chunks) {
  if (chunks <= 0) return;
  Store(lines.r + position, t.r);
  Store(lines.g + position, t.g);
  Store(lines.b + position, t.b);
}

#if defined(__AVX2__)
TLX_VECTOR_INLINE __m256i LoadChroma(__m256i, const uint8_t* p) {
  const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  return _mm256_xor_si256(_mm256_slli_epi16(samples, 8), _mm256_set1_epi16(int16_t(0x8000)));
}

TLX_VECTOR_INLINE __m256i MulHighSigned(__m256i a, __m256i b) { return _mm256_mulhi_epi16(a, b); }

TLX_VECTOR_INLINE __m256i GreenTerms(__m256i u, __m256i v, __m256i greenPairs) {
  const __m256i round = _mm256_set1_epi32(32768);
  const __m256i low =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, v), greenPairs), round), 16);
  const __m256i high =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, v), greenPairs), round), 16);
  return _mm256_packs_epi32(low, high);
}

TLX_VECTOR_INLINE __m256i LoadLine(__m256i, const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TLX_VECTOR_INLINE void StoreLines(const TermLines& lines, int position, const TermsOf<Vector256>& t, int chunks) {
  if (chunks >= 2) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines.r + position), t.r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines.g + position), t.g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines.b + position), t.b);
  } else if (chunks == 1) {
    Store(lines.r + position, _mm256_castsi256_si128(t.r));
    Store(lines.g + position, _mm256_castsi256_si128(t.g));
    Store(lines.b + position, _mm256_castsi256_si128(t.b));
  }
}
#endif

// Terms of the chroma samples at cb and cr.
template <typename V>
TLX_VECTOR_INLINE TermsOf<V> ChromaTerms(const ChromaCoefficients<V>& k, const uint8_t* cb, const uint8_t* cr) {
  const V u = LoadChroma(V{}, cb);
  const V v = LoadChroma(V{}, cr);
  return {MulHighSigned(v, k.crToR), GreenTerms(u, v, k.greenPairs), MulHighSigned(u, k.cbToB)};
}

// Progressive blend of one run, x the row above: red and green by quarters,
// blue (`blue`) by the halved difference.
template <typename V>
TLX_VECTOR_INLINE void BlendRun(V& x, V& y, bool blue) {
  const V sum = Add(x, y);
  const V difference = Sub(x, y);
  if (!blue) {
    const V twice = Add(Add(sum, sum), Splat16(V{}, 2));
    x = ShiftRightArithmetic<2>(Add(twice, difference));
    y = ShiftRightArithmetic<2>(Sub(twice, difference));
  } else {
    const V d = ShiftRightArithmetic<1>(difference);
    const V base = Add(sum, Splat16(V{}, 1));
    x = ShiftRightArithmetic<1>(Add(base, d));
    y = ShiftRightArithmetic<1>(Sub(base, d));
  }
}

template <typename V>
TLX_VECTOR_INLINE void BlendTerms(TermsOf<V>& a, TermsOf<V>& b) {
  BlendRun(a.r, b.r, false);
  BlendRun(a.g, b.g, false);
  BlendRun(a.b, b.b, true);
}

// Field blend of one run: w by eighths 7:1, x by 3:5.
template <typename V>
TLX_VECTOR_INLINE void BlendFieldRun(V& w, V& x, bool blue) {
  const V first = w;
  const V second = x;
  const V difference = Sub(second, first);
  if (!blue) {
    // x = (d + 2(x + w) + 2) >> 2, w = (d + 4w + 2) >> 2, d = (x - w) >> 1.
    const V d = Add(ShiftRightArithmetic<1>(difference), Splat16(V{}, 2));
    x = ShiftRightArithmetic<2>(Add(d, ShiftLeft<1>(Add(first, second))));
    w = ShiftRightArithmetic<2>(Add(d, ShiftLeft<2>(first)));
  } else {
    // x = (d + x + w + 1) >> 1, w = (d + 2w + 1) >> 1, d = (x - w) >> 2.
    const V d = Add(ShiftRightArithmetic<2>(difference), Splat16(V{}, 1));
    x = ShiftRightArithmetic<1>(Add(d, Add(first, second)));
    w = ShiftRightArithmetic<1>(Add(d, ShiftLeft<1>(first)));
  }
}

template <typename V>
TLX_VECTOR_INLINE void BlendFieldTerms(TermsOf<V>& w, TermsOf<V>& x) {
  BlendFieldRun(w.r, x.r, false);
  BlendFieldRun(w.g, x.g, false);
  BlendFieldRun(w.b, x.b, true);
}

// The terms of chunk j (and, in a 256-bit vector, of chunk j + 1 in the high
// lanes) for row 1 (first) and row 2 (second): blended with the term lines'
// entries, which take the new terms of the chunks below `groups`.
template <RowBlend kBlend, typename V>
TLX_VECTOR_INLINE void ChunkTerms(const ChromaCoefficients<V>& k, const TermLines& lines, const uint8_t* cb,
                                  const uint8_t* cr, int j, int groups, TermsOf<V>& first, TermsOf<V>& second) {
  const int position = 8 * j;
  second = ChromaTerms(k, cb + position, cr + position);
  if constexpr (kBlend == RowBlend::None) {
    first = second;
  } else {
    first = {LoadLine(V{}, lines.r + position), LoadLine(V{}, lines.g + position),
             LoadLine(V{}, lines.b + position)};
  }
  StoreLines(lines, position, second, groups - j);
  if constexpr (kBlend == RowBlend::Progressive) {
    BlendTerms(first, second);
  } else if constexpr (kBlend == RowBlend::TopField) {
    BlendFieldTerms(second, first);
  } else if constexpr (kBlend == RowBlend::BottomField) {
    BlendFieldTerms(first, second);
  }
}

// The luma coefficients per lane. With an even gain (every state SetRange
// makes), q = (y x 128 x gain) >> 16 is the unsigned high half of
// (y << 8) x (gain / 2). The odd pixel's luma term is 2q - offset; the even
// pixel, whose chroma sum 2 t[k] is even, is shifted by 5 from
// q - ceil(offset / 2) + t[k], which gives the same byte as
// (2q - offset + 2 t[k]) >> 6 (the dropped half never carries).
template <typename V>
struct PixelCoefficients {
  V halfGain, offset, evenOffset, oddMask;
  explicit PixelCoefficients(const ColourState& colour) {
    const __m128i gain = Broadcast(colour.lumaGain8);
    const __m128i off = Broadcast(colour.lumaOffset8);
    halfGain = Widen(V{}, _mm_srli_epi16(gain, 1));
    offset = Widen(V{}, off);
    evenOffset = Widen(V{}, _mm_srai_epi16(_mm_add_epi16(off, _mm_set1_epi16(1)), 1));
    oddMask = Splat16(V{}, int16_t(0xFF00));
  }
};

// Channel bytes of 16 pixels per lane: the 8 even pixels in bytes 0-7, the 8
// odd ones in bytes 8-15.
template <typename V>
struct SplitChannels {
  V r, g, b;
};

// The channel of 16 pixels from their luma terms and the terms t[k] (t0) and
// t[k+1] (t1).
template <typename V>
TLX_VECTOR_INLINE V SplitChannel(V lumaEven, V lumaOdd, V t0, V t1) {
  const V even = ShiftRightArithmetic<5>(Add(lumaEven, t0));
  const V odd = ShiftRightArithmetic<6>(AddSaturated(lumaOdd, Add(t0, t1)));
  return PackUnsigned(even, odd);
}

// Entries 1-8 of each run: t's entries 1-7 and next's entry 0, per lane.
template <typename V>
TLX_VECTOR_INLINE TermsOf<V> FollowingTerms(const TermsOf<V>& t, const TermsOf<V>& next) {
  return {Following(t.r, next.r), Following(t.g, next.g), Following(t.b, next.b)};
}

// The terms after a row's last chunk t: its entry 7 repeated.
template <typename V>
TLX_VECTOR_INLINE TermsOf<V> EdgeTerms(const TermsOf<V>& t) {
  return {EdgeOf(t.r), EdgeOf(t.g), EdgeOf(t.b)};
}

// Channels of the 16 pixels of each lane from their luma bytes and the
// lane's terms t[k] (t0) and t[k+1] (t1).
template <typename V>
TLX_VECTOR_INLINE SplitChannels<V> PixelChannels(const PixelCoefficients<V>& k, V luma, const TermsOf<V>& t0,
                                                 const TermsOf<V>& t1) {
  const V qEven = MulHighUnsigned(ShiftLeft<8>(luma), k.halfGain);
  const V qOdd = MulHighUnsigned(And(luma, k.oddMask), k.halfGain);
  const V lumaEven = Sub(qEven, k.evenOffset);
  const V lumaOdd = Sub(Add(qOdd, qOdd), k.offset);
  return {SplitChannel(lumaEven, lumaOdd, t0.r, t1.r), SplitChannel(lumaEven, lumaOdd, t0.g, t1.g),
          SplitChannel(lumaEven, lumaOdd, t0.b, t1.b)};
}

// The bytes of 16 pixels per lane in a format's layout, in memory order:
// part i holds bytes 16i .. 16i + 15 of the lane's pixels (as many parts as
// the format has bytes per pixel).
template <typename V, int kParts>
struct PixelBytes {
  V part[kParts];
};

template <RgbFormat kFormat>
inline constexpr int kPixelParts = kRgbPixelBytes[int(kFormat)];

// Four-byte pixels of the bytes first, second, third and fourth, each a
// split channel (even pixels in bytes 0-7, odd ones in 8-15).
template <typename V>
TLX_VECTOR_INLINE PixelBytes<V, 4> SplitQuads(V first, V second, V third, V fourth) {
  const V headEven = Unpack8Low(first, second);
  const V headOdd = Unpack8High(first, second);
  const V tailEven = Unpack8Low(third, fourth);
  const V tailOdd = Unpack8High(third, fourth);
  const V even0 = Unpack16Low(headEven, tailEven);  // pixels 0, 2, 4, 6
  const V even8 = Unpack16High(headEven, tailEven);
  const V odd0 = Unpack16Low(headOdd, tailOdd);  // pixels 1, 3, 5, 7
  const V odd8 = Unpack16High(headOdd, tailOdd);
  return {{Unpack32Low(even0, odd0), Unpack32High(even0, odd0), Unpack32Low(even8, odd8), Unpack32High(even8, odd8)}};
}

// 16-bit pixels from split channels: a high and a low byte per pixel, each
// channel's top bits at its field, then the words in pixel order.
template <RgbFormat kFormat, typename V>
TLX_VECTOR_INLINE PixelBytes<V, 2> PixelWords(const SplitChannels<V>& c) {
  static_assert(kFormat == RgbFormat::Rgb555 || kFormat == RgbFormat::Rgb565);
  const V lowBlue = And(ShiftRightLogical<3>(c.b), Splat8(V{}, 0x1F));
  V high, low;
  if constexpr (kFormat == RgbFormat::Rgb565) {
    // Red at bits 15-11, green at 10-5, blue at 4-0.
    high = Or(And(c.r, Splat8(V{}, 0xF8)), And(ShiftRightLogical<5>(c.g), Splat8(V{}, 0x07)));
    low = Or(And(ShiftLeft<3>(c.g), Splat8(V{}, 0xE0)), lowBlue);
  } else {
    // Red at bits 14-10, green at 9-5, blue at 4-0.
    high = Or(And(ShiftRightLogical<1>(c.r), Splat8(V{}, 0x7C)), And(ShiftRightLogical<6>(c.g), Splat8(V{}, 0x03)));
    low = Or(And(ShiftLeft<2>(c.g), Splat8(V{}, 0xE0)), lowBlue);
  }
  const V even = Unpack8Low(low, high);  // pixels 0, 2, .. 14
  const V odd = Unpack8High(low, high);
  return {{Unpack16Low(even, odd), Unpack16High(even, odd)}};
}

// The byte shuffles that gather part p of three-byte pixels, channel c (0
// blue, 1 green, 2 red), from a split channel: order[p][c], twice (one per
// 128-bit lane); -128 leaves a byte for the other channels.
struct TripleOrders {
  alignas(32) int8_t order[3][3][32];
};

constexpr TripleOrders MakeTripleOrders() {
  TripleOrders orders{};
  for (int part = 0; part < 3; ++part) {
    for (int channel = 0; channel < 3; ++channel) {
      for (int m = 0; m < 32; ++m) {
        const int byte = 16 * part + m % 16;
        const int pixel = byte / 3;
        orders.order[part][channel][m] =
            byte % 3 == channel ? int8_t(pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2) : int8_t(-128);
      }
    }
  }
  return orders;
}

inline constexpr TripleOrders kTripleOrders = MakeTripleOrders();

#if defined(__SSSE3__)
template <typename V>
TLX_VECTOR_INLINE V TripleOrder(int part, int channel) {
  if constexpr (sizeof(V) == 16) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kTripleOrders.order[part][channel]));
  } else {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleOrders.order[part][channel]));
  }
}
#endif

// Three-byte pixels (blue, green, red) from split channels. With byte
// shuffles each part gathers its bytes from the three channels; without,
// the four-byte pixels lose their fourth bytes, first within each 64-bit
// half of a quad, then between the halves, and the 12-byte runs are joined.
template <typename V>
TLX_VECTOR_INLINE PixelBytes<V, 3> PixelTriples(const SplitChannels<V>& c) {
#if defined(__SSSE3__)
  PixelBytes<V, 3> out;
#pragma GCC unroll 3
  for (int part = 0; part < 3; ++part) {
    out.part[part] = Or(Or(ShuffleBytes(c.b, TripleOrder<V>(part, 0)), ShuffleBytes(c.g, TripleOrder<V>(part, 1))),
                        ShuffleBytes(c.r, TripleOrder<V>(part, 2)));
  }
  return out;
#else
  const PixelBytes<V, 4> quads = SplitQuads(c.b, c.g, c.r, Splat8(V{}, 0));
  V runs[4];  // 12 bytes each, zero above
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const V q = quads.part[i];
    const V halves = Or(And(q, Splat64(V{}, 0x0000000000FFFFFF)),
                        And(ShiftRightLogical64<8>(q), Splat64(V{}, 0x0000FFFFFF000000)));
    runs[i] = Or(ShiftBytesRight<8>(ShiftBytesLeft<8>(halves)), ShiftBytesLeft<6>(ShiftBytesRight<8>(halves)));
  }
  return {{Or(runs[0], ShiftBytesLeft<12>(runs[1])), Or(ShiftBytesRight<4>(runs[1]), ShiftBytesLeft<8>(runs[2])),
           Or(ShiftBytesRight<8>(runs[2]), ShiftBytesLeft<4>(runs[3]))}};
#endif
}

// The pixels of a format from split channels.
template <RgbFormat kFormat, typename V>
TLX_VECTOR_INLINE PixelBytes<V, kPixelParts<kFormat>> FormatPixels(const SplitChannels<V>& c) {
  if constexpr (kFormat == RgbFormat::Rgb32) {
    return SplitQuads(c.b, c.g, c.r, Splat8(V{}, 0));
  } else if constexpr (kFormat == RgbFormat::Rgb32Rev) {
    return SplitQuads(Splat8(V{}, 0), c.r, c.g, c.b);
  } else if constexpr (kFormat == RgbFormat::Rgb24) {
    return PixelTriples(c);
  } else {
    return PixelWords<kFormat>(c);
  }
}

// Calls `loop` with `value` as a compile-time constant (an
// std::integral_constant) when it is one of kValues, so that each value gets
// its own loop.
template <auto... kValues, typename Value, typename Loop>
TLX_VECTOR_INLINE void WithConstant(Value value, Loop&& loop) {
  ((value == kValues ? (loop(std::integral_constant<Value, kValues>{}), true) : false) || ...);
}

template <typename Loop>
TLX_VECTOR_INLINE void WithBlend(RowBlend blend, Loop&& loop) {
  WithConstant<RowBlend::None, RowBlend::Progressive, RowBlend::TopField, RowBlend::BottomField>(blend, loop);
}

template <typename Loop>
TLX_VECTOR_INLINE void WithFormat(RgbFormat format, Loop&& loop) {
  WithConstant<RgbFormat::Rgb555, RgbFormat::Rgb565, RgbFormat::Rgb24, RgbFormat::Rgb32, RgbFormat::Rgb32Rev>(format,
                                                                                                           loop);
}

}  // namespace tlx::mpeg4::vector

#undef TLX_VECTOR_INLINE
