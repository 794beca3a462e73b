// The deblocking plane walk with AVX2 (this file alone of the output step
// is compiled for AVX2; the kernel tables reach it only on processors that
// have it): thirty-two lines per step, bands of thirty-two rows.
#include <immintrin.h>

#include "filters/mpeg4/core/output/deblocking.h"
#include "filters/mpeg4/core/output/deblocking_vector.h"

namespace tlx::mpeg4 {

void DeblockPlaneAvx2(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                      ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                      int macroblockSize, int thr1, int thr2) {
  deblock_vector::DeblockPlaneWith<__m256i>(destination, destinationStride, source, sourceStride, width, height,
                                            quantiserMap, mapColumns, macroblockSize, thr1, thr2);
}

}  // namespace tlx::mpeg4
