// Element-wise operations on 128-bit and, in a file compiled for AVX2,
// 256-bit integer vectors under one name, for the kernels written once over
// the vector type (the YUV-to-RGB line kernels, the MPEG-4 deblocking walk).
// Arithmetic and shifts work on 16-bit lanes unless the name says otherwise;
// byte shifts and unpacking work per 128-bit lane. A first argument of the
// vector type only chooses the width. Every function here is always inlined
// and has internal linkage: each kernel file compiles its own copy for its
// instruction set.
#pragma once

#include <immintrin.h>

#include <cstdint>

#define TLX_LANES_INLINE [[gnu::always_inline]] static inline

namespace tlx::mpeg4::vector {

// The vector types to name as class template arguments (TermsOf<Vector128>).
// __m128i and __m256i carry a may_alias attribute that a template argument
// drops, which GCC warns about; these are the types the drop leaves, so the
// template is the same one __m128i would give, and values pass to and from
// the __m128i and __m256i operations as they are.
typedef long long Vector128 __attribute__((vector_size(16)));

TLX_LANES_INLINE __m128i Zero(__m128i) { return _mm_setzero_si128(); }
TLX_LANES_INLINE __m128i Splat8(__m128i, uint8_t value) { return _mm_set1_epi8(char(value)); }
TLX_LANES_INLINE __m128i Splat16(__m128i, int16_t value) { return _mm_set1_epi16(value); }
TLX_LANES_INLINE __m128i Splat64(__m128i, uint64_t value) { return _mm_set1_epi64x(int64_t(value)); }
TLX_LANES_INLINE __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
TLX_LANES_INLINE __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
TLX_LANES_INLINE __m128i AddSaturated(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
TLX_LANES_INLINE __m128i Max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
TLX_LANES_INLINE __m128i Min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
TLX_LANES_INLINE __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
TLX_LANES_INLINE __m128i MulHighUnsigned(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
TLX_LANES_INLINE __m128i PackUnsigned(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
TLX_LANES_INLINE __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
TLX_LANES_INLINE __m128i AndNot(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
TLX_LANES_INLINE __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
TLX_LANES_INLINE __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
template <int kBits>
TLX_LANES_INLINE __m128i ShiftLeft(__m128i a) {
  return _mm_slli_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m128i ShiftRightArithmetic(__m128i a) {
  return _mm_srai_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m128i ShiftRightLogical(__m128i a) {
  return _mm_srli_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m128i ShiftRightLogical64(__m128i a) {
  return _mm_srli_epi64(a, kBits);
}
template <int kBytes>
TLX_LANES_INLINE __m128i ShiftBytesLeft(__m128i a) {
  return _mm_slli_si128(a, kBytes);
}
template <int kBytes>
TLX_LANES_INLINE __m128i ShiftBytesRight(__m128i a) {
  return _mm_srli_si128(a, kBytes);
}
TLX_LANES_INLINE __m128i Unpack8Low(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
TLX_LANES_INLINE __m128i Unpack8High(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
TLX_LANES_INLINE __m128i Unpack16Low(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
TLX_LANES_INLINE __m128i Unpack16High(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
TLX_LANES_INLINE __m128i Unpack32Low(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
TLX_LANES_INLINE __m128i Unpack32High(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
TLX_LANES_INLINE __m128i Unpack64Low(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
TLX_LANES_INLINE __m128i Unpack64High(__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); }

#if defined(__AVX2__)
typedef long long Vector256 __attribute__((vector_size(32)));

TLX_LANES_INLINE __m256i Zero(__m256i) { return _mm256_setzero_si256(); }
TLX_LANES_INLINE __m256i Splat8(__m256i, uint8_t value) { return _mm256_set1_epi8(char(value)); }
TLX_LANES_INLINE __m256i Splat16(__m256i, int16_t value) { return _mm256_set1_epi16(value); }
TLX_LANES_INLINE __m256i Splat64(__m256i, uint64_t value) { return _mm256_set1_epi64x(int64_t(value)); }
TLX_LANES_INLINE __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
TLX_LANES_INLINE __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
TLX_LANES_INLINE __m256i AddSaturated(__m256i a, __m256i b) { return _mm256_adds_epi16(a, b); }
TLX_LANES_INLINE __m256i Max(__m256i a, __m256i b) { return _mm256_max_epi16(a, b); }
TLX_LANES_INLINE __m256i Min(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
TLX_LANES_INLINE __m256i Greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
TLX_LANES_INLINE __m256i MulHighUnsigned(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
TLX_LANES_INLINE __m256i PackUnsigned(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
TLX_LANES_INLINE __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
TLX_LANES_INLINE __m256i AndNot(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
TLX_LANES_INLINE __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
TLX_LANES_INLINE __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
template <int kBits>
TLX_LANES_INLINE __m256i ShiftLeft(__m256i a) {
  return _mm256_slli_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m256i ShiftRightArithmetic(__m256i a) {
  return _mm256_srai_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m256i ShiftRightLogical(__m256i a) {
  return _mm256_srli_epi16(a, kBits);
}
template <int kBits>
TLX_LANES_INLINE __m256i ShiftRightLogical64(__m256i a) {
  return _mm256_srli_epi64(a, kBits);
}
template <int kBytes>
TLX_LANES_INLINE __m256i ShiftBytesLeft(__m256i a) {
  return _mm256_bslli_epi128(a, kBytes);
}
template <int kBytes>
TLX_LANES_INLINE __m256i ShiftBytesRight(__m256i a) {
  return _mm256_bsrli_epi128(a, kBytes);
}
TLX_LANES_INLINE __m256i Unpack8Low(__m256i a, __m256i b) { return _mm256_unpacklo_epi8(a, b); }
TLX_LANES_INLINE __m256i Unpack8High(__m256i a, __m256i b) { return _mm256_unpackhi_epi8(a, b); }
TLX_LANES_INLINE __m256i Unpack16Low(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
TLX_LANES_INLINE __m256i Unpack16High(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
TLX_LANES_INLINE __m256i Unpack32Low(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
TLX_LANES_INLINE __m256i Unpack32High(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
TLX_LANES_INLINE __m256i Unpack64Low(__m256i a, __m256i b) { return _mm256_unpacklo_epi64(a, b); }
TLX_LANES_INLINE __m256i Unpack64High(__m256i a, __m256i b) { return _mm256_unpackhi_epi64(a, b); }
#endif

}  // namespace tlx::mpeg4::vector

#undef TLX_LANES_INLINE
