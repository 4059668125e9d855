#include "platform/PMemory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Under the address sanitizer the sanitizer's own heap serves every block, so that it sees
// every access; the pages then are written when cleared, as any heap block's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif

bool FromPages(size_t size) { return !kHeapOnly && size >= kHugePage; }

// The bytes mapped for a block of size: whole huge pages.
size_t Mapped(size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

PMemory::Status PMemory::GetStatus() {
  Status status;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return status;
  const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
  status.totalPhysical = static_cast<uint64_t>(info.totalram) * unit;
  status.available = (static_cast<uint64_t>(info.freeram) + info.bufferram + info.freeswap) * unit;
  return status;
}

void* PMemory::Allocate(size_t size) { return size == 0 ? nullptr : std::malloc(size); }

void PMemory::Free(void* block) { std::free(block); }

void* PMemory::AllocateLarge(size_t size) {
  if (size == 0) return nullptr;
  if (size < kHugePage) return std::malloc(size);
  // On a 2 MB boundary, so that a table's blocks (the sight copy's 128-byte ones) start on
  // cache lines and its layout does not change from run to run; the space skipped to reach
  // the boundary is never touched, so never backed.
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
  return block;
}

void* PMemory::AllocateScattered(size_t size) {
  void* block = AllocateLarge(size);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the block is used as it is.
  if (block != nullptr && size >= kHugePage) (void)madvise(block, size / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
  return block;
}

void PMemory::FreeLarge(void* block) { std::free(block); }

void* PMemory::AllocateZeroed(size_t size) {
  if (size == 0) return nullptr;
  if (!FromPages(size)) return std::calloc(1, size);
  if (size > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t mapped = Mapped(size);
  // A huge page more than asked, so that a 2 MB boundary lies in it; the ends beyond the
  // block are given back.
  void* area = mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t block = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (block > start) munmap(area, block - start);
  const uintptr_t tail = start + mapped + kHugePage - (block + mapped);
  if (tail > 0) munmap(reinterpret_cast<void*>(block + mapped), tail);
#ifdef MADV_HUGEPAGE
  (void)madvise(reinterpret_cast<void*>(block), mapped, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(block);
}

void PMemory::FreeZeroed(void* block, size_t size) {
  if (block == nullptr) return;
  if (!FromPages(size)) {
    std::free(block);
    return;
  }
  munmap(block, Mapped(size));
}
