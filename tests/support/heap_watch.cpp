/*
 * Implements the heap hooks with a fixed table of watched slots that all threads share through
 * atomics. HeapBlockMade marks any earlier slot that holds a reissued address as reused, then
 * notes an accepted block in the next slot. HeapBlockFreed counts a free against the newest
 * unreused slot with that address. StartHeapWatch clears the filter before resetting the slots, so
 * the hooks ignore blocks while the table is wiped, and HeapWatchFrees reads the counts back.
 */
#include "support/heap_watch.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "support/heap_hooks.h"

namespace tlx::test {
namespace {

struct Watched {
  std::atomic<const void*> block{nullptr};
  std::atomic<int> frees{0};
  std::atomic<bool> reused{false};
};

std::atomic<HeapWatchFilter> g_filter{nullptr};
std::array<Watched, kHeapWatchSlots> g_watched;
std::atomic<std::size_t> g_noted{0};

// These are the slots in use: g_noted keeps counting past the table, so 1030 notings watch 1024
// slots.
std::size_t Watching() { return std::min(g_noted.load(), kHeapWatchSlots); }

}  // namespace

void StartHeapWatch(HeapWatchFilter note) {
  g_filter = nullptr;
  for (Watched& slot : g_watched) {
    slot.block = nullptr;
    slot.frees = 0;
    slot.reused = false;
  }
  g_noted = 0;
  g_filter = note;
}

void StopHeapWatch() { g_filter = nullptr; }

std::size_t HeapWatchNoted() { return g_noted.load(); }

std::vector<int> HeapWatchFrees() {
  std::vector<int> frees;
  for (std::size_t i = 0; i < Watching(); ++i) frees.push_back(g_watched[i].frees.load());
  return frees;
}

void HeapBlockFreed(void* block) {
  if (g_filter.load() == nullptr) return;
  // The newest noting of an address is the one this free ends.
  for (std::size_t i = Watching(); i-- > 0;) {
    Watched& slot = g_watched[i];
    if (slot.block.load() == block && !slot.reused.load()) {
      ++slot.frees;
      return;
    }
  }
}

void HeapBlockMade(void* block, std::size_t size) {
  const HeapWatchFilter note = g_filter.load();
  if (note == nullptr) return;
  for (std::size_t i = 0; i < Watching(); ++i) {
    if (g_watched[i].block.load() == block) g_watched[i].reused = true;
  }
  if (!note(size)) return;
  const std::size_t n = g_noted.fetch_add(1);
  if (n < kHeapWatchSlots) g_watched[n].block = block;
}

}  // namespace tlx::test
