// The order dispatch: orders given to a selected waypoint, the pause and hide orders, how a
// movement order treats a withdrawing unit and a trailing rotation, the edges a withdrawal may
// head for, the end of a target pick, the set-up placement chain, the flag pick and the tile
// height level.
#include <gtest/gtest.h>

#include <memory>

#include "game/map/NullBattlefieldScreen.h"
#include "game/battle/BattleTestRig.h"
#include "game/battle/MovingTestUnits.h"
#include "game/map/Map.h"
#include "game/units/orders/Waypoint.h"

namespace {

// Gives the battle a battlefield screen whose Beep only counts, so tests can assert how many times
// an order ended in a beep.
class BeepHost : public HeadlessHost {
 public:
  BattlefieldScreen& Battlefield() override { return screen_; }
  int32_t beeps = 0;

 private:
  // The screen is built with *this and only stores the reference; being a member, it cannot
  // outlive the host it counts into.
  struct Screen : NullBattlefieldScreen {
    explicit Screen(BeepHost& host) : host(host) {}
    void Beep() override { ++host.beeps; }
    BeepHost& host;
  } screen_{*this};
};

// One battle per test: the rig owns the host after SetHost, and the raw host pointer is kept only
// to read beeps and inputMode.
struct OrdersWorld {
  BattleTestRig rig;
  BeepHost* host = nullptr;
  Battle* battle = nullptr;
  OrdersWorld() {
    auto owned = std::make_unique<BeepHost>();
    // The pointer is taken before the move, because owned is empty once SetHost has taken it.
    host = owned.get();
    rig.headless.SetHost(std::move(owned));
    battle = &rig.Fresh();
    // Starts out of the set-up phase; the placement test switches it back to 1 itself.
    battle->setupPhase = 0;
  }
  // Places a side-0 unit at (x, 100) and makes it the selection, so every later IssueOrder acts on
  // it.
  Unit* AddSelected(int32_t kind, float x) {
    Unit* unit = BattleTestRig::MakeUnit(kind, 0, x, 100.0f);
    battle->PlaceUnitAt(unit, x, 100.0f);
    battle->selectedUnit = unit;
    return unit;
  }
  // Needs count of at least 1, since the last point is written at count - 1. With count 3 and
  // lastMode kRotateTo, the modes are 1, 1, kRotateTo and every pointKind is 0.
  static void GiveWaypoints(Unit& unit, int32_t count, int32_t lastMode) {
    unit.waypointCount = count;
    for (int32_t i = 0; i < count; ++i) {
      unit.WaypointAt(i).moveMode = 1;
      unit.WaypointAt(i).pointKind = 0;
    }
    unit.WaypointAt(count - 1).moveMode = lastMode;
  }
};

}  // namespace

TEST(BattleIssueOrder, AnOrderToTheSelectedWaypointRetypesItOrOnlyBeeps) {
  OrdersWorld w;
  // A foot unit's point never takes a vehicle's mode.
  Unit* squad = w.AddSelected(0, 80.0f);
  OrdersWorld::GiveWaypoints(*squad, 1, 3);
  w.battle->selectedWaypoint = 0;
  // The foot unit's point keeps mode 3 and the order costs one beep.
  w.battle->IssueOrder(kOrderMove, true);
  EXPECT_EQ(squad->WaypointAt(0).moveMode, 3);
  EXPECT_EQ(w.host->beeps, 1);
  w.host->beeps = 0;
  Unit* unit = w.AddSelected(1, 50.0f);
  OrdersWorld::GiveWaypoints(*unit, 2, 3);
  // The pending code is set in advance to show that retyping a waypoint leaves it alone.
  w.battle->map->orders.pendingMoveCode = kOrderSneak;
  w.battle->selectedWaypoint = 1;
  w.battle->IssueOrder(kOrderMove, true);
  EXPECT_EQ(unit->WaypointAt(1).moveMode, 1);
  EXPECT_EQ(w.battle->map->orders.pendingMoveCode, kOrderSneak);
  // Outside a drag, a retype drops the selection to -1 and opens no pick.
  EXPECT_EQ(w.battle->selectedWaypoint, -1);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);

  w.battle->selectedWaypoint = 0;
  // Cancelling moves through a selected waypoint only beeps: both points and the selection stay.
  w.battle->IssueOrder(kOrderCancelMoves, true);
  EXPECT_EQ(w.host->beeps, 1);
  EXPECT_EQ(unit->waypointCount, 2);
  EXPECT_EQ(w.battle->selectedWaypoint, 0);
  // While the waypoint is dragged it stays selected.
  w.host->inputMode = InputModes::kWaypointDrag;
  // Reverse gives mode -1. Unlike the retype above, the selection survives because the input mode
  // is a drag.
  w.battle->IssueOrder(kOrderReverse, true);
  EXPECT_EQ(unit->WaypointAt(0).moveMode, -1);
  EXPECT_EQ(w.battle->selectedWaypoint, 0);
}

TEST(BattleIssueOrder, PauseStepsRoundToItsStartAndClearsHiding) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(0, 50.0f);
  unit->pendingDelaySteps = 2;
  unit->flagBytes[Unit::kHoldFlag] = 1;
  // From 2, four pauses give 3, 0, 1, 2: the count wraps to 0 after 3, so four presses come back
  // to the start.
  const int32_t expected[] = {3, 0, 1, 2};
  for (int32_t step : expected) {
    w.battle->IssueOrder(kOrderPause, false);
    EXPECT_EQ(unit->pendingDelaySteps, step);
  }
  EXPECT_EQ(unit->flagBytes[Unit::kHoldFlag], 0);
}

TEST(BattleIssueOrder, MovementCancelsAWithdrawalOrDropsOnlyATrailingRotation) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(0, 50.0f);
  OrdersWorld::GiveWaypoints(*unit, 3, 1);
  unit->withdraw = 1;
  // Movement on a withdrawing unit clears both the route and the withdrawal, then opens a fresh
  // movement pick.
  w.battle->IssueOrder(kOrderMove, false);
  EXPECT_EQ(unit->waypointCount, 0);
  EXPECT_EQ(unit->withdraw, 0);
  EXPECT_EQ(w.host->inputMode, InputModes::kMovePick);
  EXPECT_EQ(w.battle->map->orders.pendingMoveCode, kOrderMove);

  // The last of the three points is a rotation, so the movement order removes only that point.
  OrdersWorld::GiveWaypoints(*unit, 3, Waypoint::kRotateTo);
  w.battle->IssueOrder(kOrderHunt, false);
  EXPECT_EQ(unit->waypointCount, 2);
  // The point that is now last gets pointKind 1, where GiveWaypoints left 0.
  EXPECT_EQ(unit->WaypointAt(1).pointKind, 1);
  w.battle->IssueOrder(kOrderSneak, false);
  EXPECT_EQ(unit->waypointCount, 2);  // no rotation left to drop
}

TEST(BattleIssueOrder, AMovementPickEndsInAWaypointAtThePickPointBoardingOnlyAVehicle) {
  OrdersWorld w;
  Unit* unit = new Walker;
  unit->Setup(50.0f, 100.0f, 0.0f, 6, 2);
  unit->side = 1;
  w.battle->PlaceUnitAt(unit, 50.0f, 100.0f);
  w.battle->selectedUnit = unit;
  Unit* friendSquad = BattleTestRig::MakeUnit(0, 0, 120.0f, 100.0f);
  w.battle->PlaceUnitAt(friendSquad, 120.0f, 100.0f);
  w.battle->IssueOrder(kOrderMove, false);
  OrderState& state = w.battle->map->orders;
  state.pickX = 120.0f;
  state.pickY = 100.0f;
  state.hovered = friendSquad;
  // The result is false even though a point is laid, so it does not report whether a waypoint was
  // added.
  EXPECT_FALSE(w.battle->PlaceMoveWaypoint(true));
  EXPECT_EQ(state.hovered, nullptr);
  ASSERT_EQ(unit->waypointCount, 1);
  EXPECT_FLOAT_EQ(unit->WaypointAt(0).x, 120.0f);
  EXPECT_EQ(unit->WaypointAt(0).moveMode, 1);
}

TEST(BattleIssueOrder, WithdrawalCancelsTheRouteAndMovesWithTheUnitsOwnCode) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(1, 50.0f);
  OrdersWorld::GiveWaypoints(*unit, 2, 1);
  w.battle->IssueOrder(kOrderWithdraw, false);
  EXPECT_EQ(unit->waypointCount, 0);
  EXPECT_EQ(unit->withdraw, 1);
  // The pending code is kOrderFastMove, not the withdrawal order itself.
  EXPECT_EQ(w.battle->map->orders.pendingMoveCode, kOrderFastMove);
  EXPECT_EQ(w.host->inputMode, InputModes::kMovePick);
}

TEST(BattleIssueOrder, AWithdrawalMayHeadForEitherEdgeTheSideOwnsButNoOther) {
  OrdersWorld w;
  Battle& battle = *w.battle;
  battle.edgeOwner[0] = 1;  // west and north the Allies', east the Axis', south nobody's
  battle.edgeOwner[1] = 1;
  battle.edgeOwner[2] = 0;
  battle.edgeOwner[3] = 2;
  const float width = battle.map->size.worldWidth;
  const float height = battle.map->size.worldHeight;
  Unit* squad = new Walker;
  squad->Setup(width / 2.0f, height / 2.0f, 0.0f, 0, 2);
  squad->side = 0;  // Allied
  battle.PlaceUnitAt(squad, width / 2.0f, height / 2.0f);
  battle.selectedUnit = squad;
  OrderState& state = battle.map->orders;
  // Each attempt issues the withdrawal again first, which clears the route, so every pick starts
  // from zero points.
  const auto withdrawTo = [&](float px, float py) {
    battle.IssueOrder(kOrderWithdraw, false);
    state.pickX = px;
    state.pickY = py;
    battle.PlaceMoveWaypoint(true);
  };
  // A pick near the east edge (width - 30) is refused: one beep, no point, and the withdrawal is
  // reset to 0.
  withdrawTo(width - 30.0f, height / 2.0f);
  EXPECT_EQ(squad->waypointCount, 0);
  EXPECT_EQ(squad->withdraw, 0);
  EXPECT_EQ(w.host->beeps, 1);
  withdrawTo(width / 2.0f, height - 30.0f);
  EXPECT_EQ(squad->waypointCount, 1);
  EXPECT_EQ(squad->withdraw, 1);
  // The count is 1, not 2, because reissuing the withdrawal cleared the south point before the
  // west one was laid.
  withdrawTo(30.0f, height / 2.0f);
  EXPECT_EQ(squad->waypointCount, 1);
  EXPECT_EQ(squad->withdraw, 1);
  EXPECT_EQ(w.host->beeps, 1);
}

TEST(BattleIssueOrder, CancelTargetEndsAPickOrClearsTheTargets) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(0, 50.0f);
  Unit* enemy = BattleTestRig::MakeUnit(0, 1, 150.0f, 100.0f);
  w.battle->PlaceUnitAt(enemy, 150.0f, 100.0f);
  unit->target = enemy;
  w.battle->IssueOrder(kOrderSmoke, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kTargetPick);
  EXPECT_EQ(w.battle->map->orders.secondTargetVariant, 1);
  w.battle->IssueOrder(kOrderCancelTarget, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
  EXPECT_EQ(w.battle->map->orders.secondTargetVariant, 0);
  EXPECT_EQ(unit->target, enemy);

  // Area fire and ambush picks given up, by the cancel order, by Space and by a move order
  // begun instead, leave the unit's area fire and ambush flag as they were.
  unit->target = nullptr;
  unit->areaFire = 1;
  unit->targetX = 90.0f;
  // Marks the ending that goes through HandleKey(' ') rather than IssueOrder.
  constexpr int32_t kSpaceKey = -1;
  const int32_t endings[] = {kOrderCancelTarget, kSpaceKey, kOrderMove};
  for (int32_t order : {kOrderTarget, kOrderAmbush, kOrderAreaTarget}) {
    for (int32_t ending : endings) {
      w.battle->IssueOrder(order, false);
      // Only the ambush pick sets the ambush flag, and it does so as soon as the pick opens.
      EXPECT_EQ(unit->flagBytes[Unit::kAmbushFlag], order == kOrderAmbush ? 1 : 0);
      if (ending == kSpaceKey) w.battle->HandleKey(' ', false, false);
      else w.battle->IssueOrder(ending, false);
      EXPECT_NE(w.host->inputMode, InputModes::kTargetPick);
      EXPECT_EQ(unit->areaFire, 1);
      EXPECT_FLOAT_EQ(unit->targetX, 90.0f);
      EXPECT_EQ(unit->flagBytes[Unit::kAmbushFlag], 0);
      EXPECT_EQ(w.battle->map->orders.areaTargetVariant, 0);
      // A move ending leaves a movement pick open, so the mode is reset before the next round.
      w.host->inputMode = InputModes::kNoPick;
    }
  }
  // Next Target while an ambush pick waits gives the ambush up first and lays no marker.
  const int32_t unitsBefore = w.battle->UnitCount();
  w.battle->IssueOrder(kOrderAmbush, false);
  w.battle->IssueOrder(kOrderNextTarget, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
  EXPECT_EQ(unit->flagBytes[Unit::kAmbushFlag], 0);
  EXPECT_EQ(w.battle->UnitCount(), unitsBefore);
  // With no pick open, the same cancel clears areaFire, which every ending in the loop left at 1.
  w.battle->IssueOrder(kOrderCancelTarget, false);
  EXPECT_EQ(unit->areaFire, 0);
}

TEST(BattleIssueOrder, PlaceOnlySwallowsTheFacingPickThatFollows) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(0, 50.0f);
  (void)unit;
  // Set-up orders need the set-up phase, which the fixture turned off.
  w.battle->setupPhase = 1;
  w.battle->IssueOrder(kOrderSetupPlace, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kPlacePick);
  // After SetupPlace, the facing order ends the pick and clears placeOnly instead of opening a
  // facing pick.
  w.battle->IssueOrder(kOrderSetupFacing, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
  EXPECT_EQ(w.battle->map->orders.placeOnly, 0);

  w.battle->IssueOrder(kOrderSetupMove, false);
  EXPECT_EQ(w.host->inputMode, InputModes::kPlacePick);
  w.battle->IssueOrder(kOrderSetupFacing, false);
  // After SetupMove, the same facing order does open the facing pick.
  EXPECT_EQ(w.host->inputMode, InputModes::kFacingPick);
}

TEST(BattleIssueOrder, NoSelectionAndCodesWithoutACaseOnlyBeep) {
  OrdersWorld w;
  w.battle->IssueOrder(kOrderMove, false);
  EXPECT_EQ(w.host->beeps, 1);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
  w.AddSelected(0, 50.0f);
  w.battle->IssueOrder(kOrderYes, false);
  w.battle->IssueOrder(19, false);
  w.battle->IssueOrder(kOrderNone, false);
  // One beep for the order without a selection, plus one each for kOrderYes, 19 and kOrderNone,
  // gives 4.
  EXPECT_EQ(w.host->beeps, 4);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
  w.battle->IssueOrder(kOrderButtonUp, false);  // infantry has no hatches
  EXPECT_EQ(w.host->beeps, 5);
  w.battle->selectedUnit = nullptr;
  EXPECT_FALSE(w.battle->PlaceSelectedUnit(true));
  EXPECT_FALSE(w.battle->PlaceMoveWaypoint(true));
  // Both placement calls fail without a selection and beep once each: 5 + 2 = 7.
  EXPECT_EQ(w.host->beeps, 7);
}

TEST(BattleIssueOrder, TheFlagPickMarksTheEarlierOfTwoEquallyNearFlags) {
  OrdersWorld w;
  w.battle->flags.DeleteAll(true);
  w.battle->MarkNearestFlag();  // a battle without flags
  EXPECT_EQ(w.host->beeps, 1);
  auto* far = new VictoryFlag(400.0f, 100.0f, 0);
  // Both flags lie 10 from the pick point (100, 100), one above and one below, so only list order
  // can decide between them.
  auto* first = new VictoryFlag(100.0f, 110.0f, 0);
  auto* second = new VictoryFlag(100.0f, 90.0f, 0);
  far->chosen = 1;
  w.battle->flags.Append(far);
  w.battle->flags.Append(first);
  w.battle->flags.Append(second);
  w.battle->map->orders.pickX = 100.0f;
  w.battle->map->orders.pickY = 100.0f;
  w.battle->MarkNearestFlag();
  // Marking clears the earlier choice, leaving exactly one chosen flag.
  EXPECT_EQ(far->chosen, 0);
  EXPECT_EQ(first->chosen, 1);
  EXPECT_EQ(second->chosen, 0);
}

TEST(BattleIssueOrder, TileHeightLevelRoundsAwayFromTheLevelBelow) {
  OrdersWorld w;
  Map& map = *w.battle->map;
  const float scale = map.size.heightScale;
  map.terrain.tileHeight.At(3, 4) = 0.0f;
  EXPECT_EQ(map.TileHeightLevel(3, 4), 0);
  map.terrain.tileHeight.At(3, 4) = 3.0f * scale;
  EXPECT_EQ(map.TileHeightLevel(3, 4), 1);
  // A height of 5.95 scales, just under 6, still reads as level 2 and not 1.
  map.terrain.tileHeight.At(3, 4) = 6.0f * scale - 0.05f * scale;
  EXPECT_EQ(map.TileHeightLevel(3, 4), 2);
  // Tiles outside the grid read as level 0, whether the index is negative or one past the last
  // row.
  EXPECT_EQ(map.TileHeightLevel(-1, 4), 0);
  EXPECT_EQ(map.TileHeightLevel(3, map.size.tilesY), 0);
}

TEST(BattleIssueOrder, TheKeepInPlaceToggleRestoresItsValueAndTheFixedPositionNeedsAnArmouredGun) {
  OrdersWorld w;
  Unit* unit = w.AddSelected(0, 50.0f);
  unit->setupZone = 2;
  w.battle->IssueOrder(kOrderHoldPlace, false);
  // Traced: 2 becomes 7, then 0, then 7 and 0 again over the next two toggles.
  EXPECT_EQ(unit->setupZone, 7);
  w.battle->IssueOrder(kOrderHoldPlace, false);
  EXPECT_EQ(unit->setupZone, 0);
  w.battle->IssueOrder(kOrderHoldPlace, false);
  w.battle->IssueOrder(kOrderHoldPlace, false);
  EXPECT_EQ(unit->setupZone, 0);
  // The fixed position on a unit that is no armoured gun vehicle only beeps.
  w.battle->IssueOrder(kOrderDugIn, false);
  w.AddSelected(1, 60.0f);
  w.battle->IssueOrder(kOrderDugIn, false);
  // Neither unit kind takes the fixed position, so there is one beep each; the four toggles above
  // made none.
  EXPECT_EQ(w.host->beeps, 2);
  EXPECT_EQ(w.host->inputMode, InputModes::kNoPick);
}
