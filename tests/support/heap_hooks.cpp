#include "support/heap_hooks.h"

#include <dlfcn.h>

#include <new>

namespace {

// The function this program's stands before.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C++ library's sized delete calls the plain one, which is this
// program's again: a block is told once.
thread_local bool t_inSizedDelete = false;

}  // namespace

void* operator new(std::size_t size) {
  static const auto next = Next<void* (*)(std::size_t)>("_Znwm");
  void* block = next(size);
  tlx::test::HeapBlockMade(block, size);
  return block;
}

void operator delete(void* block) noexcept {
  static const auto next = Next<void (*)(void*)>("_ZdlPv");
  if (!t_inSizedDelete && block != nullptr) tlx::test::HeapBlockFreed(block);
  next(block);
}

void operator delete(void* block, std::size_t size) noexcept {
  static const auto next = Next<void (*)(void*, std::size_t)>("_ZdlPvm");
  if (block != nullptr) tlx::test::HeapBlockFreed(block);
  t_inSizedDelete = true;
  next(block, size);
  t_inSizedDelete = false;
}
