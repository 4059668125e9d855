// The small queries the computer player plans with.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/GDynamicArray.h"
#include "game/battle/BattleTestRig.h"
#include "game/map/Distance.h"
#include "game/map/FineTerrain.h"
#include "game/map/Map.h"
#include "game/map/PlanningMath.h"

// The checks pin both ends of the bridge range: types 36 and 44 count, while 35 and 45 do not.
TEST(AIQueries, TerrainDistancePowerAndGridCells) {
  EXPECT_FALSE(IsBridgeTerrain(35));
  EXPECT_TRUE(IsBridgeTerrain(36));
  EXPECT_TRUE(IsBridgeTerrain(44));
  EXPECT_FALSE(IsBridgeTerrain(45));

  // An offset of 0.9 must come out as exactly 0, while the 3-4-5 triangle must come out as exactly
  // 5.
  EXPECT_EQ(Distance(0.0f, 0.0f, 0.9f, 0.0f), 0.0f);
  EXPECT_EQ(Distance(0.0f, 0.0f, 3.0f, 4.0f), 5.0f);
  // A parked unit 99,999 m off and more: the squared distance saturates instead of wrapping.
  const float far = Distance(0.0f, 0.0f, 105000.0f, 0.0f);
  EXPECT_TRUE(std::isfinite(far));
  // 46000 lies under the square root of 2^31 − 1, which is about 46341. The check therefore holds
  // both for the true 105000 and for a result capped near that root.
  EXPECT_GT(far, 46000.0f);

  EXPECT_EQ(FloatPow(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(FloatPow(0.5f, 0.5f), static_cast<float>(std::pow(0.5, 0.5)));

  GDynamicArray grid;
  grid.Init(2, 4, 3);  // 4 rows of 3 columns, 2-byte cells
  // The first index runs over the 3 columns and the second over the 4 rows. So (2, 3) is the last
  // cell, and 3, 4 or −1 fall outside.
  EXPECT_NE(GetGridCellSafe(grid, 2, 3), nullptr);
  EXPECT_EQ(GetGridCellSafe(grid, 3, 0), nullptr);
  EXPECT_EQ(GetGridCellSafe(grid, 0, 4), nullptr);
  EXPECT_EQ(GetGridCellSafe(grid, -1, 0), nullptr);
}

TEST(AIQueries, MapBoundsAndMoveOrders) {
  BattleTestRig rig;
  Battle& battle = rig.Fresh();
  const float width = battle.map->size.worldWidth;
  EXPECT_TRUE(battle.map->IsOnMap(0.0f, 0.0f));
  // A point at the full world width already counts as off the map.
  EXPECT_FALSE(battle.map->IsOnMap(width, 0.0f));

  Unit* unit = BattleTestRig::MakeUnit(0, 0, 10.0f, 10.0f);
  EXPECT_FALSE(unit->HasMoveOrder());
  unit->waypointCount = 1;
  unit->WaypointAt(0) = Waypoint{20.0f, 20.0f, 0.0f, 9, 0, 0, 1};
  // One waypoint alone is not a move order. It becomes one only once its moveMode is 3.
  EXPECT_FALSE(unit->HasMoveOrder());
  unit->WaypointAt(0).moveMode = 3;
  EXPECT_TRUE(unit->HasMoveOrder());
  delete unit;
}
