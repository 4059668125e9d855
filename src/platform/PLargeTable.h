#pragma once
#include <cstddef>
#include <new>

#include "platform/PMemory.h"

// An allocator for large tables written whole (map-sized grids, copies of them): blocks from
// PMemory::AllocateLarge, the one place that chooses the pages such tables live in.
template <class T>
struct PLargeTable {
  using value_type = T;
  PLargeTable() = default;
  template <class U>
  explicit PLargeTable(const PLargeTable<U>&) {}
  T* allocate(size_t n) {
    void* block = PMemory::AllocateLarge(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t) { PMemory::FreeLarge(p); }
  bool operator==(const PLargeTable&) const { return true; }
};
