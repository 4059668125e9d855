#pragma once
#include <new>

#include "platform/PLargeRawTable.h"
#include "platform/PMemory.h"

// PLargeRawTable for a table read at scattered places over and over, whose blocks come from
// PMemory::AllocateScattered (offered huge pages); sizing it likewise writes nothing.
template <class T>
struct PScatteredTable : PLargeRawTable<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = PScatteredTable<U>;
  };
  PScatteredTable() = default;
  template <class U>
  explicit PScatteredTable(const PScatteredTable<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* block = PMemory::AllocateScattered(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t) { PMemory::FreeLarge(p); }
  bool operator==(const PScatteredTable&) const { return true; }
};
