// The AVX2 entry points of the inverse DCT (this file alone of the block
// layer is compiled for AVX2; the kernel tables reach it only on processors
// that have it): the column pass on all eight columns at once.
#include <immintrin.h>

#include "filters/mpeg4/core/block/idct.h"
#include "filters/mpeg4/core/block/idct_vector.h"

namespace tlx::mpeg4 {

void IdctDispatchPutAvx2(int16_t* block, uint8_t* dst, ptrdiff_t stride, uint32_t shape) {
  idct_vector::DispatchPut(block, dst, stride, shape, idct_vector::FullResiduals<__m256i>);
}

void IdctDispatchAddAvx2(int16_t* block, uint8_t* dst, ptrdiff_t stride, uint32_t shape) {
  idct_vector::DispatchAdd(block, dst, stride, shape, idct_vector::FullResiduals<__m256i>);
}

}  // namespace tlx::mpeg4
