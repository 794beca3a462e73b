/*
 * Produces the bytes a decoded frame should turn into once output. The frame's planes are copied
 * into a picture padded to whole macroblocks, optionally deblocked into a second picture, and then
 * written as planar, YUY2 or one of four RGB layouts. The output rectangle and the frame's stride
 * are both taken into account. A code that matches none of these layouts leaves the destination
 * untouched.
 */
#include "filters/mpeg4/support/output_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "filters/mpeg4/core/inspection.h"
#include "filters/mpeg4/core/output/deblocking.h"
#include "filters/mpeg4/core/output/planar_output.h"
#include "filters/mpeg4/core/picture.h"
#include "filters/mpeg4/core/yuv_rgb/output_converter.h"

namespace tlx::mpeg4::test {
namespace {

// Clamps the position into the display, then takes the requested length. Zero means the whole
// display; otherwise the length is capped at what remains. For a display of 176: position 170 with
// a request of 20 gives 6, and position 200 with a request of 20 is clamped to 175 and gives 1.
int Area(uint32_t position, uint32_t requested, uint32_t display) {
  position = std::min(position, display - 1);
  return int(requested == 0 ? display : std::min(requested, display - position));
}

}  // namespace

void ReferenceOutput(const Mpeg4DecFrame& frame, const uint8_t* quantiserMap, bool deblock, uint8_t* destination) {
  // Rounds up to whole 16-pixel macroblocks, so 175 becomes 176 while 144 stays 144.
  const int paddedWidth = int(frame.width + 15) / 16 * 16;
  const int paddedHeight = int(frame.height + 15) / 16 * 16;
  PlainPicture source, work;
  ASSERT_EQ(source.PictureAllocate(paddedWidth, paddedHeight, 16, 16, kPlaneFormat420), 0u);
  ASSERT_EQ(work.PictureAllocate(paddedWidth, paddedHeight, 16, 16, kPlaneFormat420), 0u);
  InjectPicturePlanes(source, frame.yPlane, int(frame.yStride), frame.uPlane, frame.vPlane, int(frame.uStride));
  // The caller must supply at least quantiserMapSize bytes of map.
  std::memcpy(source.quantiserMap, quantiserMap, source.quantiserMapSize);
  const Picture* picture = &source;
  if (deblock) {
    DeblockingStrategy(DeblockPlane).Process(work, source);
    picture = &work;
  }
  const int width = Area(frame.outputX, frame.outputWidth, frame.width);
  const int height = Area(frame.outputY, frame.outputHeight, frame.height);
  MmxOutputConverter converter(HeapConverterAllocator());
  // These bits choose the converter setup: 0 gives (0, 0), 0x100000 gives (1, 16), and any other
  // value gives (1, 0).
  const uint32_t range = frame.outputFormat & 0x300000;
  converter.ConverterSetup(range == 0 ? 0 : 1, range == 0x100000 ? 16 : 0);
  // Keeps the top byte and the low nibble, dropping the range bits, so those bits cannot stop a
  // code from matching below.
  const uint32_t code = frame.outputFormat & 0xFF00000F;
  if (code == kMpeg4OutputPlanar) {
    CopyPlanar(destination, picture->yOrigin, picture->uOrigin, picture->vOrigin, width, height, picture->lumaStride,
               picture->chromaStride);
    return;
  }
  if (code == kMpeg4OutputYuy2) {
    PackYuy2(picture->yOrigin, picture->uOrigin, picture->vOrigin, destination, width, height, frame.outputStride,
             picture->lumaStride);
    return;
  }
  // The low bit is cleared before matching, and the matching index picks the RgbFormat. A clear
  // low bit starts at the last row with a negated stride; for example, 144 rows of 528 bytes start
  // 143 × 528 = 75504 bytes in.
  const uint32_t kinds[] = {kMpeg4OutputRgb555, kMpeg4OutputRgb565, kMpeg4OutputRgb24, kMpeg4OutputRgb32};
  for (int f = 0; f < 4; ++f) {
    if ((code & ~1u) != kinds[f]) continue;
    ptrdiff_t stride = frame.outputStride;
    if ((code & 1) == 0) {
      destination += (height - 1) * stride;
      stride = -stride;
    }
    EXPECT_EQ(converter.Convert(RgbFormat(f), ConversionMode::Progressive, picture->yOrigin, picture->uOrigin,
                                picture->vOrigin, destination, width, height, stride, picture->lumaStride),
              0u);
  }
}

}  // namespace tlx::mpeg4::test
