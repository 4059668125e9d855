#pragma once
#include <cstddef>
#include <new>

#include "platform/PMemory.h"

// An allocator for large tables (map-sized grids, a search's records): blocks from
// PMemory::AllocateLarge, which the system may back with huge pages. A table of many megabytes
// then costs a few page faults where 4 KB pages cost thousands, each dear on a loaded or
// virtual machine; small tables come from the heap as before.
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
