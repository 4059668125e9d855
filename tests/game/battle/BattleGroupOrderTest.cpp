// Orders given to a selected group: the members' moves at the leader's offset (and where the
// offset leaves the map), a vehicle member's move code, and codes no group takes.
#include <gtest/gtest.h>

#include <memory>

#include "game/battle/BattleTestRig.h"
#include "game/battle/MovingTestUnits.h"
#include "game/map/Map.h"
#include "game/units/orders/Waypoint.h"

namespace {

struct GroupWorld {
  BattleTestRig rig;
  Battle* battle = nullptr;
  GroupWorld() {
    battle = &rig.Fresh();
    battle->setupPhase = 0;
  }
  Unit* Add(int32_t kind, float x, float y) {
    Unit* unit = kind == 0 ? static_cast<Unit*>(new Walker) : static_cast<Unit*>(new Driver);
    unit->Setup(x, y, 0.0f, 6, 2);
    unit->side = 1;
    battle->PlaceUnitAt(unit, x, y);
    unit->boxSelection = 2;
    return unit;
  }
  // The leader's movement pick, completed at the point, then handed to the group.
  void MoveGroup(int32_t code, float px, float py) {
    battle->multiSelection = 1;
    battle->BeginGroupOrder(code);
    battle->map->orders.pickX = px;
    battle->map->orders.pickY = py;
    battle->PlaceMoveWaypoint(true);
    battle->CompleteGroupOrder();
  }
};

}  // namespace

TEST(BattleGroupOrder, MembersMoveAtTheLeadersOffsetAndVehiclesMoveInsteadOfFast) {
  GroupWorld w;
  Unit* leader = w.Add(0, 100.0f, 100.0f);
  Unit* squad = w.Add(0, 120.0f, 100.0f);
  Unit* vehicle = w.Add(1, 100.0f, 130.0f);
  ASSERT_TRUE(vehicle->CanTakeOrder(kOrderMove));
  w.battle->selectedUnit = leader;
  w.MoveGroup(20, 200.0f, 150.0f);
  EXPECT_EQ(w.battle->groupOrder, 0);
  ASSERT_EQ(leader->waypointCount, 1);
  ASSERT_EQ(squad->waypointCount, 1);
  EXPECT_FLOAT_EQ(squad->WaypointAt(0).x, 220.0f);
  EXPECT_FLOAT_EQ(squad->WaypointAt(0).y, 150.0f);
  EXPECT_EQ(squad->WaypointAt(0).moveMode, 3);
  ASSERT_EQ(vehicle->waypointCount, 1);
  EXPECT_EQ(vehicle->WaypointAt(0).moveMode, 1);
  EXPECT_FLOAT_EQ(vehicle->WaypointAt(0).y, 180.0f);
}

// A mixed group's fast move may fall to a leader that cannot run: it moves at the plain pace,
// as the members that cannot run do.
TEST(BattleGroupOrder, ALeaderThatCannotRunMovesAtThePlainPace) {
  GroupWorld w;
  Unit* leader = w.Add(0, 100.0f, 100.0f);
  Unit* squad = w.Add(0, 120.0f, 100.0f);
  ASSERT_FALSE(leader->CanTakeOrder(kOrderRun));
  w.battle->selectedUnit = leader;
  w.MoveGroup(kOrderRun, 200.0f, 150.0f);
  ASSERT_EQ(leader->waypointCount, 1);
  EXPECT_EQ(leader->WaypointAt(0).moveMode, Unit::MoveModeOfOrder(kOrderFastMove));
  ASSERT_EQ(squad->waypointCount, 1);
  EXPECT_EQ(squad->WaypointAt(0).moveMode, Unit::MoveModeOfOrder(kOrderFastMove));
}

TEST(BattleGroupOrder, AnOffsetOffTheMapIsSkippedUnlessTheLeaderLeavesTheMapToo) {
  GroupWorld w;
  Unit* leader = w.Add(0, 100.0f, 100.0f);
  Unit* squad = w.Add(0, 40.0f, 100.0f);
  w.battle->selectedUnit = leader;
  w.MoveGroup(22, 70.0f, 100.0f);  // the member's point is x = 10
  EXPECT_EQ(squad->waypointCount, 1);
  squad->CancelMoveOrders();
  leader->CancelMoveOrders();
  w.MoveGroup(22, 50.0f, 100.0f);  // x = -10: off the map, the leader's point is not
  EXPECT_EQ(leader->waypointCount, 1);
  EXPECT_EQ(squad->waypointCount, 0);
}

TEST(BattleGroupOrder, UnknownCodesAndAMissingLeaderAreIgnored) {
  GroupWorld w;
  Unit* leader = w.Add(0, 100.0f, 100.0f);
  w.battle->BeginGroupOrder(kOrderMove);  // nothing selected
  EXPECT_EQ(w.battle->groupOrder, 0);
  w.battle->selectedUnit = leader;
  w.battle->BeginGroupOrder(kOrderNextTarget);
  w.battle->BeginGroupOrder(99);
  EXPECT_EQ(w.battle->groupOrder, 0);
  EXPECT_EQ(w.battle->App().GetInputMode(), InputModes::kNoPick);
}

// A group told to withdraw withdraws together: each member that can is marked withdrawing and
// moves at its own withdrawal pace toward its own edge, as the leader does.
TEST(BattleGroupOrder, AGroupWithdrawalMarksEveryMemberWithdrawing) {
  int32_t withdrew = 0;
  const float away[4][2] = {{0.0f, 150.0f}, {150.0f, 0.0f}, {0.0f, -150.0f}, {-150.0f, 0.0f}};
  for (const auto& step : away) {
    GroupWorld w;
    Unit* leader = w.Add(0, 300.0f, 300.0f);
    Unit* squad = w.Add(0, 320.0f, 300.0f);
    squad->AddWaypoint(320.0f, 340.0f, kOrderMove, true);
    w.battle->selectedUnit = leader;
    w.MoveGroup(kOrderWithdraw, 300.0f + step[0], 300.0f + step[1]);
    if (leader->waypointCount == 0) {
      // Not toward the group's own edge: the leader's point is refused, so the members keep
      // their own orders and nobody is left marked withdrawing.
      EXPECT_EQ(leader->withdraw, 0);
      ASSERT_EQ(squad->waypointCount, 1);
      EXPECT_FLOAT_EQ(squad->WaypointAt(0).y, 340.0f);
      EXPECT_EQ(squad->withdraw, 0);
      continue;
    }
    ++withdrew;
    EXPECT_EQ(leader->withdraw, 1);
    ASSERT_EQ(squad->waypointCount, 1);
    EXPECT_EQ(squad->withdraw, 1);
    EXPECT_EQ(squad->WaypointAt(0).moveMode, Unit::MoveModeOfOrder(squad->GetFastestMoveCode()));
    // Any other move order clears the mark.
    w.battle->selectedUnit = leader;
    w.MoveGroup(kOrderMove, 300.0f + step[0], 300.0f + step[1]);
    EXPECT_EQ(squad->withdraw, 0);
  }
  EXPECT_EQ(withdrew, 1);
}
