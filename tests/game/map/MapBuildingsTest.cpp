// Buildings, bridges and walls made from tile codes and stamped into the fine grid; the
// footprint test; the stored building record; damage, collapse and what it does to units.
#include <cmath>
#include <set>
#include <utility>

#include "MapTestRig.h"
#include "framework/core/GGroup.h"
#include "framework/core/Quorl.h"
#include "game/map/Building.h"
#include "game/map/Distance.h"
#include "game/map/FineTerrain.h"
#include "game/map/Wall.h"

namespace {

// Reads the building list by position and casts without a check, so it relies on every member of
// that list being a Building; the tests that reorder or replace members still use only Buildings.
Building* BuildingAt(const Map& map, int index) { return static_cast<Building*>(map.objects.buildings->GetItem(index)); }
Wall* WallAt(const Map& map, int index) { return static_cast<Wall*>(map.objects.walls->GetItem(index)); }
// Keeps only the cell's type through FineTerrain::TypeOf; the same cell word also carries a height
// code in its low ten bits, which the stamp and shadow tests read or change separately.
int CellType(const Map& map, int i, int j) { return FineTerrain::TypeOf(map.terrain.fineGrid.At(i, j)); }

// A map of w x h flat tiles with the codes placed.
std::unique_ptr<Map> WithCodes(MapRig& rig, int w, int h, std::vector<std::tuple<int, int, int>> codes) {
  // The codes are written into the tiles inside the build callback, so whatever the build does
  // after the callback (making buildings and walls, stamping the fine grid) already sees them.
  return rig.Build(w, h, [&](Map& m) {
    // Each code is narrowed to eight bits; every code the tests pass is at most 162, so none
    // wraps.
    for (auto [x, y, code] : codes) m.terrain.tiles.At(x, y).code = static_cast<uint8_t>(code);
  });
}

// Writes one building's record alone and returns its raw bytes, so a test can compare the exact
// stored layout.
Bytes WriteBuilding(MapRig& rig, const Building& b) {
  {
    // The file handle lives only in this block and is destroyed before Get fetches the stored
    // bytes.
    auto file = rig.files.Open("b.bin", GFile::kModeWrite);
    b.Write(*file);
  }
  return rig.files.Get("b.bin");
}

}  // namespace

// ---- Objects from tile codes ----

TEST(MapBuildingsFromCodes, Code62MakesOneTurnedLightBuildingWithItsRecord) {
  // Tiles are 20 m squares here: tile (2, 3) spans x 40..60 and y 60..80, with its centre at (50,
  // 70).
  MapRig rig;
  auto map = WithCodes(rig, 5, 5, {{2, 3, 62}});
  ASSERT_EQ(map->objects.buildings->Count(), 1);
  const Building& b = *BuildingAt(*map, 0);
  EXPECT_EQ(b.type, 31);
  EXPECT_EQ(b.tileX, 2);
  EXPECT_EQ(b.tileY, 3);
  EXPECT_FALSE(b.tall);
  // Corners sit 4.8 m from the centre on each axis (50 ± 4.8, 70 ± 4.8), listed from the high-y,
  // low-x corner onward.
  const float expected[4][2] = {{45.2f, 74.8f}, {54.8f, 74.8f}, {54.8f, 65.2f}, {45.2f, 65.2f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(b.corners[i].x, expected[i][0], 1e-4f);
    EXPECT_NEAR(b.corners[i].y, expected[i][1], 1e-4f);
  }
  // The base lies 0.05 m below the tile's height.
  EXPECT_FLOAT_EQ(b.baseHeight, map->terrain.tileHeight.At(2, 3) - 0.05f);
  // The record holds tile x and tile y as big-endian 16-bit values, then a 16-bit damage field
  // (zero here), then two more bytes.
  EXPECT_EQ(WriteBuilding(rig, b), (Bytes{0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00}));
  EXPECT_EQ(map->FindBuildingAtTile(2, 3), &b);
  // A neighbouring tile with no building of its own gives null rather than the nearest building.
  EXPECT_EQ(map->FindBuildingAtTile(3, 3), nullptr);
}

TEST(MapBuildingsFromCodes, FullTileCodesDifferOnlyInCornerOrder) {
  MapRig rig;
  // Five codes on one row, tiles 0..4, each 20 m further along x than the last.
  auto map = WithCodes(rig, 6, 3, {{0, 1, 83}, {1, 1, 84}, {2, 1, 85}, {3, 1, 86}, {4, 1, 87}});
  ASSERT_EQ(map->objects.buildings->Count(), 5);
  std::set<std::pair<float, float>> first;
  for (const auto& c : BuildingAt(*map, 0)->corners) first.insert({c.x, c.y});
  for (int i = 1; i < 4; ++i) {
    const Building& b = *BuildingAt(*map, i);
    EXPECT_EQ(b.type, 34);
    std::set<std::pair<float, float>> corners;
    // Shifting each building back by 20 m per tile lets its corner set be compared with the first
    // one's: the same square, with only the starting corner differing.
    for (const auto& c : b.corners) corners.insert({c.x - 20.0f * static_cast<float>(i), c.y});
    EXPECT_EQ(corners, first) << i;
    // The first corner moves round the square with the turn.
    EXPECT_FALSE(b.corners[0].x - 20.0f * static_cast<float>(i) == BuildingAt(*map, 0)->corners[0].x &&
                 b.corners[0].y == BuildingAt(*map, 0)->corners[0].y);
  }
  // Code 87 gives a different type from 83..86 and is the only tall one of the five.
  EXPECT_EQ(BuildingAt(*map, 4)->type, 46);
  EXPECT_TRUE(BuildingAt(*map, 4)->tall);
}

TEST(MapBuildingsFromCodes, ALoneBridgeHasTwoRampsAndTwoInARowShareNone) {
  MapRig rig;
  auto lone = WithCodes(rig, 3, 3, {{0, 1, 91}});
  // One bridge code makes three buildings: the deck, then a ramp at each end.
  ASSERT_EQ(lone->objects.buildings->Count(), 3);
  EXPECT_EQ(BuildingAt(*lone, 0)->type, 36);
  EXPECT_EQ(BuildingAt(*lone, 1)->type, 40);
  EXPECT_EQ(BuildingAt(*lone, 2)->type, 40);
  // The low ramp first, reaching 18 m past the map edge.
  EXPECT_FLOAT_EQ(BuildingAt(*lone, 1)->corners[2].x, -18.0f);
  // The high ramp's corner reaches 18 m past the tile's far edge at x 20, giving x 38.
  EXPECT_FLOAT_EQ(BuildingAt(*lone, 2)->corners[2].x, 38.0f);
  EXPECT_TRUE(Map::IsBridgeCode(91));
  EXPECT_TRUE(Map::IsBridgeCode(98));
  // Only the low eight bits of a code decide whether it is a bridge, so 91 + 256 still counts.
  EXPECT_TRUE(Map::IsBridgeCode(91 + 256));
  EXPECT_FALSE(Map::IsBridgeCode(99));

  // Two bridge tiles side by side give two decks and just two ramps, at the outer ends, because
  // the shared edge gets no ramp.
  auto pair = WithCodes(rig, 3, 3, {{0, 1, 91}, {1, 1, 91}});
  ASSERT_EQ(pair->objects.buildings->Count(), 4);
  int decks = 0;
  int ramps = 0;
  // Sorts each of the four buildings into decks (type 36) and ramps (anything else).
  for (int i = 0; i < 4; ++i) (BuildingAt(*pair, i)->type == 36 ? decks : ramps) += 1;
  EXPECT_EQ(decks, 2);
  EXPECT_EQ(ramps, 2);

  // Along y: the high-y ramp before the low-y one; other bridge types give their ramps.
  auto alongY = WithCodes(rig, 3, 3, {{1, 1, 96}});
  ASSERT_EQ(alongY->objects.buildings->Count(), 3);
  EXPECT_EQ(BuildingAt(*alongY, 0)->type, 38);
  EXPECT_TRUE(BuildingAt(*alongY, 0)->tall);
  EXPECT_EQ(BuildingAt(*alongY, 1)->type, 42);
  // The first ramp reaches 18 m past tile 1's high-y edge at y 40, giving y 58, and the second
  // reaches 18 m before its low-y edge at y 20, giving y 2.
  EXPECT_FLOAT_EQ(BuildingAt(*alongY, 1)->corners[2].y, 58.0f);
  EXPECT_FLOAT_EQ(BuildingAt(*alongY, 2)->corners[2].y, 2.0f);
}

TEST(MapBuildingsFromCodes, CodesThatMakeNothing) {
  MapRig rig;
  Map map(rig.app);
  ASSERT_TRUE(map.NewMap(100.0f, 100.0f, nullptr));
  auto read = rig.Read(rig.Write(map));
  // Calls the makers directly on a map read back from a blank one, so any object they added would
  // show in the counts below.
  read->MakeBuildings(1, 1, 99);
  read->MakeBuildings(1, 1, 58);
  read->MakeWalls(1, 1, 99);
  read->MakeWalls(1, 1, 192);
  read->MakeWalls(1, 1, 255);
  EXPECT_EQ(read->objects.buildings->Count(), 0);
  EXPECT_EQ(read->objects.walls->Count(), 0);
}

TEST(MapWallsFromCodes, JunctionLayoutQuarterTurnsThicknessAndHeight) {
  MapRig rig;
  // Index 12: layout 5, no turn: the straight piece, then the east half, flags (0, 0).
  auto map = WithCodes(rig, 3, 3, {{1, 1, 112}});
  // One junction code gives two walls: the long straight piece, then a short half.
  ASSERT_EQ(map->objects.walls->Count(), 2);
  EXPECT_EQ(WallAt(*map, 0)->type, 29);
  EXPECT_TRUE(WallAt(*map, 0)->isLong);
  EXPECT_FALSE(WallAt(*map, 1)->thick);
  EXPECT_FALSE(WallAt(*map, 1)->isLong);
  EXPECT_FLOAT_EQ(WallAt(*map, 0)->corners[0].x, 29.25f);
  EXPECT_FLOAT_EQ(WallAt(*map, 1)->corners[1].x, 40.0f);
  // The height comes from the code: an ordinary wall stands 0.99 m tall.
  EXPECT_FLOAT_EQ(WallAt(*map, 0)->height, 0.99f);

  // A wall built by hand rather than from a code, to check the quarter turns on a 20 m square with
  // its centre at (10, 10).
  Wall wall(*map);
  const Wall::Corner corners[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  wall.Init(30, false, false, corners);
  // Two quarter turns are a half turn about the centre, which takes corner 0 from (0, 0) to (20,
  // 20) and corner 1 from (20, 0) to (0, 20).
  wall.RotateQuarter(2);
  EXPECT_FLOAT_EQ(wall.corners[0].x, 20.0f);
  EXPECT_FLOAT_EQ(wall.corners[0].y, 20.0f);
  EXPECT_FLOAT_EQ(wall.corners[1].x, 0.0f);
  EXPECT_FLOAT_EQ(wall.corners[1].y, 20.0f);
  // One more quarter turn carries corner 0 on from (20, 20) to (20, 0).
  wall.RotateQuarter(1);
  EXPECT_FLOAT_EQ(wall.corners[0].x, 20.0f);
  EXPECT_FLOAT_EQ(wall.corners[0].y, 0.0f);

  // Bocage stands 4.5 m high: its box is 4.5 m taller than the ground under it.
  auto bocage = WithCodes(rig, 3, 3, {{1, 1, 162}});
  ASSERT_EQ(bocage->objects.walls->Count(), 1);
  const Wall& b = *WallAt(*bocage, 0);
  EXPECT_EQ(b.type, 28);
  EXPECT_FLOAT_EQ(b.height, 4.5f);
  // hz is the height scaled by 10/19, not the height itself.
  EXPECT_FLOAT_EQ(b.hz, 4.5f * 0.5263157894736842f);
  // The bocage stamps its own type in fine cell (15, 12) but not in the cell just to the -x side.
  EXPECT_EQ(CellType(*bocage, 15, 12), 28);
  EXPECT_EQ(CellType(*bocage, 14, 12), 0);
}

TEST(MapWallsFromCodes, AThickWallCoversOneMoreCellInMinusXAndMinusY) {
  MapRig rig;
  // Stamps a wall 2 m wide and 20 m long onto a fresh 4 x 4 map and returns every fine cell that
  // takes the wall's type.
  auto Cells = [&](bool thick) {
    auto map = rig.Default(4, 4);
    // The wall is freed right after it stamps, so the cells found are what the stamp left in the
    // grid, not anything the object still holds.
    auto* wall = new Wall(*map);
    const Wall::Corner corners[4] = {{30.5f, 20.5f}, {30.5f, 40.5f}, {32.5f, 40.5f}, {32.5f, 20.5f}};
    wall->Init(29, thick, true, corners);
    wall->Stamp();
    delete wall;
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j)
        if (CellType(*map, i, j) == 29) cells.insert({i, j});
    return cells;
  };
  auto thin = Cells(false);
  auto thick = Cells(true);
  ASSERT_FALSE(thin.empty());
  // Fine cells are 2 m, so x 30.5..32.5 starts in cell 16 (32..34 m would be 16..17; the lowest
  // index that takes the type is 16).
  EXPECT_EQ(thin.begin()->first, 16);
  EXPECT_EQ(thick.begin()->first, thin.begin()->first - 1);
  int thinMinY = 99, thickMinY = 99;
  for (auto [i, j] : thin) thinMinY = std::min(thinMinY, j);
  for (auto [i, j] : thick) thickMinY = std::min(thickMinY, j);
  EXPECT_EQ(thickMinY, thinMinY - 1);
  // The thick set adds cells without losing any of the thin set's.
  for (auto cell : thin) EXPECT_TRUE(thick.count(cell));
}

TEST(MapWallsFromCodes, AWallSplitsWhereTheGroundUnderItsMiddleIsUneven) {
  MapRig rig;
  auto map = rig.Default(4, 4);
  Wall wall(*map);
  const Wall::Corner corners[4] = {{20, 20}, {20, 40}, {21, 40}, {21, 20}};
  wall.Init(29, false, false, corners);
  // The ground heights under the corners must be sampled before SplitIfUneven can compare them.
  wall.UpdateBounds();
  GGroup halves;
  halves.IGroup();
  // On flat ground no half is made and the group stays empty.
  wall.SplitIfUneven(halves);
  EXPECT_EQ(halves.Count(), 0);
  // Lower the ground under the middle by 0.11 m at the corners' level: it splits.
  wall.groundHeights[0] += 0.2f;
  wall.groundHeights[2] += 0.2f;
  wall.SplitIfUneven(halves);
  // The split cuts the wall at the middle of its 20..40 length: the new half starts at y 30 and
  // the original now ends there.
  ASSERT_EQ(halves.Count(), 1);
  auto* half = static_cast<Wall*>(halves.GetItem(0));
  EXPECT_FLOAT_EQ(half->corners[0].y, 30.0f);
  EXPECT_FLOAT_EQ(half->corners[3].y, 30.0f);
  EXPECT_FLOAT_EQ(wall.corners[1].y, 30.0f);
  EXPECT_FLOAT_EQ(wall.corners[2].y, 30.0f);
  // Within 0.1 m below the mean nothing happens.
  Wall level(*map);
  level.Init(29, false, false, corners);
  level.UpdateBounds();
  level.groundHeights[0] += 0.1f;
  level.groundHeights[2] += 0.1f;
  level.SplitIfUneven(halves);
  // Still one: the group keeps the earlier half, and this level wall adds none.
  EXPECT_EQ(halves.Count(), 1);
}

// ---- Stamps ----

TEST(MapBuildingStamps, TallBuildingsFillTheirTileAndJoinAlongY) {
  MapRig rig;
  auto lone = WithCodes(rig, 4, 4, {{1, 1, 83}});
  // Tile 1 covers fine cells 10..19 on each axis, ten 2 m cells per 20 m tile.
  for (int i = 10; i < 20; ++i)
    for (int j = 10; j < 20; ++j) EXPECT_EQ(CellType(*lone, i, j), 34) << i << "," << j;
  EXPECT_EQ(CellType(*lone, 9, 10), 0);

  // Code 88 on the tile above joins it to the building below along y.
  auto joined = WithCodes(rig, 4, 4, {{1, 1, 83}, {1, 2, 88}});
  // The strip runs from 2.1 m inside the lower building to the shared edge, which the
  // upper building's first row of cells samples.
  for (int i = 10; i < 20; ++i) {
    // Rows 19 and 20 straddle the shared edge at y 40 and take the join type, while rows 18 and 21
    // keep the building's own type.
    EXPECT_EQ(CellType(*joined, i, 18), 34) << i;
    EXPECT_EQ(CellType(*joined, i, 19), 35) << i;
    EXPECT_EQ(CellType(*joined, i, 20), 35) << i;
    EXPECT_EQ(CellType(*joined, i, 21), 34) << i;
  }
  // A light building stamps two triangles of its corners moved back by 1 m.
  auto light = WithCodes(rig, 4, 4, {{1, 1, 60}});
  // The light building's triangles cover cells 13..16 on the diagonal, but not 12 or 17, because
  // their corners are pulled 1 m inward.
  EXPECT_EQ(CellType(*light, 15, 15), 31);
  EXPECT_EQ(CellType(*light, 12, 12), 0);
  EXPECT_EQ(CellType(*light, 13, 13), 31);
  EXPECT_EQ(CellType(*light, 16, 16), 31);
  EXPECT_EQ(CellType(*light, 17, 16), 0);
}

TEST(MapBuildingStamps, BridgesStampTheirTypeAtDeckHeight) {
  MapRig rig;
  auto map = WithCodes(rig, 3, 3, {{1, 1, 91}});
  EXPECT_EQ(CellType(*map, 15, 15), 36);
  // The deck's height is the tile level less 0.05 m plus three times the height scale doubled; the
  // 0.06 m tolerance allows for the grid's height code being a whole number.
  const float deck = Levels(2) - 0.05f + 3.0f * 2.0f * Map::kDefaultHeightScale;
  EXPECT_NEAR(map->CodeToHeight(map->terrain.fineGrid.At(15, 15) & 0x3FF), deck, 0.06f);
  // Cell 5 lies on tile 0, where the low ramp stamps its own type.
  EXPECT_EQ(CellType(*map, 5, 15), 40);
}

// ---- Footprint test and small operations ----

TEST(MapBuildingFootprint, BridgeExtentAndTallBuildingLeniency) {
  MapRig rig;
  auto map = WithCodes(rig, 5, 5, {{2, 1, 91}, {1, 3, 83}, {2, 3, 83}, {3, 1, 64}});
  const Building& deck = *map->FindBuildingAtTile(2, 1);
  // The deck on tile (2, 1) also covers x 38.5, 1.5 m into the tile before it.
  EXPECT_TRUE(deck.Contains(40.0f - 1.5f, 30.0f, false));
  // The extent runs over whole metres: y from 25 to 34 (the corners lie at 25.5 and 34.5).
  EXPECT_TRUE(deck.Contains(60.0f + 1.5f, 23.5f, false));
  // Past the deck's far reach of 61.5 m the point is outside.
  EXPECT_FALSE(deck.Contains(61.6f, 30.0f, false));
  EXPECT_TRUE(deck.Contains(50.0f, 35.5f, false));
  EXPECT_FALSE(deck.Contains(50.0f, 35.6f, false));

  // Two tall buildings stand side by side at tiles (1, 3) and (2, 3), sharing the edge at x 40.
  Building& tall = *map->FindBuildingAtTile(1, 3);
  // 0.5 m into the tall neighbour: inside only when lenient.
  EXPECT_TRUE(tall.Contains(40.5f, 70.0f, true));
  EXPECT_FALSE(tall.Contains(40.5f, 70.0f, false));
  EXPECT_FALSE(tall.Contains(41.5f, 70.0f, true));
  // A destroyed building contains nothing, even when the test is lenient.
  tall.destroyed = 1;
  EXPECT_FALSE(tall.Contains(40.5f, 70.0f, true));
  tall.destroyed = 0;

  const Building& light = *map->FindBuildingAtTile(3, 1);
  EXPECT_TRUE(light.Contains(70.0f, 30.0f, true));
  // Off the tile, or on it where the ground is no building: outside.
  EXPECT_FALSE(light.Contains(80.5f, 30.0f, true));
  // Checks that cell (30, 10) really is plain ground first, so the false below comes from the
  // ground's type and not from the tile bounds.
  ASSERT_EQ(CellType(*map, 30, 10), 0);
  EXPECT_FALSE(light.Contains(61.0f, 21.0f, true));
  // FindBuildingAt gives the building whose footprint holds the point and null on open ground.
  EXPECT_EQ(map->FindBuildingAt(70.0f, 30.0f), &light);
  EXPECT_EQ(map->FindBuildingAt(5.0f, 5.0f), nullptr);
}

// The building at a point is found through an index by tile; it must give what a search of
// the whole list in order gives, also after the list changes behind the index's back.
TEST(MapBuildingFootprint, FindingByTileAgreesWithASearchOfTheWholeList) {
  MapRig rig;
  // Seven buildings of several kinds, including two bridges in a row whose ramps and decks overlap
  // other tiles.
  auto map = WithCodes(rig, 6, 6, {{2, 1, 91}, {3, 1, 91}, {1, 3, 83}, {2, 3, 83}, {3, 3, 64}, {4, 4, 62}, {0, 0, 60}});
  // The reference rule: the first building in list order that contains the point wins unless it is
  // a bridge; a bridge is returned only if no other building contains the point, and then the
  // first bridge found.
  auto search = [&map](float x, float y) -> Building* {
    Building* bridge = nullptr;
    for (int32_t i = 0; i < map->objects.buildings->Count(); ++i) {
      Building* b = BuildingAt(*map, i);
      if (!b->Contains(x, y, false)) continue;
      if (!b->IsBridge()) return b;
      if (bridge == nullptr) bridge = b;
    }
    return bridge;
  };
  // Samples the whole 120 m map, plus 3 m outside each edge, every 0.75 m, and requires the index
  // to agree with the full search at every point.
  auto agreeEverywhere = [&]() {
    int found = 0;
    for (float y = -3.0f; y < 123.0f; y += 0.75f) {
      for (float x = -3.0f; x < 123.0f; x += 0.75f) {
        Building* expected = search(x, y);
        ASSERT_EQ(map->FindBuildingAt(x, y), expected) << x << ", " << y;
        found += expected != nullptr ? 1 : 0;
      }
    }
    // More than 100 hits ensures the sampling really crosses buildings instead of agreeing only on
    // empty ground.
    EXPECT_GT(found, 100);
  };
  agreeEverywhere();
  GGroup& list = *map->objects.buildings;
  ASSERT_GE(list.Count(), 7);
  // Reordered with the count unchanged, then one taken out, then put back at the end.
  list.Swap(0, list.Count() - 1);
  agreeEverywhere();
  GObject* taken = list.GetItem(2);
  list.RemoveAt(2, false);
  agreeEverywhere();
  list.Append(taken);
  agreeEverywhere();
  // One member put in another's place, two exchanged through the locked block, and the list
  // given up for a copy of itself (other members, another list).
  GObject* first = list.GetItem(0);
  list.ReplaceAt(0, list.GetItem(3), false);
  agreeEverywhere();
  list.ReplaceAt(0, first, false);
  // Lock hands out the raw member block; the swap bypasses the list's own methods until Unlock.
  GObject** members = list.Lock();
  std::swap(members[1], members[4]);
  list.Unlock();
  agreeEverywhere();
  GGroup* copy = static_cast<GGroup*>(list.CopyItself());
  // The old list is deleted and replaced by its copy, so the lookup must stop using anything tied
  // to the old list.
  delete map->objects.buildings;
  map->objects.buildings = copy;
  agreeEverywhere();
}

TEST(MapBuildingFootprint, PullTowardCentreStepsAtMost1Point3PerAxis) {
  MapRig rig;
  auto map = WithCodes(rig, 3, 3, {{1, 1, 83}});
  const Building& b = *BuildingAt(*map, 0);
  float x = 30.0f, y = 30.0f;
  // At the centre (30, 30) nothing moves.
  b.PullTowardCentre(x, y);
  EXPECT_EQ(x, 30.0f);
  EXPECT_EQ(y, 30.0f);
  x = 30.5f;
  y = 29.5f;
  // Points within 1.3 m on an axis land exactly on the centre.
  b.PullTowardCentre(x, y);
  EXPECT_EQ(x, 30.0f);
  EXPECT_EQ(y, 30.0f);
  x = 21.0f;
  y = 39.0f;
  // Farther points move just 1.3 m per axis: 21 to 22.3 and 39 to 37.7.
  b.PullTowardCentre(x, y);
  EXPECT_FLOAT_EQ(x, 22.3f);
  EXPECT_FLOAT_EQ(y, 37.7f);
}

TEST(MapBuildingFootprint, StrengthsAndTextureDrawsInOrder) {
  MapRig rig;
  auto map = WithCodes(rig, 3, 3, {{1, 1, 62}});
  // A copy, so changing its type and textures leaves the map's building alone.
  Building b = *BuildingAt(*map, 0);
  // Strength by building type, as GetStrength returns it: bridge types reach 20000, far above the
  // rest.
  const std::pair<int, float> strengths[] = {{31, 150}, {32, 230}, {33, 320}, {34, 650}, {36, 400}, {37, 700},
                                             {38, 20000}, {40, 20000}, {42, 20000}, {43, 650}, {46, 650}};
  for (auto [type, strength] : strengths) {
    b.type = type;
    EXPECT_EQ(b.GetStrength(), strength) << type;
  }
  b.type = 31;
  // Repeats the draws ChooseTextures makes from the same seed: first Random(4) for the wall
  // variant, then RandomOneTo(2) for the roof.
  SeedRandom(77);
  const int r = Random(4);
  const int roof = 1200 + RandomOneTo(2);
  SeedRandom(77);
  b.ChooseTextures(true);
  // For example, r = 1 gives variant 15 and wall texture 316; r = 3 gives variant 46.
  EXPECT_EQ(b.wallVariant, r < 3 ? 12 + 3 * r : 46);
  EXPECT_EQ(b.roofNumber, roof);
  EXPECT_EQ(b.textures.wall[1], 300 + b.wallVariant + 1);
  EXPECT_EQ(b.textures.roof, roof);
  // The tower building draws no variant: only the roof.
  b.type = 46;
  SeedRandom(5);
  const int roof46 = 1200 + RandomOneTo(2);
  SeedRandom(5);
  b.ChooseTextures(true);
  EXPECT_EQ(b.wallVariant, 37);
  EXPECT_EQ(b.roofNumber, roof46);
  EXPECT_EQ(b.textures.extra, 336);
  // A copy keeps the variants and draws nothing.
  const uint32_t state = RandomState();
  // Records the generator's state, then copies; the copy must not move it.
  std::unique_ptr<GObject> copy(b.CopyItself());
  EXPECT_EQ(RandomState(), state);
  EXPECT_EQ(static_cast<Building*>(copy.get())->roofNumber, roof46);
}

// ---- Stored records ----

TEST(MapBuildingRecords, DamageSaturatesAndRecordsRestoreOnRead) {
  MapRig rig;
  auto map = WithCodes(rig, 4, 4, {{1, 1, 95}, {2, 2, 83}, {0, 3, 60}});
  Building& bridge = *map->FindBuildingAtTile(1, 1);
  // 5000 does not fit the stored damage field; it is written as 0x7FFF, the largest signed 16-bit
  // value.
  bridge.damage = 5000.0f;
  EXPECT_EQ(WriteBuilding(rig, bridge), (Bytes{0x00, 0x01, 0x00, 0x01, 0x7F, 0xFF, 0x03, 0x00}));
  Building& tall = *map->FindBuildingAtTile(2, 2);
  tall.damage = 100.0f;
  // The tall building collapses before saving, so its destroyed state, lost joins and rubble cells
  // must all come back on reading.
  tall.Collapse(false, false, 0);
  Building& light = *map->FindBuildingAtTile(0, 3);
  light.damage = 12.5f;
  Bytes first = rig.Write(*map);
  auto back = rig.Read(first);
  // The stored damage counts in twentieths: 32767 / 20 gives 1638.35.
  EXPECT_FLOAT_EQ(back->FindBuildingAtTile(1, 1)->damage, 1638.35f);
  const Building& tallBack = *back->FindBuildingAtTile(2, 2);
  EXPECT_TRUE(tallBack.destroyed);
  EXPECT_FALSE(tallBack.joinX);
  EXPECT_EQ(CellType(*back, 25, 25), Building::kRubble);
  EXPECT_FLOAT_EQ(back->FindBuildingAtTile(0, 3)->damage, 12.5f);
  EXPECT_FALSE(back->FindBuildingAtTile(0, 3)->destroyed);
  // Writing the read map again yields the same bytes, so the record form is stable through a load.
  EXPECT_EQ(rig.Write(*back), first);
}

TEST(MapBuildingRecords, RestoreStateWithoutApplyingOnlySetsTheFields) {
  MapRig rig;
  auto map = WithCodes(rig, 3, 3, {{1, 1, 83}});
  Building& b = *BuildingAt(*map, 0);
  // With the first argument false the fields change but the grid is not touched: cell (15, 15)
  // keeps type 34 instead of rubble.
  b.RestoreState(false, true, 30.0f, true, true);
  EXPECT_TRUE(b.destroyed);
  // Being destroyed clears both joins, even though the call asked for them.
  EXPECT_FALSE(b.joinX);
  EXPECT_FALSE(b.joinY);
  EXPECT_EQ(b.damage, 30.0f);
  EXPECT_EQ(CellType(*map, 15, 15), 34);
}

// Two records of one building, the first destroying it and the second with joins: the
// building stays destroyed without joins, so saving and loading again gives the same bytes.
TEST(MapBuildingRecords, ALaterRecordGivesNoJoinsToADestroyedBuilding) {
  MapRig rig;
  auto map = WithCodes(rig, 3, 3, {{1, 1, 83}});
  Building& b = *BuildingAt(*map, 0);
  // Both records are applied; the second carries joins but does not mark the building destroyed.
  b.RestoreState(true, true, 30.0f, true, true);
  b.RestoreState(true, false, 40.0f, true, true);
  EXPECT_TRUE(b.destroyed);
  EXPECT_FALSE(b.joinX);
  EXPECT_FALSE(b.joinY);
  EXPECT_EQ(b.damage, 40.0f);
  const Bytes first = rig.Write(*map);
  // The round trip writes identical bytes only if the joins stayed off after the second record.
  EXPECT_EQ(rig.Write(*rig.Read(first)), first);
}

// ---- Damage and collapse ----

class MapBuildingDamage : public ::testing::Test {
 protected:
  // Each test gets a fresh battle; the fixture's map is set by each test before any unit is added.
  void SetUp() override { battle = &rig.app.MakeBattle(); }
  FakeUnit& AddUnit(int kind, int side, float x, float y) {
    battle->units.push_back(std::make_unique<FakeUnit>(kind, side, x, y));
    // Units keep a pointer to the fixture's map, so it must be assigned before AddUnit and must
    // not be replaced without clearing them.
    battle->units.back()->map = map.get();
    return *battle->units.back();
  }
  // The damage a hit of the amount adds after seeding with the seed.
  static float Added(uint32_t seed, float amount) {
    // Seeds the same way the test does before TakeHit, so this draw is the one the hit makes.
    SeedRandom(seed);
    const float part = RandomFloatTimes(amount);
    // In the twentieths the stored form keeps.
    return std::round((part + amount) * 0.5f * 20.0f) / 20.0f;
  }
  MapRig rig;
  FakeBattle* battle = nullptr;
  std::unique_ptr<Map> map;
};

TEST_F(MapBuildingDamage, HitAmountsByDistanceBeforeTheRandomHalving) {
  map = WithCodes(rig, 5, 5, {{2, 2, 60}});
  Building& b = *BuildingAt(*map, 0);
  struct Case {
    float x;
    float y;
    float amount;
    float expected;
  };
  // Distances run from the building's footprint on tile (2, 2), centre (50, 50); 58, 70 and 90 are
  // 8, 20 and 40 m out along x.
  const Case cases[] = {
      {50.0f, 50.0f, 100.0f, 100.0f},          // inside: all of it
      {58.0f, 50.0f, 100.0f, 50.0f},           // outside within 10 m: half
      {70.0f, 50.0f, 400.0f, 200.0f - 80.0f},  // 20 m: half less 80
      {90.0f, 50.0f, 1000.0f, 500.0f - 240.0f},
  };
  for (const Case& c : cases) {
    b.damage = 0.0f;
    const float added = Added(9, c.expected);
    SeedRandom(9);
    b.TakeHit(c.amount, c.x, c.y);
    EXPECT_FLOAT_EQ(b.damage, added) << c.x;
  }
  b.damage = 0.0f;
  const uint32_t state = RandomState();
  // 41 m out, even a huge hit adds nothing and draws no random number.
  b.TakeHit(100000.0f, 91.0f, 50.0f);
  b.TakeHit(100.0f, 75.0f, 50.0f);  // half less 120: nothing
  EXPECT_EQ(b.damage, 0.0f);
  EXPECT_EQ(RandomState(), state);
  // Distances count in whole squared metres: 0.9 m is 0 m.
  b.damage = 0.0f;
  // Zero damage adds nothing, and the point 0.9 m out counts as distance 0.
  b.TakeHit(0.0f, 50.9f, 50.0f);
  EXPECT_EQ(b.damage, 0.0f);
}

TEST_F(MapBuildingDamage, DamageEqualToTheStrengthDoesNotCollapse) {
  map = WithCodes(rig, 3, 3, {{1, 1, 60}});
  Building& b = *BuildingAt(*map, 0);
  b.damage = 150.0f;
  // Damage reaching the strength of 150 exactly is not enough, and adding zero makes no collapse.
  EXPECT_FALSE(b.TakeDamage(0.0f));
  EXPECT_FALSE(b.destroyed);
  // Any amount that takes damage past the strength collapses it and returns true.
  EXPECT_TRUE(b.TakeDamage(0.1f));
  EXPECT_TRUE(b.destroyed);
  // A building already destroyed does not collapse again, so true is returned only once.
  EXPECT_FALSE(b.TakeDamage(100.0f));
}

// A bridge is stronger than the damage the stored form holds: it keeps no more than that, so
// that a saved and opened game's bridge is as near its fall as the unbroken game's, and falls
// to one hit that takes it past its strength.
TEST_F(MapBuildingDamage, ABridgeKeepsNoMoreDamageThanItsStoredFormHolds) {
  map = WithCodes(rig, 3, 3, {{1, 1, 60}});
  Building& b = *BuildingAt(*map, 0);
  b.type = 38;
  b.damage = 1630.0f;
  // 1630 + 500 would pass the stored limit, so damage stops at 32767 / 20 while the strength of
  // 20000 is still far off.
  EXPECT_FALSE(b.TakeDamage(500.0f));
  EXPECT_EQ(b.damage, 32767.0f / 20.0f);
  EXPECT_FALSE(b.destroyed);
  // A single hit larger than the strength still destroys the bridge.
  EXPECT_TRUE(b.TakeDamage(40000.0f));
  EXPECT_TRUE(b.destroyed);
}

TEST_F(MapBuildingDamage, TwoHitsCollapseALightBuildingWithASoundThenACollapsePacket) {
  map = WithCodes(rig, 3, 3, {{1, 1, 60}});
  Building& b = *BuildingAt(*map, 0);
  FakeUnit& inside = AddUnit(MapUnitView::kVehicle, 0, 30.0f, 30.0f);
  // Sets the battle's slice; the collapse packet's delay is 0 below.
  battle->slice = 100;
  // Seeded so that the first 200 hit adds at least 100 without passing 150, and the second takes
  // it past.
  SeedRandom(3);
  b.TakeHit(200.0f, 30.0f, 30.0f);
  EXPECT_FALSE(b.destroyed);
  EXPECT_GE(b.damage, 100.0f);
  b.TakeHit(200.0f, 30.0f, 30.0f);
  EXPECT_TRUE(b.destroyed);
  // The live collapse sends a sound packet first and a collapse packet second, and makes no local
  // collapse effect itself.
  ASSERT_EQ(battle->packets.size(), 2u);
  const MapPacket& sound = battle->packets[0];
  EXPECT_EQ(sound.kind, MapPacket::kSound);
  EXPECT_TRUE(sound.sound.number == 160 || sound.sound.number == 161);
  EXPECT_EQ(sound.sound.kind, 15);
  EXPECT_FLOAT_EQ(sound.sound.parameter, 0.8f);
  EXPECT_EQ(sound.sound.source, nullptr);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(sound.sound.position[side][0], 30.0f);
    EXPECT_EQ(sound.sound.position[side][1], 30.0f);
    // The sound sits on the ground at the collapse point for both sides and is audible to both.
    EXPECT_FLOAT_EQ(sound.sound.position[side][2], map->ElevationAt(30.0f, 30.0f));
    EXPECT_EQ(sound.sound.audible[side], 1);
  }
  EXPECT_EQ(battle->packets[1].kind, MapPacket::kBuildingCollapse);
  EXPECT_EQ(battle->packets[1].x, 30.0f);
  EXPECT_EQ(battle->packets[1].y, 30.0f);
  EXPECT_EQ(battle->packets[1].delay, 0);
  EXPECT_TRUE(battle->collapses.empty());
  // The vehicle inside changes state on the live collapse.
  EXPECT_GT(inside.stateChanges, 0);
  EXPECT_EQ(CellType(*map, 15, 15), Building::kRubble);

  // The replay on a fresh map: the effect, and no unit touched.
  auto replay = WithCodes(rig, 3, 3, {{1, 1, 64}});
  battle->units.clear();
  battle->packets.clear();
  map = std::move(replay);
  FakeUnit& guest = AddUnit(MapUnitView::kInfantry, 0, 30.0f, 30.0f);
  guest.men = 4;
  // A replayed collapse with argument 7 gives the battle a collapse effect carrying that argument.
  map->CollapseBuildingAt(30.0f, 30.0f, 7);
  EXPECT_TRUE(BuildingAt(*map, 0)->destroyed);
  ASSERT_EQ(battle->collapses.size(), 1u);
  EXPECT_EQ(battle->collapses[0].argument, 7);
  EXPECT_FALSE(battle->collapses[0].tall);
  // The replay leaves units alone: no state changes, and the crew of four stays four.
  EXPECT_EQ(guest.stateChanges, 0);
  EXPECT_EQ(guest.men, 4);
  EXPECT_TRUE(battle->packets.empty());
  // A second collapse packet on the wreck does nothing.
  map->CollapseBuildingAt(30.0f, 30.0f, 7);
  EXPECT_EQ(battle->collapses.size(), 1u);
}

// Bridges collapse into wreck types, and units on the deck are removed.
TEST_F(MapBuildingDamage, CollapsedBridgesBecomeWrecksAndClearTheirUnits) {
  map = WithCodes(rig, 4, 4, {{1, 1, 91}, {1, 3, 95}});
  Building& low = *map->FindBuildingAtTile(1, 1);
  FakeUnit& onDeck = AddUnit(MapUnitView::kVehicle, 1, 30.0f, 30.0f);
  FakeUnit& beside = AddUnit(MapUnitView::kInfantry, 1, 30.0f, 50.0f);
  // The low bridge's deck turns into wreck type 43, stamped in its cells.
  low.Collapse(true, false, 0);
  EXPECT_EQ(low.type, 43);
  EXPECT_TRUE(low.destroyed);
  EXPECT_EQ(CellType(*map, 15, 15), 43);
  EXPECT_FALSE(onDeck.alive);
  EXPECT_TRUE(onDeck.burntOut);
  // The unit on the deck is moved far off the map, to 19998, 19998.
  EXPECT_EQ(onDeck.x, 19998.0f);
  EXPECT_EQ(onDeck.y, 19998.0f);
  // The infantry at (30, 50) stands off the deck and survives.
  EXPECT_TRUE(beside.alive);
  Building& high = *map->FindBuildingAtTile(1, 3);
  // The high bridge's deck becomes type 44 instead.
  high.Collapse(false, false, 0);
  EXPECT_EQ(high.type, 44);
  EXPECT_EQ(CellType(*map, 15, 35), 44);
  // Ramps: 40 becomes 43.
  Building& ramp = *BuildingAt(*map, 1);
  ASSERT_EQ(ramp.type, 40);
  ramp.Collapse(false, false, 0);
  EXPECT_EQ(ramp.type, 43);
}

TEST_F(MapBuildingDamage, CollapseEliminatesUpperFloorsHurtsTheGroundFloorAndLowersWaypoints) {
  map = WithCodes(rig, 4, 4, {{1, 1, 83}});
  Building& b = *BuildingAt(*map, 0);
  // Level 6 puts this unit on an upper floor.
  FakeUnit& upstairs = AddUnit(MapUnitView::kInfantry, 0, 30.0f, 30.0f);
  upstairs.level = 6.0f;
  FakeUnit& downstairs = AddUnit(MapUnitView::kInfantry, 0, 25.0f, 25.0f);
  downstairs.men = 100;
  downstairs.identified = true;
  FakeUnit& gunCrew = AddUnit(MapUnitView::kInfantry, 1, 35.0f, 35.0f);
  gunCrew.men = 100;
  gunCrew.weaponType23 = true;
  FakeUnit& walker = AddUnit(MapUnitView::kInfantry, 1, 70.0f, 70.0f);
  walker.waypoints = {{30.0f, 30.0f, 11.0f, true}, {50.0f, 30.0f, 11.0f, true}, {32.0f, 32.0f, 11.0f, false}};
  b.Collapse(true, false, 0);
  // Upstairs men die and drop to level 0, while the ground floor loses some but not all of its
  // 100.
  EXPECT_FALSE(upstairs.alive);
  EXPECT_EQ(upstairs.level, 0.0f);
  EXPECT_TRUE(downstairs.alive);
  EXPECT_LT(downstairs.men, 80);
  EXPECT_GT(downstairs.men, 20);
  // The crew with weapon type 23 is burnt out and bails out once.
  EXPECT_TRUE(gunCrew.burntOut);
  EXPECT_EQ(gunCrew.bailOuts, 1);
  // A waypoint marked upper inside the rubble drops to the ground's elevation and loses the mark.
  EXPECT_FALSE(walker.waypoints[0].upper);
  EXPECT_FLOAT_EQ(walker.waypoints[0].z, map->ElevationAt(30.0f, 30.0f));
  // The waypoint at (50, 30) lies outside this building and keeps its upper mark.
  EXPECT_TRUE(walker.waypoints[1].upper);
  // A waypoint not marked upper keeps its z, even inside.
  EXPECT_EQ(walker.waypoints[2].z, 11.0f);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(CellType(*map, i, 12), Building::kRubble);
}

TEST_F(MapBuildingDamage, AreaFireIntoTheRubbleStopsUnlessAnIdentifiedEnemyWasInside) {
  // Runs once with an identified enemy inside the building and once with it 45 m away.
  for (bool enemyInside : {false, true}) {
    map = WithCodes(rig, 4, 4, {{1, 1, 83}});
    battle->units.clear();
    FakeUnit& firer = AddUnit(MapUnitView::kVehicle, 0, 70.0f, 70.0f);
    firer.areaFire = true;
    firer.targetX = 30.0f;
    firer.targetY = 30.0f;
    FakeUnit& enemy = AddUnit(MapUnitView::kVehicle, 1, enemyInside ? 30.0f : 75.0f, 75.0f);
    enemy.identified = true;
    // The enemy is built at y 75 and moved to y 30 only when it belongs inside.
    if (enemyInside) enemy.y = 30.0f;
    BuildingAt(*map, 0)->Collapse(true, false, 0);
    // Area fire at the rubble goes on only if the enemy was inside.
    EXPECT_EQ(firer.areaFire, enemyInside) << enemyInside;
  }
}

TEST_F(MapBuildingDamage, BadlyDamagedBuildingsMayDriveInfantryOut) {
  map = WithCodes(rig, 4, 4, {{1, 1, 83}});
  Building& b = *BuildingAt(*map, 0);
  FakeUnit& inside = AddUnit(MapUnitView::kInfantry, 0, 30.0f, 30.0f);
  int retreats = 0;
  // Twenty seeds: each resets damage to 600, under the 650 strength, and makes a tiny hit inside.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    b.damage = 600.0f;
    SeedRandom(seed);
    b.TakeHit(0.5f, 30.0f, 30.0f);
    // The unit's retreat count adds up over the loop, so its last value counts the seeds that
    // drove it out.
    retreats = inside.retreats;
  }
  // Some seeds drive the infantry out and some do not, so it is a chance and not a certainty.
  EXPECT_GT(retreats, 0);
  EXPECT_LT(retreats, 20);
  EXPECT_FALSE(b.destroyed);
}

TEST_F(MapBuildingDamage, ObjectsWorkOnTheMapThatOwnsThemNotTheBattles) {
  map = WithCodes(rig, 4, 4, {{1, 1, 60}});
  // The battle's map differs from the map that owns the building, so a wrong map shows as rubble
  // in the wrong grid.
  battle->map = rig.Default(4, 4);  // the battle's own map has no building
  Building& b = *BuildingAt(*map, 0);
  EXPECT_TRUE(b.Contains(30.0f, 30.0f, false));
  b.Collapse(false, false, 0);
  EXPECT_EQ(CellType(*map, 15, 15), Building::kRubble);
  EXPECT_EQ(CellType(*battle->map, 15, 15), 0);
}

TEST_F(MapBuildingDamage, ReplayedBuildingPacketsWithoutABuildingAreLoggedAndSkipped) {
  map = WithCodes(rig, 4, 4, {{1, 1, 60}});
  rig.Log();
  // Both calls hit open ground, with no building at (70, 70).
  map->CollapseBuildingAt(70.0f, 70.0f, 0);
  MapPacket state;
  state.kind = MapPacket::kBuildingState;
  state.x = 70.0f;
  state.y = 70.0f;
  map->ApplyBuildingStatePacket(state);
  // Each missed packet logs one entry and changes nothing.
  EXPECT_EQ(rig.Log().size(), 2u);
  state.x = 30.0f;
  state.y = 30.0f;
  // A state packet carries the damage in size and the destroyed state in flag.
  state.size = 42.0f;
  state.flag = 1;
  map->ApplyBuildingStatePacket(state);
  EXPECT_EQ(BuildingAt(*map, 0)->damage, 42.0f);
  EXPECT_TRUE(BuildingAt(*map, 0)->destroyed);
}

TEST(MapDistance, CountsInWholeSquaredMetres) {
  EXPECT_EQ(Distance(0.0f, 0.0f, 0.9f, 0.0f), 0.0f);
  EXPECT_EQ(Distance(10.0f, 10.0f, 13.0f, 14.0f), 5.0f);
  EXPECT_EQ(Distance(0.0f, 0.0f, 1.5f, 0.0f), std::sqrt(2.0f));
  EXPECT_EQ(Distance(0.0f, 0.0f, -40.0f, 0.0f), 40.0f);
}

TEST_F(MapBuildingDamage, ABuildingWhereABridgeRampEndsKeepsItsRecordAndItsCollapse) {
  // The bridge on tile (1, 1) runs along x; its high ramp reaches onto tile (2, 1), which has
  // a building of its own (and so the same tile numbers and centre as the ramp).
  map = WithCodes(rig, 4, 3, {{1, 1, 91}, {2, 1, 83}});
  // Deck, low ramp, high ramp, then the house on tile (2, 1).
  ASSERT_EQ(map->objects.buildings->Count(), 4);
  Building& ramp = *BuildingAt(*map, 2);
  Building& house = *BuildingAt(*map, 3);
  ASSERT_EQ(ramp.type, 40);
  ASSERT_EQ(ramp.tileX, 2);
  ASSERT_EQ(house.tileX, 2);
  // Both the point and the tile lookup find the house, not the ramp that shares its tile numbers
  // and centre.
  EXPECT_EQ(map->FindBuildingAt(house.CentreX(), house.CentreY()), &house);
  EXPECT_EQ(map->FindBuildingAtTile(2, 1), &house);
  house.damage = 80.0f;
  ramp.damage = 5.0f;
  auto back = rig.Read(rig.Write(*map));
  // Each record is matched to its own building on reading, so the ramp's 5 and the house's 80 do
  // not swap.
  EXPECT_EQ(BuildingAt(*back, 2)->damage, 5.0f);
  EXPECT_EQ(BuildingAt(*back, 3)->damage, 80.0f);
  // The replay of the house's collapse collapses the house, not the ramp.
  back->CollapseBuildingAt(house.CentreX(), house.CentreY(), 0);
  EXPECT_TRUE(BuildingAt(*back, 3)->destroyed);
  EXPECT_FALSE(BuildingAt(*back, 2)->destroyed);
  // The ramp is not collapsed and keeps its unbroken type 40.
  EXPECT_EQ(BuildingAt(*back, 2)->type, 40);
}
