// The map editor's grids: filling them from the map, re-laying them for a size change,
// raising the whole map and turning them back into the map.
#include "editor/EditorMapGrids.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/TerrainCodeTable.h"

namespace {

constexpr const char* kMapGridsSource = "EditorMapGrids";

}  // namespace

// The code and zone planes start at 0 and the level plane at kFlatLevel, so grids never filled
// read as flat cells of code 0.
EditorMapGrids::EditorMapGrids() : block_(kBytes, 0) {
  std::fill(block_.begin() + kLevelsAt, block_.begin() + kZonesAt, static_cast<uint8_t>(kFlatLevel));
}

// Cells run column by column: cell (3, 7) is element 3 x 250 + 7 = 757 of each plane. Its code is
// the two bytes at 1514 of the code plane, and its level is the byte at 125000 + 757.
size_t EditorMapGrids::Index(int32_t x, int32_t y) const {
  if (x < 0 || x >= kSide || y < 0 || y >= kSide) FatalError(__LINE__, kMapGridsSource);
  return static_cast<size_t>(x) * kSide + static_cast<size_t>(y);
}

int16_t EditorMapGrids::Code(int32_t x, int32_t y) const {
  int16_t code;
  // memcpy reads the two code bytes in the host's byte order with no alignment needed. The code
  // plane holds 62500 such pairs in bytes 0..124999.
  std::memcpy(&code, block_.data() + Index(x, y) * 2, sizeof code);
  return code;
}

// The level byte is stored unsigned and read back signed, so a stored 255 comes back as -1.
int8_t EditorMapGrids::Level(int32_t x, int32_t y) const {
  return static_cast<int8_t>(block_[kLevelsAt + Index(x, y)]);
}

uint8_t EditorMapGrids::Zone(int32_t x, int32_t y) const { return block_[kZonesAt + Index(x, y)]; }

void EditorMapGrids::SetCode(int32_t x, int32_t y, int16_t code) {
  std::memcpy(block_.data() + Index(x, y) * 2, &code, sizeof code);
}

void EditorMapGrids::SetLevel(int32_t x, int32_t y, int8_t level) {
  block_[kLevelsAt + Index(x, y)] = static_cast<uint8_t>(level);
}

void EditorMapGrids::SetZone(int32_t x, int32_t y, uint8_t zone) { block_[kZonesAt + Index(x, y)] = zone; }

// A 999 m side gives (1000) x 0.05 = 50 tiles, and 5000 m gives 250.05, capped to 250. The negated
// test also sends NaN, besides zero and negative sizes, to 0.
int32_t EditorMapGrids::TilesFor(double metres) {
  const double tiles = (metres + 1.0) * 0.05;
  if (!(tiles > 0.0)) return 0;
  return static_cast<int32_t>(std::min(tiles, static_cast<double>(kSide)));
}

int32_t EditorMapGrids::TileHeightLevel(const Map& map, int32_t x, int32_t y) {
  if (!map.terrain.tileHeight.Contains(x, y)) return 0;
  return map.StoredLevel(map.terrain.tileHeight.At(x, y));
}

int16_t EditorMapGrids::CodeOfTile(const Map& map, int32_t x, int32_t y) {
  const MapTile& tile = map.terrain.tiles.At(x, y);
  const int32_t terrain = tile.CodeToStore();
  const int32_t road = tile.roadCode;
  // Fire is sampled at the tile's centre in world units: tile (2, 3) is looked up at (2.5, 3.5) x
  // kTileSize.
  const int32_t fire = map.BurningAt((static_cast<float>(x) + 0.5f) * Map::kTileSize,
                                     (static_cast<float>(y) + 0.5f) * Map::kTileSize);
  int32_t code = TerrainCodeTable::FindTerrainCode(terrain, road, fire);
  if (code >= 0) return static_cast<int16_t>(code);
  GErrorLog::LogValue("Map editor: no terrain code for the tile at column", x);
  GErrorLog::LogValue("Map editor: no terrain code for the tile at row", y);
  code = TerrainCodeTable::FindTerrainCode(terrain, road, 0);
  if (code < 0) code = TerrainCodeTable::FindTerrainCode(terrain, 0, 0);
  return static_cast<int16_t>(std::max(code, 0));
}

void EditorMapGrids::FillFrom(const Map& map, int32_t& width, int32_t& height) {
  // Every cell as outside the map first, in whole planes; then the map's own cells.
  std::fill(block_.begin(), block_.begin() + kLevelsAt, static_cast<uint8_t>(0));
  std::fill(block_.begin() + kLevelsAt, block_.begin() + kZonesAt, static_cast<uint8_t>(kFlatLevel));
  std::fill(block_.begin() + kZonesAt, block_.end(), static_cast<uint8_t>(0));
  // An unsized tile array leaves every cell at its reset value. The width and height given back
  // still come from the map's world size, not from the tile count.
  const bool sized = map.terrain.tiles.IsSized();
  const int32_t across = sized ? std::min(map.terrain.tiles.Width(), kSide) : 0;
  const int32_t down = sized ? std::min(map.terrain.tiles.Height(), kSide) : 0;
  for (int32_t x = across - 1; x >= 0; --x) {
    for (int32_t y = down - 1; y >= 0; --y) {
      SetCode(x, y, CodeOfTile(map, x, y));
      SetLevel(x, y, static_cast<int8_t>(TileHeightLevel(map, x, y)));
      SetZone(x, y, map.terrain.tiles.At(x, y).zone);
    }
  }
  width = TilesFor(map.size.worldWidth);
  height = TilesFor(map.size.worldHeight);
}

void EditorMapGrids::CopyCell(int32_t toX, int32_t toY, int32_t fromX, int32_t fromY) {
  SetCode(toX, toY, Code(fromX, fromY));
  SetLevel(toX, toY, Level(fromX, fromY));
  SetZone(toX, toY, Zone(fromX, fromY));
}

void EditorMapGrids::ClearCell(int32_t x, int32_t y) {
  SetCode(x, y, 0);
  SetLevel(x, y, kFlatLevel);
}

// Growing the width 100 to 110 gives d = 10: column x takes column x - 10 for x from 109 down to
// 10, and columns 0..9 are cleared. Shrinking 110 to 100 moves column x + 10 into x from 0 upward;
// columns 100..109 keep their old cells outside the map. Only rows below newHeight (or columns
// below newWidth) are moved.
void EditorMapGrids::ShiftForResize(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight) {
  // Content moving up is copied from the top down, content moving down from the bottom up, so
  // each shift is safe in place.
  if (newWidth > oldWidth) {
    const int32_t d = newWidth - oldWidth;
    for (int32_t x = newWidth - 1; x >= d; --x)
      for (int32_t y = newHeight - 1; y >= 0; --y) CopyCell(x, y, x - d, y);
    for (int32_t x = d - 1; x >= 0; --x)
      for (int32_t y = newHeight - 1; y >= 0; --y) ClearCell(x, y);
  } else if (newWidth < oldWidth) {
    const int32_t d = oldWidth - newWidth;
    for (int32_t x = 0; x < newWidth; ++x)
      for (int32_t y = newHeight - 1; y >= 0; --y) CopyCell(x, y, x + d, y);
  } else if (newHeight > oldHeight) {
    const int32_t d = newHeight - oldHeight;
    for (int32_t y = newHeight - 1; y >= d; --y)
      for (int32_t x = newWidth - 1; x >= 0; --x) CopyCell(x, y, x, y - d);
    for (int32_t y = d - 1; y >= 0; --y)
      for (int32_t x = newWidth - 1; x >= 0; --x) ClearCell(x, y);
  } else {
    const int32_t d = oldHeight - newHeight;
    for (int32_t y = 0; y < newHeight; ++y)
      for (int32_t x = newWidth - 1; x >= 0; --x) CopyCell(x, y, x, y + d);
  }
}

// Raising a level of 25 gives 18 and raising -5 gives -4. Lowering -5 gives -1.
void EditorMapGrids::RaiseLower(bool raise) {
  // What each of the 256 level bytes becomes, then every cell through the table.
  uint8_t moves[256];
  for (int32_t byte = 0; byte < 256; ++byte) {
    const int32_t level = static_cast<int8_t>(byte);
    const int32_t moved = raise ? std::min<int32_t>(level + 1, kHighestToolLevel)
                                : std::max<int32_t>(level - 1, kLowestToolLevel);
    moves[byte] = static_cast<uint8_t>(static_cast<int8_t>(moved));
  }
  uint8_t* const levels = block_.data() + kLevelsAt;
  // All 62500 level bytes are changed, including those outside the current width and height.
  for (size_t i = 0; i < kZonesAt - kLevelsAt; ++i) levels[i] = moves[levels[i]];
}

// The size passes to the map in world units, tiles x kTileSize, together with the raw three-plane
// block.
bool EditorMapGrids::CommitTo(Map& map, int32_t width, int32_t height) const {
  return map.NewMap(static_cast<float>(width) * Map::kTileSize, static_cast<float>(height) * Map::kTileSize,
                    block_.data());
}

int32_t EditorMapGrids::BuildingsLostOnCommit(const Map& edited, int32_t width, int32_t height) const {
  // The stored terrain byte of every building tile the map holds at that size.
  std::vector<std::pair<int32_t, int32_t>> buildings;
  // The clamp keeps the scan inside the 250 x 250 planes whatever size is asked for.
  const int32_t across = std::clamp(width, 0, kSide);
  const int32_t down = std::clamp(height, 0, kSide);
  for (int32_t x = 0; x < across; ++x) {
    for (int32_t y = 0; y < down; ++y) {
      if (StoredBuildingCode(Code(x, y)) != 0) buildings.emplace_back(x, y);
    }
  }
  // With no building cells, neither the scratch map nor the generator is touched.
  if (buildings.empty()) return 0;
  // The scratch map is read back as the commit's map is, with the reader's draws (rotations,
  // trees): the game's generator must go on as if it had never been built.
  const uint32_t generator = RandomState();
  int32_t lost = 0;
  {
    // The scratch map lives only inside this block, so it is destroyed before the generator is
    // reseeded.
    Map scratch(edited.App());
    scratch.size.heightScale = edited.size.heightScale;
    if (CommitTo(scratch, width, height)) {
      const std::unique_ptr<Map> rebuilt(scratch.RebuiltFromStoredForm());
      if (rebuilt == nullptr) {
        GErrorLog::LogError("Map editor: the grids were not read back for their buildings");
      } else {
        // A building counts as lost when the rebuilt map lacks the tile or holds a different code
        // there. If CommitTo refuses, nothing is counted and 0 comes back.
        for (const auto& [x, y] : buildings) {
          if (!rebuilt->terrain.tiles.Contains(x, y) ||
              rebuilt->terrain.tiles.At(x, y).code != StoredBuildingCode(Code(x, y)))
            ++lost;
        }
      }
    }
  }
  SeedRandom(generator);
  return lost;
}

// The code is decoded only when the table uses it; only decoded terrain bytes 59..90 are kept.
int32_t EditorMapGrids::StoredBuildingCode(int32_t code) {
  if (!TerrainCodeTable::IsUsed(code)) return 0;
  int16_t terrain = 0;
  int16_t road = 0;
  uint8_t fire = 0;
  TerrainCodeTable::DecodeTerrainCode(code, terrain, road, fire);
  return terrain >= kFirstBuilding && terrain <= kLastBuilding ? terrain : 0;
}
