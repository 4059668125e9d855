/*
 * Prepares the path finder's bordered frame for a search over one move class's grid, reloading
 * that class's values only when the grid's size or identity changes. Begin must run before Reload,
 * which writes into the class Begin chose and uses its stride. Recall and Keep hold up to 64
 * answers, matched by class, revision, cells, budget and world size, so a repeated search can skip
 * the work.
 */
#include "game/map/MapPathWork.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/core/Quorl.h"

void MapPathWork::Begin(const uint8_t* grid, int32_t width, int32_t height, int32_t moveClass, uint64_t identity) {
  // The open set's keys hold a cell's coordinates in 12 bits each.
  if (width < 0 || height < 0 || width > (1 << kKeyCellBits) || height > (1 << kKeyCellBits)) {
    FatalError(41, "AIPath.cpp");
  }
  if (moveClass < 0 || moveClass >= kClasses) FatalError(42, "AIPath.cpp");
  // Counts the border too: a 10 x 6 grid gives 12 x 8 = 96 places.
  const size_t cells = static_cast<size_t>(width + 2) * static_cast<size_t>(height + 2);
  // A size change empties every class's values, so each class reloads at its next Begin;
  // touchedCount_ is zeroed so that Restart writes no old places into the reset tables.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    stride_ = height + 2;
    records_.Reset(cells);
    steps_.Reset(cells);
    touchedCount_ = 0;
    for (auto& values : values_) values.clear();
  }
  Restart();
  class_ = moveClass;
  std::vector<uint8_t, PScatteredTable<uint8_t>>& values = values_[static_cast<size_t>(moveClass)];
  if (values.size() != cells || loaded_[moveClass] != identity) {
    if (values.size() != cells) {
      // Sized without a fill: the border's coarse marks and the grid's cells are each written
      // once, a column at a time.
      values.resize(cells);
      const size_t stride = static_cast<size_t>(stride_);
      // The first call fills column x = -1 and the next fills column x = width; the loop then
      // marks the top and bottom border of each inner column.
      std::memset(values.data(), kCoarseMark, stride);
      std::memset(values.data() + CellOf(width, -1), kCoarseMark, stride);
      for (int32_t x = 0; x < width; ++x) {
        values[static_cast<size_t>(CellOf(x, -1))] = kCoarseMark;
        values[static_cast<size_t>(CellOf(x, height))] = kCoarseMark;
      }
    }
    Reload(grid, 0, 0, width, height);
    ++frameLoads;
    loaded_[moveClass] = identity;
  }
  goalCost = -1;
  expanded = 0;
  reopened = 0;
  savedFlag[0] = savedFlag[1] = false;
}

void MapPathWork::Reload(const uint8_t* grid, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  const size_t gh = static_cast<size_t>(height_);
  uint8_t* values = values_[static_cast<size_t>(class_)].data();
  for (int32_t x = x0; x < x0 + w; ++x) {
    // The grid is column-major with height_ bytes a column. For x = 2 and y0 = 3, the grid's
    // offset 2 * height_ + 3 goes to frame place 3 * stride_ + 4.
    std::memcpy(values + CellOf(x, y0), grid + static_cast<size_t>(x) * gh + static_cast<size_t>(y0), static_cast<size_t>(h));
  }
}

void MapPathWork::Restart() {
  // Only the cells the last search visited are cleared, so the cost follows that search's reach
  // and not the grid's size.
  for (size_t i = 0; i < touchedCount_; ++i) records_[static_cast<size_t>(touched_[i])] = 0u;
  touchedCount_ = 0;
  nodesUsed_ = 0;
  open.Clear();
}

const MapPathWork::Remembered* MapPathWork::Recall(int32_t moveClass, uint64_t revision, const int32_t (&cells)[6],
                                                   float worldWidth, float worldHeight) const {
  if (!remember) return nullptr;
  for (const Remembered& r : remembered_) {
    // The budget compared is the current one, so changing budget misses every earlier answer.
    if (r.moveClass == moveClass && r.revision == revision && r.budget == budget &&
        std::equal(std::begin(cells), std::end(cells), std::begin(r.cells)) && r.worldWidth == worldWidth &&
        r.worldHeight == worldHeight) {
      return &r;
    }
  }
  return nullptr;
}

void MapPathWork::Keep(int32_t moveClass, uint64_t revision, const int32_t (&cells)[6], float worldWidth,
                       float worldHeight, int32_t result, const PathPoints* route) {
  if (!remember) return;
  Remembered r;
  r.moveClass = moveClass;
  r.revision = revision;
  std::copy(std::begin(cells), std::end(cells), std::begin(r.cells));
  r.budget = budget;
  r.worldWidth = worldWidth;
  r.worldHeight = worldHeight;
  r.result = result;
  r.goalCost = goalCost;
  r.expanded = expanded;
  r.reopened = reopened;
  if (route != nullptr) r.points = *route;
  if (remembered_.size() < kRemembered) {
    remembered_.push_back(r);
    return;
  }
  // With all 64 places taken, nextRemembered_ cycles 0 to 63 and overwrites the oldest answer each
  // time.
  remembered_[nextRemembered_] = r;
  nextRemembered_ = (nextRemembered_ + 1) % kRemembered;
}
