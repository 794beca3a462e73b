// The SSE2 entry points of the inverse DCT: the column pass on four columns
// at a time, twice per block.
#include <emmintrin.h>

#include "filters/mpeg4/core/block/idct.h"
#include "filters/mpeg4/core/block/idct_vector.h"

namespace tlx::mpeg4 {

void IdctDispatchPutSse2(int16_t* block, uint8_t* dst, ptrdiff_t stride, uint32_t shape) {
  idct_vector::DispatchPut(block, dst, stride, shape, idct_vector::FullResiduals<__m128i>);
}

void IdctDispatchAddSse2(int16_t* block, uint8_t* dst, ptrdiff_t stride, uint32_t shape) {
  idct_vector::DispatchAdd(block, dst, stride, shape, idct_vector::FullResiduals<__m128i>);
}

}  // namespace tlx::mpeg4
