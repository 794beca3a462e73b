/*
 * Reconstructs macroblocks and pads finished planes by edge replication. Each public entry point
 * passes one inverse DCT kernel (plain, SSE2 or AVX2) to a shared loop. That loop places each of
 * the six blocks from its index, the macroblock position and the field-DCT flag. Intra puts run
 * over all six blocks, while inter adds skip blocks without a coded bit. PadBorders copies edge
 * samples, so it belongs after the picture's last macroblock has been written.
 */
#include "filters/mpeg4/core/block/reconstruction.h"

#include <cstring>

#include "filters/mpeg4/core/block/idct.h"

namespace tlx::mpeg4 {
namespace {

using BlockKernel = void (*)(int16_t*, uint8_t*, ptrdiff_t, uint32_t);

// Destination and stride of block i of the macroblock at (x, y).
struct BlockPlace {
  uint8_t* dst;
  ptrdiff_t stride;
};

// Blocks 4 and 5 use chroma coordinates halved from the luma ones, so x = 16, y = 32 lands at
// chroma row 16, column 8. Bit 0 of a luma block index picks the right half and bit 1 the lower
// one.
BlockPlace PlaceBlock(const PicturePlanes& p, int block, int32_t x, int32_t y, int32_t fieldDct) {
  if (block >= 4) {
    uint8_t* plane = block == 4 ? p.u : p.v;
    return {plane + (y / 2) * p.chromaStride + x / 2, p.chromaStride};
  }
  const int32_t bx = x + 8 * (block & 1);
  // With field DCT, blocks 2 and 3 start one row below blocks 0 and 1 and step two rows, so they
  // fill the rows in between. For y = 32, block 3 starts at row 33 instead of row 40.
  if (fieldDct) {
    const int32_t by = y + (block >> 1);
    return {p.y + by * p.lumaStride + bx, 2 * p.lumaStride};
  }
  const int32_t by = y + 8 * (block >> 1);
  return {p.y + by * p.lumaStride + bx, p.lumaStride};
}

// The kernel leaves each processed block's coefficients at zero. Blocks whose coded bit is clear
// are neither read nor cleared.
void Reconstruct(BlockKernel kernel, const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x,
                 int32_t y, int32_t fieldDct, uint32_t codedBlocks, const uint32_t shapes[6]) {
  for (int i = 0; i < 6; ++i) {
    if (!(codedBlocks & kCodedBlockBit[i])) continue;
    const BlockPlace place = PlaceBlock(planes, i, x, y, fieldDct);
    kernel(blocks[i], place.dst, place.stride, shapes[i]);
  }
}

// The union of all six bits of kCodedBlockBit (0x800 down to 0x40), so intra reconstruction visits
// every block.
constexpr uint32_t kAllBlocks = 0xFC0;

// The sideways fill runs first, so the rows copied up and down already carry their left and right
// borders, and the corners get the corner samples. row[width - 1] and the last-row offset expect
// width and height of at least 1.
void PadPlane(uint8_t* origin, ptrdiff_t stride, int32_t width, int32_t height, int32_t padWidth,
              int32_t padHeight, int32_t extraRows) {
  uint8_t* row = origin;
  for (int32_t r = 0; r < height; ++r, row += stride) {
    std::memset(row - padWidth, row[0], padWidth);
    std::memset(row + width, row[width - 1], padWidth);
  }
  const size_t span = static_cast<size_t>(width + 2 * padWidth);
  const uint8_t* first = origin - padWidth;
  const uint8_t* last = first + (height - 1) * stride;
  for (int32_t r = 1; r <= padHeight; ++r) std::memcpy(origin - padWidth - r * stride, first, span);
  // extraRows more copies go below the bottom border only, so a read that starts in the last
  // border row stays inside the plane.
  for (int32_t r = 1; r <= padHeight + extraRows; ++r)
    std::memcpy(origin - padWidth + (height - 1 + r) * stride, last, span);
}

}  // namespace

void PutIntraMacroblock(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                        int32_t fieldDct, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchPut, planes, blocks, x, y, fieldDct, kAllBlocks, shapes);
}

void AddInterMacroblock(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                        int32_t fieldDct, uint32_t codedBlocks, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchAdd, planes, blocks, x, y, fieldDct, codedBlocks, shapes);
}

void PutIntraMacroblockSse2(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                            int32_t fieldDct, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchPutSse2, planes, blocks, x, y, fieldDct, kAllBlocks, shapes);
}

void AddInterMacroblockSse2(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                            int32_t fieldDct, uint32_t codedBlocks, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchAddSse2, planes, blocks, x, y, fieldDct, codedBlocks, shapes);
}

void PutIntraMacroblockAvx2(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                            int32_t fieldDct, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchPutAvx2, planes, blocks, x, y, fieldDct, kAllBlocks, shapes);
}

void AddInterMacroblockAvx2(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                            int32_t fieldDct, uint32_t codedBlocks, const uint32_t shapes[6]) {
  Reconstruct(IdctDispatchAddAvx2, planes, blocks, x, y, fieldDct, codedBlocks, shapes);
}

// Forwards to the plain kernels, so the output bytes are the same as PutIntraMacroblock's.
void PutIntraMacroblockA(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                         int32_t fieldDct, const uint32_t shapes[6]) {
  PutIntraMacroblock(planes, blocks, x, y, fieldDct, shapes);
}

void AddInterMacroblockA(const PicturePlanes& planes, int16_t (*blocks)[64], int32_t x, int32_t y,
                         int32_t fieldDct, uint32_t codedBlocks, const uint32_t shapes[6]) {
  AddInterMacroblock(planes, blocks, x, y, fieldDct, codedBlocks, shapes);
}

void PadBorders(const PicturePlanes& planes) {
  PadPlane(planes.y, planes.lumaStride, planes.width, planes.height, planes.lumaPadWidth,
           planes.lumaPadHeight, planes.extraRows);
  PadPlane(planes.u, planes.chromaStride, planes.chromaWidth, planes.chromaHeight,
           planes.chromaPadWidth, planes.chromaPadHeight, planes.extraRows);
  PadPlane(planes.v, planes.chromaStride, planes.chromaWidth, planes.chromaHeight,
           planes.chromaPadWidth, planes.chromaPadHeight, planes.extraRows);
}

}  // namespace tlx::mpeg4
