// Tanks of the built-in tables fighting inside a whole battle: a shell that strikes a vehicle
// is located and resolved on its armour, so a tank duel ends in knock-outs as often as the hit
// rules give them; a plunging round strikes the top; the replay shows each hit's report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleShot.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/Packet.h"
#include "framework/core/GString63.h"
#include "game/units/DataTablesRig.h"
#include "game/units/fire/ArmourFormulas.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/tables/WeaponData.h"
#include "support/TestFolder.h"

namespace {

// The PzKpfw IV H: 25 t, 80 mm of front plate, a long 75 mm gun.
constexpr int32_t kTank = 145;
// The duel runs along the diagonal of the 800 m map, from its south-west corner.
constexpr float kStart = 100.0f;
constexpr float kDiagonal = 0.70710678f;

struct DuelRig {
  DuelRig() {
    Hack::LoadTables();
    Infantry::Register();
    Vehicle::Register();
  }
  ~DuelRig() {
    for (int32_t kind = 0; kind < 4; ++kind) {
      RegisterUnitMaker(kind, nullptr);
      RegisterBlankUnitMaker(kind, nullptr);
    }
  }
  Battle& B() { return *headless.GetBattle(); }

  // A tank of a side index (0 Axis) on the battle's map, along the diagonal: the attacker at
  // its start facing up it, the defender at the range facing down it.
  Vehicle* AddTank(int32_t sideIndex, float range) {
    auto* v = new Vehicle();
    const float p = kStart + range * kDiagonal;
    v->SetClass(kTank, sideIndex == 0 ? 6 : 0, 3, p, p, sideIndex == 0 ? 45.0f : 225.0f);
    v->side = static_cast<uint8_t>(1 - sideIndex);
    B().PlaceUnitAt(v, p, p);
    return v;
  }
  // A new battle with the attacker and an unarmed defender at the range, both seen at once;
  // the attacker fires armour-piercing rounds only.
  void Duel(float range) {
    headless.New();
    attacker = AddTank(0, 0.0f);
    defender = AddTank(1, range);
    defender->ammo = {};
    defender->machineGunAmmo = {};
    attacker->ammo = {0, 60, 0, 0, 0};
    attacker->machineGunAmmo = {};
    attacker->identificationLevel = 4;
    defender->identificationLevel = 4;
    attacker->target = defender;
  }

  DataTablesRig tables;
  TestFolder logFolder{true};
  HeadlessBattle headless;
  Vehicle* attacker = nullptr;
  Vehicle* defender = nullptr;
};

// The strike the battle makes of the attacker's armour-piercing round hitting the defender.
VehicleStrike RoundOn(const Vehicle& attacker) {
  VehicleStrike strike;
  strike.weapon = attacker.TrueClass().MainWeapon();
  strike.fireKind = gWeapons[strike.weapon].Type();
  strike.ammoKind = 1;
  strike.startX = attacker.x;
  strike.startY = attacker.y;
  strike.startZ = attacker.GetBaseHeight();
  strike.killValue = 1.0f;
  strike.shooter = const_cast<Vehicle*>(&attacker);
  return strike;
}

// The knock-out chance of one hit, from the hit rules alone: trials of LocateHit and
// ResolveHit on fresh defenders at the same place.
double KnockOutsPerHit(DuelRig& rig, float range, int32_t trials) {
  rig.Duel(range);
  SeedRandom(4242);
  int32_t knocked = 0;
  for (int32_t i = 0; i < trials; ++i) {
    Vehicle* v = rig.AddTank(1, range);
    VehicleStrike strike = RoundOn(*rig.attacker);
    int32_t facing = 0;
    bool resolve = false;
    const int32_t part = v->LocateHit(strike, facing, resolve);
    if (resolve) v->ResolveHit(strike, part, facing);
    if (v->knockedOut != 0) ++knocked;
    v->Eliminate();
  }
  return static_cast<double>(knocked) / trials;
}

struct DuelTally {
  int32_t hits = 0;
  int32_t knockOuts = 0;
  int32_t penetrations = 0;
};

// One turn of the duel per seed: the defender's hit reports while it stood, and its end.
DuelTally PlayDuels(DuelRig& rig, float range, int32_t seeds) {
  DuelTally tally;
  for (int32_t seed = 1; seed <= seeds; ++seed) {
    rig.Duel(range);
    SeedRandom(static_cast<uint32_t>(seed));
    rig.headless.Go(1);
    rig.headless.Go(static_cast<uint16_t>(seed * 7));
    Battle& b = rig.B();
    for (int32_t i = 0; i < b.packets.Count(); ++i) {
      const auto* p = static_cast<const Packet*>(b.packets.GetItem(i));
      if (p->kind != Packet::kHitReport || p->hit.vehicle != rig.defender) continue;
      ++tally.hits;
      if (p->hit.flags[2] != 0) ++tally.penetrations;
    }
    if (rig.defender->knockedOut != 0) ++tally.knockOuts;
  }
  return tally;
}

}  // namespace

TEST(TankDuelBattle, KnockOutsPerHitMatchTheHitRulesAt300And800Metres) {
  DuelRig rig;
  for (const float range : {300.0f, 800.0f}) {
    SCOPED_TRACE(range);
    const double expected = KnockOutsPerHit(rig, range, 400);
    const DuelTally tally = PlayDuels(rig, range, 30);
    ASSERT_GT(tally.hits, 20);
    // Each hit is a trial of the same rules until one knocks the tank out: knock-outs per hit
    // estimates the chance of one hit.
    const double perHit = static_cast<double>(tally.knockOuts) / tally.hits;
    const double sigma = std::sqrt(expected * (1.0 - expected) / tally.hits) + 0.02;
    EXPECT_NEAR(perHit, expected, 4.0 * sigma) << tally.knockOuts << " of " << tally.hits;
    EXPECT_GT(tally.knockOuts, 0);
    EXPECT_GE(tally.penetrations, tally.knockOuts / 2);
  }
}

TEST(TankDuelBattle, APlungingRoundStrikesTheTracksOrTheTopPlates) {
  DuelRig rig;
  rig.Duel(300.0f);
  Battle& b = rig.B();
  SeedRandom(99);
  int32_t parts[7] = {};
  int32_t penetrations = 0;
  for (int32_t i = 0; i < 600; ++i) {
    BattleShot* shot = b.NewShot(0, 0, 0, 1, false);
    shot->kind = 3;
    shot->weapon = rig.attacker->TrueClass().MainWeapon();
    shot->ammoKind = 0;
    shot->specialHit = 1;
    shot->shooter = rig.attacker;
    shot->target = rig.defender;
    shot->startX = rig.defender->x;
    shot->startY = rig.defender->y;
    shot->startZ = rig.defender->GetBaseHeight() + 200.0f;
    shot->impactX = rig.defender->x;
    shot->impactY = rig.defender->y;
    b.StepShot(*shot);
    const auto* p = static_cast<const Packet*>(b.packets.GetItem(b.packets.Count() - 1));
    ASSERT_EQ(p->kind, Packet::kHitReport);
    ++parts[p->hit.part];
    if (p->hit.flags[2] != 0) ++penetrations;
    // Keep the defender standing for the next round.
    rig.defender->alive = 1;
    rig.defender->knockedOut = 0;
    rig.defender->losses = 0;
  }
  // Even odds of the running gear, else one top plate in three the first.
  EXPECT_EQ(parts[0] + parts[1] + parts[2] + parts[6], 0);
  EXPECT_NEAR(parts[5], 300, 45);
  EXPECT_NEAR(parts[3], 100, 30);
  EXPECT_NEAR(parts[4], 200, 40);
  EXPECT_GT(penetrations, 0);  // the thin top plates give way
}

// A round that strikes the running gear or the gun does its harm by the weapon's explosive
// weight, whatever round it was: an armour-piercing 75 mm round in the tracks of a 25-ton tank
// nearly always leaves it immobile.
TEST(TankDuelBattle, AnArmourPiercingRoundInTheRunningGearUsuallyImmobilises) {
  DuelRig rig;
  rig.Duel(300.0f);
  Battle& b = rig.B();
  SeedRandom(7);
  int32_t tracks = 0;
  int32_t immobile = 0;
  for (int32_t i = 0; i < 1500; ++i) {
    BattleShot* shot = b.NewShot(0, 0, 0, 1, false);
    shot->weapon = rig.attacker->TrueClass().MainWeapon();
    shot->kind = gWeapons[shot->weapon].Type();
    shot->ammoKind = 1;
    shot->shooter = rig.attacker;
    shot->target = rig.defender;
    shot->startX = rig.attacker->x;
    shot->startY = rig.attacker->y;
    shot->startZ = rig.attacker->GetBaseHeight();
    shot->impactX = rig.defender->x;
    shot->impactY = rig.defender->y;
    b.StepShot(*shot);
    const auto* p = static_cast<const Packet*>(b.packets.GetItem(b.packets.Count() - 1));
    if (p->kind == Packet::kHitReport && p->hit.part == 5) {
      ++tracks;
      if (p->hit.flags[0] != 0) ++immobile;
    }
    rig.defender->alive = 1;
    rig.defender->knockedOut = 0;
    rig.defender->losses = 0;
    rig.defender->immobilized = 0;
    rig.defender->gunDestroyed = 0;
  }
  ASSERT_GT(tracks, 40);
  EXPECT_GT(immobile, tracks * 8 / 10) << immobile << " of " << tracks;
}

// A tank dug in with a squad riding on it lets the squad off where it stands; the squad is no
// rider any more and can be cut down or move off like any other.
TEST(TankDuelBattle, DiggingInPutsTheRidersDown) {
  DuelRig rig;
  rig.Duel(300.0f);
  int32_t squadClass = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count() && squadClass < 0; ++i) {
    if (gInfantryClasses[i].IsSquad() != 0) squadClass = i;
  }
  ASSERT_GE(squadClass, 0);
  auto* squad = new Infantry();
  squad->Init(squadClass, 6, 2, rig.attacker->x, rig.attacker->y, 0.0f);
  squad->side = rig.attacker->side;
  rig.B().PlaceUnitAt(squad, squad->x, squad->y);
  squad->carrier = rig.attacker;
  rig.attacker->AddPassenger(squad);
  ASSERT_TRUE(squad->IsPassenger());
  rig.attacker->ToggleDugIn();
  EXPECT_EQ(rig.attacker->GetPassenger(0), nullptr);
  EXPECT_FALSE(squad->IsPassenger());
  squad->LeaveCarrier();
  squad->Eliminate();
  EXPECT_EQ(squad->alive, 0);
}

TEST(TankDuelBattle, TheReplayedHitReportShowsWhereTheRoundStruck) {
  DuelRig rig;
  for (int32_t seed = 1; seed <= 5 && rig.defender == nullptr; ++seed) {
    rig.Duel(300.0f);
    SeedRandom(static_cast<uint32_t>(seed));
    rig.headless.Go(1);
    rig.headless.Go(static_cast<uint16_t>(seed * 7));
    if (rig.defender->hitReportValue < 0) rig.defender = nullptr;
  }
  ASSERT_NE(rig.defender, nullptr);
  // The last report the replay played: its slice, and a text naming the face and the result.
  const Battle& b = rig.B();
  const Packet* last = nullptr;
  for (int32_t i = 0; i < b.packets.Count(); ++i) {
    const auto* p = static_cast<const Packet*>(b.packets.GetItem(i));
    if (p->kind == Packet::kHitReport && p->hit.vehicle == rig.defender) last = p;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(rig.defender->hitReportValue, last->timeSlice);
  EXPECT_EQ(rig.defender->lastHit.part, last->hit.part);
  EXPECT_EQ(rig.defender->lastHit.penetration, last->hit.flags[2]);
  GString63 line1;
  GString63 line2;
  Vehicle::ComposeHitReport(*rig.defender, true, line1, line2);
  const std::string text = line1.CStr();
  EXPECT_TRUE(text.find("Front") == 0 || text.find("top") != std::string::npos) << text;
  EXPECT_TRUE(text.find(" penetration") != std::string::npos || text.find(" hit") != std::string::npos) << text;
  // A replay from its start shows no report before the round strikes again, so no later
  // minute shows this one.
  rig.B().StartReplay();
  EXPECT_EQ(rig.defender->hitReportValue, -1);
  rig.B().FinishRecord();
  EXPECT_EQ(rig.defender->hitReportValue, last->timeSlice);
}

// A tank driving at the pace of a move order is harder to hit only by the share of the ground's
// own speed that pace takes: its order's cap and its acceleration are not the ground's limit.
TEST(TankDuelBattle, ADrivingTankIsHarderToHitByItsShareOfTheGroundsSpeed) {
  DuelRig rig;
  rig.Duel(800.0f);
  Vehicle& tank = *rig.attacker;
  tank.ammo = {};
  tank.target = nullptr;
  Waypoint& point = tank.WaypointAt(0);
  point = Waypoint{};
  point.x = tank.x + 300.0f;
  point.y = tank.y;
  point.moveMode = 1;
  point.pointKind = 1;
  tank.waypointCount = 1;
  SeedRandom(5);
  rig.headless.Go(1);
  rig.headless.Go(7);
  ASSERT_GT(tank.speed, 0.0f);
  const auto firstChance = [&] {
    float first = 1.0f;
    float second = 1.0f;
    tank.AdjustChancesOfBeingHit(*rig.defender, first, second);
    return first;
  };
  const float driving = firstChance();
  const float speed = tank.speed;
  tank.speed = 0.0f;
  const float standing = firstChance();
  // At the move order's 3.5 mph, some two thirds of what this ground allows, a five-man crew's
  // tank keeps about three fifths of the chance.
  EXPECT_GT(driving, 0.55f * standing);
  EXPECT_LT(driving, standing);
  // At the full speed of the ground it keeps two fifths.
  tank.speed = tank.PlainTerrainSpeed();
  EXPECT_NEAR(firstChance(), 0.4f * standing, 1e-5f);
  tank.speed = speed;
}

// A tank that lost two of its five men bails out the three left: a team of the five-man crew
// class that keeps the tank's two losses.
TEST(TankDuelBattle, ABailedOutCrewKeepsItsMenPresentAndItsLosses) {
  DuelRig rig;
  rig.Duel(800.0f);
  rig.headless.Go(1);  // the set-up GO: the battle runs
  rig.attacker->losses = 2;
  ASSERT_EQ(rig.attacker->GetMenPresent(), 3);
  Unit* crew = rig.attacker->BailOutCrew(false);
  ASSERT_NE(crew, nullptr);
  EXPECT_EQ(crew->classIndex, 208);  // German crews of one to eight men from 204
  EXPECT_EQ(crew->GetMenPresent(), 3);
  EXPECT_EQ(crew->losses, 2);
  EXPECT_EQ(crew->GetFullStrength(), 5);
}

// A tank whose gun is wrecked and whose machine guns are empty looks for no shot however long it
// has waited; with the gun whole it fires once its interval is up.
TEST(TankDuelBattle, ATankWithAWreckedGunAndNoMachineGunNeverTimesAShot) {
  DuelRig rig;
  rig.Duel(300.0f);
  rig.headless.Go(1);
  Vehicle& tank = *rig.attacker;
  tank.sliceCount = 2000;
  EXPECT_TRUE(tank.CheckShotTiming());
  tank.gunDestroyed = 1;
  EXPECT_FALSE(tank.CheckShotTiming());
}

// The tables' skirted PzKpfw IV H stands off a hollow charge at its side that the plain H
// takes on its 30 mm plate; a Sherman's rounded turret front, in a run of rounds, now and
// then meets one at a worse slope than its table gives; the PzKpfw IV G's front is
// face-hardened.
TEST(TankDuelBattle, SkirtsAndRoundedFrontsOfTheTablesAct) {
  DuelRig rig;
  rig.Duel(300.0f);
  const auto side = [&rig](int32_t cls) {
    Vehicle v;
    v.SetClass(cls, 6, 3, 500.0f, 500.0f, 0.0f);
    ArmourRequest r;
    r.x = 500.0f;
    r.y = 400.0f;  // square to the right side
    r.part = 2;
    r.facing = 1;
    r.calibre = 60.0f;
    r.ammoKind = 3;
    r.expectedValues = true;
    return v.ComputePenetration(r);
  };
  EXPECT_EQ(side(145), 30.0f);
  EXPECT_GT(side(148), 45.0f);

  Vehicle sherman;
  sherman.SetClass(10, 0, 3, 500.0f, 500.0f, 0.0f);
  ArmourRequest front;
  front.x = 600.0f;
  front.y = 500.0f;
  front.part = 0;
  front.facing = 0;
  front.calibre = 75.0f;
  std::set<float> seen;
  SeedRandom(9);
  for (int32_t i = 0; i < 200; ++i) seen.insert(sherman.ComputePenetration(front));
  EXPECT_GT(seen.size(), 3u);

  // The PzKpfw IV G's bolted front is face-hardened plate; its sides are not.
  Vehicle early;
  early.SetClass(147, 6, 3, 500.0f, 500.0f, 180.0f);
  ArmourRequest hull = front;
  hull.x = 400.0f;
  hull.part = 1;
  hull.expectedValues = true;
  ArmourOutcome outcome;
  early.ComputePenetration(hull, &outcome);
  EXPECT_TRUE(outcome.faceHardened);
  EXPECT_EQ(outcome.hardness, 500);
  hull.facing = 1;
  early.ComputePenetration(hull, &outcome);
  EXPECT_FALSE(outcome.faceHardened);
}
