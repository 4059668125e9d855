#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/map/MapGrid.h"
#include "platform/PLargeTable.h"

class MapPathWork;

// The regions of a cost grid that a route can join. Two cells not impassable share a region
// when the path finder steps from one to the other, as it steps over the grid or over the grid
// with a coarse block filled for a search's start or goal; a search from a start that is not
// impassable then only ever reaches cells of the start's region, so a goal outside it is never
// reached. A region's reach bounds from above the nodes such a search takes: its cells, and the
// impassable cells its cells step to.
//
// The labels of a grid are kept with a copy of the cells they were found for, so that a grid
// built again or handed back equal to one labelled before is not labelled again. A grid whose
// coarse blocks are not as a build makes them gets no regions (usable false, every label
// kNoRegion).
class MapPathRegions {
 public:
  static constexpr uint32_t kNoRegion = 0;  // the label of an impassable cell

  struct Labels {
    int32_t moveClass = -1;
    uint64_t revision = 0;        // the grid's revision when the cells were last found equal
    bool usable = false;
    // Map-sized (3 bytes a cell, 5 on a grid of 65,536 regions or more), in blocks for large
    // tables.
    std::vector<uint8_t, PLargeTable<uint8_t>> cells;    // the grid's cells, x outer
    // Per cell: its region, 1 up, or kNoRegion; in 16 bits while the regions fit them (wide
    // then empty), else in 32. Neither is kept for a grid without regions.
    std::vector<uint16_t, PLargeTable<uint16_t>> narrow;
    std::vector<uint32_t, PLargeTable<uint32_t>> wide;
    std::vector<int64_t> reach;   // per region (index = label)
    uint32_t At(size_t cell) const {
      if (!usable) return kNoRegion;
      return wide.empty() ? narrow[cell] : wide[cell];
    }
  };

  // The labels of the class's grid, found or recalled. The grid's cells must be those of the
  // search about to be made, before any block is filled for it. A labelling works in the
  // lender's search records when they are room enough (given back cleared), else in room of
  // its own.
  const Labels& For(int32_t moveClass, const MapGrid<uint8_t>& grid, MapPathWork* lender = nullptr);

  // Grids labelled since the map was made, for benchmarks and tests.
  int64_t labelled = 0;

 private:
  // Each kept grid's labels are 19 MB on the largest map.
  static constexpr size_t kKept = 4;

  // Room a labelling uses and the next one reuses.
  struct Scratch {
    std::vector<uint32_t, PLargeTable<uint32_t>> parent;  // per cell: the union's parent, then its label
    std::vector<uint8_t> kind;   // per 10 x 10 block, x outer: whether a search may fill it, and how built
    std::vector<uint8_t> near;   // per block row of one column: an irregular filled block beside
    std::vector<uint32_t> far;   // pairs (cell, impassable cells it steps to beyond its neighbours)
  };
  static void Label(Labels& labels, int32_t w, int32_t h, Scratch& scratch, uint32_t* room);

  std::vector<Labels> kept_;
  size_t next_ = 0;
  Scratch scratch_;
};
