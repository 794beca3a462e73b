// Plain forms of the YUV-to-RGB line kernels, the colour-state setter and the
// kernel tables.
#include "filters/mpeg4/core/yuv_rgb/yuv_rgb_kernels.h"

#include <algorithm>
#include <cstring>

#include "win32/cpu_features.h"

namespace tlx::mpeg4 {
namespace {

// Fixed-point coefficients for one range. SetRange copies them into a ColourState, both as scalars
// and as eight-lane copies.
struct CoefficientSet {
  int32_t cbToB, cbToG, crToG, crToR, lumaGain;
};

// The set chosen when SetRange's fullRange argument is zero; kFullRange is chosen otherwise.
constexpr CoefficientSet kStudioRange = {16531, -3203, -6660, 13074, 19076};
constexpr CoefficientSet kFullRange = {14508, -2818, -5849, 11485, 16384};

// Gives the luma term in units of 1/64 of an output level. Example for the studio state with lift
// 0 (offset 1160): y = 235 gives ((235·128·19076) >> 16)·2 − 1160 = 8755·2 − 1160 = 16350, which
// Clamp turns into 255. y = 16 gives 596·2 − 1160 = 32, which becomes 0.
int32_t LumaTerm(const ColourState& colour, uint8_t y) {
  return ((int32_t(y) * 128 * colour.lumaGain) >> 16) * 2 - colour.lumaOffset;
}

// Drops the six fraction bits, then clamps to a byte. Negative sums become 0, and anything from
// 16320 up becomes 255.
uint8_t Clamp(int32_t value) { return uint8_t(std::clamp(value >> 6, 0, 255)); }

// One pixel's channels (R, G, B) from its luma term and chroma sums
// (2 t[k] on the even pixel, t[k] + t[k+1] on the odd one).
struct Rgb {
  uint8_t r, g, b;
};

// The luma term is shared by all three channels; each channel adds its own chroma sum.
Rgb Pixel(int32_t luma, int32_t r, int32_t g, int32_t b) { return {Clamp(luma + r), Clamp(luma + g), Clamp(luma + b)}; }

// The 16-bit forms keep each channel's top bits. Rgb555 puts red at bits 14-10, green at 9-5 and
// blue at 4-0, leaving bit 15 zero. Rgb565 puts red at 15-11, green at 10-5 and blue at 4-0.
// memcpy writes the word in host byte order and has no alignment need. The byte forms write blue
// first, except Rgb32Rev, which writes 0, R, G, B. A format outside the enum writes nothing.
void Store(RgbFormat format, uint8_t* destination, Rgb p) {
  switch (format) {
    case RgbFormat::Rgb555: {
      const uint16_t word = uint16_t(((p.r & 0xF8) << 7) | ((p.g & 0xF8) << 2) | (p.b >> 3));
      std::memcpy(destination, &word, 2);
      break;
    }
    case RgbFormat::Rgb565: {
      const uint16_t word = uint16_t(((p.r & 0xF8) << 8) | ((p.g & 0xFC) << 3) | (p.b >> 3));
      std::memcpy(destination, &word, 2);
      break;
    }
    case RgbFormat::Rgb24:
      destination[0] = p.b;
      destination[1] = p.g;
      destination[2] = p.r;
      break;
    case RgbFormat::Rgb32:
      destination[0] = p.b;
      destination[1] = p.g;
      destination[2] = p.r;
      destination[3] = 0;
      break;
    case RgbFormat::Rgb32Rev:
      destination[0] = 0;
      destination[1] = p.r;
      destination[2] = p.g;
      destination[3] = p.b;
      break;
  }
}

// The even pixel takes chroma sample k at double weight. The odd pixel takes the sum of samples k
// and k + 1, so its chroma lies halfway to the next sample. The three runs are kWindowRun entries
// apart, and entry 1 of each run must be valid.
template <RgbFormat kFormat>
void PackPairOf(const ColourState& colour, uint8_t* destination, const uint8_t* luma, const int16_t* terms) {
  const int16_t* r = terms;
  const int16_t* g = terms + kWindowRun;
  const int16_t* b = terms + 2 * kWindowRun;
  const int bytes = kRgbPixelBytes[int(kFormat)];
  Store(kFormat, destination, Pixel(LumaTerm(colour, luma[0]), 2 * r[0], 2 * g[0], 2 * b[0]));
  Store(kFormat, destination + bytes,
        Pixel(LumaTerm(colour, luma[1]), r[0] + r[1], g[0] + g[1], b[0] + b[1]));
}

// Eight pairs make sixteen pixels. Pair k reads window entries k and k + 1, so entries 0-8 of each
// run must be filled before the call.
template <RgbFormat kFormat>
void Pack16Of(const ColourState& colour, uint8_t* destination, const uint8_t* luma, const int16_t* window) {
  const int bytes = kRgbPixelBytes[int(kFormat)];
  for (int k = 0; k < 8; ++k) PackPairOf<kFormat>(colour, destination + 2 * k * bytes, luma + 2 * k, window + k);
}

}  // namespace

// lumaLift is clamped to 0..16. For the studio set, lift 0 gives an offset of ((16·19076·128) >>
// 15) − 32 = 1192 − 32 = 1160, and lift 16 gives −32.
void SetRange(ColourState& colour, int fullRange, int lumaLift) {
  const CoefficientSet& set = fullRange != 0 ? kFullRange : kStudioRange;
  colour.cbToB = set.cbToB;
  colour.cbToG = set.cbToG;
  colour.crToG = set.crToG;
  colour.crToR = set.crToR;
  colour.lumaGain = set.lumaGain;
  const int32_t lift = std::clamp(lumaLift, 0, 16);
  colour.lumaOffset = (((16 - lift) * colour.lumaGain * 128) >> 15) - 32;
  for (int i = 0; i < 8; ++i) {
    colour.lumaOffset8[i] = int16_t(colour.lumaOffset);
    colour.lumaGain8[i] = int16_t(colour.lumaGain);
    colour.cbToB8[i] = int16_t(colour.cbToB);
    colour.crToR8[i] = int16_t(colour.crToR);
    // greenPairs8 alternates cbToG and crToG. GreenTerms multiplies it pairwise against
    // interleaved (u, v) lanes, which yields cbToG·u + crToG·v.
    colour.greenPairs8[i] = int16_t((i & 1) == 0 ? colour.cbToG : colour.crToG);
  }
}

// Samples become (s − 128)·256, and each term is the high 16 bits of the product. Red and blue
// truncate; green adds 32768 to round. Example with the studio set: cr = 255 gives (13074·32512)
// >> 16 = 6485. cb = 0 gives blue (16531·−32768) >> 16 = −8266.
void ComputeChromaTerms(const ColourState& colour, const uint8_t* cb, const uint8_t* cr, const TermLines& lines,
                        int position) {
  for (int i = 0; i < 8; ++i) {
    const int32_t u = (int32_t(cb[i]) - 128) * 256;
    const int32_t v = (int32_t(cr[i]) - 128) * 256;
    lines.r[position + i] = int16_t((colour.crToR * v) >> 16);
    lines.g[position + i] = int16_t((colour.cbToG * u + colour.crToG * v + 32768) >> 16);
    lines.b[position + i] = int16_t((colour.cbToB * u) >> 16);
  }
}

// Weights each row 3:1 toward itself. Example with x = 100 and y = 0: red and green become (300 +
// 2) >> 2 = 75 and (100 + 2) >> 2 = 25. Blue goes through the halved difference d = 50, giving
// (151 >> 1) = 75 and (51 >> 1) = 25. The vector BlendRun repeats this arithmetic.
void BlendChromaRows(int16_t* a, int16_t* b) {
  for (int run = 0; run < 3; ++run) {
    for (int i = 0; i < 8; ++i) {
      int16_t& x = a[run * kWindowRun + i];
      int16_t& y = b[run * kWindowRun + i];
      const int32_t sum = x + y;
      const int32_t difference = x - y;
      if (run < 2) {
        x = int16_t((2 * sum + difference + 2) >> 2);
        y = int16_t((2 * sum - difference + 2) >> 2);
      } else {
        const int32_t d = difference >> 1;
        x = int16_t((sum + d + 1) >> 1);
        y = int16_t((sum - d + 1) >> 1);
      }
    }
  }
}

// Example with a = 80 and b = 0: first = (560 + 4) >> 3 = 70 and second = (240 + 4) >> 3 = 30.
void BlendFieldChromaRows(int16_t* w, int16_t* x) {
  for (int run = 0; run < 3; ++run) {
    for (int i = 0; i < 8; ++i) {
      int16_t& first = w[run * kWindowRun + i];
      int16_t& second = x[run * kWindowRun + i];
      const int32_t a = first;
      const int32_t b = second;
      first = int16_t((7 * a + b + 4) >> 3);
      second = int16_t((5 * b + 3 * a + 4) >> 3);
    }
  }
}

// These wrappers turn each template instance into a plain function that the kernel tables can
// point to.
void PackPair555(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* t) {
  PackPairOf<RgbFormat::Rgb555>(c, d, y, t);
}
void PackPair565(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* t) {
  PackPairOf<RgbFormat::Rgb565>(c, d, y, t);
}
void PackPair24(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* t) {
  PackPairOf<RgbFormat::Rgb24>(c, d, y, t);
}
void PackPair32(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* t) {
  PackPairOf<RgbFormat::Rgb32>(c, d, y, t);
}
void PackPair32Rev(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* t) {
  PackPairOf<RgbFormat::Rgb32Rev>(c, d, y, t);
}

void Pack16Rgb555(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* w) {
  Pack16Of<RgbFormat::Rgb555>(c, d, y, w);
}
void Pack16Rgb565(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* w) {
  Pack16Of<RgbFormat::Rgb565>(c, d, y, w);
}
void Pack16Rgb24(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* w) {
  Pack16Of<RgbFormat::Rgb24>(c, d, y, w);
}
void Pack16Rgb32(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* w) {
  Pack16Of<RgbFormat::Rgb32>(c, d, y, w);
}
void Pack16Rgb32Rev(const ColourState& c, uint8_t* d, const uint8_t* y, const int16_t* w) {
  Pack16Of<RgbFormat::Rgb32Rev>(c, d, y, w);
}

// Each chunk is 16 pixels built from 8 chroma samples. When rows are paired, a holds the terms the
// lines kept from before and b holds this call's new terms; both are blended together. Without
// pairing, only a is filled. Without edge, the samples of chunk `groups` are read so that the last
// pixel pair has a following term.
void ConvertChunks(const ColourState& colour, const TermLines& lines, RowBlend blend, RgbFormat format,
                   uint8_t* destination1, uint8_t* destination2, const uint8_t* luma1, const uint8_t* luma2,
                   const uint8_t* cb, const uint8_t* cr, int groups, bool edge) {
  const bool pair = blend != RowBlend::None;
  const int chunkBytes = 16 * kRgbPixelBytes[int(format)];
  const Pack16Kernel pack = kPlainYuvRgbKernels.pack16[int(format)];
  alignas(16) int16_t a[kWindowEntries];
  alignas(16) int16_t b[kWindowEntries];
  // Chunk j's terms, blended, into entries offset..offset + 7 of the
  // windows; the new terms reach the lines only for the chunks converted.
  const auto load = [&](int j, int offset) {
    if (edge && j == groups) {
      // The row's edge: entry 8 repeats entry 7 (the last chunk's, blended).
      for (int run = 0; run < 3; ++run) {
        a[run * kWindowRun + 8] = a[run * kWindowRun + 7];
        if (pair) b[run * kWindowRun + 8] = b[run * kWindowRun + 7];
      }
      return;
    }
    alignas(16) int16_t fresh[kWindowEntries];
    const int position = 8 * j;
    ComputeChromaTerms(colour, cb + position, cr + position, {fresh, fresh + kWindowRun, fresh + 2 * kWindowRun},
                       0);
    // This gather must happen before lines is overwritten at step 207. Otherwise a would receive
    // the new terms instead of the earlier ones.
    if (pair) GatherTerms(a, lines, position, offset);
    int16_t* target = pair ? b : a;
    for (int run = 0; run < 3; ++run) {
      std::memcpy(target + run * kWindowRun + offset, fresh + run * kWindowRun, 8 * sizeof(int16_t));
    }
    // Chunk `groups` is only borrowed as a neighbour, so its terms are never written to lines.
    if (j < groups) {
      std::memcpy(lines.r + position, fresh, 8 * sizeof(int16_t));
      std::memcpy(lines.g + position, fresh + kWindowRun, 8 * sizeof(int16_t));
      std::memcpy(lines.b + position, fresh + 2 * kWindowRun, 8 * sizeof(int16_t));
    }
    // Only the eight entries just loaded are blended. Entries 0-7 were blended when they were
    // loaded.
    BlendWindows(kPlainYuvRgbKernels, blend, a + offset, b + offset);
  };
  // This primes entries 0-7 with chunk 0. Each iteration then adds the next chunk at entries 8-15,
  // so pack can read entry 8.
  load(0, 0);
  for (int j = 0; j < groups; ++j) {
    load(j + 1, 8);
    pack(colour, destination1 + j * chunkBytes, luma1 + 16 * j, a);
    if (pair) pack(colour, destination2 + j * chunkBytes, luma2 + 16 * j, b);
    // Entries 8-15 of each run move to 0-7.
    for (int run = 0; run < 3; ++run) {
      std::memcpy(a + run * kWindowRun, a + run * kWindowRun + 8, 8 * sizeof(int16_t));
      std::memcpy(b + run * kWindowRun, b + run * kWindowRun + 8, 8 * sizeof(int16_t));
    }
  }
}

// Places eight entries of each line at `offset` in the matching window run.
void GatherTerms(int16_t* window, const TermLines& lines, int position, int offset) {
  std::memcpy(window + offset, lines.r + position, 8 * sizeof(int16_t));
  std::memcpy(window + kWindowRun + offset, lines.g + position, 8 * sizeof(int16_t));
  std::memcpy(window + 2 * kWindowRun + offset, lines.b + position, 8 * sizeof(int16_t));
}

// TopField passes b as the first argument, so b gets the 7:1 weight and a gets 3:5. BottomField
// reverses this. None leaves both windows unchanged.
void BlendWindows(const YuvRgbKernels& kernels, RowBlend blend, int16_t* a, int16_t* b) {
  switch (blend) {
    case RowBlend::None:
      break;
    case RowBlend::Progressive:
      kernels.blendChromaRows(a, b);
      break;
    case RowBlend::TopField:
      kernels.blendFieldChromaRows(b, a);
      break;
    case RowBlend::BottomField:
      kernels.blendFieldChromaRows(a, b);
      break;
  }
}

// A count of zero or less copies nothing. CopyLineSse2 uses this for the bytes left over after its
// 16-byte steps.
void CopyLine(uint8_t* destination, const uint8_t* source, int byteCount) {
  for (int i = 0; i < byteCount; ++i) destination[i] = source[i];
}

// Rounds halves up, giving the same bytes as _mm_avg_epu8 in the SSE2 kernel.
void AverageRows8(uint8_t* destination, const uint8_t* a, const uint8_t* b, int n) {
  for (int i = 0; i < n; ++i) destination[i] = uint8_t((a[i] + b[i] + 1) >> 1);
}

namespace {

// Per-component floor average of two 16-bit pixels given the masks of their
// components' low bits.
void AverageRows16(uint8_t* destination, const uint8_t* a, const uint8_t* b, int n, uint16_t keep, uint16_t low) {
  // keep clears each field's low bit so that the shift cannot carry a bit into the field below.
  // low adds the 1 back only when both low bits are set. Example for blue: 3 and 2 give 1 + 1 + 0
  // = 2, while 3 and 3 give 3. An odd final byte is left untouched.
  for (int i = 0; i + 1 < n; i += 2) {
    uint16_t x, y;
    std::memcpy(&x, a + i, 2);
    std::memcpy(&y, b + i, 2);
    const uint16_t average = uint16_t(((x & keep) >> 1) + ((y & keep) >> 1) + (x & y & low));
    std::memcpy(destination + i, &average, 2);
  }
}

}  // namespace

void AverageRows555(uint8_t* destination, const uint8_t* a, const uint8_t* b, int n) {
  AverageRows16(destination, a, b, n, 0x7BDE, 0x0421);
}

void AverageRows565(uint8_t* destination, const uint8_t* a, const uint8_t* b, int n) {
  AverageRows16(destination, a, b, n, 0xF7DE, 0x0821);
}

// Each array is indexed by int(RgbFormat) in the order 555, 565, 24, 32, 32Rev. The byte formats
// average per byte.
const YuvRgbKernels kPlainYuvRgbKernels = {
    ComputeChromaTerms,
    BlendChromaRows,
    BlendFieldChromaRows,
    {PackPair555, PackPair565, PackPair24, PackPair32, PackPair32Rev},
    {Pack16Rgb555, Pack16Rgb565, Pack16Rgb24, Pack16Rgb32, Pack16Rgb32Rev},
    ConvertChunks,
    CopyLine,
    {AverageRows555, AverageRows565, AverageRows8, AverageRows8, AverageRows8},
};

// The pair packers stay plain in this set.
const YuvRgbKernels kSse2YuvRgbKernels = {
    ComputeChromaTermsSse2,
    BlendChromaRowsSse2,
    BlendFieldChromaRowsSse2,
    {PackPair555, PackPair565, PackPair24, PackPair32, PackPair32Rev},
    {Pack16Rgb555Sse2, Pack16Rgb565Sse2, Pack16Rgb24Sse2, Pack16Rgb32Sse2, Pack16Rgb32RevSse2},
    ConvertChunksSse2,
    CopyLineSse2,
    {AverageRows555Sse2, AverageRows565Sse2, AverageRows8Sse2, AverageRows8Sse2, AverageRows8Sse2},
};

namespace {

// Copies the whole set and replaces only its chunk loop.
YuvRgbKernels WithChunkLoop(const YuvRgbKernels& set, ConvertChunksKernel convertChunks) {
  YuvRgbKernels kernels = set;
  kernels.convertChunks = convertChunks;
  return kernels;
}

}  // namespace

// This is defined after kSse2YuvRgbKernels in the same file, so the copy sees that set already
// initialized.
const YuvRgbKernels kAvx2YuvRgbKernels = WithChunkLoop(kSse2YuvRgbKernels, ConvertChunksAvx2);

// Only the AVX2 bit is tested. The plain set is never returned from here.
const YuvRgbKernels& VectorYuvRgbKernels(uint32_t features) {
  return (features & win32::kCpuFeatureAvx2) != 0 ? kAvx2YuvRgbKernels : kSse2YuvRgbKernels;
}

}  // namespace tlx::mpeg4
