#include "platform/PMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/PZeroedTable.h"

TEST(PMemory, TheMachineReportsItsMemoryAndGivesBlocks) {
  const PMemory::Status status = PMemory::GetStatus();
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_GT(status.available, 0u);
  EXPECT_EQ(PMemory::Allocate(0), nullptr);
  auto* block = static_cast<unsigned char*>(PMemory::Allocate(4096));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xA5, 4096);
  EXPECT_EQ(block[4095], 0xA5);
  PMemory::Free(block);
  PMemory::Free(nullptr);
}

// A large table's block, plain or offered huge pages, starts on a 2 MB boundary, so that
// blocks of its cells keep to whole cache lines whatever the heap held before; it is writable
// from end to end.
TEST(PMemory, LargeBlocksStartOnTheirBoundary) {
  EXPECT_EQ(PMemory::AllocateLarge(0), nullptr);
  EXPECT_EQ(PMemory::AllocateScattered(0), nullptr);
  for (void* (*allocate)(size_t) : {&PMemory::AllocateLarge, &PMemory::AllocateScattered}) {
    for (const size_t n : {size_t{1000}, (size_t{5} << 20) + 24}) {
      auto* block = static_cast<unsigned char*>(allocate(n));
      ASSERT_NE(block, nullptr) << n;
      if (n >= (size_t{2} << 20)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (uintptr_t{2} << 20), 0u);
      }
      std::memset(block, 0x5A, n);
      EXPECT_EQ(block[0], 0x5A);
      EXPECT_EQ(block[n - 1], 0x5A);
      PMemory::FreeLarge(block);
    }
  }
  PMemory::FreeLarge(nullptr);
}

// A zeroed table, small (from the heap) or large (fresh pages), is all zeros however it was
// written before it was sized again; a move takes its values along; a size no machine has is
// refused as a failed allocation.
TEST(PZeroedTable, EverySizingGivesZerosAndMovesCarryTheValues) {
  for (const size_t n : {size_t{1000}, size_t{3} << 20}) {
    PZeroedTable<uint32_t> table;
    table.Reset(n);
    ASSERT_EQ(table.size(), n);
    for (size_t i = 0; i < n; i += 997) EXPECT_EQ(table[i], 0u) << n << " " << i;
    std::fill(table.begin(), table.end(), 0xDEADBEEFu);
    table.Reset(n);
    EXPECT_EQ(std::count(table.begin(), table.end(), 0u), static_cast<std::ptrdiff_t>(n)) << n;
    table[n - 1] = 7;
    PZeroedTable<uint32_t> moved(std::move(table));
    EXPECT_TRUE(table.empty());  // NOLINT(bugprone-use-after-move): emptied
    EXPECT_EQ(moved[n - 1], 7u);
    table = std::move(moved);
    EXPECT_EQ(table[n - 1], 7u);
  }
  PZeroedTable<uint64_t> huge;
  EXPECT_THROW(huge.Reset(size_t{1} << 62), std::bad_alloc);
  EXPECT_TRUE(huge.empty());
}
