/*
 * Tests of road laying, the town centre and the centre point of the random map generator. A
 * generator is driven through NewMap, CentrePoint, Hills, Levels, LayRoads, FinishRoads and
 * TownCentre in that order, and its road grid is then compared with the road bytes written into
 * the map's tiles. The grid has one border cell on each side, so grid cell (x, y) lies over tile
 * (x - 1, y - 1). A fixture builds grids by hand to test CloseDiagonalJoins, Prune, CutOffUnlinked
 * and WriteRoadPieces alone, and BoundRecorder reads back the bounds of the Random calls
 * TownCentre makes.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "RandomMapTestRig.h"
#include "editor/RandomMapTables.h"

namespace {

// Only codes 83 to 86 count here.
bool IsBuilding(int32_t code) { return code >= 83 && code <= 86; }

// The road bytes against the final road grid: 44 (or 95) + the piece of the cell's reduced
// mask, and no road cell without a piece.
void CheckAgainstGrid(const RandomMapGenerator& g, const Map& map, int32_t type) {
  // Cells 1 to TilesX are the ones over tiles; cells 0 and TilesX + 1 are border cells and have no
  // tile to check.
  for (int32_t x = 1; x <= g.TilesX(); ++x) {
    for (int32_t y = 1; y <= g.TilesY(); ++y) {
      const int32_t road = map.terrain.tiles.At(x - 1, y - 1).roadCode;
      if (g.RoadCell(x, y) == 0) {
        ASSERT_EQ(road, 0);
        continue;
      }
      const int32_t piece = RandomMapTables::PieceOfMask(g.ReducedMask(x, y));
      ASSERT_NE(piece, 0) << x << "," << y;
      // Type 0 adds the piece to 95 and every other type to 44, so piece 2 is written as 97 in
      // type 0 and as 46 otherwise.
      ASSERT_EQ(road, (type == 0 ? 95 : 44) + piece);
    }
  }
}

// The pavement of each pavement tile from the final map: a side joins pavement or a paved road.
// The town is not written into the map's first row and column, so a side toward them is not
// known from the map.
void CheckPavement(const Map& map, int32_t* joinedRoads = nullptr, int32_t* dirtBeside = nullptr) {
  const int32_t sx[4] = {0, 1, 0, -1};
  const int32_t sy[4] = {1, 0, -1, 0};
  for (int32_t x = 0; x < map.size.tilesX; ++x) {
    for (int32_t y = 0; y < map.size.tilesY; ++y) {
      const MapTile& tile = map.terrain.tiles.At(x, y);
      if (!IsPavement(tile.code)) continue;
      ASSERT_EQ(tile.roadCode, 0);
      int32_t sides = 0;
      bool offMap = false;
      for (int32_t s = 0; s < 4; ++s) {
        // A side off the map, or toward row or column 0, sets offMap, so only tiles with all four
        // neighbours known have their pavement piece checked.
        if (!map.terrain.tiles.Contains(x + sx[s], y + sy[s]) || x + sx[s] == 0 || y + sy[s] == 0) {
          offMap = true;
          continue;
        }
        const MapTile& n = map.terrain.tiles.At(x + sx[s], y + sy[s]);
        // Bit s follows the tables above: bit 0 is +y, bit 1 is +x, bit 2 is -y and bit 3 is -x. A
        // road byte above 95 is a paved piece, and 45 to 94 a dirt one.
        if (IsPavement(n.code) || n.roadCode > 95) sides |= 1 << s;
        if (joinedRoads && n.roadCode > 95) ++*joinedRoads;
        if (dirtBeside && n.roadCode >= 45 && n.roadCode <= 94) ++*dirtBeside;
      }
      if (!offMap) {
        ASSERT_EQ(tile.code, RandomMapTables::PavementTerrain(sides)) << x << "," << y;
      }
    }
  }
}

TEST(RandomMapRoads, GeneratedNetworksAreWholeOverManySeeds) {
  MapRig rig;
  Map map(rig.app);
  for (uint32_t seed = 0; seed < 200; ++seed) {
    // Sides run over 60 + 80k for k from 0 to 24, so 60 to 1980; every fiftieth seed uses 5000 x
    // 5000 instead. The fifth argument cycles through -1 to 3.
    const float w = 60.0f + 80.0f * static_cast<float>((seed * 37) % 25);
    const float h = 60.0f + 80.0f * static_cast<float>((seed * 53) % 25);
    for (int32_t type = 0; type < 4; ++type) {
      // Each seed and type pair gets its own stream, so one case does not depend on the draws of
      // the cases before it.
      SeedRandom(seed * 4 + static_cast<uint32_t>(type));
      RandomMapGenerator g(map, Params(seed % 50 == 0 ? 5000.0f : w, seed % 50 == 0 ? 5000.0f : h, type, 0,
                                       static_cast<int32_t>(seed % 5) - 1));
      g.NewMap();
      g.CentrePoint();
      g.Hills();
      g.Levels();
      g.LayRoads();
      g.FinishRoads();
      CheckAgainstGrid(g, map, type);
      CheckRoadTiles(map, type);
      // Road tiles are checked before and after TownCentre, so the town must leave the road bytes
      // as they were.
      g.TownCentre();
      CheckRoadTiles(map, type);
      if (type == 0) CheckPavement(map);
      // An ASSERT inside a helper returns only from that helper, so the loop has to stop here
      // itself.
      if (HasFatalFailure()) return;
    }
  }
}

class RandomMapBuiltGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.NewMap();  // 20 x 20 tiles, cells 0-21
  }
  void Road(int32_t x, int32_t y) { generator.SetRoadCell(x, y, generator.RoadValue()); }
  void StraightRoad() {
    for (int32_t x = 0; x <= 21; ++x) Road(x, 10);
  }
  std::set<std::pair<int32_t, int32_t>> Cells() const {
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t x = 0; x <= 21; ++x)
      for (int32_t y = 0; y <= 21; ++y)
        if (generator.RoadCell(x, y) != 0) cells.insert({x, y});
    return cells;
  }
  MapRig rig;
  Map map{rig.app};
  RandomMapGenerator generator{map, Params(400.0f, 400.0f, 1, 0)};
};

TEST_F(RandomMapBuiltGrid, EachClosingMaskSetsItsCell) {
  for (int32_t i = 0; i < 8; ++i) {
    generator.NewMap();
    // The cells of the mask are laid around (10, 10); the closing cell must be empty before
    // CloseDiagonalJoins and road after it.
    const int32_t mask = RandomMapTables::ClosingMask(i);
    Road(10, 10);
    for (int32_t d = 0; d < 8; ++d)
      if ((mask & (1 << d)) != 0) Road(10 + RandomMapTables::DirectionX(d), 10 + RandomMapTables::DirectionY(d));
    const int32_t tx = 10 + RandomMapTables::ClosingDx(i);
    const int32_t ty = 10 + RandomMapTables::ClosingDy(i);
    ASSERT_EQ(generator.RoadCell(tx, ty), 0);
    generator.CloseDiagonalJoins();
    EXPECT_EQ(generator.RoadCell(tx, ty), generator.RoadValue()) << mask;
  }
}

TEST_F(RandomMapBuiltGrid, StubsInEveryDirectionAreRemovedBackToTheRoad) {
  generator.NewMap();
  StraightRoad();
  const auto road = Cells();
  for (int32_t d = 0; d < 8; ++d) {
    generator.NewMap();
    StraightRoad();
    // A stub of four cells leaves the road in direction d; Prune followed by CutOffUnlinked must
    // leave exactly the straight road.
    for (int32_t step = 1; step <= 4; ++step)
      Road(10 + step * RandomMapTables::DirectionX(d), 10 + step * RandomMapTables::DirectionY(d));
    generator.Prune();
    generator.CutOffUnlinked();
    EXPECT_EQ(Cells(), road) << "direction " << d;
  }
}

TEST_F(RandomMapBuiltGrid, LoopsCutOffFromTheBorderAreCleared) {
  StraightRoad();
  // A 2 x 2 block is a closed loop of valid pieces; alone, nothing leads it to the edge.
  Road(5, 4);
  Road(6, 4);
  Road(5, 5);
  Road(6, 5);
  generator.Prune();
  // Prune keeps the block because each of its cells has a piece; only CutOffUnlinked clears it.
  EXPECT_EQ(generator.RoadCell(5, 4), generator.RoadValue());
  generator.CutOffUnlinked();
  EXPECT_EQ(generator.RoadCell(5, 4), 0);
  EXPECT_EQ(generator.RoadCell(6, 5), 0);
  EXPECT_EQ(generator.RoadCell(10, 10), generator.RoadValue());
  generator.WriteRoadPieces();
  // Grid cell (10, 10) is tile (9, 9).
  EXPECT_EQ(map.terrain.tiles.At(9, 9).roadCode, 44 + 2);  // straight along x
  EXPECT_EQ(map.terrain.tiles.At(4, 3).roadCode, 0);
}

TEST(RandomMapTown, PavementJoinsPavedRoadsNotDirtOnes) {
  MapRig rig;
  Map map(rig.app);
  int32_t joined = 0;
  int32_t dirt = 0;
  for (uint32_t seed = 0; seed < 10; ++seed) {
    SeedRandom(seed);
    RandomMapGenerator g(map, Params(400.0f, 400.0f, 0, 0));
    g.NewMap();
    g.CentrePoint();
    // Paved and dirt road bytes in a checkerboard under the town.
    for (int32_t x = 0; x < g.TilesX(); ++x)
      for (int32_t y = 0; y < g.TilesY(); ++y) map.terrain.tiles.At(x, y).roadCode = ((x + y) % 2) != 0 ? 96 : 45;
    g.TownCentre();
    CheckPavement(map, &joined, &dirt);
  }
  EXPECT_GT(joined, 0);
  EXPECT_GT(dirt, 0);
}

TEST(RandomMapTown, TheFirstRowAndColumnAreNotWrittenAndOffMapBuildingsDrawNothing) {
  MapRig rig;
  Map map(rig.app);
  int32_t inFirstColumn = 0;
  int32_t inside = 0;
  int32_t skipped = 0;
  for (uint32_t seed = 0; seed < 60; ++seed) {
    SeedRandom(seed);
    RandomMapGenerator g(map, Params(60.0f, 60.0f, 0, 0));  // 3 x 3 tiles; the centre is cell 3
    g.NewMap();
    g.CentrePoint();
    BoundRecorder recorder;
    g.TownCentre();
    const auto& bounds = BoundRecorder::Bounds();
    ASSERT_FALSE(bounds.empty());
    // The first draw is a RandomFloat, made before any building.
    EXPECT_EQ(bounds[0], 10000000);
    // Each building draws its angle and distance, then its code only when it is on the map.
    size_t i = 1;
    while (i < bounds.size()) {
      ASSERT_EQ(bounds[i], 10000000);
      ASSERT_EQ(bounds[i + 1], 10000000);
      i += 2;
      // A bound of 4 is the building's code draw; when it is missing, the building fell off the
      // map and drew nothing more.
      if (i < bounds.size() && bounds[i] == 4) ++i;
      else ++skipped;
    }
    // Neither town buildings nor their pavement reach the first row or column.
    for (int32_t y = 0; y < 3; ++y) inFirstColumn += map.terrain.tiles.At(0, y).code != 0 ? 1 : 0;
    for (int32_t x = 0; x < 3; ++x) inFirstColumn += map.terrain.tiles.At(x, 0).code != 0 ? 1 : 0;
    for (int32_t x = 1; x < 3; ++x)
      for (int32_t y = 1; y < 3; ++y) inside += IsBuilding(map.terrain.tiles.At(x, y).code) ? 1 : 0;
  }
  EXPECT_EQ(inFirstColumn, 0);
  EXPECT_GT(inside, 0);
  EXPECT_GT(skipped, 0);
}

TEST(RandomMapCentre, TheCentreMovesAwayFromTheAttackersEdge) {
  MapRig rig;
  Map map(rig.app);
  for (uint32_t seed = 0; seed < 200; ++seed) {
    SeedRandom(seed);
    RandomMapGenerator none(map, Params(2000.0f, 1200.0f, 1, 0));
    none.NewMap();
    none.CentrePoint();
    // 2000 x 0.05 gives 100 tiles, so the centre x lies in 41 to 61 (41.5 and 61.5 truncated); for
    // 1200 the y range is 25 to 37.
    EXPECT_GE(none.CentreX(), static_cast<int32_t>(2000.0 * 0.05 * 0.4 + 1.5));
    EXPECT_LE(none.CentreX(), static_cast<int32_t>(2000.0 * 0.05 * 0.6 + 1.5));
    EXPECT_GE(none.CentreY(), static_cast<int32_t>(1200.0 * 0.05 * 0.4 + 1.5));
    EXPECT_LE(none.CentreY(), static_cast<int32_t>(1200.0 * 0.05 * 0.6 + 1.5));
    EXPECT_EQ(none.MeanSide(), 1549);
    SeedRandom(seed);
    RandomMapGenerator west(map, Params(2000.0f, 1200.0f, 1, 0, 0));
    west.NewMap();
    west.CentrePoint();
    // With the fifth argument 0, the same seed puts the centre x in 61 to 81.
    EXPECT_GE(west.CentreX(), static_cast<int32_t>(2000.0 * 0.05 * 0.6 + 1.5));
    EXPECT_LE(west.CentreX(), static_cast<int32_t>(2000.0 * 0.05 * 0.8 + 1.5));
  }
}

}  // namespace
