#include "support/heap_hooks.h"

#include <dlfcn.h>

#include <new>

namespace {

// The function this program's stands before.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C++ library's forms call one another (the sized delete the plain one,
// the array forms the single ones, the nothrow array new the throwing one),
// which are this program's again: only the outermost call of a thread tells,
// so a block is told once whichever form made or freed it.
thread_local bool t_inHook = false;

class Outermost {
 public:
  Outermost() : outer_(!t_inHook) { t_inHook = true; }
  ~Outermost() {
    if (outer_) t_inHook = false;
  }
  Outermost(const Outermost&) = delete;
  Outermost& operator=(const Outermost&) = delete;
  bool outer() const { return outer_; }

 private:
  bool outer_;
};

}  // namespace

void* operator new(std::size_t size) {
  static const auto next = Next<void* (*)(std::size_t)>("_Znwm");
  const Outermost call;
  void* block = next(size);
  if (call.outer()) tlx::test::HeapBlockMade(block, size);
  return block;
}

void* operator new[](std::size_t size) {
  static const auto next = Next<void* (*)(std::size_t)>("_Znam");
  const Outermost call;
  void* block = next(size);
  if (call.outer()) tlx::test::HeapBlockMade(block, size);
  return block;
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  static const auto next = Next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
  const Outermost call;
  void* block = next(size, tag);
  if (call.outer() && block != nullptr) tlx::test::HeapBlockMade(block, size);
  return block;
}

void operator delete(void* block) noexcept {
  static const auto next = Next<void (*)(void*)>("_ZdlPv");
  const Outermost call;
  if (call.outer() && block != nullptr) tlx::test::HeapBlockFreed(block);
  next(block);
}

void operator delete(void* block, std::size_t size) noexcept {
  static const auto next = Next<void (*)(void*, std::size_t)>("_ZdlPvm");
  const Outermost call;
  if (call.outer() && block != nullptr) tlx::test::HeapBlockFreed(block);
  next(block, size);
}

void operator delete[](void* block) noexcept {
  static const auto next = Next<void (*)(void*)>("_ZdaPv");
  const Outermost call;
  if (call.outer() && block != nullptr) tlx::test::HeapBlockFreed(block);
  next(block);
}

void operator delete[](void* block, std::size_t size) noexcept {
  static const auto next = Next<void (*)(void*, std::size_t)>("_ZdaPvm");
  const Outermost call;
  if (call.outer() && block != nullptr) tlx::test::HeapBlockFreed(block);
  next(block, size);
}
