// The post-processing strategies the output step runs a returned picture
// through before converting it: a plain copy, and the deblocking filter
// (thresholds THR1 2 and THR2 6, each macroblock's quantiser from the
// picture's quantiser map). They read the decoded picture and write the work
// picture; a reference picture is never modified.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlx::mpeg4 {

class Picture;

inline constexpr int kDeblockThreshold1 = 2;
inline constexpr int kDeblockThreshold2 = 6;

// Filters eight sample lines across one 8-sample stretch of a block edge:
// sample k of line i is at line + k x across + i x along (k 0-9, the edge
// between samples 4 and 5); samples 1-8 are written back. Per line, with
// eq_cnt the number of k in 0-8 with |s_k - s_k+1| <= thr1:
// eq_cnt >= thr2 (DC offset mode): when max - min of s1..s8 < 2 qp, s1..s8
// become the nine-tap low-pass (1 1 2 2 4 2 2 1 1, +8, / 16) with s0 / s9
// standing in beyond the edges where they are within qp of s1 / s8.
// Otherwise (default mode): with a0 = 2(s3 - s6) - 5(s4 - s5) and a1, a2 the
// same on s1..s4 and s5..s8, when |a0| / 8 < qp and a0 and s4 - s5 have
// opposite signs, s4 and s5 move towards each other by
// min((5(|a0| - min|a|) + 32) / 64, |s4 - s5| / 2).
void DeblockEdge(uint8_t* line, ptrdiff_t across, ptrdiff_t along, int qp, int thr1, int thr2);

// One plane: the destination gets the source with every interior horizontal
// edge (rows at multiples of 8) filtered, then every interior vertical edge,
// in place, band by band and left to right. A horizontal edge takes the
// quantiser of the macroblock below it, a vertical edge that of the
// macroblock to its right (macroblocks of `macroblockSize` samples, map rows
// of mapColumns bytes). Picture borders are never filtered. Width and height
// are multiples of 8 (whole blocks); the source is read and the destination
// written only inside width x height.
using DeblockPlaneKernel = void (*)(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                                    ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap,
                                    int mapColumns, int macroblockSize, int thr1, int thr2);
// The plain walk: a copy, then DeblockEdge on every edge in that order.
void DeblockPlane(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source, ptrdiff_t sourceStride,
                  int width, int height, const uint8_t* quantiserMap, int mapColumns, int macroblockSize, int thr1,
                  int thr2);
// One pass with the same bytes: sixteen lines per step, the copy made by the
// horizontal edges' stores, each band's vertical edges filtered on its
// transpose as soon as no horizontal edge writes the band any more.
// Macroblocks of other than 8 or 16 samples, a flat-step threshold outside
// 0..255 and sizes that are not multiples of 8 take the plain walk.
void DeblockPlaneSse2(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                      ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                      int macroblockSize, int thr1, int thr2);
// The same with AVX2 (processors that have it only): thirty-two lines per
// step and bands of thirty-two rows; the same bytes.
void DeblockPlaneAvx2(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                      ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                      int macroblockSize, int thr1, int thr2);

// Copies a picture's three planes unchanged.
class PictureCopyStrategy {
 public:
  virtual ~PictureCopyStrategy() = default;
  // Writes source's visible planes into destination, which has its size.
  virtual void Process(Picture& destination, const Picture& source);
};

// Deblocks luma (16-sample macroblocks) and both chroma planes (8-sample
// macroblocks) with the given plane kernel.
class DeblockingStrategy : public PictureCopyStrategy {
 public:
  explicit DeblockingStrategy(DeblockPlaneKernel kernel) : kernel_(kernel) {}
  void Process(Picture& destination, const Picture& source) override;

 private:
  DeblockPlaneKernel kernel_;
};

}  // namespace tlx::mpeg4
