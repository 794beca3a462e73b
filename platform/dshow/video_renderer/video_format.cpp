/*
 * Reads DirectShow video media types into a VideoFormat and turns one picture's bytes into an
 * RGB32 QImage. ReadVideoFormat maps the subtype through kLayouts, takes the size and timing from
 * a VIDEOINFOHEADER or VIDEOINFOHEADER2 block, and decides the row order. ImageSize gives the
 * bytes a picture of that format needs. ConvertToRgb32 checks the buffer against it before
 * choosing a walker for the layout. Each walker works out row addresses from the layout's strides
 * and hands one row at a time to the chosen RowConverters set, writing into the image's scanlines.
 */
#include "video_format.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dshow/errors.h"

namespace tlx::dshow::video {
namespace {

struct LayoutEntry {
  const GUID* subtype;
  PixelLayout layout;
};

// The subtypes accepted, each with its layout; ReadVideoFormat rejects any subtype not listed
// here.
constexpr LayoutEntry kLayouts[] = {
    {&MEDIASUBTYPE_YV12, PixelLayout::kYV12},     {&MEDIASUBTYPE_YUY2, PixelLayout::kYUY2},
    {&MEDIASUBTYPE_RGB32, PixelLayout::kRGB32},   {&MEDIASUBTYPE_RGB24, PixelLayout::kRGB24},
    {&MEDIASUBTYPE_RGB565, PixelLayout::kRGB565}, {&MEDIASUBTYPE_RGB555, PixelLayout::kRGB555},
};

// An RGB row is padded up to a multiple of 4 bytes: width 5 at 3 bytes a pixel is 15 bytes,
// rounded to 16. At most 8192 * 4 + 3 before masking, so no overflow.
size_t RgbRowBytes(int width, int bytesPerPixel) { return (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3}; }

// Samples or groups needed for n pixels, rounding up: Half(5) = 3, Half(4) = 2.
int Half(int n) { return (n + 1) / 2; }

void ConvertRgb(const VideoFormat& f, const BYTE* data, const RowConverters& rows, QImage* image) {
  // RGB565 and RGB555 both fall through to 2 bytes a pixel, and to their own converters below.
  const int bytesPerPixel = f.layout == PixelLayout::kRGB32 ? 4 : f.layout == PixelLayout::kRGB24 ? 3 : 2;
  const auto convert = f.layout == PixelLayout::kRGB32   ? rows.rgb32
                       : f.layout == PixelLayout::kRGB24 ? rows.rgb24
                       : f.layout == PixelLayout::kRGB565 ? rows.rgb565
                                                          : rows.rgb555;
  const size_t rowBytes = RgbRowBytes(f.width, bytesPerPixel);
  for (int y = 0; y < f.height; ++y) {
    // For a bottom-up picture, image row y reads stored row height - 1 - y, so the first stored
    // row becomes the image's last.
    const BYTE* row = data + rowBytes * (f.bottomUp ? f.height - 1 - y : y);
    convert(row, reinterpret_cast<QRgb*>(image->scanLine(y)), f.width);
  }
}

void ConvertYuy2(const VideoFormat& f, const BYTE* data, const RowConverters& rows, QImage* image) {
  // YUY2 rows hold whole groups of 4 bytes with no further padding: width 5 needs 3 groups, 12
  // bytes.
  const size_t rowBytes = static_cast<size_t>(Half(f.width)) * 4;
  for (int y = 0; y < f.height; ++y) rows.yuy2(data + rowBytes * y, reinterpret_cast<QRgb*>(image->scanLine(y)), f.width);
}

void ConvertYv12(const VideoFormat& f, const BYTE* data, const RowConverters& rows, QImage* image) {
  const size_t chromaStride = Half(f.width);
  // Y plane first (width * height bytes), then V, then U. For a 5 x 3 picture V starts at byte 15
  // and U at 15 + 3 * 2 = 21.
  const BYTE* planeV = data + static_cast<size_t>(f.width) * f.height;
  const BYTE* planeU = planeV + chromaStride * Half(f.height);
  for (int y = 0; y < f.height; ++y) {
    // Rows y and y + 1 share the chroma row y / 2, since each chroma plane has Half(height) rows.
    rows.planar(data + static_cast<size_t>(f.width) * y, planeU + chromaStride * (y / 2),
                planeV + chromaStride * (y / 2), reinterpret_cast<QRgb*>(image->scanLine(y)), f.width);
  }
}

}  // namespace

// Lower ranks are cheaper; RGB565 and RGB555 reach the default, 3.
int PresentationRank(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kRGB32:
      return 0;
    case PixelLayout::kYUY2:
    case PixelLayout::kYV12:
      return 1;
    case PixelLayout::kRGB24:
      return 2;
    default:
      return 3;
  }
}

size_t VideoFormat::ImageSize() const {
  const size_t h = static_cast<size_t>(height);
  switch (layout) {
    case PixelLayout::kYV12:
      // For a 5 x 3 picture: 15 luma bytes plus 2 * 3 * 2 chroma bytes = 27.
      return static_cast<size_t>(width) * h + 2 * static_cast<size_t>(Half(width)) * Half(height);
    case PixelLayout::kYUY2:
      return static_cast<size_t>(Half(width)) * 4 * h;
    case PixelLayout::kRGB32:
      return RgbRowBytes(width, 4) * h;
    case PixelLayout::kRGB24:
      return RgbRowBytes(width, 3) * h;
    default:
      return RgbRowBytes(width, 2) * h;
  }
}

HRESULT ReadVideoFormat(const AM_MEDIA_TYPE& mt, VideoFormat* format) {
  // The format block is checked before pbFormat is cast to a header type below.
  if (mt.majortype != MEDIATYPE_Video || !IsFormatBlockValid(mt)) return VFW_E_TYPE_NOT_ACCEPTED;
  const auto* entry = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                   [&](const LayoutEntry& e) { return *e.subtype == mt.subtype; });
  if (entry == std::end(kLayouts)) return VFW_E_TYPE_NOT_ACCEPTED;
  VideoFormat f;
  const BITMAPINFOHEADER* header;
  if (mt.formattype == FORMAT_VideoInfo) {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    header = &info->bmiHeader;
    f.avgTimePerFrame = info->AvgTimePerFrame;
    f.bitRate = info->dwBitRate;
    f.bitErrorRate = info->dwBitErrorRate;
  } else if (mt.formattype == FORMAT_VideoInfo2) {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
    header = &info->bmiHeader;
    f.avgTimePerFrame = info->AvgTimePerFrame;
    f.bitRate = info->dwBitRate;
    f.bitErrorRate = info->dwBitErrorRate;
  } else {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // A height of INT_MIN has no absolute value; it is out of range anyway.
  if (header->biWidth <= 0 || header->biWidth > kMaxPictureSide || header->biHeight == 0 ||
      header->biHeight < -kMaxPictureSide || header->biHeight > kMaxPictureSide) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  f.layout = entry->layout;
  f.width = header->biWidth;
  // Safe because the range check above has already rejected INT_MIN.
  f.height = std::abs(header->biHeight);
  // YUV pictures are stored top row first whatever the sign says.
  const bool rgb = f.layout != PixelLayout::kYV12 && f.layout != PixelLayout::kYUY2;
  f.bottomUp = rgb && header->biHeight > 0;
  *format = f;
  return S_OK;
}

QImage ConvertToRgb32(const VideoFormat& format, const BYTE* data, size_t length, const RowConverters& rows,
                      QImage storage) {
  // Null data or a buffer shorter than ImageSize gives a null image; the walkers rely on this
  // check to stay inside data.
  if (data == nullptr || length < format.ImageSize()) return {};
  // Writing into a shared image would first copy the pixels it is about to
  // replace.
  QImage image = std::move(storage);
  // storage is reused only when it matches in size and format and shares its pixels with no other
  // image; otherwise a fresh image is allocated.
  if (image.size() != QSize(format.width, format.height) || image.format() != QImage::Format_RGB32 ||
      !image.isDetached()) {
    image = QImage(format.width, format.height, QImage::Format_RGB32);
  }
  // An allocation that fails leaves a null image, which is returned as the failure.
  if (image.isNull()) return {};
  switch (format.layout) {
    case PixelLayout::kYV12:
      ConvertYv12(format, data, rows, &image);
      break;
    case PixelLayout::kYUY2:
      ConvertYuy2(format, data, rows, &image);
      break;
    default:
      ConvertRgb(format, data, rows, &image);
      break;
  }
  return image;
}

}  // namespace tlx::dshow::video
