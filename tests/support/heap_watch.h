// Counts how often chosen heap blocks are freed, through the test program's
// heap hooks (support/heap_hooks.h), whose two functions this defines: a
// program links tlx_heap_watch instead of defining them itself. While a
// watch runs, every block made that the filter accepts is noted (the first
// kHeapWatchSlots of them are watched), an address handed out again is no
// longer watched, and every free of a watched block is counted.
#pragma once

#include <cstddef>
#include <vector>

namespace tlx::test {

inline constexpr std::size_t kHeapWatchSlots = 1024;

// Asked on the allocating thread, inside operator new, whether a block of
// `size` bytes is one to watch: it may not allocate.
using HeapWatchFilter = bool (*)(std::size_t size);

// Forgets what an earlier watch noted and starts noting what `note`
// accepts.
void StartHeapWatch(HeapWatchFilter note);
// Ends noting and counting.
void StopHeapWatch();
// The blocks noted since the start, also those beyond kHeapWatchSlots.
std::size_t HeapWatchNoted();
// The frees counted for each watched block, in the order they were made.
// Called after StopHeapWatch.
std::vector<int> HeapWatchFrees();

}  // namespace tlx::test
