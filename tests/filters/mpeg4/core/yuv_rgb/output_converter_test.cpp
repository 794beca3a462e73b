// The output converter: line-buffer layout and growth, set-up values,
// allocation failure, and every picture operation against the reference
// model for every format, both orientations and many sizes.
#include "filters/mpeg4/core/yuv_rgb/output_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "win32/cpu_features.h"
#include "rgb_reference_model.h"

namespace tlx::mpeg4 {
namespace {

// The expected sizes are pinned for two widths: 352 needs 192 entries per term run and 2560 bytes
// in all, and 720 needs 368 entries and 4672 bytes. The loop reuses one converter, so it also
// checks that a second allocation for a wider line replaces the first layout.
TEST(OutputConverter, LineBufferLayoutAndGrowth) {
  OutputConverter converter(kPlainYuvRgbKernels, HeapConverterAllocator());
  const struct {
    int width;
    size_t entries, bytes;
  } cases[] = {{352, 192, 2560}, {720, 368, 4672}};
  for (const auto& c : cases) {
    EXPECT_EQ(converter.AllocateLineBuffers(c.width), 0u);
    EXPECT_EQ(converter.LineBufferSize(), c.bytes);
    const auto address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    // BlockA starts on a 32-byte boundary, BlockB sits 96 bytes after it, and the red run starts
    // 192 bytes after BlockA. Each following run is 2 * entries bytes further on, which is two
    // bytes per entry.
    EXPECT_EQ(address(converter.BlockA()) % 32, 0u);
    EXPECT_EQ(address(converter.BlockB()) - address(converter.BlockA()), 96u);
    EXPECT_EQ(address(converter.Terms().r) - address(converter.BlockA()), 192u);
    EXPECT_EQ(address(converter.Terms().g) - address(converter.Terms().r), 2 * c.entries);
    EXPECT_EQ(address(converter.Terms().b) - address(converter.Terms().g), 2 * c.entries);
  }
  // A conversion regrows only for a wider picture.
  std::vector<uint8_t> planes(64 * 64, 128), out(1024 * 4 * 4);
  // After release the capacity is empty, so the next Convert must allocate lines for its own width
  // of 32.
  converter.ReleaseBuffers();
  converter.Convert(RgbFormat::Rgb32, ConversionMode::Progressive, planes.data(), planes.data(), planes.data(),
                    out.data(), 32, 4, 128, 64);
  // Capacity follows the widest width converted since the release. Width 32 with an output stride
  // of 128 is 32 pixels of 4 bytes.
  EXPECT_EQ(converter.LineCapacity(), 32);
  const int16_t* block = converter.BlockA();
  converter.Convert(RgbFormat::Rgb32, ConversionMode::Progressive, planes.data(), planes.data(), planes.data(),
                    out.data(), 16, 4, 128, 64);
  EXPECT_EQ(converter.LineCapacity(), 32);
  // Converting a narrower picture (16) keeps both the capacity and the same block address, so
  // nothing is reallocated.
  EXPECT_EQ(converter.BlockA(), block);
  converter.Convert(RgbFormat::Rgb32, ConversionMode::Progressive, planes.data(), planes.data(), planes.data(),
                    out.data(), 48, 4, 192, 64);
  // Width 48 exceeds the capacity of 32, so the lines regrow. The stride of 192 is 48 * 4.
  EXPECT_EQ(converter.LineCapacity(), 48);
}

TEST(OutputConverter, SetupValues) {
  OutputConverter converter(kPlainYuvRgbKernels, HeapConverterAllocator());
  EXPECT_EQ(converter.Colour().lumaOffset, -32);  // the constructor's default
  const struct {
    int set, level, offset;
  } cases[] = {{0, 0, 1160}, {0, 16, -32}, {1, 16, -32}, {1, 0, 992}};
  for (const auto& c : cases) {
    // The cases run in order on one converter, so each call must overwrite the offset set by the
    // one before. Level 16 gives -32 for either set, while level 0 gives 1160 for set 0 and 992
    // for set 1.
    converter.ConverterSetup(c.set, c.level);
    EXPECT_EQ(converter.Colour().lumaOffset, c.offset);
  }
}

// This allocator refuses every request, so any Convert that needs line buffers fails. Nothing is
// ever handed out, so the release function has nothing to do.
void* RefuseAllocation(size_t) { return nullptr; }
void ReleaseNothing(void*) {}

TEST(OutputConverter, FailedAllocationWritesNothing) {
  OutputConverter converter(kPlainYuvRgbKernels, {RefuseAllocation, ReleaseNothing});
  std::vector<uint8_t> planes(64 * 64, 200), out(32 * 4 * 8, 0xCC);
  for (auto mode : {ConversionMode::Progressive, ConversionMode::OneField}) {
    EXPECT_EQ(converter.Convert(RgbFormat::Rgb24, mode, planes.data(), planes.data(), planes.data(), out.data(), 32, 8,
                                128, 64),
              kConverterOutOfMemory);
  }
  EXPECT_EQ(converter.Convert(RgbFormat::Rgb32, ConversionMode::ShiftUp, planes.data(), planes.data(), planes.data(),
                              out.data(), 32, 8, 128, 64),
            kConverterOutOfMemory);
  // The output was filled with 0xCC, so every failed call must leave every byte as it was.
  for (uint8_t byte : out) ASSERT_EQ(byte, 0xCC);
}

struct Source {
  int width, height, stride;
  std::vector<uint8_t> y, u, v;
};

// Random planes covering whole 16x16 macroblocks around width x height.
Source RandomSource(int width, int height, std::mt19937& random, bool smooth) {
  Source s;
  s.width = width, s.height = height;
  // The stride rounds the width up to whole macroblocks and adds 32 bytes. For example, width 17
  // gives 32 + 32 = 64, and height 9 rounds to 16 rows.
  s.stride = (width + 15) / 16 * 16 + 32;
  const int rows = (height + 15) / 16 * 16;
  s.y.resize(size_t(s.stride * rows));
  // The chroma planes have half the stride and half the rows. With stride 64 and 16 rows that is
  // 32 * 8 = 256 bytes.
  s.u.resize(size_t(s.stride / 2 * rows / 2));
  s.v.resize(s.u.size());
  // The smooth patterns keep luma in 16..235 and both chroma planes in 16..240. Otherwise every
  // sample is random.
  for (size_t i = 0; i < s.y.size(); ++i) s.y[i] = smooth ? uint8_t(16 + (i * 7) % 220) : uint8_t(random());
  for (size_t i = 0; i < s.u.size(); ++i) {
    s.u[i] = smooth ? uint8_t(16 + (i * 3) % 225) : uint8_t(random());
    s.v[i] = smooth ? uint8_t(240 - (i * 5) % 225) : uint8_t(random());
  }
  return s;
}

reference::Picture ModelPicture(const Source& s) {
  // The picture points into the Source's vectors, so the Source must outlive it.
  return {s.width, s.height, s.y.data(), s.u.data(), s.v.data(), s.stride};
}

// Converts with `mode` into a poisoned buffer in either orientation; checks every row against the
// model and every byte outside the area untouched.
void CheckPicture(OutputConverter& converter, const Source& s, reference::Format format, reference::Mode mode,
                  bool topDown, int set, int level) {
  converter.ConverterSetup(set, level);
  const int bytes = reference::PixelBytes(format);
  const int rowBytes = s.width * bytes;
  // The 7 spare bytes per row make rows start at odd offsets and leave padding that any overrun
  // would change. A margin of two pitches guards each end of the buffer.
  const int pitch = rowBytes + 7;
  const int margin = 2 * pitch;
  std::vector<uint8_t> buffer(size_t(pitch * s.height + 2 * margin), 0xB7);
  uint8_t* area = buffer.data() + margin;
  // Row r is read at destination + (height - 1 - r) * stride. Bottom-up with height 3 therefore
  // puts row 0 at area + 2 * pitch, while top-down starts at the last row with a negative stride
  // and puts row 0 at area.
  uint8_t* destination = topDown ? area + (s.height - 1) * pitch : area;
  const ptrdiff_t stride = topDown ? -pitch : pitch;
  // The casts only work while the reference enums and the converter enums number their values
  // alike. Zero means success.
  ASSERT_EQ(converter.Convert(RgbFormat(int(format)), ConversionMode(int(mode)), s.y.data(), s.u.data(), s.v.data(),
                              destination, s.width, s.height, stride, s.stride),
            0u);
  const auto expected = reference::ConvertPicture(reference::MakeColour(set, level), format, mode, ModelPicture(s));
  for (int r = 0; r < s.height; ++r) {
    const uint8_t* row = destination + (s.height - 1 - r) * stride;
    ASSERT_EQ(0, std::memcmp(row, expected[size_t(r)].data(), size_t(rowBytes)))
        << "format " << int(format) << " mode " << int(mode) << " size " << s.width << "x" << s.height << " row "
        << r << (topDown ? " top-down" : " bottom-up");
    // This is row[i], so it checks the padding bytes from rowBytes up to the pitch.
    for (int i = rowBytes; i < pitch; ++i) ASSERT_EQ(area[(row - area) + i], 0xB7) << "padding of row " << r;
  }
  for (int i = 0; i < margin; ++i) {
    ASSERT_EQ(buffer[size_t(i)], 0xB7);
    ASSERT_EQ(buffer[buffer.size() - 1 - size_t(i)], 0xB7);
  }
}

class ConverterVsModel : public testing::TestWithParam<const YuvRgbKernels*> {};

TEST_P(ConverterVsModel, EveryOperationEveryFormatEverySize) {
  // Only the AVX2 set depends on the processor; the plain and SSE2 sets always run.
  if (GetParam() == &kAvx2YuvRgbKernels && (win32::ProbeCpuFeatures() & win32::kCpuFeatureAvx2) == 0) {
    GTEST_SKIP() << "no AVX2 on this processor";
  }
  OutputConverter converter(*GetParam(), HeapConverterAllocator());
  std::mt19937 random(44);
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  for (int w : {176, 184, 352, 720}) widths.push_back(w);
  std::vector<int> heights = {1, 2, 3, 4, 5, 6, 7, 8, 9, 144};
  int case_ = 0;
  for (int width : widths) {
    for (int height : heights) {
      // The big sizes only in a few combinations, to stay quick.
      if ((width > 40 || height > 9) && (width > 40) == (height > 9)) continue;
      const Source s = RandomSource(width, height, random, false);
      for (int f = 0; f < 5; ++f) {
        const auto format = reference::Format(f);
        for (auto mode : {reference::Mode::Progressive, reference::Mode::Fields, reference::Mode::OneField}) {
          ++case_;
          // The case counter rotates the set-up. Even cases run top-down, multiples of 3 use set
          // 1, and multiples of 4 use level 0. For example, case 12 runs top-down with set 1 and
          // level 0.
          CheckPicture(converter, s, format, mode, case_ % 2 == 0, case_ % 3 == 0, case_ % 4 == 0 ? 0 : 16);
          // An ASSERT inside CheckPicture only returns from that helper, so the loop stops here to
          // avoid piling up failures.
          if (testing::Test::HasFatalFailure()) return;
        }
      }
      for (auto mode : {reference::Mode::ShiftUp, reference::Mode::ShiftDown}) {
        ++case_;
        // The shift modes are checked only for Rgb32, with set 0 and level 0.
        CheckPicture(converter, s, reference::Format::Rgb32, mode, case_ % 2 == 0, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

std::string KernelSetName(const testing::TestParamInfo<const YuvRgbKernels*>& info) {
  // Any parameter that is neither the plain nor the SSE2 set is named Avx2.
  return info.param == &kPlainYuvRgbKernels ? "Plain" : info.param == &kSse2YuvRgbKernels ? "Sse2" : "Avx2";
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConverterVsModel,
                         testing::Values(&kPlainYuvRgbKernels, &kSse2YuvRgbKernels, &kAvx2YuvRgbKernels),
                         KernelSetName);

// Every pixel within 2 of a double-precision studio-range BT.601 conversion
// with the same chroma siting (progressive: 3/4-1/4 vertically, co-sited
// even columns, averaged odd columns).
TEST(OutputConverter, WithinTwoOfBt601) {
  std::mt19937 random(3);
  Source s = RandomSource(64, 32, random, false);
  // Keep colours inside the studio gamut so no channel clips.
  for (auto& y : s.y) y = uint8_t(60 + y % 120);
  for (auto& u : s.u) u = uint8_t(108 + u % 40);
  for (auto& v : s.v) v = uint8_t(108 + v % 40);
  OutputConverter converter(kSse2YuvRgbKernels, HeapConverterAllocator());
  converter.ConverterSetup(0, 0);
  std::vector<uint8_t> out(size_t(64 * 4 * 32));
  ASSERT_EQ(converter.Convert(RgbFormat::Rgb32, ConversionMode::Progressive, s.y.data(), s.u.data(), s.v.data(),
                              out.data() + 31 * 256, 64, 32, -256, s.stride),
            0u);
  const int cs = s.stride / 2;
  const auto chroma = [&](const std::vector<uint8_t>& plane, int x, int r) {
    // Vertical: rows 2k-1 and 2k blend chroma rows k-1 and k (3/4-1/4);
    // first and last rows take their own chroma row.
    double column[2];
    for (int i = 0; i < 2; ++i) {
      // Luma width 64 has 32 chroma columns, so index 31 clamps the right neighbour of the last
      // pair.
      const int k = std::min(x / 2 + i, 31);
      if (r == 0) {
        column[i] = plane[size_t(k)];
      } else if (r == 31) {
        column[i] = plane[size_t(15 * cs + k)];
      } else {
        // For r = 3, kb is 2, and rows 1 and 2 blend as 0.75/0.25. For r = 4, kb is also 2, but
        // the weights swap.
        const int kb = (r + 1) / 2;
        const double a = plane[size_t((kb - 1) * cs + k)], b = plane[size_t(kb * cs + k)];
        column[i] = r % 2 == 1 ? 0.75 * a + 0.25 * b : 0.25 * a + 0.75 * b;
      }
    }
    // At x = 63 both columns clamp to 31, so the average equals that column.
    return x % 2 == 0 ? column[0] : (column[0] + column[1]) / 2;
  };
  int worst = 0;
  for (int r = 0; r < 32; ++r) {
    for (int x = 0; x < 64; ++x) {
      const double y = 1.164 * (s.y[size_t(r * s.stride + x)] - 16);
      const double cb = chroma(s.u, x, r) - 128, cr = chroma(s.v, x, r) - 128;
      // The order B, G, R matches bytes 0-2 of each Rgb32 pixel read below.
      const double rgb[3] = {y + 2.018 * cb, y - 0.813 * cr - 0.391 * cb, y + 1.596 * cr};  // B, G, R
      for (int c = 0; c < 3; ++c) {
        const int got = out[size_t(r * 256 + x * 4 + c)];
        // The model value is clamped to 0..255 and then rounded before the absolute difference is
        // taken.
        worst = std::max(worst, std::abs(got - int(std::lround(std::clamp(rgb[c], 0.0, 255.0)))));
      }
    }
  }
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace tlx::mpeg4
