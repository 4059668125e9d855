#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/PMemory.h"

// A table of n zeroed values of a plain type, for large tables that are read and written at
// scattered places and of which a run may touch only part (a route search's records): its
// memory is fresh pages from PMemory::AllocateZeroed, so making it writes nothing, and only
// the pages the program touches are ever backed. Sizing always gives a fresh table.
template <class T>
class PZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "a table of zero bytes must be a table of values");

 public:
  PZeroedTable() = default;
  PZeroedTable(const PZeroedTable&) = delete;
  PZeroedTable& operator=(const PZeroedTable&) = delete;
  PZeroedTable(PZeroedTable&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PZeroedTable& operator=(PZeroedTable&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~PZeroedTable() { Free(); }

  // Replaces the table by n zeroed values; throws std::bad_alloc when the system has no room.
  void Reset(size_t n) {
    Free();
    if (n == 0) return;
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* block = PMemory::AllocateZeroed(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    size_ = n;
  }
  void Free() {
    PMemory::FreeZeroed(data_, size_ * sizeof(T));
    data_ = nullptr;
    size_ = 0;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};
