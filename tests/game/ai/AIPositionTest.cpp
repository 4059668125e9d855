// The computer player's search for a better place near a unit, and its move orders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/ai/AICellSearch.h"
#include "game/ai/AIGoalGroup.h"
#include "game/ai/AIOperational.h"
#include "game/ai/AIPlanContext.h"
#include "game/battle/BattleTestRig.h"
#include "game/map/Distance.h"
#include "game/map/FineTerrain.h"
#include "game/map/Map.h"
#include "game/map/PlanningMath.h"

namespace {

// Seen from everywhere to a degree set per side of a line (x below split or not).
class PlacedInfantry : public TestInfantry {
 public:
  float GetTerrainMobility() const override { return 1.0f; }
  // The point arguments are ignored and only the unit's own x at the time of the call is compared
  // with split, so the answer follows wherever the unit has been put when asked. For example, with
  // split 100, a unit standing at x 90 reads west and one at x 110 reads east.
  float VisibilityFromPoint(float, float, float, bool) override { return x < split ? west : east; }
  bool IsMainWeaponUsable() const override { return true; }
  // Both sides default to 0.3 and split to 0, so every point on the map reads east at 0.3 and the
  // ground scores alike everywhere until a test changes these.
  float west = 0.3f;
  float east = 0.3f;
  float split = 0.0f;
};

class PlacedVehicle : public TestVehicle {
 public:
  float GetTerrainMobility() const override { return 1.0f; }
  bool IsMainWeaponUsable() const override { return gunUsable; }
  // Lets a test take away the main weapon after the vehicle is placed.
  bool gunUsable = true;
};

// Global storage with a free function so Record can be handed to SetRandomBoundObserver; each
// observed draw pushes its bound, and the tests compare only the count.
std::vector<int32_t> gDraws;
void Record(int32_t n) { gDraws.push_back(n); }

struct Rig {
  Rig() {
    // Side index 0 attacks, and the context plans for it; width and height let tests place units
    // relative to the map's centre and edges.
    Battle& battle = rig.Fresh();
    battle.attacker = 0;
    context.battle = &battle;
    context.side = 0;
    width = battle.map->size.worldWidth;
    height = battle.map->size.worldHeight;
  }
  // Detaches the observer so that draws made after this rig is gone never push into gDraws.
  ~Rig() { SetRandomBoundObserver(nullptr); }
  Battle& B() { return rig.B(); }
  template <class T>
  T* Add(int32_t sideIndex, float x, float y) {
    auto* unit = new T();
    // Setup's fourth argument is 6 for side index 0 and 0 otherwise, and the stored side byte is
    // the inverse of the index: index 0 gives side 1, index 1 gives side 0.
    unit->Setup(x, y, 0.0f, sideIndex == 0 ? 6 : 0, 2);
    unit->side = static_cast<uint8_t>(1 - sideIndex);
    B().PlaceUnitAt(unit, x, y);
    return unit;
  }
  void Paint(float x0, float y0, float x1, float y1, int32_t type) {
    // Fine cells are 2 m, so world coordinates are halved and the range is half-open. For example,
    // Paint(20, 0, 22, 40, 0) covers only column 10, rows 0 to 19.
    for (int32_t cx = static_cast<int32_t>(x0 * 0.5f); cx < static_cast<int32_t>(x1 * 0.5f); ++cx) {
      for (int32_t cy = static_cast<int32_t>(y0 * 0.5f); cy < static_cast<int32_t>(y1 * 0.5f); ++cy) {
        // The type goes into the bits from 10 upward, and the low bits are set to 100 in every
        // painted cell.
        B().map->terrain.fineGrid.At(cx, cy) = static_cast<uint16_t>(type << 10 | 100);
      }
    }
  }
  void CountDraws() {
    // Call this just before the code under test so that only its draws are counted.
    gDraws.clear();
    SetRandomBoundObserver(Record);
  }
  BattleTestRig rig;
  AIPlanContext context;
  float width = 0.0f;
  float height = 0.0f;
};

// Counts the searches a unit's slot 120 hands on.
class CountingSearch : public UnitCellSearch {
 public:
  bool Defending() const override { return false; }
  // Records each request and reports success without moving the unit, so a test can check which
  // units were asked and with which flags.
  bool FindBestNearbyCell(Unit& unit, bool extend, bool noBaseline) override {
    calls.push_back({&unit, extend, noBaseline});
    return true;
  }
  struct Call {
    Unit* unit;
    bool extend;
    bool noBaseline;
  };
  std::vector<Call> calls;
};

// An empty enemy list, so no enemy is considered by the scores in these tests.
const std::vector<Unit*> kNoEnemies;

// An armoured target whose six hit locations are all thick plate.
class PlatedVehicle : public TestVehicle {
 public:
  void AssessHit(int32_t, Unit*, bool threatMode, float, bool, float* armour, float* weight, float* ratio,
                 int32_t& count, float) override {
    // Nine entries in threat mode and six otherwise, so callers must pass arrays of at least nine;
    // each weight is 1/count, so the weights always sum to 1.
    count = threatMode ? 9 : 6;
    for (int32_t k = 0; k < count; ++k) {
      armour[k] = 200.0f;
      weight[k] = 1.0f / static_cast<float>(count);
      ratio[k] = 1.0f;
    }
  }
};

}  // namespace

TEST(AIPosition, RingFactorsByDistance) {
  // Rings 0 to 2 are whole, then the factor falls by 0.06, 0.06 and 0.08, then by 0.12 a ring down
  // to 0.20 at ring 10. The comparison is exact, so the values must match as floats.
  const float expected[] = {1.0f, 1.0f, 1.0f, 0.94f, 0.88f, 0.80f, 0.68f, 0.56f, 0.44f, 0.32f, 0.20f};
  for (int32_t ring = 0; ring <= 10; ++ring) EXPECT_EQ(AIOperational::RingFactor(ring), expected[ring]);
}

TEST(AIPositionDeathTest, RingOutsideTheTableStops) {
  // Any ring outside 0 to 10 must abort, whatever the message.
  EXPECT_DEATH(AIOperational::RingFactor(-1), "");
  EXPECT_DEATH(AIOperational::RingFactor(11), "");
}

TEST(AIPosition, ScoreOfASquadByExposureAndItsCommander) {
  Rig rig;
  // The leader is placed at x 300, which must lie on the map.
  ASSERT_GE(rig.width, 400.0f);
  auto* squad = rig.Add<PlacedInfantry>(0, 200.0f, 200.0f);
  squad->squad = true;
  auto* leader = rig.Add<TestInfantry>(0, 300.0f, 200.0f);
  squad->leader = leader;
  float px = 0.0f;
  float py = 0.0f;
  const auto present = [&]() {
    // kPresentCell for both coordinates scores the spot where the squad stands, and px and py
    // receive that spot.
    return AIOperational::ScorePosition(rig.context, *squad, AIOperational::kPresentCell, AIOperational::kPresentCell,
                                        kNoEnemies, &px, &py, nullptr);
  };
  // The baseline at visibility 0.3 with the leader 100 m away.
  EXPECT_NEAR(present(), 1.17124f, 1e-5f);
  EXPECT_EQ(px, 200.0f);
  EXPECT_EQ(py, 200.0f);
  // Exposed: the score falls to four tenths.
  squad->west = squad->east = 0.9f;
  EXPECT_NEAR(present(), 0.066928f, 1e-6f);
  // Nearly hidden counts as 0.05.
  squad->west = squad->east = 0.03f;
  EXPECT_NEAR(present(), 0.95f * 2.0f * 0.83660f, 1e-4f);
  // Within 50 m of the commander the cohesion is whole.
  squad->west = squad->east = 0.3f;
  leader->x = 240.0f;
  EXPECT_NEAR(present(), 1.4f, 1e-6f);
  // Seen more than wholly: unusable, and the squad is back where it stood.
  squad->west = squad->east = 1.5f;
  // -1 is the unusable result, the same one an off-map cell gets.
  EXPECT_EQ(present(), -1.0f);
  EXPECT_EQ(squad->x, 200.0f);
  EXPECT_EQ(squad->y, 200.0f);
}

TEST(AIPosition, CellScoresDrawSixTimesAndNothingOffTheMap) {
  Rig rig;
  auto* squad = rig.Add<PlacedInfantry>(0, 30.0f, 30.0f);
  rig.CountDraws();
  // Cell -1 is off the map: the function returns -1 before making any draw.
  EXPECT_EQ(AIOperational::ScorePosition(rig.context, *squad, -1, 0, kNoEnemies, nullptr, nullptr, nullptr), -1.0f);
  EXPECT_TRUE(gDraws.empty());
  float px = 0.0f;
  float py = 0.0f;
  // For cell (2, 3) the chosen point is expected within 9 m of (50, 70), picked by six draws.
  const float s = AIOperational::ScorePosition(rig.context, *squad, 2, 3, kNoEnemies, &px, &py, nullptr);
  EXPECT_NEAR(s, 1.4f, 1e-6f);
  EXPECT_EQ(gDraws.size(), 6u);
  // The chosen point is one of the jittered points of the cell.
  EXPECT_GE(px, 50.0f - 9.0f);
  EXPECT_LE(px, 50.0f + 9.0f);
  EXPECT_GE(py, 70.0f - 9.0f);
  EXPECT_LE(py, 70.0f + 9.0f);
  // Scoring leaves the unit where it stood.
  EXPECT_EQ(squad->x, 30.0f);
}

TEST(AIPosition, SearchKeepsAGoodPlaceAndTakesABetterOne) {
  Rig rig;
  const float cx = rig.width * 0.5f + 10.0f;
  const float cy = rig.height * 0.5f + 10.0f;
  auto* squad = rig.Add<PlacedInfantry>(0, cx, cy);
  // Everywhere alike: no neighbour beats 1.4 times the present place.
  rig.CountDraws();
  EXPECT_FALSE(AIOperational::FindBestNearbyCell(rig.context, *squad, false, false));
  EXPECT_EQ(squad->waypointCount, 0);
  // 24 cells, the 5 × 5 block less the unit's own cell, at seven draws each.
  EXPECT_EQ(gDraws.size(), 24u * 7u);
  // With extend the rings 3 and 4 are tried too, in vain.
  rig.CountDraws();
  EXPECT_FALSE(AIOperational::FindBestNearbyCell(rig.context, *squad, true, false));
  // Rings 3 and 4 add 56 cells, the 9 × 9 block less the 5 × 5 one.
  EXPECT_EQ(gDraws.size(), (24u + 56u) * 7u);
  // Exposed where it stands, hidden to the west: a neighbour wins and the rings are skipped.
  squad->split = cx - 10.0f;
  squad->west = 0.3f;
  squad->east = 0.9f;
  rig.CountDraws();
  EXPECT_TRUE(AIOperational::FindBestNearbyCell(rig.context, *squad, true, false));
  // A winner in the near rings ends the search before rings 3 and 4.
  EXPECT_EQ(gDraws.size(), 24u * 7u);
}

TEST(AIPosition, VehicleWidensOnlyWhenNothingAwayFromItsCellIsBetter) {
  Rig rig;
  const float cx = rig.width * 0.5f + 10.0f;
  const float cy = rig.height * 0.5f + 10.0f;
  // The test needs room for 9 rings of 20 m on each side of the centre: 2 × 20 × 9 = 360 m.
  ASSERT_GE(rig.width, 2.0f * 20.0f * 9.0f);
  auto* tank = rig.Add<PlacedVehicle>(0, cx, cy);
  rig.CountDraws();
  EXPECT_FALSE(AIOperational::FindBestNearbyCell(rig.context, *tank, true, false));
  // 288 = 17 × 17 − 1, so the vehicle tries every ring up to 8 when nothing beats its own cell.
  EXPECT_EQ(gDraws.size(), 288u * 7u);
  // Without the baseline a positive neighbour is found at once; rings 3 and 4 still run.
  rig.CountDraws();
  EXPECT_TRUE(AIOperational::FindBestNearbyCell(rig.context, *tank, true, true));
  // With no baseline only rings 1 to 4 are tried, 80 cells at seven draws each.
  EXPECT_EQ(gDraws.size(), (24u + 56u) * 7u + 0u);
}

TEST(AIPosition, CarrierSendsItsRidersAndWaits) {
  Rig rig;
  auto* carrier = rig.Add<TestVehicle>(0, 100.0f, 100.0f);
  auto* rider = rig.Add<TestInfantry>(0, 100.0f, 100.0f);
  CountingSearch search;
  UnitCellSearch::Install(&search);
  // With no rider only the carrier's own request is made, and it sets no delay.
  EXPECT_TRUE(carrier->FindBestNearbyCell(false, false));
  EXPECT_EQ(carrier->pendingDelaySteps, 0);
  carrier->passengers[1] = rider;
  // This call records two requests, the carrier's and then the rider's, and the carrier waits one
  // step.
  EXPECT_TRUE(carrier->FindBestNearbyCell(false, false));
  ASSERT_EQ(search.calls.size(), 3u);
  EXPECT_EQ(search.calls[2].unit, rider);
  EXPECT_TRUE(search.calls[2].extend);
  EXPECT_TRUE(search.calls[2].noBaseline);
  EXPECT_EQ(carrier->pendingDelaySteps, 1);
  UnitCellSearch::Install(nullptr);
  // With no search installed nothing is ordered.
  EXPECT_FALSE(rider->FindBestNearbyCell(true, true));
  {
    // An AICellSearch installs itself while it lives and uninstalls itself at the end of its
    // scope.
    AICellSearch planning(rig.context);
    EXPECT_EQ(UnitCellSearch::Installed(), &planning);
  }
  EXPECT_EQ(UnitCellSearch::Installed(), nullptr);
}

TEST(AIPosition, EnemyInfantryNearByKindAndSide) {
  Rig rig;
  // The squad is on side index 1, 110 m from the query point; only units identified at level 2 are
  // expected to count.
  auto* squad = rig.Add<TestInfantry>(1, 210.0f, 100.0f);
  squad->squad = true;
  squad->identificationLevel = 2;
  EXPECT_TRUE(AIOperational::EnemyInfantryNear(rig.context, 100.0f, 100.0f, 0));
  // Asked with index 1, the squad's own side index, the function finds nothing.
  EXPECT_FALSE(AIOperational::EnemyInfantryNear(rig.context, 100.0f, 100.0f, 1));
  squad->squad = false;  // a team with a plain weapon reaches 60 m
  EXPECT_FALSE(AIOperational::EnemyInfantryNear(rig.context, 100.0f, 100.0f, 0));
  // From x 160 the team is 50 m away, inside its 60 m.
  EXPECT_TRUE(AIOperational::EnemyInfantryNear(rig.context, 160.0f, 100.0f, 0));
  squad->identificationLevel = 1;
  EXPECT_FALSE(AIOperational::EnemyInfantryNear(rig.context, 160.0f, 100.0f, 0));
}

TEST(AIMoves, LegSamplesOneEachTwentyMetresAndAShortLegAtItsStart) {
  Rig rig;
  const Map& map = *rig.B().map;
  // Type 1 ground with one open strip of type 0 in column 10; the expectations show type 0 blocks
  // a leg and type 1 does not.
  rig.Paint(0.0f, 0.0f, 100.0f, 40.0f, 1);
  rig.Paint(20.0f, 0.0f, 22.0f, 40.0f, 0);  // one open strip
  EXPECT_FALSE(AIOperational::LegIsClear(map, 10.0f, 10.0f, 31.0f, 10.0f));  // 21 m: 3 points
  EXPECT_TRUE(AIOperational::LegIsClear(map, 10.0f, 10.0f, 30.0f, 10.0f));   // 20 m: 2 points
  EXPECT_TRUE(AIOperational::LegIsClear(map, 19.5f, 10.0f, 20.4f, 10.0f));   // start only
  // 21.5 / 2 = 10.75 falls in column 10, the open strip, so the start point alone blocks the leg.
  EXPECT_FALSE(AIOperational::LegIsClear(map, 21.5f, 10.0f, 22.4f, 10.0f));
  // A leg of zero length is clear.
  EXPECT_TRUE(AIOperational::LegIsClear(map, 5.0f, 5.0f, 5.0f, 5.0f));
}

TEST(AIMoves, NoRouteEmptiesTheListAndNothingElse) {
  Rig rig;
  auto* squad = rig.Add<TestInfantry>(0, 100.0f, 100.0f);
  squad->mobility = 0.0f;  // no ground it can cross
  squad->waypointCount = 2;
  squad->commandDelay = 7.0f;
  bool early = true;
  // With no route the waypoints are dropped, the delay and position are kept, and early is set to
  // false.
  AIOperational::OrderMoveTo(rig.context, *squad, -500.0f, -500.0f, false, true, &early);
  EXPECT_EQ(squad->waypointCount, 0);
  EXPECT_EQ(squad->commandDelay, 7.0f);
  EXPECT_EQ(squad->x, 100.0f);
  EXPECT_FALSE(early);
}

TEST(AIMoves, RunningSquadMovesOnClearLegsAndRunsOnTheRest) {
  Rig rig;
  // The cost grid is rebuilt after the terrain changes and before routing.
  rig.B().map->BuildCostGrid(1, -1);
  auto* squad = rig.Add<PlacedInfantry>(0, 100.0f, 100.0f);
  squad->squad = true;
  AIOperational::OrderMoveTo(rig.context, *squad, 100.0f, 200.0f, false, false, nullptr);
  ASSERT_GT(squad->waypointCount, 0);
  // On unpainted ground every leg gets move mode 5; after painting type 1 they get mode 3.
  for (int32_t k = 0; k < squad->waypointCount; ++k) EXPECT_EQ(squad->WaypointAt(k).moveMode, 5);
  // The order clears the delay-exempt byte.
  squad->withdraw = 1;
  AIOperational::OrderMoveTo(rig.context, *squad, 100.0f, 200.0f, false, false, nullptr);
  EXPECT_EQ(squad->withdraw, 0);
  rig.Paint(0.0f, 0.0f, 300.0f, 300.0f, 1);
  rig.B().map->BuildCostGrid(1, -1);
  // Moving along its facing, the squad gets no delay.
  squad->speed = 0.5f;
  squad->facing = 90.0f;
  AIOperational::OrderMoveTo(rig.context, *squad, 100.0f, 200.0f, false, false, nullptr);
  ASSERT_GT(squad->waypointCount, 0);
  for (int32_t k = 0; k < squad->waypointCount; ++k) EXPECT_EQ(squad->WaypointAt(k).moveMode, 3);
  EXPECT_EQ(squad->commandDelay, 0.0f);
}

TEST(AIMoves, StayingNearTheGoalByDistance) {
  Rig rig;
  auto* squad = rig.Add<PlacedInfantry>(0, 100.0f, 100.0f);
  AIGoalGroup goal;
  goal.centreX = 100.0f;
  goal.centreY = 120.0f;
  rig.CountDraws();
  // A goal 20 m away: the unit stays after a single draw.
  EXPECT_FALSE(AIOperational::AdvanceOnGoal(rig.context, *squad, &goal, nullptr));
  EXPECT_EQ(gDraws.size(), 1u);
  // At 55 m it stays when the draw falls below a quarter.
  goal.centreY = 155.0f;
  for (uint32_t seed = 1; seed < 6; ++seed) {
    // Reseeding replays the same first draw, so the test can predict whether AdvanceOnGoal stays.
    SeedRandom(seed);
    const bool stays = RandomFloat() < 0.25f;
    SeedRandom(seed);
    squad->waypointCount = 0;
    EXPECT_EQ(AIOperational::AdvanceOnGoal(rig.context, *squad, &goal, nullptr), !stays) << seed;
  }
}

TEST(AIMoves, ExitRunEndsOneMetrePastTheEdge) {
  Rig rig;
  Battle& battle = rig.B();
  // Side 0 exits by edge 2 and scores for exits; the test expects that run to end at x width + 1,
  // so the final waypoint lies beyond the map's right-hand side.
  battle.exitEdge[0] = 2;
  battle.exitScoring[0] = 1;
  auto* squad = rig.Add<PlacedInfantry>(0, rig.width - 40.0f, 100.0f);
  squad->countsForPoints = 1;
  AIGoalGroup goal;
  goal.centreX = rig.width - 30.0f;
  goal.centreY = 120.0f;
  EXPECT_TRUE(AIOperational::AdvanceOnGoal(rig.context, *squad, &goal, nullptr));
  ASSERT_GE(squad->waypointCount, 1);
  const Waypoint& last = squad->WaypointAt(squad->waypointCount - 1);
  EXPECT_EQ(last.x, rig.width + 1.0f);
  EXPECT_EQ(last.moveMode, 3);
  EXPECT_EQ(last.pointKind, 3);
  if (squad->waypointCount >= 2) {
    EXPECT_EQ(squad->WaypointAt(squad->waypointCount - 2).pointKind, 2);
  }
}

TEST(AIMoves, SpreadMovesTheFirst200MetresOnTheirOwnGround) {
  Rig rig;
  auto* squad = rig.Add<PlacedInfantry>(0, 100.0f, 100.0f);
  squad->squad = true;
  rig.Paint(0.0f, 0.0f, 300.0f, 600.0f, 1);
  // Two walls of water with gaps at opposite ends bend the route.
  rig.Paint(0.0f, 150.0f, 200.0f, 156.0f, 25);
  rig.Paint(100.0f, 250.0f, 300.0f, 256.0f, 25);
  AIOperational::OrderMoveTo(rig.context, *squad, 110.0f, 500.0f, false, false, nullptr);
  ASSERT_GE(squad->waypointCount, 2);
  // A copy of the route without spreading, for comparison with the spread one.
  std::vector<Waypoint> plain(squad->waypoints.begin(), squad->waypoints.begin() + squad->waypointCount);
  AIOperational::OrderMoveTo(rig.context, *squad, 110.0f, 500.0f, false, true, nullptr);
  ASSERT_EQ(squad->waypointCount, static_cast<int32_t>(plain.size()));
  const Map& map = *rig.B().map;
  float sum = 0.0f;
  float px = 100.0f;
  float py = 100.0f;
  bool moved = false;
  for (size_t k = 0; k < plain.size(); ++k) {
    const Waypoint& spread = squad->WaypointAt(static_cast<int32_t>(k));
    sum += Distance(px, py, plain[k].x, plain[k].y);
    px = plain[k].x;
    py = plain[k].y;
    // Waypoints past 200 m of cumulative route, and the last one, must stay exactly where they
    // were.
    if (k + 1 == plain.size() || sum > 200.0f) {
      EXPECT_EQ(spread.x, plain[k].x) << k;
      EXPECT_EQ(spread.y, plain[k].y) << k;
      continue;
    }
    moved = moved || spread.x != plain[k].x || spread.y != plain[k].y;
    // Each earlier waypoint may move at most 20 m on each axis, and only onto the same terrain
    // type.
    EXPECT_LE(std::fabs(spread.x - plain[k].x), 20.0f);
    EXPECT_LE(std::fabs(spread.y - plain[k].y), 20.0f);
    EXPECT_EQ(map.TerrainTypeAt(spread.x, spread.y), map.TerrainTypeAt(plain[k].x, plain[k].y));
  }
  EXPECT_TRUE(moved);
}

TEST(AIMoves, FromEightyMetresTheUnitNeverStaysForNearness) {
  Rig rig;
  auto* squad = rig.Add<PlacedInfantry>(0, 100.0f, 100.0f);
  AIGoalGroup goal;
  goal.centreX = 100.0f;
  // 85 m to the goal: the unit advances for every seed.
  goal.centreY = 185.0f;
  for (uint32_t seed = 1; seed < 8; ++seed) {
    SeedRandom(seed);
    squad->waypointCount = 0;
    EXPECT_TRUE(AIOperational::AdvanceOnGoal(rig.context, *squad, &goal, nullptr)) << seed;
  }
}

TEST(AIMoves, VehicleNeverStopsOnAPavedGoal) {
  Rig rig;
  auto* tank = rig.Add<PlacedVehicle>(0, 200.0f, 100.0f);
  // The painted type 36 strip covers x 150 to 250, so the final waypoint is expected off bridge
  // terrain and within 60 m of the goal on x.
  rig.Paint(150.0f, 290.0f, 250.0f, 330.0f, 36);  // a road across the goal
  AIGoalGroup goal;
  goal.centreX = 200.0f;
  goal.centreY = 310.0f;
  const Map& map = *rig.B().map;
  for (uint32_t seed = 1; seed < 6; ++seed) {
    SeedRandom(seed);
    tank->waypointCount = 0;
    EXPECT_TRUE(AIOperational::AdvanceOnGoal(rig.context, *tank, &goal, nullptr));
    // An empty route has no last waypoint to check.
    if (tank->waypointCount == 0) continue;
    const Waypoint& last = tank->WaypointAt(tank->waypointCount - 1);
    EXPECT_FALSE(IsBridgeTerrain(map.TerrainTypeAt(last.x, last.y))) << seed;
    EXPECT_LE(std::fabs(last.x - 200.0f), 60.0f);
  }
}

TEST(AIMoves, TacticalArmourPutsItsTargetBackAndFacesIt) {
  Rig rig;
  auto* tank = rig.Add<PlacedVehicle>(0, 100.0f, 100.0f);
  tank->armored = true;
  tank->type23 = true;
  tank->turret = true;
  auto* gun = rig.Add<PlatedVehicle>(1, 300.0f, 300.0f);
  gun->armored = true;
  gun->type23 = true;
  gun->facing = 33.0f;
  tank->target = gun;
  AIOperational::OrderMoveTo(rig.context, *tank, 100.0f, 200.0f, true, false, nullptr);
  // Planning must not leave the target turned or the tank moved.
  EXPECT_EQ(gun->facing, 33.0f);
  EXPECT_EQ(tank->x, 100.0f);
  EXPECT_EQ(tank->y, 100.0f);
  ASSERT_GE(tank->waypointCount, 2);
  // The route in hunting mode, then a pause facing the target.
  EXPECT_EQ(tank->WaypointAt(0).moveMode, 2);
  const Waypoint& last = tank->WaypointAt(tank->waypointCount - 1);
  EXPECT_EQ(last.x, 300.0f);
  EXPECT_EQ(last.y, 300.0f);
  // With its gun wrecked it cannot hunt (a hunting route is emptied at once): it drives.
  tank->gunUsable = false;
  // With the gun unusable, tactical and plain orders both start in mode 3.
  for (const bool tactical : {true, false}) {
    tank->waypointCount = 0;
    AIOperational::OrderMoveTo(rig.context, *tank, 100.0f, 200.0f, tactical, false, nullptr);
    ASSERT_GE(tank->waypointCount, 1);
    EXPECT_EQ(tank->WaypointAt(0).moveMode, 3) << tactical;
  }
}
