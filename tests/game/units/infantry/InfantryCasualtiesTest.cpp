// Infantry hits: the dice, the slot picks that spare heavy weapons, the shock of a hit, crew
// weapons knocked out, the single casualty, elimination, and splitting and rejoining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/units/InfantryRig.h"
#include "game/units/records/Shot.h"
#include "game/units/TestVehicle.h"

namespace {

std::vector<int32_t> gBounds;
void RecordBound(int32_t n) { gBounds.push_back(n); }

struct CasualtyRig : InfantryRig {
  static constexpr int32_t kTen = 20;     // squad of 10: 7 rifles, 3 with the heavier weapon
  static constexpr int32_t kHeavy = 21;   // 8 rifles and one heavy weapon
  static constexpr int32_t kGunCrew = 22;  // a gun of class 2 with 4 men, speed class 1
  CasualtyRig() {
    UseMap();
    SetClass(kTen, true, 0, {7, 3});
    Put32(Class(kTen) + 72, 9);
    SetClass(kHeavy, true, 0, {8, 1});
    Put32(Class(kHeavy) + 72, 12);
    SetClass(kGunCrew, false, 0, {4});
    Put32(Class(kGunCrew) + 56, kGunWeapon);
    Put32(Class(kGunCrew) + 108, 1);
  }
  ~CasualtyRig() {
    SetRandomBoundObserver(nullptr);
    world.TakeBackLent();
  }
  std::unique_ptr<Infantry> Squad(int32_t classIndex) {
    auto unit = Make(classIndex, 0);
    unit->fanaticState = 1;
    return unit;
  }
};

Shot ShotOfKind(int32_t kind) {
  Shot shot;
  shot.kind = kind;
  shot.shooterX = 100.0f;
  shot.shooterY = 300.0f;
  return shot;
}

// The first seed from start whose draws after one float give the picks wanted.
uint32_t SeedWithPicks(uint32_t start, int32_t bound, const std::vector<int32_t>& picks) {
  for (uint32_t seed = start;; ++seed) {
    SeedRandom(seed);
    RandomFloat();
    bool all = true;
    for (int32_t p : picks) all = all && Random(bound) == p;
    if (all) return seed;
  }
}

}  // namespace

TEST(InfantryCasualties, DiceFollowTheDamageAndMayOutnumberTheMen) {
  CasualtyRig rig;
  const float chance = 72.5f * 0.001379310344827586f;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    auto squad = rig.Squad(CasualtyRig::kTen);
    SeedRandom(seed);
    int32_t expected = 0;
    for (int32_t i = 0; i < 11; ++i) expected += RandomFloat() < chance ? 1 : 0;
    SeedRandom(seed);
    squad->TakeDamage(72.5f, 0, ShotOfKind(2));
    EXPECT_EQ(squad->losses, expected) << seed;
  }
  // Every die hits: the squad is gone, its slots and special weapons left as they were, no
  // shock added.
  auto squad = rig.Squad(CasualtyRig::kTen);
  squad->antitankCount = 2;
  squad->chargeCount = 1;
  squad->suppression = 5.0f;
  squad->TakeDamage(725.0f, 3, ShotOfKind(2));
  EXPECT_EQ(squad->alive, 0);
  EXPECT_EQ(squad->losses, 10);
  EXPECT_EQ(squad->menInSlot[0], 7);
  EXPECT_EQ(squad->menInSlot[1], 3);
  EXPECT_EQ(squad->antitankCount, 2);
  EXPECT_EQ(squad->chargeCount, 1);
  EXPECT_FLOAT_EQ(squad->suppression, 5.0f);
}

TEST(InfantryCasualties, TheShockOfAHit) {
  EXPECT_NEAR(Infantry::HitShock(2, 0.5f, 100.0f), 73.47268f, 1e-4f);
  // An impossible rating counts as 2.
  EXPECT_FLOAT_EQ(Infantry::HitShock(11, 0.5f, 100.0f), Infantry::HitShock(2, 0.5f, 100.0f));
  EXPECT_GT(Infantry::HitShock(0, 0.9f, 100.0f), Infantry::HitShock(8, 0.9f, 100.0f));

  // A stationary leaderless squad of rating 2 that nobody hit: the shock of u, unscaled by a
  // kind-2 shot.
  CasualtyRig rig;
  const float chance = 100.0f * 0.001379310344827586f;
  uint32_t seed = 1;
  for (;; ++seed) {
    SeedRandom(seed);
    bool miss = true;
    for (int32_t i = 0; i < 10; ++i) miss = RandomFloat() >= chance && miss;
    if (miss) break;
  }
  SeedRandom(seed);
  for (int32_t i = 0; i < 10; ++i) RandomFloat();
  const float u = RandomFloat();
  auto squad = rig.Squad(InfantryRig::kSquad);
  SeedRandom(seed);
  squad->TakeDamage(100.0f, 0, ShotOfKind(2));
  EXPECT_EQ(squad->losses, 0);
  EXPECT_NEAR(squad->suppression, Infantry::HitShock(2, u, 100.0f), 1e-3f);
  // A weak blast shakes three times as much and 50 more; one that strong makes the squad
  // flee, here to a spot toward its own edge (with nowhere to go it would be shaken a tenth
  // more).
  auto blasted = rig.Squad(InfantryRig::kSquad);
  SeedRandom(seed);
  blasted->TakeDamage(100.0f, 0, ShotOfKind(6));
  EXPECT_NEAR(blasted->suppression, Infantry::HitShock(2, u, 100.0f) * 3.0f + 50.0f, 1e-2f);
  EXPECT_EQ(blasted->waypointCount, 1);
}

TEST(InfantryCasualties, HeavyWeaponsAreSparedAsTheSquadsCareAllows) {
  CasualtyRig rig;
  // Picks of 0 fall on the heavy weapon (the last slot, walked first).
  const uint32_t seed = SeedWithPicks(1, 9, {0, 0, 0});
  struct Case {
    bool moving;
    bool broken;
    size_t picks;
  };
  for (const Case c : {Case{false, false, 3}, Case{true, false, 2}, Case{true, true, 1}}) {
    auto squad = rig.Squad(CasualtyRig::kHeavy);
    if (c.moving) squad->speed = 1.0f;
    if (c.broken) squad->suppression = 250.0f;
    gBounds.clear();
    SetRandomBoundObserver(RecordBound);
    SeedRandom(seed);
    EXPECT_TRUE(squad->TakeCasualties(1, 1.0f, true));
    SetRandomBoundObserver(nullptr);
    EXPECT_EQ(static_cast<size_t>(std::count(gBounds.begin(), gBounds.end(), 9)), c.picks);
    EXPECT_EQ(squad->menInSlot[1], 0);
    EXPECT_EQ(squad->menInSlot[0], 8);
    EXPECT_EQ(squad->losses, 1);
  }
  // Slot counts short of the men present: a man falls without a slot, and the walk stays
  // inside the slots.
  auto squad = rig.Squad(CasualtyRig::kTen);
  squad->menInSlot = {1, 0, 0, 0};
  SeedRandom(3);
  EXPECT_TRUE(squad->TakeCasualties(9, 1.0f, true));
  EXPECT_EQ(squad->losses, 9);
  EXPECT_LE(squad->menInSlot[0], 1);
  // Slot counts beyond the men present (a damaged file): the hit ends, leaving the slots with
  // the survivors, where it once drew forever for a heavy weapon's man it could never pick.
  // The heavy weapon in the first slot, walked last: the two men present are both riflemen.
  rig.SetClass(23, true, 0, {1, 8});
  rig.Put32(rig.Class(23) + 68, 12);
  auto crowded = rig.Squad(23);
  crowded->losses = 7;
  SeedRandom(5);
  EXPECT_TRUE(crowded->TakeCasualties(1, 1.0f, true));
  EXPECT_EQ(crowded->menInSlot[0] + crowded->menInSlot[1], 1);
}

TEST(InfantryCasualties, CrewWeaponsAndTheirLastMan) {
  CasualtyRig rig;
  // One man left of a carried crew weapon of three: it cannot move on.
  auto mortar = rig.Squad(InfantryRig::kMortar);
  mortar->AddWaypoint(150.0f, 150.0f, kOrderFastMove);
  mortar->waypointCount = 1;
  mortar->reloadState = 2.0f;  // the crew's fire delay, not its throw timer
  mortar->timer = 1.5f;
  mortar->ammo[0] = 5;
  EXPECT_TRUE(mortar->TakeCasualties(2, 1.0f, false));
  EXPECT_EQ(mortar->GetMenPresent(), 1);
  EXPECT_EQ(mortar->immobilized, 1);
  EXPECT_EQ(mortar->waypointCount, 0);
  EXPECT_FLOAT_EQ(mortar->reloadState, 12.0f);
  EXPECT_FLOAT_EQ(mortar->timer, 1.5f);
  EXPECT_EQ(mortar->casualtyFlag, 1);
  // The last man of a headquarters of three, officer first and no piece to carry, walks on.
  CasualtyRig::Put32(rig.Class(InfantryRig::kPlatoonHq) + 92, 3);
  CasualtyRig::Put32(rig.Class(InfantryRig::kPlatoonHq) + 108, 4);
  auto hq = rig.Squad(InfantryRig::kPlatoonHq);
  EXPECT_TRUE(hq->TakeCasualties(2, 1.0f, false));
  EXPECT_EQ(hq->GetMenPresent(), 1);
  EXPECT_EQ(hq->immobilized, 0);

  // A kind-1 hit of 100 always knocks out a gun; the crew leaves it.
  rig.world.Battle().endState[0] = 2;  // a side surrendered: the battle is over
  auto gun = rig.Squad(CasualtyRig::kGunCrew);
  gun->CheckWeaponKnockedOut(100.0f, ShotOfKind(1));
  EXPECT_EQ(gun->weaponKnockedOut, 1);
  EXPECT_EQ(gun->alive, 0);
  rig.world.Battle().endState[0] = 0;
  // A kind-0 blast without the second impact flag never tests: no draw.
  auto other = rig.Squad(CasualtyRig::kGunCrew);
  SeedRandom(9);
  const uint32_t before = RandomState();
  other->CheckWeaponKnockedOut(1000.0f, ShotOfKind(0));
  EXPECT_EQ(RandomState(), before);
  EXPECT_EQ(other->weaponKnockedOut, 0);
}

TEST(InfantryCasualties, NearMissSingleCasualtyAndQuietLosses) {
  CasualtyRig rig;
  auto squad = rig.Squad(InfantryRig::kSquad);
  for (const auto& [from, to] : {std::pair{10.0f, 16.0f}, {6.0f, 6.0f}, {16.0f, 16.0f}, {3.0f, 3.0f}}) {
    squad->suppression = from;
    squad->AfterHit();
    EXPECT_FLOAT_EQ(squad->suppression, to);
  }
  squad->suppression = 0.0f;
  SeedRandom(4);
  squad->TakeSingleCasualty(true);
  EXPECT_EQ(squad->losses, 1);
  EXPECT_GE(squad->suppression, 40.0f * 0.8f * 0.33f - 1e-3f);
  EXPECT_LE(squad->suppression, 140.0f * 0.8f * 0.33f + 1e-3f);

  // A passenger of a hit vehicle: no shout, the shock by the rating.
  auto rider = rig.Squad(InfantryRig::kSquad);
  rider->TakeQuietCasualties(1.0f);
  EXPECT_EQ(rider->alive, 0);
  EXPECT_EQ(rider->casualtyFlag, 0);
  auto lucky = rig.Squad(InfantryRig::kSquad);
  lucky->TakeQuietCasualties(0.0f);
  EXPECT_EQ(lucky->losses, 0);
  EXPECT_FLOAT_EQ(lucky->suppression, 0.0f);
}

TEST(InfantryCasualties, EliminationDropsTheRiderAndSettlesTheFloor) {
  CasualtyRig rig;
  TestVehicle truck;
  auto squad = rig.Squad(InfantryRig::kSquad);
  squad->carrier = &truck;
  truck.passengers[1] = squad.get();
  squad->level = 0.7f;
  squad->surrendered = 1;
  squad->speed = 2.0f;
  squad->Eliminate();
  EXPECT_EQ(squad->alive, 0);
  EXPECT_EQ(truck.passengers[1], nullptr);
  EXPECT_EQ(squad->carrier, nullptr);
  EXPECT_FLOAT_EQ(squad->level, 1.0f);
  EXPECT_EQ(squad->surrendered, 0);
  EXPECT_FLOAT_EQ(squad->speed, 0.0f);
}

TEST(InfantrySplit, HalvesShareMenSlotsAndWeapons) {
  CasualtyRig rig;
  rig.SetClass(30, true, 0, {3, 3, 2, 1});
  auto squad = rig.Squad(30);
  EXPECT_TRUE(squad->CanSplit());
  squad->antitankCount = 3;
  squad->chargeCount = 1;
  squad->secondLeaderName = 17;
  squad->killRecord.infantryCasualties = 4;
  auto carrier = rig.Squad(CasualtyRig::kTen);  // stands in for a vehicle the squad walks to
  squad->boardingTarget = carrier.get();
  Infantry* half = squad->Split();
  ASSERT_NE(half, nullptr);
  // The squad keeps walking to its vehicle; the new half has no orders at all.
  EXPECT_EQ(squad->boardingTarget, carrier.get());
  EXPECT_EQ(half->boardingTarget, nullptr);
  squad->boardingTarget = nullptr;
  EXPECT_EQ(squad->GetMenPresent(), 5);
  EXPECT_EQ(half->GetMenPresent(), 4);
  EXPECT_EQ(half->menInSlot, (std::array<uint8_t, 4>{1, 2, 1, 0}));
  EXPECT_EQ(squad->menInSlot, (std::array<uint8_t, 4>{2, 1, 1, 1}));
  EXPECT_EQ(half->antitankCount, 1);
  EXPECT_EQ(squad->antitankCount, 2);
  EXPECT_EQ(half->chargeCount, 0);
  EXPECT_EQ(squad->chargeCount, 1);
  EXPECT_EQ(half->leaderName, 17);
  EXPECT_EQ(half->killRecord.infantryCasualties, 0);
  EXPECT_EQ(half->linkedHalf, squad.get());
  EXPECT_EQ(squad->linkedHalf, half);
  EXPECT_EQ(squad->splitFlag, 1);
  EXPECT_EQ(half->splitFlag, 0);
  EXPECT_LE(std::fabs(half->x - squad->x), 3.0f + 30.0f);
  EXPECT_FALSE(squad->CanSplit());
  // The world took the half; it deletes it after the parent (a clean pair under the sanitizer).
  ASSERT_EQ(rig.world.JoinedUnits().size(), 1u);

  // Two thirds present are needed: a 10-man squad may split with 7, not with 6.
  auto ten = rig.Squad(CasualtyRig::kTen);
  ten->losses = 3;
  EXPECT_TRUE(ten->CanSplit());
  ten->losses = 4;
  EXPECT_FALSE(ten->CanSplit());
}

TEST(InfantrySplit, RejoinMergesTheHalvesByTheirMen) {
  CasualtyRig rig;
  auto squad = rig.Squad(CasualtyRig::kTen);
  squad->antitankCount = 3;
  squad->chargeCount = 2;
  Infantry* half = squad->Split();
  ASSERT_NE(half, nullptr);
  half->antitankCount = 3;
  half->chargeCount = 2;
  rig.world.Lend(squad.get());
  // Someone aiming at the other half now aims here.
  TestVehicle enemy;
  enemy.target = half;
  enemy.orderedTarget = half;
  enemy.ordersPhaseTarget = half;
  enemy.passengers[0] = half;
  rig.world.Lend(&enemy);
  half->losses += 2;  // 5 here, 3 there
  squad->suppression = 80.0f;
  half->suppression = 0.0f;
  squad->fatigue = 16.0f;
  half->fatigue = 0.0f;
  half->killRecord.infantryCasualties = 2;
  squad->Rejoin();
  EXPECT_EQ(enemy.target, squad.get());
  EXPECT_EQ(enemy.orderedTarget, squad.get());
  EXPECT_EQ(enemy.ordersPhaseTarget, squad.get());
  EXPECT_EQ(enemy.passengers[0], nullptr);
  EXPECT_EQ(squad->GetMenPresent(), 8);
  EXPECT_EQ(squad->antitankCount, 3);
  EXPECT_EQ(squad->chargeCount, 3);
  EXPECT_EQ(squad->menInSlot[0] + squad->menInSlot[1], 8);
  EXPECT_NEAR(squad->suppression, 80.0f * 5.0f / 8.0f, 1e-3f);
  EXPECT_NEAR(squad->fatigue, 10.0f, 1e-4f);
  EXPECT_EQ(squad->fatigueLevel, 1);
  EXPECT_EQ(squad->killRecord.infantryCasualties, 2);
  EXPECT_EQ(squad->linkedHalf, nullptr);
}
