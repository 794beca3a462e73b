// Puts a test program's own operator new and delete before those of the
// process (the C++ library's, or a sanitizer's), which still serve every
// block, so the program can watch what is made and freed. A program that
// links tlx_heap_hooks defines the two functions below: the first is called
// with every block handed out, the second once with every block freed,
// whether single or array, by the plain or the sized delete (the array new
// with std::nothrow too). Neither may allocate.
#pragma once

#include <cstddef>

namespace tlx::test {

void HeapBlockMade(void* block, std::size_t size);
void HeapBlockFreed(void* block);

}  // namespace tlx::test
