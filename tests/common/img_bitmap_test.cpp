/*
 * These tests cover CImgBitmap, which loads a picture by resource id or by a "#"-prefixed name.
 * SetUp registers IMAGE (PNG) and BITMAP resources in a fixture module, and the tests check which
 * resource a load picks through GetImage, GetBitmap, GetBitmap(BITMAP*) and the void* conversion.
 * They also check that a failed load empties the object and that DeleteObject frees the picture
 * but keeps the CImage. Finally they check that copies and assignments share the picture and
 * outlive their source, and that threads can load and free at the same time.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <thread>
#include <vector>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "support/fixture_module.h"

namespace {

constexpr UINT kBoth = 60001;        // an IMAGE and a BITMAP
constexpr UINT kBitmapOnly = 60002;  // a BITMAP only
constexpr UINT kCorrupt = 60003;     // an IMAGE that is not a PNG
constexpr UINT kSecond = 60004;      // another IMAGE, of another size
// No resource is registered under this id in SetUp, so a load of it has nothing to find.
constexpr UINT kMissing = 60005;

// The two colours differ, so the colour of a loaded picture shows whether the IMAGE or the BITMAP
// resource was taken.
const QColor kPng(0x20, 0x90, 0xD0);
const QColor kBmp(0xD0, 0x40, 0x10);

// This is the BMP counterpart of SolidPng: a solid image encoded as BMP bytes for BITMAP
// resources.
QByteArray SolidBmp(int width, int height, const QColor& colour) {
  return mfc_test::ImageBytes(mfc_test::SolidImage(width, height, colour), "BMP");
}

class ImgBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    tlx::resources::ModuleBuilder builder;
    builder.Resource("IMAGE", kBoth, mfc_test::SolidPng(8, 6, kPng));
    builder.Resource("BITMAP", kBoth, SolidBmp(8, 6, kBmp));
    builder.Resource("BITMAP", kBitmapOnly, SolidBmp(5, 3, kBmp));
    // The first 40 bytes of a valid PNG make a truncated file that should not decode.
    builder.Resource("IMAGE", kCorrupt, mfc_test::SolidPng(8, 6, kPng).left(40));
    builder.Resource("IMAGE", kSecond, mfc_test::SolidPng(12, 4, kPng));
    // The module is rebuilt for each test and reset in TearDown, after the test body's local
    // objects are already gone.
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
  }
  void TearDown() override { fixtures_.reset(); }
  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
};

// The images are solid, so pixel (0, 0) gives the colour of the whole picture; this requires
// GetBitmap() to be non-null.
QColor Pixel(const CImgBitmap& image) { return image.GetBitmap()->image().pixelColor(0, 0); }

TEST_F(ImgBitmap, ThePngComesFirstAndABitmapOnlyIdTakesTheBitmap) {
  CImgBitmap both;
  ASSERT_TRUE(both.LoadBitmapW(kBoth));
  ASSERT_NE(both.GetImage(), nullptr);
  EXPECT_FALSE(both.GetImage()->IsNull());
  EXPECT_EQ(both.GetBitmap(), both.GetImage()->GetBitmap());
  EXPECT_EQ(static_cast<void*>(both), both.GetBitmap());
  EXPECT_EQ(Pixel(both), kPng);
  BITMAP bm{};
  // On success GetBitmap(&bm) returns sizeof(BITMAP) and fills in the size; both kBoth resources
  // are 8x6, so Pixel is what tells them apart.
  EXPECT_EQ(both.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 6);

  CImgBitmap bitmapOnly;
  // "#60002" names kBitmapOnly by its decimal id.
  ASSERT_TRUE(bitmapOnly.LoadBitmapW(u"#60002"));
  EXPECT_EQ(bitmapOnly.GetImage(), nullptr);
  ASSERT_NE(bitmapOnly.GetBitmap(), nullptr);
  EXPECT_EQ(Pixel(bitmapOnly), kBmp);
  EXPECT_EQ(bitmapOnly.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 5);

  // A PNG load drops the bitmap held before, so the accessors show the PNG.
  ASSERT_TRUE(bitmapOnly.LoadBitmapW(kSecond));
  EXPECT_EQ(Pixel(bitmapOnly), kPng);
  EXPECT_EQ(bitmapOnly.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 12);
}

TEST_F(ImgBitmap, WhatDoesNotLoadLeavesAnEmptyObjectWhoseAccessorsGiveNullAndZero) {
  const struct Case {
    const WCHAR* name;
  } cases[] = {{MAKEINTRESOURCEW(kCorrupt)}, {MAKEINTRESOURCEW(kMissing)}, {u"#"}, {u"#70000"},
               {u"#12x"},                    {u"name"},                   {MAKEINTRESOURCEW(0)}};
  for (const Case& c : cases) {
    CImgBitmap image;
    // Loading kBoth first means the failed load must also drop a picture held before, not just
    // leave a fresh object empty.
    ASSERT_TRUE(image.LoadBitmapW(kBoth));
    EXPECT_FALSE(image.LoadBitmapW(c.name));
    EXPECT_EQ(static_cast<void*>(image), nullptr);
    EXPECT_EQ(image.GetBitmap(), nullptr);
    BITMAP bm{};
    EXPECT_EQ(image.GetBitmap(&bm), 0);
    EXPECT_FALSE(image.DeleteObject());
  }
  // A default-constructed object that never loaded must give the same null and zero answers.
  CImgBitmap never;
  EXPECT_EQ(static_cast<void*>(never), nullptr);
  EXPECT_EQ(never.GetImage(), nullptr);
  BITMAP bm{};
  EXPECT_EQ(never.GetBitmap(&bm), 0);
  EXPECT_FALSE(never.DeleteObject());
}

TEST_F(ImgBitmap, DeleteObjectKeepsTheImageObjectForTheNextLoad) {
  CImgBitmap image;
  ASSERT_TRUE(image.LoadBitmapW(kBoth));
  // DeleteObject frees the picture but not the CImage, and the next load reuses that same CImage;
  // the width of 12 shows it now holds kSecond.
  CImage* held = image.GetImage();
  EXPECT_TRUE(image.DeleteObject());
  EXPECT_EQ(image.GetBitmap(), nullptr);
  EXPECT_EQ(image.GetImage(), held);
  ASSERT_TRUE(image.LoadBitmapW(kSecond));
  EXPECT_EQ(image.GetImage(), held);
  EXPECT_EQ(image.GetImage()->GetWidth(), 12);

  CImgBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmapW(kBitmapOnly));
  EXPECT_TRUE(bitmap.DeleteObject());
  EXPECT_EQ(bitmap.GetBitmap(), nullptr);
  // Once the bitmap is freed there is nothing left to delete, so the second call returns false.
  EXPECT_FALSE(bitmap.DeleteObject());
}

TEST_F(ImgBitmap, CopiesShareThePictureAndACopyOutlivesItsOriginal) {
  auto original = std::make_unique<CImgBitmap>();
  ASSERT_TRUE(original->LoadBitmapW(kBoth));
  CImgBitmap copy(*original);
  CImgBitmap assigned;
  // assigned holds the bitmap-only picture before the assignment, so seeing kPng afterwards shows
  // that assignment replaced it.
  ASSERT_TRUE(assigned.LoadBitmapW(kBitmapOnly));
  assigned = *original;
  EXPECT_EQ(copy.GetBitmap(), original->GetBitmap());
  // The copies must still show the picture after the original is destroyed.
  original.reset();
  ASSERT_NE(copy.GetBitmap(), nullptr);
  EXPECT_EQ(Pixel(copy), kPng);
  EXPECT_EQ(Pixel(assigned), kPng);
}

TEST_F(ImgBitmap, ThreadsLoadAndFreeAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads run 50 rounds each and alternate ids by the parity of t + i; for example t = 1,
    // i = 0 loads kBitmapOnly. Each round frees the original while its copy still exists.
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        CImgBitmap image;
        EXPECT_TRUE(image.LoadBitmapW((t + i) % 2 == 0 ? kBoth : kBitmapOnly));
        CImgBitmap copy(image);
        BITMAP bm{};
        EXPECT_NE(copy.GetBitmap(&bm), 0);
        EXPECT_TRUE(image.DeleteObject());
      }
    });
  }
  // The threads are joined before TearDown resets the module they load from.
  for (auto& thread : threads) thread.join();
}

}  // namespace
