// A squad riding a half-track inside a whole battle: placed aboard by the set-up click, it
// moves with the vehicle through a turn, and gets off beside the wreck when the vehicle is
// knocked out.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/Quorl.h"
#include "framework/media/GTransform.h"
#include "framework/media/RendererRig.h"
#include "game/battle/Battle.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/TablesBattleRig.h"
#include "game/map/Map.h"
#include "game/units/DataTablesRig.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"
#include "game/units/orders/Waypoint.h"
#include "game/units/vehicle/Vehicle.h"
#include "support/TestFolder.h"

namespace {

constexpr int32_t kHalfTrack = 192;  // SdKfz 251/1: two passenger places
constexpr int32_t kAxisCode = 6;
constexpr int32_t kHeadquarters = 1;  // three men: the half-track's size
constexpr int32_t kGrenadiers = 2;    // ten men of a size class the half-track does not take

struct RidingRig : TablesBattleRig {
  RidingRig() = default;

  // An Axis half-track at the point.
  Vehicle* AddHalfTrack(float x, float y, float facing) {
    auto* track = new Vehicle();
    track->SetClass(kHalfTrack, kAxisCode, 3, x, y, facing);
    track->side = 1;
    B().PlaceUnitAt(track, x, y);
    return track;
  }
  Infantry* AddSquad(int32_t classIndex, int32_t sideIndex, float x, float y) {
    auto* squad = new Infantry();
    squad->Init(classIndex, sideIndex == 0 ? kAxisCode : 0, 2, x, y, 90.0f);
    squad->side = static_cast<uint8_t>(1 - sideIndex);
    B().PlaceUnitAt(squad, x, y);
    return squad;
  }
  // The player's click completing a pick at the unit's place, with the unit under the pointer.
  void PickOver(const Unit& unit) {
    B().map->orders.pickX = unit.x;
    B().map->orders.pickY = unit.y;
    B().map->orders.hovered = const_cast<Unit*>(&unit);
  }

};

}  // namespace

TEST(RidingBattle, ASquadPlacedAboardRidesAndGetsOffBesideTheWreck) {
  RidingRig rig;
  SeedRandom(77);
  auto* track = new Vehicle();
  track->SetClass(kHalfTrack, kAxisCode, 3, 300.0f, 300.0f, 0.0f);
  track->side = 1;
  rig.B().PlaceUnitAt(track, 300.0f, 300.0f);
  Infantry* squad = rig.AddSquad(kHeadquarters, 0, 260.0f, 320.0f);
  Infantry* second = rig.AddSquad(kGrenadiers, 0, 250.0f, 340.0f);
  rig.AddSquad(kGrenadiers, 1, 700.0f, 700.0f);  // an enemy far off keeps the battle going
  ASSERT_TRUE(rig.B().IsSetupPhase());
  rig.B().map->terrain.tiles.At(15, 15).zone = 4;  // the half-track's tile: an Axis set-up zone

  // The set-up click on the half-track puts the headquarters aboard; grenadiers find no room.
  ASSERT_TRUE(track->ReactToUnit(squad));
  rig.B().selectedUnit = squad;
  rig.PickOver(*track);
  ASSERT_TRUE(rig.B().PlaceSelectedUnit(true));
  EXPECT_EQ(squad->carrier, track);
  EXPECT_EQ(track->GetPassenger(0), squad);
  EXPECT_FALSE(track->ReactToUnit(second));
  rig.B().selectedUnit = second;
  rig.PickOver(*track);
  EXPECT_FALSE(rig.B().PlaceSelectedUnit(true));
  EXPECT_EQ(second->carrier, nullptr);
  rig.headless.Go(1);

  // A turn's drive: the rider stays aboard and keeps the vehicle's place.
  track->AddWaypoint(420.0f, 300.0f, kOrderFastMove);
  rig.headless.Go(1234);
  rig.headless.NextTurn();
  EXPECT_GT(track->x, 380.0f);
  EXPECT_EQ(squad->carrier, track);
  EXPECT_EQ(squad->x, track->x);
  EXPECT_EQ(squad->y, track->y);

  // Knocked out on its way: the squad gets off 5 m behind the wreck and the vehicle holds nobody;
  // in the rest of the minute it moves off a little from the burning wreck.
  track->AddWaypoint(600.0f, 300.0f, kOrderFastMove);
  SeedRandom(5);  // a blast that leaves the riders alive
  track->KnockOutByBlast();
  ASSERT_NE(squad->alive, 0);
  rig.headless.Go(4321);
  EXPECT_EQ(track->alive, 0);
  EXPECT_EQ(squad->carrier, nullptr);
  EXPECT_EQ(track->GetPassenger(0), nullptr);
  EXPECT_LE(std::hypot(squad->x - track->x, squad->y - track->y), 25.0f);
  EXPECT_GT(std::hypot(squad->x - track->x, squad->y - track->y), 0.0f);
}

// Riders lean with their vehicle on a slope: drawn aboard, a squad turns by the hull's pitch
// and roll as the hull does; on foot it stands upright.
TEST(RidingBattle, RidersLeanWithTheirVehicleOnASlope) {
  RidingRig rig;
  Vehicle* track = rig.AddHalfTrack(100.0f, 100.0f, 0.0f);
  Map& map = *rig.B().map;
  for (int32_t cx = 40; cx < 60; ++cx) {
    for (int32_t cy = 40; cy < 60; ++cy) {
      uint16_t& cell = map.terrain.fineGrid.At(cx, cy);
      cell = static_cast<uint16_t>((cell & 0xFC00) | map.HeightToCode(static_cast<float>(cx - 40)));
    }
  }
  Infantry* squad = rig.AddSquad(kHeadquarters, 0, 100.0f, 100.0f);
  RecordingRig renderer;
  gGraph3D = renderer.r.get();
  const auto turned = [&renderer](const Unit& unit) {
    renderer.r->LoadIdentity();
    if (const Vehicle* vehicle = unit.AsVehicleUnit()) vehicle->TiltModelOnGround();
    if (const Infantry* rider = unit.AsInfantryUnit()) rider->TiltWithCarrier();
    return renderer.r->Current();
  };
  const GTransform onFoot = turned(*squad);
  EXPECT_EQ(onFoot.m[0][0], 1.0f);
  EXPECT_EQ(onFoot.m[1][2], 0.0f);
  squad->Embark(track);
  ASSERT_EQ(squad->carrier, track);
  track->OrientToGround();
  const GTransform hull = turned(*track);
  ASSERT_NE(track->hullPitch, 0.0f);
  const GTransform aboard = turned(*squad);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) EXPECT_NEAR(aboard.m[i][j], hull.m[i][j], 1e-6f) << i << j;
  gGraph3D = nullptr;
}

// A vehicle moved to another place takes its riders along.
TEST(RidingBattle, RidersGoWhereTheirVehicleIsPut) {
  RidingRig rig;
  Vehicle* track = rig.AddHalfTrack(100.0f, 100.0f, 0.0f);
  Infantry* squad = rig.AddSquad(kHeadquarters, 0, 100.0f, 100.0f);
  squad->Embark(track);
  ASSERT_EQ(squad->carrier, track);
  track->SetPosition(240.0f, 180.0f);
  EXPECT_EQ(squad->x, 240.0f);
  EXPECT_EQ(squad->y, 180.0f);
}

// A half-track driving off by its side's exit edge takes its riders out where it leaves: they
// count for the exit as it does (riders left at their last place on the map once went as
// leaving elsewhere, their exit points the enemy's).
TEST(RidingBattle, RidersDrivenOffByTheirExitScoreForIt) {
  RidingRig rig;
  Battle& battle = rig.B();
  battle.exitScoring[0] = 1;
  battle.exitEdge[0] = 0;  // the Axis leave west
  Vehicle* track = rig.AddHalfTrack(40.0f, 300.0f, 180.0f);
  Infantry* squad = rig.AddSquad(kHeadquarters, 0, 40.0f, 300.0f);
  squad->Embark(track);
  rig.AddSquad(kGrenadiers, 1, 700.0f, 700.0f);
  rig.headless.Go(1);
  Waypoint& out = track->WaypointAt(0);
  out = Waypoint{};
  out.x = -1.0f;
  out.y = 300.0f;
  out.moveMode = 3;
  out.pointKind = Waypoint::kRouteEnd;
  track->waypointCount = 1;
  rig.headless.Go(2);
  ASSERT_EQ(track->status, 2);
  EXPECT_EQ(squad->status, 2);
}

// Guns under tow: a heavy gun hooked to its tractor takes the move order that unhooks it, as the
// menu's move gives it, and after the turn stands on the ground behind the tractor setting up,
// no longer able to walk; the emplaced heavy flak takes no move order at all. (The heavy guns
// were once all marked emplaced, so a tractor that hooked one kept it for the whole battle.)
TEST(RidingBattle, AHeavyGunOrderedOffItsTractorIsUnhookedAndAnEmplacedOneTakesNoMove) {
  constexpr int32_t kTractor = 49;       // M4 high-speed tractor: takes the heaviest guns
  constexpr int32_t kThreeInchGun = 83;  // 3 in M5: a heavy gun, moved only under tow
  constexpr int32_t kHeavyFlak = 26;     // 8.8 cm FlaK 36: emplaced
  RidingRig rig;
  auto* tractor = new Vehicle();
  tractor->SetClass(kTractor, 0, 3, 300.0f, 300.0f, 0.0f);
  tractor->side = 0;
  rig.B().PlaceUnitAt(tractor, 300.0f, 300.0f);
  Infantry* gun = rig.AddSquad(kThreeInchGun, 1, 300.0f, 300.0f);
  gun->Embark(tractor);
  ASSERT_EQ(gun->carrier, tractor);
  Infantry* flak = rig.AddSquad(kHeavyFlak, 0, 800.0f, 300.0f);
  rig.headless.Go(1);
  gun->AddWaypoint(270.0f, 300.0f, kOrderFastMove);
  EXPECT_EQ(gun->GetWaypointCount(), 1);
  flak->AddWaypoint(780.0f, 300.0f, kOrderFastMove);
  EXPECT_EQ(flak->GetWaypointCount(), 0);
  rig.headless.Go(2);
  EXPECT_EQ(gun->carrier, nullptr);
  EXPECT_FALSE(gun->IsPassenger());
  EXPECT_LT(gun->x, tractor->x);
  EXPECT_LT(gun->reloadState, 0.0f);  // setting up
  EXPECT_FALSE(gun->CanMove());
  EXPECT_EQ(flak->x, 800.0f);
}

// A squad boarding in the action beside riders ordered off: they stay aboard while their vehicle
// drives on, so the squad finds no room and waits on foot, its board order kept. (Boarding once
// counted riders with move orders as gone: beside two riders the game stopped, beside one the
// half-track took the ten men with a three-man headquarters.)
TEST(RidingBattle, ASquadBoardingBesideRidersOrderedOffWaitsForRoom) {
  constexpr int32_t kMachineGunTeam = 5;  // three men
  RidingRig rig;
  Vehicle* tracks[2] = {rig.AddHalfTrack(100.0f, 300.0f, 0.0f), rig.AddHalfTrack(100.0f, 400.0f, 0.0f)};
  Infantry* riders[3] = {rig.AddSquad(kHeadquarters, 0, 100.0f, 300.0f),
                         rig.AddSquad(kMachineGunTeam, 0, 100.0f, 300.0f),
                         rig.AddSquad(kHeadquarters, 0, 100.0f, 400.0f)};
  riders[0]->Embark(tracks[0]);
  riders[1]->Embark(tracks[0]);
  riders[2]->Embark(tracks[1]);
  ASSERT_EQ(tracks[0]->GetPassenger(1), riders[1]);
  ASSERT_EQ(tracks[1]->GetPassenger(0), riders[2]);
  Infantry* squads[2] = {rig.AddSquad(kGrenadiers, 0, 103.0f, 302.0f), rig.AddSquad(kGrenadiers, 0, 103.0f, 402.0f)};
  rig.AddSquad(kGrenadiers, 1, 700.0f, 700.0f);
  rig.headless.Go(1);

  // One orders phase: the half-tracks drive off, their riders are sent far off, the squads are
  // ordered aboard (the menu offers it: the riders are leaving).
  for (Infantry* rider : riders) rider->AddWaypoint(rider->x + 200.0f, rider->y + 40.0f, kOrderFastMove);
  for (int32_t i = 0; i < 2; ++i) {
    tracks[i]->AddWaypoint(tracks[i]->x + 600.0f, tracks[i]->y, kOrderFastMove);
    ASSERT_TRUE(tracks[i]->ReactToUnit(squads[i]));
    squads[i]->AddWaypointToVehicle(tracks[i]->x, tracks[i]->y, kOrderFastMove, tracks[i], true);
  }
  rig.headless.Go(1234);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(squads[i]->carrier, nullptr) << i;
    EXPECT_EQ(squads[i]->boardingTarget, tracks[i]) << i;
  }
  // The half-tracks are still on their way with their riders aboard and no place overfilled.
  EXPECT_TRUE(tracks[0]->GetPassenger(0) == riders[0] && tracks[0]->GetPassenger(1) == riders[1]);
  EXPECT_TRUE(tracks[1]->GetPassenger(0) == riders[2] && tracks[1]->GetPassenger(1) == nullptr);
}
