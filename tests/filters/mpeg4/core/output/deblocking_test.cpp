// The deblocking post-filter: its defining cases on small planes for both
// plane kernels, what the kernels may touch, and the whole-picture strategies.
// The SSE2 kernel against the plain one on random pictures is its slot's
// check in the kernel-table test.
#include "filters/mpeg4/core/output/deblocking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "filters/mpeg4/core/picture.h"
#include "win32/cpu_features.h"
#include "filters/mpeg4/support/guarded_block.h"

namespace tlx::mpeg4 {
namespace {

struct Plane {
  int width, height;
  std::vector<uint8_t> samples;
  uint8_t& At(int x, int y) { return samples[size_t(y * width + x)]; }
};

Plane Filled(int width, int height, const std::function<int(int, int)>& sample) {
  Plane p{width, height, std::vector<uint8_t>(size_t(width * height))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.At(x, y) = uint8_t(sample(x, y));
  }
  return p;
}

// The vector plane walks: SSE2 and, where the processor has it, AVX2.
std::vector<DeblockPlaneKernel> VectorKernels() {
  std::vector<DeblockPlaneKernel> kernels = {DeblockPlaneSse2};
  if ((win32::ProbeCpuFeatures() & win32::kCpuFeatureAvx2) != 0) kernels.push_back(DeblockPlaneAvx2);
  return kernels;
}

Plane Deblock(DeblockPlaneKernel kernel, const Plane& source, const std::vector<uint8_t>& map, int macroblockSize) {
  Plane out{source.width, source.height, std::vector<uint8_t>(source.samples.size(), 0xCD)};
  kernel(out.samples.data(), out.width, source.samples.data(), source.width, source.width,
               source.height, map.data(), source.width / macroblockSize, macroblockSize, kDeblockThreshold1,
               kDeblockThreshold2);
  return out;
}

TEST(Deblocking, DefiningCases) {
  const auto flat = [](int, int) { return 90; };
  const auto verticalStep = [](int x, int) { return x < 8 ? 100 : 120; };   // a step of 20 across x = 8
  const auto horizontalStep = [](int, int y) { return y < 16 ? 100 : 120; };  // across the macroblock rows
  const struct {
    const char* name;
    int width, height, macroblockSize;
    std::function<int(int, int)> picture;
    std::vector<uint8_t> map;
    bool changes;
  } cases[] = {
      {"flat picture", 32, 32, 16, flat, {31, 31, 31, 31}, false},
      {"step of 20 at qp 31 is smoothed", 16, 16, 16, verticalStep, {31}, true},
      {"step of 20 at qp 8 stays", 16, 16, 16, verticalStep, {8}, false},
      {"horizontal edge takes the row below (31)", 16, 32, 16, horizontalStep, {8, 31}, true},
      {"horizontal edge takes the row below (8)", 16, 32, 16, horizontalStep, {31, 8}, false},
      {"chroma vertical edge takes the right macroblock (31)", 16, 8, 8, verticalStep, {8, 31}, true},
      {"chroma vertical edge takes the right macroblock (8)", 16, 8, 8, verticalStep, {31, 8}, false},
  };
  for (const auto& c : cases) {
    std::vector<DeblockPlaneKernel> kernels = VectorKernels();
    kernels.push_back(DeblockPlane);
    for (DeblockPlaneKernel kernel : kernels) {
      const Plane source = Filled(c.width, c.height, c.picture);
      const Plane out = Deblock(kernel, source, c.map, c.macroblockSize);
      EXPECT_EQ(out.samples != source.samples, c.changes) << c.name;
    }
  }
  // The smoothed step is a ramp across the edge, and the columns beyond
  // four of the edge keep their values.
  const Plane out = Deblock(DeblockPlane, Filled(16, 16, verticalStep), {31}, 16);
  Plane copy = out;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(copy.At(x, y), 100);
    for (int x = 12; x < 16; ++x) EXPECT_EQ(copy.At(x, y), 120);
    for (int x = 4; x < 11; ++x) EXPECT_LE(copy.At(x, y), copy.At(x + 1, y));
    EXPECT_GT(copy.At(7, y), 100);
    EXPECT_LT(copy.At(8, y), 120);
  }
}

TEST(Deblocking, OnlyInteriorEdgesChange) {
  // At qp 31 each direction alone touches only its own edges'
  // neighbourhoods: the outer four columns (or rows) never change.
  const Plane columns = Filled(32, 32, [](int x, int) { return 100 + (x / 8) * 3 + (x * 7 % 3 == 0 ? 1 : 0); });
  const Plane columnsOut = Deblock(DeblockPlane, columns, {31, 31, 31, 31}, 16);
  // Every row of `columns` is the same, so horizontal edges see flat lines
  // and only vertical edges act: columns 0-3 and 28-31 stay.
  const Plane rows = Filled(32, 32, [&](int, int y) { return 100 + (y / 8) * 3; });
  const Plane rowsOut = Deblock(DeblockPlane, rows, {31, 31, 31, 31}, 16);
  for (int i = 0; i < 32; ++i) {
    for (int edgeFree : {0, 1, 2, 3, 28, 29, 30, 31}) {
      EXPECT_EQ(columns.samples[size_t(i * 32 + edgeFree)], columnsOut.samples[size_t(i * 32 + edgeFree)]);
      EXPECT_EQ(rows.samples[size_t(edgeFree * 32 + i)], rowsOut.samples[size_t(edgeFree * 32 + i)]);
    }
  }
  EXPECT_NE(columns.samples, columnsOut.samples);
  EXPECT_NE(rows.samples, rowsOut.samples);
}

TEST(Deblocking, PlaneKernelsReadAndWriteOnlyThePlane) {
  // Planes of every shape the vector walks distinguish (a last band of 8,
  // 16 or 24 rows, last column groups of 8 and 16, more columns than one
  // buffer of a band holds), source and destination each ending flush
  // against a guard page, rows wider apart than the plane: the vector
  // kernels give the plain samples, and the bytes between the rows stay.
  const struct {
    int width, height, macroblockSize;
  } shapes[] = {{8, 8, 8},      {16, 8, 8},     {8, 24, 8},     {24, 40, 8},     {48, 32, 16},
                {16, 48, 16},   {1040, 24, 8},  {56, 56, 8},    {40, 64, 8},     {1056, 48, 16}};
  std::mt19937 random(77);
  for (const auto& shape : shapes) {
    for (int gap : {0, 8}) {
      const ptrdiff_t stride = shape.width + gap;
      const size_t span = size_t(stride * (shape.height - 1) + shape.width);
      test::GuardedBlock source(span), a(span);
      for (size_t i = 0; i < span; ++i) source.Tail(span)[i] = uint8_t(100 + random() % 9);
      std::memset(a.Tail(span), 0xCD, span);
      std::vector<uint8_t> map(size_t((shape.width / shape.macroblockSize) * (shape.height / shape.macroblockSize)));
      for (uint8_t& qp : map) qp = uint8_t(1 + random() % 31);
      const int columns = shape.width / shape.macroblockSize;
      DeblockPlane(a.Tail(span), stride, source.Tail(span), stride, shape.width, shape.height, map.data(), columns,
                   shape.macroblockSize, kDeblockThreshold1, kDeblockThreshold2);
      for (DeblockPlaneKernel kernel : VectorKernels()) {
        test::GuardedBlock b(span);
        std::memset(b.Tail(span), 0xCD, span);
        kernel(b.Tail(span), stride, source.Tail(span), stride, shape.width, shape.height, map.data(), columns,
               shape.macroblockSize, kDeblockThreshold1, kDeblockThreshold2);
        ASSERT_EQ(0, std::memcmp(a.Tail(span), b.Tail(span), span)) << shape.width << "x" << shape.height;
        for (int y = 0; y + 1 < shape.height; ++y) {
          for (int x = shape.width; x < stride; ++x) ASSERT_EQ(b.Tail(span)[y * stride + x], 0xCD);
        }
      }
    }
  }
}

TEST(Deblocking, StrategiesWriteTheWorkPictureOnly) {
  std::mt19937 random(9);
  PlainPicture source, work, copy;
  ASSERT_EQ(source.PictureAllocate(48, 32, 16, 16, kPlaneFormat420), 0u);
  ASSERT_EQ(work.PictureAllocate(48, 32, 16, 16, kPlaneFormat420), 0u);
  ASSERT_EQ(copy.PictureAllocate(48, 32, 16, 16, kPlaneFormat420), 0u);
  for (uint32_t i = 0; i < source.blockSize; ++i) source.planeBuffer[i] = uint8_t(100 + random() % 12);
  for (uint32_t i = 0; i < source.quantiserMapSize; ++i) source.quantiserMap[i] = 31;
  const std::vector<uint8_t> before(source.planeBuffer, source.planeBuffer + source.blockSize);
  PictureCopyStrategy().Process(copy, source);
  DeblockingStrategy(DeblockPlaneSse2).Process(work, source);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), source.planeBuffer));
  bool lumaFiltered = false, chromaFiltered = false;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      ASSERT_EQ(copy.yOrigin[y * copy.lumaStride + x], source.yOrigin[y * source.lumaStride + x]);
      lumaFiltered |= work.yOrigin[y * work.lumaStride + x] != source.yOrigin[y * source.lumaStride + x];
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(copy.vOrigin[y * copy.chromaStride + x], source.vOrigin[y * source.chromaStride + x]);
      chromaFiltered |= work.uOrigin[y * work.chromaStride + x] != source.uOrigin[y * source.chromaStride + x];
    }
  }
  EXPECT_TRUE(lumaFiltered);
  EXPECT_TRUE(chromaFiltered);
}

}  // namespace
}  // namespace tlx::mpeg4
