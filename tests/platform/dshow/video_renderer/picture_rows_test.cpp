// The renderer's vector row converters against the plain ones, which are the
// reference: every slot of each vector set this processor runs (SSE2, and
// AVX2 where it has it) on random rows of every width up to a few vector
// steps and some long odd ones, at every byte alignment, reading only its row
// (an exact-size buffer for the sanitizer) and writing only its pixels; every
// YUV triple; then whole pictures of odd sizes in each layout, and the
// storage a conversion may write into.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "dshow/video_renderer/picture_rows.h"
#include "dshow/video_renderer/video_format.h"
#include "renderer_fixture.h"
#include "win32/cpu_features.h"

namespace tlx::dshow::video::test {
namespace {

constexpr QRgb kGuard = 0x12345678;

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count, size_t offset) {
  std::vector<uint8_t> bytes(offset + count);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

struct VectorSet {
  const char* name;
  const RowConverters* rows;
};

std::vector<VectorSet> VectorSets() {
  std::vector<VectorSet> sets = {{"sse2", &kSse2RowConverters}};
  if ((win32::ProbeCpuFeatures() & win32::kCpuFeatureAvx2) != 0) sets.push_back({"avx2", &kAvx2RowConverters});
  return sets;
}

// A slot of the sets: its bytes of a row of `width` pixels, and the
// converter of one-row layouts (null for the planar slot, which also reads
// the chroma rows).
using SingleRow = void (*)(const uint8_t* row, QRgb* out, int width);
struct Slot {
  const char* name;
  size_t (*rowBytes)(int width);
  SingleRow RowConverters::*single;
};

TEST(PictureRows, EverySlotOfEachVectorSetEqualsThePlainOne) {
  const Slot kSlots[] = {
      {"yuy2", [](int w) { return static_cast<size_t>(w + 1) / 2 * 4; }, &RowConverters::yuy2},
      {"planar", [](int w) { return static_cast<size_t>(w); }, nullptr},
      {"rgb32", [](int w) { return static_cast<size_t>(w) * 4; }, &RowConverters::rgb32},
      {"rgb24", [](int w) { return static_cast<size_t>(w) * 3; }, &RowConverters::rgb24},
      {"rgb565", [](int w) { return static_cast<size_t>(w) * 2; }, &RowConverters::rgb565},
      {"rgb555", [](int w) { return static_cast<size_t>(w) * 2; }, &RowConverters::rgb555}};
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  for (int w : {63, 64, 65, 333, 1021}) widths.push_back(w);
  std::mt19937 random(67);
  for (const VectorSet& set : VectorSets()) {
    for (const Slot& slot : kSlots) {
      for (int width : widths) {
        for (size_t offset = 0; offset < 4; ++offset) {
          SCOPED_TRACE(testing::Message() << set.name << " " << slot.name << " width " << width << " offset " << offset);
          const std::vector<uint8_t> row = RandomBytes(random, slot.rowBytes(width), offset);
          const std::vector<uint8_t> u = RandomBytes(random, static_cast<size_t>(width + 1) / 2, offset);
          const std::vector<uint8_t> v = RandomBytes(random, static_cast<size_t>(width + 1) / 2, offset);
          std::vector<QRgb> plain(width + 1, kGuard), vector(width + 1, kGuard);
          if (slot.single == nullptr) {
            kPlainRowConverters.planar(row.data() + offset, u.data() + offset, v.data() + offset, plain.data(), width);
            set.rows->planar(row.data() + offset, u.data() + offset, v.data() + offset, vector.data(), width);
          } else {
            (kPlainRowConverters.*slot.single)(row.data() + offset, plain.data(), width);
            (set.rows->*slot.single)(row.data() + offset, vector.data(), width);
          }
          ASSERT_EQ(vector, plain);
          EXPECT_EQ(vector[width], kGuard) << "nothing written past the row";
        }
      }
    }
  }
}

TEST(PictureRows, EveryYuvTripleConvertsAlike) {
  // One planar and one YUY2 row per chroma pair, their 256 pixels every luma
  // value.
  std::vector<uint8_t> luma(256), u(128), v(128), packed(512);
  for (int y = 0; y < 256; ++y) luma[y] = packed[2 * y] = static_cast<uint8_t>(y);
  std::vector<QRgb> plain(256), vector(256);
  for (const VectorSet& set : VectorSets()) {
    SCOPED_TRACE(set.name);
    for (int cb = 0; cb < 256; ++cb) {
      for (int cr = 0; cr < 256; ++cr) {
        std::fill(u.begin(), u.end(), static_cast<uint8_t>(cb));
        std::fill(v.begin(), v.end(), static_cast<uint8_t>(cr));
        kPlainRowConverters.planar(luma.data(), u.data(), v.data(), plain.data(), 256);
        set.rows->planar(luma.data(), u.data(), v.data(), vector.data(), 256);
        ASSERT_EQ(vector, plain) << "planar U " << cb << " V " << cr;
        for (size_t i = 1; i < packed.size(); i += 4) {
          packed[i] = static_cast<uint8_t>(cb);
          packed[i + 2] = static_cast<uint8_t>(cr);
        }
        kPlainRowConverters.yuy2(packed.data(), plain.data(), 256);
        set.rows->yuy2(packed.data(), vector.data(), 256);
        ASSERT_EQ(vector, plain) << "YUY2 U " << cb << " V " << cr;
      }
    }
  }
}

TEST(PictureRows, PicturesOfOddSizesConvertAlikeInEveryLayout) {
  struct Case {
    const GUID* subtype;
    int width, height;
    bool topDown;
  };
  const Case cases[] = {{&MEDIASUBTYPE_YV12, 1, 1, false},   {&MEDIASUBTYPE_YV12, 17, 9, false},
                        {&MEDIASUBTYPE_YV12, 35, 3, false},  {&MEDIASUBTYPE_YUY2, 1, 1, false},
                        {&MEDIASUBTYPE_YUY2, 19, 7, true},   {&MEDIASUBTYPE_YUY2, 33, 2, false},
                        {&MEDIASUBTYPE_RGB32, 13, 5, false}, {&MEDIASUBTYPE_RGB32, 9, 4, true},
                        {&MEDIASUBTYPE_RGB24, 11, 3, false}, {&MEDIASUBTYPE_RGB565, 7, 3, true}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " case " << seed);
    VideoFormat format;
    ASSERT_EQ(ReadVideoFormat(VideoType(*c.subtype, c.width, c.height, c.topDown), &format), S_OK);
    const std::vector<BYTE> picture = NoisePicture(format, seed++);
    const QImage plain = ConvertToRgb32(format, picture.data(), picture.size(), kPlainRowConverters);
    ASSERT_FALSE(plain.isNull());
    for (const VectorSet& set : VectorSets()) {
      EXPECT_EQ(ConvertToRgb32(format, picture.data(), picture.size(), *set.rows), plain) << set.name;
    }
  }
}

TEST(PictureRows, APictureIsWrittenIntoStorageOnlyWhereNoOtherImageSeesIt) {
  VideoFormat format;
  ASSERT_EQ(ReadVideoFormat(VideoType(MEDIASUBTYPE_YV12, 17, 9), &format), S_OK);
  const std::vector<BYTE> picture = NoisePicture(format, 7);
  const QImage expected = ConvertToRgb32(format, picture.data(), picture.size());
  struct Case {
    const char* name;
    QImage storage;
    bool shared;  // another image holds the storage's pixels
    bool reused;
  };
  QImage fitting(17, 9, QImage::Format_RGB32);
  fitting.fill(0xFF010203);
  Case cases[] = {{"fitting", fitting.copy(), false, true},
                  {"fitting but shared", fitting.copy(), true, false},
                  {"another size", QImage(9, 17, QImage::Format_RGB32), false, false},
                  {"another format", QImage(17, 9, QImage::Format_ARGB32), false, false},
                  {"null", QImage(), false, false}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage storage = std::move(c.storage);
    const QImage sharer = c.shared ? storage : QImage();
    const QImage storageBefore = storage.copy();
    const uchar* pixels = storage.constBits();
    const QImage converted = ConvertToRgb32(format, picture.data(), picture.size(), kPlainRowConverters, std::move(storage));
    EXPECT_EQ(converted, expected);
    EXPECT_EQ(converted.constBits() == pixels, c.reused);
    if (c.shared) {
      EXPECT_EQ(sharer, storageBefore) << "the other image keeps its picture";
    }
  }
  // Data shorter than the picture gives no image, whatever the storage.
  EXPECT_TRUE(ConvertToRgb32(format, picture.data(), picture.size() - 1, kPlainRowConverters, fitting.copy()).isNull());
}

}  // namespace
}  // namespace tlx::dshow::video::test
