/*
 * Holds the table of the seven output types the decoder filter offers, with the arithmetic it
 * needs for them: lookups by position or by subtype, destination row stride, bytes per pixel of a
 * decoder output code, DIB image size, and the RGB8 palette. The table is local to this file, so
 * callers reach it only through OfferedOutputFormat and FindOutputFormat.
 */
#include "output_formats.h"

#include <cstdlib>

#include "filters/mpeg4/core/decoder_api.h"

namespace tlx::mpeg4 {

namespace {

// Low bit of a decoder output code that marks a bottom-up destination. OutputPixelBytes clears it
// before matching, so both orientations of a format give the same size.
constexpr uint32_t kBottomUp = 1;
// Format block sizes: the header plus two bytes, then three DWORD masks for RGB565 or 256
// four-byte palette entries for RGB8. The static_assert holds the results at 90, 102 and 1114.
constexpr ULONG kPlainBlock = sizeof(VIDEOINFOHEADER) + 2;
constexpr ULONG kMasksBlock = kPlainBlock + sizeof(kRgb565Masks);
constexpr ULONG kPaletteBlock = kPlainBlock + 256 * 4;

// Indexed by GetMediaType position. Y41P, UYVY and RGB8 are offered but not accepted, and they
// still carry YUY2 codes.
const OutputFormat kOffered[kOutputFormatCount] = {
    {&MEDIASUBTYPE_Y41P, 12, MAKEFOURCC('Y', '4', '1', 'P'), kPlainBlock, kMpeg4OutputYuy2, kMpeg4OutputYuy2, false},
    {&MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), kPlainBlock, kMpeg4OutputYuy2, kMpeg4OutputYuy2, true},
    {&MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y'), kPlainBlock, kMpeg4OutputYuy2, kMpeg4OutputYuy2, false},
    {&MEDIASUBTYPE_RGB24, 24, BI_RGB, kPlainBlock, kMpeg4OutputRgb24 | kBottomUp, kMpeg4OutputRgb24, true},
    {&MEDIASUBTYPE_RGB565, 16, BI_BITFIELDS, kMasksBlock, kMpeg4OutputRgb565 | kBottomUp, kMpeg4OutputRgb565, true},
    {&MEDIASUBTYPE_RGB555, 16, BI_RGB, kPlainBlock, kMpeg4OutputRgb555 | kBottomUp, kMpeg4OutputRgb555, true},
    {&MEDIASUBTYPE_RGB8, 8, BI_RGB, kPaletteBlock, kMpeg4OutputYuy2, kMpeg4OutputYuy2, false},
};
static_assert(kPlainBlock == 90 && kMasksBlock == 102 && kPaletteBlock == 1114);

// Blue, green, red of the first and last ten static colours.
constexpr BYTE kStaticColours[20][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
    {128, 0, 128},   {128, 128, 0},   {192, 192, 192}, {192, 220, 192}, {240, 202, 166},
    {240, 251, 255}, {164, 160, 160}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0},
    {0, 255, 255},   {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

}  // namespace

// The index is used as given, so the caller keeps position within 0 to kOutputFormatCount - 1.
const OutputFormat& OfferedOutputFormat(int position) { return kOffered[position]; }

// Linear search over the table; the first entry with a matching subtype is returned.
const OutputFormat* FindOutputFormat(REFGUID subtype) {
  for (const OutputFormat& format : kOffered) {
    if (*format.subtype == subtype) return &format;
  }
  return nullptr;
}

// Example: width 321 at 24 bits is 7704 bits, and (7704 + 7) / 8 = 963 bytes; 963 + 3 = 966, which
// masked to a multiple of 4 gives 964.
int64_t OutputStride(LONG width, WORD bitCount) {
  return ((int64_t{width} * bitCount + 7) / 8 + 3) & ~int64_t{3};
}

int OutputPixelBytes(uint32_t code) {
  switch (code & ~kBottomUp) {
    case kMpeg4OutputYuy2:
    case kMpeg4OutputRgb555:
    case kMpeg4OutputRgb565:
      return 2;
    case kMpeg4OutputRgb24:
      return 3;
    case kMpeg4OutputRgb32:
      return 4;
    default:
      return 0;
  }
}

DWORD DibSizeImage(const BITMAPINFOHEADER& header) {
  // Rows are rounded up to 32 bits before converting to bytes, and a negative (top-down) height
  // counts by its magnitude. Example: 320 x -240 at 16 bits gives 640-byte rows and 153600 bytes.
  // A negative product, or one above 0xFFFFFFFE, maps to 0xFFFFFFFF.
  const int64_t row = ((int64_t{header.biWidth} * header.biBitCount + 31) & ~int64_t{31}) / 8;
  const int64_t size = row * std::llabs(int64_t{header.biHeight});
  return size < 0 || size > int64_t{0xFFFFFFFE} ? 0xFFFFFFFF : static_cast<DWORD>(size);
}

void FillPalette8(BYTE* palette) {
  // First a grey ramp with entry i set to i in blue, green and red. The second loop then
  // overwrites indices 0-9 and 246-255 (236 + i for i = 10..19) with the static colours, leaving
  // each reserved byte at 0.
  for (int i = 0; i < 256; ++i) {
    BYTE* entry = palette + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<BYTE>(i);
    entry[3] = 0;
  }
  for (int i = 0; i < 20; ++i) {
    BYTE* entry = palette + 4 * (i < 10 ? i : 236 + i);
    entry[0] = kStaticColours[i][0];
    entry[1] = kStaticColours[i][1];
    entry[2] = kStaticColours[i][2];
  }
}

}  // namespace tlx::mpeg4
