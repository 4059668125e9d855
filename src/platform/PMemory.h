#pragma once
#include <cstddef>
#include <cstdint>

// The machine's memory as the program sees it, and plain blocks of it.
class PMemory {
 public:
  struct Status {
    // Memory the program could still obtain, in bytes (free and reclaimable memory).
    uint64_t available = 0;
    uint64_t totalPhysical = 0;
  };
  static Status GetStatus();
  // A block of size bytes, or null when the system has none that large.
  static void* Allocate(size_t size);
  static void Free(void* block);
  // A block of size bytes for a large table that is written whole, in order or in local runs
  // (a map-sized grid made column by column, a copy of one, a block of packets), on a 2 MB
  // boundary when large; null when the system has none that large. Freed with FreeLarge. Its
  // pages are the system's plain ones: such a table meets all its pages anyway, and huge pages
  // for it saved less in address translation than they cost when first met (each 2 MB cleared
  // at once, on a virtual machine often memory the host has not backed since it started, where
  // plain pages are mostly memory the system has just given back).
  static void* AllocateLarge(size_t size);
  static void FreeLarge(void* block);
  // The same for a large table read at scattered places over and over (the route search's
  // class values), on a 2 MB boundary and offered huge pages, which spare it the
  // address-translation misses of thousands of plain pages. Freed with FreeLarge.
  static void* AllocateScattered(size_t size);
  // A block of size zero bytes, null when the system has none that large (or size is 0).
  // A large one is whole pages fresh from the system, on a 2 MB boundary and offered huge
  // pages, for tables read and written at scattered places (a route search's records), where
  // huge pages save address-translation misses: nothing writes its zeros, and a page the
  // program never touches is never backed by memory, where a heap block cleared with memset is
  // written and backed in full. Freed with FreeZeroed and the same size.
  static void* AllocateZeroed(size_t size);
  static void FreeZeroed(void* block, size_t size);
};
