#pragma once
#include <new>
#include <type_traits>
#include <utility>

#include "platform/PLargeTable.h"

// PLargeTable whose resize leaves new values of a plain type unset rather than writing zeros:
// for tables every place of which is written before it is read, where a first fill would be a
// whole pass over memory for nothing (a map-sized copy made cell by cell, a list grown ahead
// of the places written into it).
template <class T>
struct PLargeRawTable : PLargeTable<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = PLargeRawTable<U>;
  };
  PLargeRawTable() = default;
  template <class U>
  explicit PLargeRawTable(const PLargeRawTable<U>&) {}
  // Values made without arguments are left as the memory holds them; others as usual.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const PLargeRawTable&) const { return true; }
};
