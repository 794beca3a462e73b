// The deblocking plane walk with SSE2: sixteen lines per step.
#include <emmintrin.h>

#include "filters/mpeg4/core/output/deblocking.h"
#include "filters/mpeg4/core/output/deblocking_vector.h"

namespace tlx::mpeg4 {

void DeblockPlaneSse2(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                      ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                      int macroblockSize, int thr1, int thr2) {
  // The shared vector walk runs with 128-bit vectors, one line per byte lane, and falls back to
  // DeblockPlane itself for planes it does not serve.
  deblock_vector::DeblockPlaneWith<__m128i>(destination, destinationStride, source, sourceStride, width, height,
                                            quantiserMap, mapColumns, macroblockSize, thr1, thr2);
}

}  // namespace tlx::mpeg4
