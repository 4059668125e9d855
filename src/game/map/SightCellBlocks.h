#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/map/MapGrid.h"
#include "platform/PLargeRawTable.h"

// A copy of the fine grid's cells laid out in blocks of 8 x 8 cells (128 bytes), for sight
// lines. The grid keeps a column of cells together, so a line running along x reads a new
// cache line at every 2 m sample; in blocks a line in any direction reads about one pair of
// cache lines per eight samples. The copy is made again whenever the grid's revision differs
// from the one it was made at, so it always holds the grid's cells.
class SightCellBlocks {
 public:
  static constexpr int32_t kShift = 3;
  static constexpr int32_t kSide = 1 << kShift;
  static constexpr int32_t kMask = kSide - 1;

  // Brings the copy up to the grid's cells (nothing when it already holds them).
  void Refresh(const MapGrid<uint16_t>& grid) {
    if (made_ && revision_ == grid.Revision() && width_ == grid.Width() && height_ == grid.Height()) return;
    width_ = grid.Width();
    height_ = grid.Height();
    blocksY_ = (height_ + kMask) >> kShift;
    const int32_t blocksX = (width_ + kMask) >> kShift;
    // Sized without a fill, and every place written once: a block's eight columns of eight
    // cells in turn, the places a grid of a side not a multiple of eight leaves over zero.
    cells_.resize(static_cast<size_t>(blocksX) * static_cast<size_t>(blocksY_) * kSide * kSide);
    const uint16_t* source = grid.Data();
    uint16_t* out = cells_.data();
    for (int32_t bx = 0; bx < blocksX; ++bx) {
      for (int32_t by = 0; by < blocksY_; ++by) {
        const int32_t y0 = by << kShift;
        const int32_t rows = std::min(kSide, height_ - y0);
        for (int32_t i = 0; i < kSide; ++i, out += kSide) {
          const int32_t x = (bx << kShift) + i;
          if (x < width_ && rows == kSide) {
            std::memcpy(out, source + static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y0),
                        kSide * sizeof(uint16_t));
            continue;
          }
          const int32_t n = x < width_ ? rows : 0;
          if (n > 0) std::memcpy(out, source + static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y0),
                                 static_cast<size_t>(n) * sizeof(uint16_t));
          std::fill(out + n, out + kSide, uint16_t{0});
        }
      }
    }
    revision_ = grid.Revision();
    made_ = true;
    ++copies_;
  }
  // The cell (x, y); both inside the grid the copy was made from.
  uint16_t At(int32_t x, int32_t y) const { return cells_[IndexOf(x, y)]; }
  // The same by the place IndexOf gives, and a hint to fetch that place ahead of its read.
  size_t IndexOf(int32_t x, int32_t y) const {
    const size_t block =
        static_cast<size_t>(x >> kShift) * static_cast<size_t>(blocksY_) + static_cast<size_t>(y >> kShift);
    return (block << (2 * kShift)) | static_cast<size_t>(((x & kMask) << kShift) | (y & kMask));
  }
  uint16_t AtIndex(size_t index) const { return cells_[index]; }
  void Prefetch(size_t index) const { __builtin_prefetch(cells_.data() + index); }
  // How many times the copy was made.
  int64_t Copies() const { return copies_; }

 private:
  // Map-sized (12 MB on the largest map), in blocks for large tables.
  std::vector<uint16_t, PLargeRawTable<uint16_t>> cells_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t blocksY_ = 0;
  uint64_t revision_ = 0;
  bool made_ = false;
  int64_t copies_ = 0;
};
