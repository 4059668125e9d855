// The unit classes' own rules inside a whole battle of the built-in tables: a mine under a
// vehicle, no kill for a vehicle that drives off the map, a vehicle stopping short of the mines
// the one ahead set off, the aircraft's arrival by the battle's length, vehicles on the two levels
// of a bridge, vehicles routed over a bridge and up its ramp from the ramp's end, a squad routed
// to a house's upper floor, which friend is in the way of a backing tank or of one moving off, the
// reach of a defender's team holding its ground, who may lay an ambush, what an enemy not yet
// identified stands as, which objects are turned in the set-up phase, and the ground a cleared
// minefield leaves free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/GMemoryFile.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/TablesBattleRig.h"
#include "game/battle/Packet.h"
#include "game/map/Map.h"
#include "game/map/MapTile.h"
#include "game/map/PathPoints.h"
#include "game/units/airplane/Airplane.h"
#include "game/units/DataTablesRig.h"
#include "game/units/tables/Hack.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/orders/OrderCode.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/KillRecordEntry.h"
#include "game/units/records/UnitIds.h"
#include "game/units/vehicle/Vehicle.h"
#include "support/TestFolder.h"

namespace {

struct ClassBattleRig : TablesBattleRig {
  ClassBattleRig() : TablesBattleRig({&Inanimate::Register, &Airplane::Register}) {}
  Map& M() { return *B().map; }

  // The first ground vehicle class (kinds 0..4) that moves, armoured or not.
  static int32_t FindVehicleClass(bool armoured) {
    for (int32_t i = 0; i < gVehicleClasses.Count() && i < 222; ++i) {
      const VehicleData c = gVehicleClasses[i];
      if (c.KindCode() < 0 || c.KindCode() > 4 || c.MaxSpeed() <= 0) continue;
      if ((c.MainArmour() > 0) == armoured) return i;
    }
    return -1;
  }
  Vehicle* AddVehicle(int32_t classIndex, int32_t sideIndex, float x, float y, float facing) {
    auto* vehicle = new Vehicle();
    vehicle->SetClass(classIndex, sideIndex == 0 ? 6 : 0, 2, x, y, facing);
    vehicle->side = static_cast<uint8_t>(1 - sideIndex);
    B().PlaceUnitAt(vehicle, x, y);
    return vehicle;
  }
  // Sets the 2 m cells of the rectangle to the terrain type, keeping their heights.
  void Paint(float x0, float y0, float x1, float y1, int32_t type) {
    for (auto cx = static_cast<int32_t>(x0 / 2.0f); cx <= static_cast<int32_t>(x1 / 2.0f); ++cx) {
      for (auto cy = static_cast<int32_t>(y0 / 2.0f); cy <= static_cast<int32_t>(y1 / 2.0f); ++cy) {
        uint16_t& cell = M().terrain.fineGrid.At(cx, cy);
        cell = static_cast<uint16_t>((type << 10) | (cell & 0x3FF));
      }
    }
  }
  static int32_t FindVehicleClassNamed(std::string_view name) {
    for (int32_t i = 0; i < gVehicleClasses.Count(); ++i) {
      if (gVehicleClasses[i].Name() == name) return i;
    }
    return -1;
  }
  // A new map of open ground, size x size tiles, whose tile codes the caller sets; Build reads
  // it back through its stored form, so that every set-up pass (bridges with their ramps
  // among them) makes the battle's map from the codes as a scenario's map is made.
  void NewTileMap(int32_t size) {
    const float metres = static_cast<float>(size) * 20.0f;
    M().NewMap(metres, metres, nullptr);
  }
  void SetTile(int32_t tx, int32_t ty, int32_t code) {
    MapTile& tile = M().terrain.tiles.At(tx, ty);
    tile.code = static_cast<uint8_t>(code);
    tile.codeAsRead = static_cast<uint8_t>(code);
  }
  void BuildTileMap() {
    GMemoryFile out;
    M().Write(out.File());
    GMemoryFile in(out.Bytes());
    auto* read = new Map(headless.Host());
    ASSERT_TRUE(read->Read(&in.File()));
    ASSERT_FALSE(in.File().HasError());
    delete B().map;
    B().map = read;
  }
  // A 60-tile map of open ground with a river two tiles wide running along y (x 300 .. 340)
  // and a bridge over it along x at y 605.5 .. 614.5, its ramps on both banks.
  void BuildRiverWithBridge() {
    NewTileMap(60);
    for (int32_t ty = 0; ty < 60; ++ty) {
      for (int32_t tx = 0; tx < 60; ++tx) SetTile(tx, ty, tx == 15 || tx == 16 ? 25 : 0);
    }
    SetTile(15, 30, 91);
    SetTile(16, 30, 91);
    BuildTileMap();
  }
  static void DriveTo(Vehicle& vehicle, float x, float y) {
    Waypoint& point = vehicle.WaypointAt(0);
    point = Waypoint{};
    point.x = x;
    point.y = y;
    point.moveMode = 3;
    point.pointKind = 1;
    vehicle.waypointCount = 1;
  }

};

}  // namespace

TEST(UnitClassBattle, AKnownAntitankMineDestroysASoftVehicleAndTakesAnArmouredOnesTracks) {
  ClassBattleRig rig;
  const int32_t soft = ClassBattleRig::FindVehicleClass(false);
  const int32_t armoured = ClassBattleRig::FindVehicleClass(true);
  ASSERT_GE(soft, 0);
  ASSERT_GE(armoured, 0);
  for (const bool armour : {false, true}) {
    auto* field = new Inanimate();
    field->Init(Inanimate::kTankMines, 1, 400.0f, 400.0f, 0.0f);
    field->identificationLevel = 4;  // known: half the chance, still sure at this speed
    rig.B().PlaceUnitAt(field, 400.0f, 400.0f);
    Vehicle* vehicle = rig.AddVehicle(armour ? armoured : soft, 0, 402.0f, 401.0f, 90.0f);
    vehicle->speed = 10.0f;
    // An enemy tank struck it earlier; the mine's kill is not its.
    Vehicle* striker = rig.AddVehicle(armoured, 1, 100.0f, 700.0f, 0.0f);
    vehicle->lastFirer = striker;
    SeedRandom(3);
    rig.B().currentSlice = 0;
    field->StepSlice(0);
    if (armour) {
      EXPECT_TRUE(vehicle->IsAlive());
      EXPECT_EQ(vehicle->immobilized, 1);
    } else {
      EXPECT_FALSE(vehicle->IsAlive());
      EXPECT_EQ(striker->killRecord.VehicleEntryCount(), 0);
    }
    field->alive = 0;  // the next vehicle meets only its own field
  }
}

// Driving off the map is no loss to the enemy's fire: an enemy squad whose rounds glanced off
// three tanks earlier is credited none of the two that leave, by their exit or by another
// edge, and only the third, abandoned by its crew where it stands immobilised.
TEST(UnitClassBattle, AVehicleThatLeavesTheMapIsNoKillOfTheEnemyThatStruckItLast) {
  ClassBattleRig rig;
  const int32_t tank = ClassBattleRig::FindVehicleClass(true);
  ASSERT_GE(tank, 0);
  Battle& battle = rig.B();
  battle.exitScoring[1] = 1;
  battle.exitEdge[1] = 2;  // the Allies leave east
  const float width = rig.M().size.worldWidth;
  Infantry* squad = rig.AddSquad(0, width * 0.5f, 200.0f, 90.0f);
  Vehicle* byExit = rig.AddVehicle(tank, 1, width - 5.0f, 400.0f, 0.0f);
  Vehicle* byEdge = rig.AddVehicle(tank, 1, 5.0f, 400.0f, 180.0f);
  Vehicle* stuck = rig.AddVehicle(tank, 1, width * 0.5f, 400.0f, 90.0f);
  for (Vehicle* vehicle : {byExit, byEdge, stuck}) {
    vehicle->identificationLevel = 4;
    vehicle->lastFirer = squad;
  }
  byExit->SetPosition(width + 1.0f, 400.0f);
  byEdge->SetPosition(-1.0f, 400.0f);
  battle.setupPhase = 0;
  SeedRandom(5);
  rig.headless.Go(5);
  EXPECT_EQ(byExit->status, 2);
  EXPECT_EQ(byEdge->status, 1);
  for (Vehicle* vehicle : {byExit, byEdge}) {
    EXPECT_FALSE(vehicle->IsAlive());
    EXPECT_EQ(vehicle->losses, 0);
  }
  EXPECT_EQ(squad->killRecord.VehicleEntryCount(), 0);
  EXPECT_FALSE(squad->killRecord.HasAny());
  ASSERT_TRUE(stuck->IsAlive());
  stuck->immobilized = 1;
  stuck->lastFirer = squad;
  ASSERT_NE(stuck->BailOutCrew(false), nullptr);
  EXPECT_FALSE(stuck->IsAlive());
  ASSERT_EQ(squad->killRecord.VehicleEntryCount(), 1);
  EXPECT_EQ(squad->killRecord.VehicleEntry(0)->count, 1);
}

TEST(UnitClassBattle, AVehicleStopsShortOfTheMinefieldTheVehicleAheadSetOff) {
  // Two tanks driving east side by side, the second 40 m behind the first and ordered to a
  // point inside an unknown antitank field. Played from seeds until the first sets it off.
  bool wentOff = false;
  for (uint32_t seed = 1; seed <= 40 && !wentOff; ++seed) {
    ClassBattleRig rig;
    const int32_t tank = ClassBattleRig::FindVehicleClass(true);
    ASSERT_GE(tank, 0);
    rig.Paint(200.0f, 380.0f, 600.0f, 420.0f, 0);
    auto* field = new Inanimate();
    field->Init(Inanimate::kTankMines, 1, 400.0f, 400.0f, 0.0f);
    rig.B().PlaceUnitAt(field, 400.0f, 400.0f);
    Vehicle* ahead = rig.AddVehicle(tank, 0, 370.0f, 396.0f, 0.0f);
    Vehicle* behind = rig.AddVehicle(tank, 0, 330.0f, 406.0f, 0.0f);
    ClassBattleRig::DriveTo(*ahead, 560.0f, 396.0f);
    ClassBattleRig::DriveTo(*behind, 400.0f, 406.0f);
    rig.headless.Host().options[10] = 1;  // fog of war: the field is not known beforehand
    rig.B().setupPhase = 0;
    SeedRandom(seed);
    rig.headless.Go(static_cast<uint16_t>(seed));
    // Only a field the first tank set off counts (the second may set off one the first passed).
    if (field->revealedThisTurn == 0 || (ahead->immobilized == 0 && ahead->IsAlive())) continue;
    wentOff = true;
    // The second stopped before the field, its way into it dropped.
    EXPECT_LT(behind->x, 388.0f) << "seed " << seed;
    EXPECT_GT(behind->x, 340.0f) << "seed " << seed;
    EXPECT_EQ(behind->waypointCount, 0) << "seed " << seed;
  }
  EXPECT_TRUE(wentOff);
}

TEST(UnitClassBattle, ARouteSkirtsAKnownMinefieldButASquadStandingInOneSetsItOffWalkingOut) {
  // A known Axis antipersonnel field and two Allied rifle squads sent 120 m east along the path
  // finder's routes, as the computer sends them: one from west of the field, whose route keeps
  // out of the field's reach, and one from its middle, whose route has to cross mined ground.
  // Played from seeds until the field goes off: only ever under the second squad.
  constexpr int32_t kRifleSquad = 69;
  bool wentOff = false;
  for (uint32_t seed = 1; seed <= 20 && !wentOff; ++seed) {
    ClassBattleRig rig;
    auto* field = new Inanimate();
    field->Init(Inanimate::kPersonnelMines, 0, 400.0f, 400.0f, 0.0f);
    field->identificationLevel = 4;
    rig.B().PlaceUnitAt(field, 400.0f, 400.0f);
    Infantry* around = rig.AddInfantry(kRifleSquad, 1, 340.0f, 400.0f, 90.0f);
    Infantry* across = rig.AddInfantry(kRifleSquad, 1, 400.0f, 400.0f, 90.0f);
    for (Infantry* squad : {around, across}) {
      PathPoints route;
      ASSERT_EQ(rig.M().FindPath(*squad, squad->x, squad->y, squad->x + 120.0f, squad->y, route), Map::kRouteFound);
      for (int32_t i = 0; squad == around && i < route.count; ++i) {
        EXPECT_GT(std::max(std::fabs(route.x[i] - 400.0f), std::fabs(route.y[i] - 400.0f)), 10.0f) << i;
      }
      squad->SetPathWaypoints(route, 3, rig.M());
    }
    rig.B().setupPhase = 0;
    SeedRandom(seed);
    rig.headless.Go(static_cast<uint16_t>(seed));
    std::vector<const Unit*> victims;
    for (int32_t i = 0; i < rig.B().packets.Count(); ++i) {
      const auto* packet = static_cast<const Packet*>(rig.B().packets.GetItem(i));
      if (packet->kind == Packet::kFire && packet->fire.shooter == field) victims.push_back(packet->fire.target);
    }
    EXPECT_EQ(std::count(victims.begin(), victims.end(), around), 0) << "seed " << seed;
    EXPECT_GT(around->x, 411.0f) << "seed " << seed;  // it went on past the field
    wentOff = !victims.empty() && std::count(victims.begin(), victims.end(), across) == std::ssize(victims);
  }
  EXPECT_TRUE(wentOff);
}

TEST(UnitClassBattle, TheReplaySeesAnAircraftArriveToAttackAndLeave) {
  // An aircraft due this turn, and an identified tank for it to attack: the record shows it
  // over the map attacking, and gone again when it leaves.
  ClassBattleRig rig;
  rig.B().lastTurn = 10;
  rig.B().currentTurn = 2;
  for (int32_t i = 0; i < 6; ++i) {
    const float x = 300.0f + 40.0f * static_cast<float>(i);
    rig.AddVehicle(ClassBattleRig::FindVehicleClass(true), 0, x, 400.0f, 0.0f)->identificationLevel = 4;
  }
  auto* airplane = new Airplane();
  airplane->Initialize(1, 2);
  airplane->side = 0;
  airplane->state = Airplane::kInbound;
  rig.B().PlaceUnitAt(airplane, 0.0f, 0.0f);
  rig.B().setupPhase = 0;
  bool attacking = false;
  bool left = false;
  for (uint32_t seed = 1; seed <= 8 && !(attacking && left); ++seed) {
    SeedRandom(seed);
    airplane->state = Airplane::kInbound;
    rig.headless.Go(static_cast<uint16_t>(seed));
    for (int32_t i = 0; i < rig.B().packets.Count(); ++i) {
      const auto* p = static_cast<const Packet*>(rig.B().packets.GetItem(i));
      if (p->kind != Packet::kUnitState || p->state.unit != airplane) continue;
      if (p->state.airplaneState == Airplane::kAttacking) attacking = true;
      if (attacking && p->state.airplaneState == Airplane::kLeaving && p->timeSlice < 2400) left = true;
    }
    rig.headless.NextTurn();
  }
  EXPECT_TRUE(attacking);
  EXPECT_TRUE(left);
}

TEST(UnitClassBattle, AnAircraftsArrivalFollowsTheBattlesLengthAndBadWeatherGroundsOneJoiningLater) {
  // 200 aircraft joining at the start of turn 2: three in forty arrive in a battle of 40 turns
  // or more, three in ten in one of ten turns; bad weather grounds them all, as on turn 1.
  auto arrivals = [](int32_t lastTurn, int32_t weather, int32_t& grounded) {
    ClassBattleRig rig;
    rig.B().lastTurn = lastTurn;
    rig.B().currentTurn = 2;
    rig.B().weather = weather;
    std::vector<Airplane*> aircraft;
    for (int32_t i = 0; i < 200; ++i) {
      auto* airplane = new Airplane();
      airplane->Initialize(1, 2);
      airplane->side = 0;
      rig.B().PlaceUnitAt(airplane, 0.0f, 0.0f);
      aircraft.push_back(airplane);
    }
    SeedRandom(17);
    rig.B().setupPhase = 0;
    rig.headless.Go(21);
    int32_t came = 0;
    grounded = 0;
    for (const Airplane* airplane : aircraft) {
      if (airplane->state == Airplane::kGone) ++grounded;
      if (airplane->state != Airplane::kWaiting && airplane->state != Airplane::kGone) ++came;
    }
    return came;
  };
  int32_t grounded = 0;
  const int32_t longBattle = arrivals(60, 0, grounded);
  const int32_t shortBattle = arrivals(10, 0, grounded);
  EXPECT_LT(longBattle, 25);
  EXPECT_GT(shortBattle, 40);
  arrivals(10, 2, grounded);
  EXPECT_EQ(grounded, 200);
}

TEST(UnitClassBattle, VehiclesKeepToTheLevelsOfABridge) {
  ClassBattleRig rig;
  const int32_t tank = ClassBattleRig::FindVehicleClass(true);
  ASSERT_GE(tank, 0);
  // A road north along x = 300 passing under a bridge (y 396..404), and a bridge over water
  // (y 496..504) right across the map.
  rig.Paint(290.0f, 200.0f, 310.0f, 450.0f, 9);
  rig.Paint(290.0f, 396.0f, 310.0f, 404.0f, 39);
  rig.Paint(0.0f, 496.0f, rig.M().size.worldWidth - 2.0f, 504.0f, 38);
  rig.B().setupPhase = 0;
  // Under the bridge on the road, driving out: it comes back up to the ground.
  Vehicle* under = rig.AddVehicle(tank, 0, 300.0f, 405.5f, 90.0f);
  under->level = -1.0f;
  ClassBattleRig::DriveTo(*under, 300.0f, 440.0f);
  under->speed = 0.2f;
  float level = -5.0f;
  EXPECT_GT(under->TerrainMobility(&level), 0.0f);
  EXPECT_EQ(level, 0.0f);
  // Driving on under the bridge it stays below.
  under->y = 399.0f;
  EXPECT_GT(under->TerrainMobility(&level), 0.0f);
  EXPECT_EQ(level, -1.0f);
  // From the bank the span over the water is water: no vehicle drives onto it.
  Vehicle* bank = rig.AddVehicle(tank, 0, 200.0f, 495.8f, 90.0f);
  ClassBattleRig::DriveTo(*bank, 200.0f, 540.0f);
  bank->speed = 0.2f;
  EXPECT_EQ(bank->TerrainMobility(&level), 0.0f);
  // Driven through a turn from under the bridge, it comes out onto the road beyond.
  under->y = 399.0f;
  under->level = -1.0f;
  under->speed = 0.0f;
  ClassBattleRig::DriveTo(*under, 300.0f, 440.0f);
  SeedRandom(5);
  rig.headless.Go(5);
  EXPECT_GT(under->y, 430.0f);
  EXPECT_EQ(under->level, 0.0f);
}

// A river two tiles wide with a bridge over it 50 m north of the line a vehicle is sent along:
// the route runs north along the bank, turns sharply onto the ramp and crosses. A fast vehicle
// comes onto the deck at an angle, spends its route tries turning in at the bridge head and
// is stopped by the deck's edge; with no tries left it works itself free and drives on, and
// never stands on the bridge with its orders gone.
TEST(UnitClassBattle, FastVehiclesRoutedOverABridgeCrossItAndKeepTheirOrders) {
  for (const char* name : {"M5A1 Stuart", "M3 half-track"}) {
    ClassBattleRig rig;
    const int32_t cls = ClassBattleRig::FindVehicleClassNamed(name);
    ASSERT_GE(cls, 0) << name;
    rig.BuildRiverWithBridge();
    Vehicle* vehicle = rig.AddVehicle(cls, 1, 200.0f, 560.0f, 0.0f);
    rig.AddSquad(0, 1185.0f, 1185.0f, 180.0f);  // an enemy far off keeps the battle going
    rig.headless.Go(1);  // the set-up GO
    vehicle->AddWaypoint(420.0f, 560.0f, kOrderFastMove, true);
    ASSERT_EQ(vehicle->waypointCount, 1) << name;
    for (uint16_t turn = 0; turn < 2; ++turn) {
      rig.headless.Go(static_cast<uint16_t>(100 + turn));
      const bool arrived = std::hypot(vehicle->x - 420.0f, vehicle->y - 560.0f) < 0.5f;
      EXPECT_TRUE(arrived || vehicle->waypointCount > 0)
          << name << " turn " << turn << " stopped at " << vehicle->x << ", " << vehicle->y;
      rig.headless.NextTurn();
    }
    EXPECT_NEAR(vehicle->x, 420.0f, 0.5f) << name;
    EXPECT_NEAR(vehicle->y, 560.0f, 0.5f) << name;
    EXPECT_EQ(vehicle->waypointCount, 0) << name;
  }
}

// A tank sent from below a bridge ramp's side to the far bank goes round to the ramp's end and
// climbs it along the bridge. A route onto the ramp across its side has the tank back and turn
// there, spending its route tries, and come onto the ramp sideways. The river runs along y, two
// tiles wide; the bridge crosses it along x at y 605.5 .. 614.5, its west ramp from x 282 to 300.
TEST(UnitClassBattle, ATankSentOverABridgeClimbsTheRampFromItsEnd) {
  ClassBattleRig rig;
  const int32_t cls = ClassBattleRig::FindVehicleClassNamed("Cromwell IV");
  ASSERT_GE(cls, 0);
  rig.BuildRiverWithBridge();
  Vehicle* tank = rig.AddVehicle(cls, 1, 262.0f, 550.0f, 90.0f);
  rig.AddSquad(0, 1185.0f, 1185.0f, 180.0f);  // an enemy far off keeps the battle going
  rig.headless.Go(1);  // the set-up GO
  tank->AddWaypoint(420.0f, 580.0f, kOrderFastMove, true);
  // Where the tank's states put it on the bridge: first x, and how often heading across it.
  float firstX = -1.0f;
  int32_t across = 0;
  for (uint16_t turn = 0; turn < 2; ++turn) {
    rig.headless.Go(static_cast<uint16_t>(100 + turn));
    for (int32_t k = 0; k < rig.B().packets.Count(); ++k) {
      const auto* packet = static_cast<const Packet*>(rig.B().packets.GetItem(k));
      const int32_t type = rig.M().TerrainTypeAt(packet->x, packet->y);
      if (packet->kind != 0 || packet->state.unit != tank || type < 36 || type > 42) continue;
      if (firstX < 0.0f) firstX = packet->x;
      across += std::fabs(std::sin(packet->state.facing * 0.0174533f)) > 0.5f ? 1 : 0;
    }
    EXPECT_GT(static_cast<int8_t>(tank->routeTries), 0) << "turn " << turn;
    rig.headless.NextTurn();
  }
  EXPECT_GE(firstX, 282.0f);  // onto the ramp at its end
  EXPECT_LT(firstX, 286.0f);
  EXPECT_EQ(across, 0);
  EXPECT_NEAR(tank->x, 420.0f, 0.5f);
  EXPECT_NEAR(tank->y, 580.0f, 0.5f);
}

// A squad ordered onto a house's upper floor and routed round a pond on the way still climbs to
// that floor when it gets there: the route's last point stands for the point ordered.
TEST(UnitClassBattle, ASquadRoutedToAnUpperFloorClimbsThere) {
  ClassBattleRig rig;
  rig.NewTileMap(30);
  for (int32_t ty = 0; ty < 30; ++ty) {
    for (int32_t tx = 0; tx < 30; ++tx) rig.SetTile(tx, ty, tx == 17 && ty > 8 && ty < 22 ? 25 : 0);
  }
  rig.SetTile(20, 15, 83);  // a heavy house of two floors filling the tile, x 400 .. 420
  rig.BuildTileMap();
  Infantry* squad = rig.AddSquad(1, 300.0f, 310.0f, 0.0f);
  rig.AddSquad(0, 585.0f, 585.0f, 180.0f);  // an enemy far off keeps the battle going
  rig.headless.Go(1);  // the set-up GO
  squad->AddWaypoint(410.0f, 310.0f, kOrderFastMove, true);
  squad->OrderUpperFloor(true);
  for (uint16_t turn = 0; turn < 3 && squad->waypointCount > 0; ++turn) {
    rig.headless.Go(static_cast<uint16_t>(200 + turn));
    if (turn == 0) {
      EXPECT_LT(static_cast<int8_t>(squad->routeTries), 5);  // routed round the pond
    }
    rig.headless.NextTurn();
  }
  EXPECT_EQ(squad->waypointCount, 0);
  EXPECT_NEAR(squad->x, 410.0f, 2.0f);
  EXPECT_EQ(squad->level, 1.0f);
}

// A tank backing to its point meets what stands behind it: in a lane between ponds, too narrow to
// pass or to send a friend aside, a friend parked there holds it up instead of being backed
// through. The lane is two 2 m cells wide; a third cell would leave room to go round the friend.
TEST(UnitClassBattle, ATankBackingDownALaneIsHeldUpByAFriendParkedInIt) {
  ClassBattleRig rig;
  const int32_t tank = ClassBattleRig::FindVehicleClass(true);
  ASSERT_GE(tank, 0);
  rig.Paint(200.0f, 360.0f, 420.0f, 440.0f, 25);
  rig.Paint(200.0f, 398.0f, 420.0f, 401.5f, 0);
  rig.B().setupPhase = 0;
  Vehicle* backing = rig.AddVehicle(tank, 0, 340.0f, 400.0f, 0.0f);
  Vehicle* parked = rig.AddVehicle(tank, 0, 300.0f, 400.0f, 0.0f);
  ClassBattleRig::DriveTo(*backing, 250.0f, 400.0f);
  backing->WaypointAt(0).moveMode = Waypoint::kReverse;
  SeedRandom(7);
  rig.headless.Go(7);
  EXPECT_GT(backing->x, 297.0f);  // not past its friend
  EXPECT_LT(backing->x, 310.0f);  // it did back down the lane
  EXPECT_EQ(parked->x, 300.0f);
  EXPECT_EQ(parked->y, 400.0f);
}

// A tank that stood still moves off at once from a friend parked close behind it: once it drives,
// only what lies ahead of it is in its way, and the friend is left where it stands.
TEST(UnitClassBattle, ATankMovingOffLeavesAFriendCloseBehindItInPlace) {
  ClassBattleRig rig;
  const int32_t tank = ClassBattleRig::FindVehicleClass(true);
  ASSERT_GE(tank, 0);
  rig.Paint(200.0f, 380.0f, 450.0f, 420.0f, 0);
  rig.B().setupPhase = 0;
  Vehicle* leaving = rig.AddVehicle(tank, 0, 320.0f, 400.0f, 0.0f);
  Vehicle* parked = rig.AddVehicle(tank, 0, 300.0f, 400.0f, 0.0f);
  parked->x = 317.5f;  // nose to tail, inside the 3 m the drivers keep
  parked->y = 401.0f;
  ClassBattleRig::DriveTo(*leaving, 400.0f, 400.0f);
  SeedRandom(7);
  rig.headless.Go(7);
  EXPECT_GT(leaving->x, 390.0f);
  EXPECT_EQ(parked->x, 317.5f);
  EXPECT_EQ(parked->y, 401.0f);
  EXPECT_EQ(parked->waypointCount, 0);
}

// A defender's machine-gun team reaches farther while it holds its ground: in a turn it changes
// its position it does not, and in the next, holding again, it reaches as far as a team that
// never moved.
TEST(UnitClassBattle, ADefendersGunTeamHoldingThisTurnReachesFartherWhereverItWasBefore) {
  ClassBattleRig rig;
  int32_t gunTeam = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count() && gunTeam < 0; ++i) {
    const InfantryData c = gInfantryClasses[i];
    const int32_t arms = c.SlotSmallArms(0);
    if (c.MainWeapon() != Infantry::kNoWeapon || c.SpeedClass() < 1 || c.SpeedClass() > 2 || arms < 14 ||
        arms > 24 || gSmallArms[arms].MaxRange() < 1500) {
      continue;
    }
    gunTeam = i;
  }
  ASSERT_GE(gunTeam, 0);
  rig.Paint(250.0f, 250.0f, 400.0f, 350.0f, 0);
  rig.B().attacker = 1;  // the Allies attack: the Axis defends
  rig.B().setupPhase = 0;
  Infantry* moving = rig.AddInfantry(gunTeam, 0, 300.0f, 300.0f, 90.0f);
  Infantry* holding = rig.AddInfantry(gunTeam, 0, 340.0f, 300.0f, 90.0f);
  Waypoint& point = moving->WaypointAt(0);
  point = Waypoint{};
  point.x = 300.0f;
  point.y = 306.0f;
  point.moveMode = 3;
  point.pointKind = 1;
  moving->waypointCount = 1;
  const auto reach = [](const Infantry* team) { return team->FirepowerAt(1000.0f, nullptr, true, false); };
  SeedRandom(3);
  rig.headless.Go(3);
  rig.headless.NextTurn();
  ASSERT_GT(moving->y, 305.0f);
  EXPECT_GT(reach(holding), 1.3f * reach(moving));
  rig.headless.Go(4);
  rig.headless.NextTurn();
  EXPECT_EQ(reach(moving), reach(holding));
}

TEST(UnitClassBattle, OnlyAnArmedUnitOrAnAmbushClassLaysAnAmbush) {
  ClassBattleRig rig;
  int32_t plain = -1;
  int32_t sappers = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
    const InfantryData c = gInfantryClasses[i];
    if (c.MainWeapon() != Infantry::kNoWeapon || c.Men() < 2 || c.SpeedClass() < 2) continue;
    if (c.Demolition() == 0 && plain < 0) plain = i;
    if (c.Demolition() != 0 && sappers < 0) sappers = i;
  }
  ASSERT_GE(plain, 0);
  ASSERT_GE(sappers, 0);
  auto squadOf = [&rig](int32_t classIndex, float x) {
    auto* squad = new Infantry();
    squad->Init(classIndex, 6, 2, x, 300.0f, 90.0f);
    squad->side = 1;
    rig.B().PlaceUnitAt(squad, x, 300.0f);
    return squad;
  };
  Infantry* riflemen = squadOf(plain, 300.0f);
  Infantry* engineers = squadOf(sappers, 340.0f);
  EXPECT_FALSE(riflemen->CanPlaceAmbush(300.0f, 340.0f));
  EXPECT_TRUE(engineers->CanPlaceAmbush(340.0f, 340.0f));
  // The menu offers the order to the units that can lay it, not to an observer, whose indirect
  // fire never may.
  auto* observer = new Infantry();
  observer->Init(11, 6, 2, 380.0f, 300.0f, 90.0f);
  observer->side = 1;
  rig.B().PlaceUnitAt(observer, 380.0f, 300.0f);
  ASSERT_TRUE(observer->IsArtillerySpotter());
  Battle& battle = rig.B();
  battle.setupPhase = 0;
  EXPECT_FALSE(riflemen->CanTakeOrder(kOrderAmbush));
  EXPECT_FALSE(observer->CanTakeOrder(kOrderAmbush));
  ASSERT_TRUE(engineers->CanTakeOrder(kOrderAmbush));
  // The player's order and pick lay the marker, which the engineers then hold as their target.
  battle.SelectUnit(engineers);
  battle.IssueOrder(kOrderAmbush, false);
  battle.map->orders.hovered = nullptr;
  battle.map->orders.pickX = 340.0f;
  battle.map->orders.pickY = 340.0f;
  battle.SetTargetFromPick();
  ASSERT_NE(engineers->target, nullptr);
  EXPECT_EQ(engineers->target->GetInanimateKind(), Inanimate::kAmbushMarker);
}

// An enemy infantry unit not yet made out is shown, and answers the weapon queries, as a stand-in
// record of its army's kind group: a gun's for a gun or for men only heard, a squad's for men seen
// whose class is not known. Every army's stand-ins must be of that kind, or an unknown squad fires
// back as an anti-aircraft gun and an unknown gun as a machine-gun team.
TEST(UnitClassBattle, AnUnidentifiedEnemyStandsAsAGunOrASquadOfItsKind) {
  ClassBattleRig rig;
  // The first class the force fields that is a plain squad, or one that serves a gun.
  const auto fielded = [](int32_t force, bool gun) {
    for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
      const InfantryData c = gInfantryClasses[i];
      bool ours = false;
      for (int32_t f = 0; f < c.ForceCount(); ++f) ours = ours || c.Force(f) == force;
      const int32_t weapon = c.MainWeapon();
      const bool crewsGun = weapon != Infantry::kNoWeapon && (gWeapons[weapon].Type() == 2 || gWeapons[weapon].Type() == 3);
      if (ours && (gun ? crewsGun : c.IsSquad() != 0 && c.LeaderLevel() == 0 && weapon == Infantry::kNoWeapon)) return i;
    }
    return -1;
  };
  float x = 100.0f;
  // The American, British, German, Canadian, Polish and French armies.
  for (const int32_t code : {0, 3, 6, 12, 14, 17}) {
    for (const bool gun : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << code << (gun ? " gun" : " squad"));
      const int32_t classIndex = fielded(code, gun);
      ASSERT_GE(classIndex, 0);
      auto* unit = new Infantry();
      unit->Init(classIndex, code, 2, x, 300.0f, 0.0f);
      unit->side = code == 6 ? 1 : 0;
      rig.B().PlaceUnitAt(unit, x, 300.0f);
      x += 40.0f;
      ASSERT_EQ(unit->HasHeavyWeapon(false), gun);
      for (int32_t level = 0; level <= 2; ++level) {
        SCOPED_TRACE(level);
        unit->identificationLevel = level;
        const int32_t standIn = unit->GetShownDataIndex(1);
        Infantry shown;
        shown.Init(standIn, code, 2, 0.0f, 0.0f, 0.0f);
        int32_t weapon = Infantry::kNoWeapon;
        int32_t kind = -1;
        unit->QueryWeaponGrade(weapon, kind, 1);
        if (gun || level <= 1) {
          EXPECT_TRUE(shown.HasHeavyWeapon(false)) << standIn;
          EXPECT_TRUE(kind == 2 || kind == 3) << standIn;
        } else {
          EXPECT_NE(shown.Data().IsSquad(), 0) << standIn;
          EXPECT_FALSE(shown.HasHeavyWeapon(true)) << standIn;
          EXPECT_EQ(kind, 0) << standIn;
        }
      }
    }
  }
}

// A play balance grows a side by copies of its own units: copies of an Axis minefield and
// aircraft stay Axis, and a copied vehicle keeps its crew's experience.
TEST(UnitClassBattle, AnEnlargedForceCopiesItsObjectsAircraftAndVehiclesAsTheyAre) {
  ClassBattleRig rig;
  auto* field = new Inanimate();
  field->Init(Inanimate::kTankMines, 0, 200.0f, 200.0f, 0.0f);
  field->side = 1;
  rig.B().PlaceUnitAt(field, 200.0f, 200.0f);
  auto* airplane = new Airplane();
  airplane->Initialize(0, 4);
  airplane->side = 1;
  rig.B().PlaceUnitAt(airplane, 0.0f, 0.0f);
  Vehicle* tank = rig.AddVehicle(ClassBattleRig::FindVehicleClass(true), 0, 300.0f, 300.0f, 0.0f);
  tank->rating = 4;
  ASSERT_GT(field->GetPurchaseCost(), 0.0f);
  const int32_t before = rig.B().UnitCount();
  SeedRandom(9);
  rig.B().EnlargeForce(-200);
  ASSERT_GT(rig.B().UnitCount(), before);
  bool copies[3] = {};
  for (int32_t i = before; i < rig.B().UnitCount(); ++i) {
    const Unit& copy = *rig.B().UnitAt(i);
    EXPECT_EQ(copy.GetSideIndex(), 0);
    EXPECT_EQ(copy.GetKindGroup(), 0);
    if (copy.kind == Unit::kInanimate) copies[0] = true;
    if (copy.kind == Unit::kAirplane) {
      copies[1] = true;
      EXPECT_EQ(copy.rating, 4);
    }
    if (copy.kind == Unit::kVehicle) {
      copies[2] = true;
      EXPECT_EQ(copy.rating, 4);
    }
  }
  EXPECT_TRUE(copies[0] && copies[1] && copies[2]);
}

// A platoon whose squads stand beyond their headquarters' command, as a force stands before
// its set-up: a larger force copies the headquarters with his squads, each copy led by the
// copied headquarters by the order of battle, as the purchase leads them.
TEST(UnitClassBattle, AnEnlargedForceCopiesAPlatoonWithItsSquads) {
  constexpr int32_t kPlatoonHq = 1;
  constexpr int32_t kGrenadiers = 2;
  ClassBattleRig rig;
  Infantry* hq = rig.AddInfantry(kPlatoonHq, 0, 100.0f, 100.0f, 0.0f);
  for (int32_t i = 0; i < 3; ++i) {
    Infantry* squad = rig.AddInfantry(kGrenadiers, 0, 400.0f + 40.0f * static_cast<float>(i), 400.0f, 0.0f);
    squad->platoonLeader = hq;
    squad->FindCommandingLeader();
    ASSERT_EQ(squad->commandingLeader, nullptr);
  }
  const int32_t before = rig.B().UnitCount();
  SeedRandom(5);
  rig.B().EnlargeForce(-400);
  int32_t copiedHqs = 0, copiedSquads = 0;
  for (int32_t i = before; i < rig.B().UnitCount(); ++i) {
    const Infantry* unit = rig.B().UnitAt(i)->AsInfantryUnit();
    ASSERT_NE(unit, nullptr);
    if (unit->classIndex == kPlatoonHq) ++copiedHqs;
    if (unit->classIndex != kGrenadiers) continue;
    ++copiedSquads;
    ASSERT_NE(unit->platoonLeader, nullptr);
    EXPECT_NE(unit->platoonLeader, hq);
    EXPECT_EQ(unit->platoonLeader->classIndex, kPlatoonHq);
  }
  EXPECT_GT(copiedHqs, 0);
  EXPECT_EQ(copiedSquads, 3 * copiedHqs);
}

// In the set-up phase every object may be placed, but only roadblocks and wire are turned:
// minefields, reference points and ambush markers take neither the move-and-face order nor
// the facing order.
TEST(UnitClassBattle, OnlyRoadblocksAndWireAreTurnedWhenForcesAreSetUp) {
  ClassBattleRig rig;
  ASSERT_TRUE(rig.B().IsSetupPhase());
  for (int32_t kind = Inanimate::kRoadblock; kind <= Inanimate::kMineChain; ++kind) {
    auto* object = new Inanimate();
    object->Init(kind, 0, 200.0f + 30.0f * static_cast<float>(kind), 300.0f, 0.0f);
    object->setupZone = 4;
    rig.B().PlaceUnitAt(object, object->x, object->y);
    const bool obstacle = kind == Inanimate::kRoadblock || kind == Inanimate::kWire;
    EXPECT_EQ(object->CanTakeOrder(kOrderSetupMove), obstacle) << kind;
    EXPECT_EQ(object->CanTakeOrder(kOrderSetupFacing), obstacle) << kind;
    EXPECT_TRUE(object->CanTakeOrder(kOrderSetupPlace)) << kind;
    rig.B().setupPhase = 0;
    EXPECT_FALSE(object->CanTakeOrder(kOrderHide)) << kind;  // an object never fires, so never hides
    rig.B().setupPhase = 1;
  }
}

// Engineers clear a known enemy daisy chain in the action; the field is gone from the ground:
// a squad set up where it lay stands on its very spot.
TEST(UnitClassBattle, AMinefieldTheEngineersClearedNoLongerTakesUpItsGround) {
  ClassBattleRig rig;
  int32_t sappers = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count() && sappers < 0; ++i) {
    const InfantryData c = gInfantryClasses[i];
    if (c.Demolition() != 0 && c.IsSquad() != 0 && c.Men() >= 6) sappers = i;
  }
  ASSERT_GE(sappers, 0);
  auto* field = new Inanimate();
  field->Init(Inanimate::kMineChain, 1, 400.0f, 400.0f, 0.0f);
  field->identificationLevel = 4;
  rig.B().PlaceUnitAt(field, 400.0f, 400.0f);
  rig.AddInfantry(sappers, 0, 400.0f, 385.0f, 90.0f);
  Infantry* newcomer = rig.AddInfantry(sappers, 0, 100.0f, 100.0f, 90.0f);
  ASSERT_TRUE(newcomer->IsCrowdedAt(400.0f, 400.0f));
  rig.B().setupPhase = 0;
  for (uint16_t turn = 1; turn <= 12 && field->IsAlive(); ++turn) {
    SeedRandom(turn);
    rig.headless.Go(turn);
    rig.headless.NextTurn();
  }
  ASSERT_FALSE(field->IsAlive());
  EXPECT_FALSE(newcomer->IsCrowdedAt(400.0f, 400.0f));
  SeedRandom(4);
  ASSERT_TRUE(newcomer->CheckPlacement(400.0f, 400.0f, false, false, false));
  EXPECT_LT(newcomer->DistanceToPoint(400.0f, 400.0f), 1.0f);
}

// A gun's flash grows with the round it fires; with no kind of round chosen it flashes as with
// its first kind, not as the smallest flash there is.
TEST(UnitClassBattle, AGunWithNoRoundChosenFlashesAsWithItsFirst) {
  ClassBattleRig rig;
  constexpr int32_t kSherman = 12;
  Vehicle* tank = rig.AddVehicle(kSherman, 1, 300.0f, 300.0f, 0.0f);
  ASSERT_TRUE(tank->GetMainWeaponType() == 2 || tank->GetMainWeaponType() == 3);
  tank->ammoKind = 0;
  const float first = tank->MuzzleFlashScale();
  ASSERT_GT(first, Unit::FlashSizeFactor(0.0f));
  tank->ammoKind = Unit::kNoAmmo;
  EXPECT_EQ(tank->MuzzleFlashScale(), first);
}
