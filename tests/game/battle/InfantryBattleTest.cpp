// Squads of the built-in tables fighting inside a whole battle: hits reach the squad's own
// damage rules through the shot step, and a seeded turn of twenty squads computes alike twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/GDynamicArray.h"
#include "framework/core/GMemoryFile.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleTestRig.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleShot.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/Packet.h"
#include "game/battle/ReinforcementGroup.h"
#include "game/battle/ShotObserver.h"
#include "game/battle/VictoryFlag.h"
#include "game/map/Building.h"
#include "game/map/Map.h"
#include "game/map/TraceLineCounter.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/DataTablesRig.h"
#include "game/units/tables/Hack.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/records/Shot.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"
#include "support/TestFolder.h"

namespace {

// Beyond the range at which a squad lying low can be made out, within that of one standing.
constexpr float kSpottingDistance = 520.0f;

// The first rifle squad of the tables: a squad class of eight men or more, no crew weapon,
// small arms reaching 300 m.
int32_t FindRifleSquad() {
  for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
    const InfantryData c = gInfantryClasses[i];
    if (c.IsSquad() == 0 || c.MainWeapon() != Infantry::kNoWeapon || c.Men() < 8 || c.LeaderLevel() != 0) continue;
    const int32_t arms = c.SlotSmallArms(0);
    if (!gSmallArms.IsValid(arms) || gSmallArms[arms].MaxRange() < 300) continue;
    return i;
  }
  return -1;
}

struct InfantryBattleRig {
  InfantryBattleRig() {
    Hack::LoadTables();
    Infantry::Register();
    headless.New();
    squadClass = FindRifleSquad();
  }
  ~InfantryBattleRig() {
    for (int32_t kind = 0; kind < 4; ++kind) {
      RegisterUnitMaker(kind, nullptr);
      RegisterBlankUnitMaker(kind, nullptr);
    }
  }
  Battle& B() { return *headless.GetBattle(); }

  // A squad of a side index (0 Axis) on the battle's map, facing the other side.
  Infantry* AddSquad(int32_t sideIndex, float x, float y) {
    auto* squad = new Infantry();
    squad->Init(squadClass, sideIndex == 0 ? 6 : 0, 2, x, y, sideIndex == 0 ? 90.0f : 270.0f);
    squad->side = static_cast<uint8_t>(1 - sideIndex);
    B().PlaceUnitAt(squad, x, y);
    return squad;
  }
  // Ten squads a side in two lines 150 m apart, from one seed.
  std::vector<Infantry*> TwoLines(uint32_t seed) {
    SeedRandom(seed);
    std::vector<Infantry*> squads;
    for (int32_t i = 0; i < 10; ++i) {
      const auto dx = static_cast<float>(i) * 30.0f;
      squads.push_back(AddSquad(0, 250.0f + dx, 300.0f));
      squads.push_back(AddSquad(1, 250.0f + dx, 450.0f));
    }
    return squads;
  }

  DataTablesRig tables;
  TestFolder logFolder{true};
  HeadlessBattle headless;
  int32_t squadClass = -1;
};

int32_t MenLost(const std::vector<Infantry*>& squads) {
  int32_t lost = 0;
  for (const Infantry* s : squads) lost += s->losses;
  return lost;
}

}  // namespace

TEST(InfantryBattle, BlastAndSmallArmsHitsReachTheSquadsOwnDamage) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Battle& battle = rig.B();
  Infantry* target = rig.AddSquad(1, 400.0f, 400.0f);
  Infantry* firer = rig.AddSquad(0, 400.0f, 300.0f);
  SeedRandom(77);
  battle.currentSlice = 10;

  // A heavy blast right on the squad: casualties and shock, no stop.
  BattleShot blast;
  blast.kind = 0;
  blast.storedStrength = 100.0f;
  blast.shooter = firer;
  blast.side = firer->side;
  blast.startX = firer->x;
  blast.startY = firer->y;
  blast.startZ = firer->GetBaseHeight();
  blast.impactX = target->x + 1.0f;
  blast.impactY = target->y;
  blast.impactZ = target->GetBaseHeight();
  const float calm = target->suppression;
  battle.StepShot(blast);

  EXPECT_GT(target->suppression, calm);

  // A small-arms burst at point-blank range from a full squad: with the close-range dice it
  // takes men over a few bursts.
  const int32_t before = target->GetMenPresent();
  for (int32_t i = 0; i < 40 && target->IsAlive() && target->GetMenPresent() == before; ++i) {
    BattleShot burst;
    burst.fromUnit = true;
    burst.shooter = firer;
    burst.round.shooter = firer;
    burst.round.targetUnit = target;
    burst.round.smallArms = 1;
    burst.round.firepower = 400.0f;
    burst.round.closeRangeBonus = 35;
    burst.startX = target->x;
    burst.startY = target->y - 5.0f;
    burst.startZ = target->GetBaseHeight() + 1.0f;
    battle.StepShot(burst);
  }
  EXPECT_LT(target->GetMenPresent(), before);

  // A shell bursting where the ground hides it wholly from a squad leaves the squad untouched.
  Infantry* hidden = rig.AddSquad(1, 600.0f, 400.0f);
  int32_t gun = -1;
  for (int32_t w = 0; w < gWeapons.Count() && gun < 0; ++w) {
    if ((gWeapons[w].Type() == 2 || gWeapons[w].Type() == 3) && gWeapons[w].Mass(0) > 30.0f) gun = w;
  }
  ASSERT_GE(gun, 0);
  BattleShot shell;
  shell.kind = 3;
  shell.weapon = gun;
  shell.ammoKind = 0;
  shell.shooter = firer;
  shell.side = firer->side;
  shell.startX = shell.impactX = hidden->x + 6.0f;
  shell.startY = shell.impactY = hidden->y;
  shell.startZ = shell.impactZ = hidden->GetBaseHeight() - 5.0f;
  battle.ApplyBlast(shell);
  EXPECT_EQ(hidden->suppression, 0.0f);
  EXPECT_EQ(hidden->GetMenPresent(), hidden->GetFullStrength());
  // The same shell in the open beside it strikes it.
  shell.startZ = shell.impactZ = hidden->GetBaseHeight();
  battle.ApplyBlast(shell);
  EXPECT_GT(hidden->suppression, 0.0f);

  // In woods a mortar bomb bursting in the branches above strikes a squad harder than one
  // bursting on the ground beside it.
  Map& map = *battle.map;
  for (float px = 680.0f; px < 720.0f; px += 2.0f) {
    for (float py = 380.0f; py < 420.0f; py += 2.0f) {
      uint16_t& cell = map.terrain.fineGrid.At(static_cast<int32_t>(px / 2.0f), static_cast<int32_t>(py / 2.0f));
      cell = static_cast<uint16_t>((14 << 10) | (cell & 0x3FF));
    }
  }
  float struck[2] = {};
  for (int32_t burst = 0; burst < 2; ++burst) {
    Infantry* inWoods = rig.AddSquad(1, 700.0f, 400.0f);
    shell.kind = 4;
    shell.treeBurst = static_cast<uint8_t>(burst);
    shell.startX = shell.impactX = inWoods->x + 12.0f;
    shell.startY = shell.impactY = inWoods->y;
    shell.startZ = shell.impactZ = inWoods->GetBaseHeight();
    SeedRandom(11);
    battle.ApplyBlast(shell);
    struck[burst] = inWoods->suppression;
    inWoods->Eliminate();
  }
  EXPECT_GT(struck[1], struck[0]);
}

// A gun whose weapon a hit knocked out is left by its crew and stays out of the fight: the game
// saved and opened again (as at every turn's start) keeps it so, in one bit of its record
// that is clear for every other unit, so those records keep their bytes.
// The first towed gun of the tables served by a crew of two or more.
int32_t FindGunTeam() {
  for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
    Infantry probe;
    probe.Init(i, 6, 2, 0.0f, 0.0f, 0.0f);
    if (probe.IsTowedGun() && probe.HasHeavyWeapon(false) && probe.Data().Men() > 1) return i;
  }
  return -1;
}

TEST(InfantryBattle, AKnockedOutGunStaysOutOfTheFightInTheOpenedGame) {
  InfantryBattleRig rig;
  const int32_t gunClass = FindGunTeam();
  ASSERT_GE(gunClass, 0);
  auto* gun = new Infantry();
  gun->Init(gunClass, 6, 2, 400.0f, 300.0f, 90.0f);
  gun->side = 1;
  rig.B().PlaceUnitAt(gun, gun->x, gun->y);
  rig.AddSquad(1, 400.0f, 500.0f);
  Shot hit;
  hit.kind = 1;
  SeedRandom(5);
  gun->CheckWeaponKnockedOut(100.0f, hit);
  ASSERT_EQ(gun->weaponKnockedOut, 1);
  EXPECT_FALSE(gun->IsActive());

  std::string saved;
  ASSERT_TRUE(rig.headless.SaveBytes(saved));
  ASSERT_TRUE(rig.headless.LoadBytes(saved));
  auto* opened = static_cast<Infantry*>(rig.B().UnitAt(0));
  EXPECT_EQ(opened->weaponKnockedOut, 1);
  EXPECT_FALSE(opened->IsActive());
  std::string again;
  ASSERT_TRUE(rig.headless.SaveBytes(again));
  EXPECT_TRUE(again == saved);
  // Cleared, the gun's record differs from the knocked-out one in that bit alone.
  opened->weaponKnockedOut = 0;
  std::string cleared;
  ASSERT_TRUE(rig.headless.SaveBytes(cleared));
  ASSERT_EQ(cleared.size(), saved.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] != cleared[i]) differing.push_back(i);
  }
  ASSERT_EQ(differing.size(), 1u);
  EXPECT_EQ(static_cast<uint8_t>(saved[differing[0]]) ^ static_cast<uint8_t>(cleared[differing[0]]), 0x80);
  EXPECT_TRUE(opened->IsActive());
}

// An enemy is near a squad within 20 m of it, alive and of the other side: a squad of its own
// side 5 m off is no enemy, a dead one none any more.
TEST(InfantryBattle, AnEnemyIsNearWithinTwentyMetresAliveAndOfTheOtherSide) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* axis = rig.AddSquad(0, 300.0f, 300.0f);
  rig.AddSquad(0, 305.0f, 300.0f);
  EXPECT_FALSE(axis->IsEnemyNear());
  Infantry* allied = rig.AddSquad(1, 300.0f, 321.0f);
  EXPECT_FALSE(axis->IsEnemyNear());
  allied->SetPosition(300.0f, 318.0f);
  EXPECT_TRUE(axis->IsEnemyNear());
  EXPECT_TRUE(allied->IsEnemyNear());
  allied->alive = 0;
  EXPECT_FALSE(axis->IsEnemyNear());
}

// Target choice weighs what a squad could do from where it stands: a squad on the move, sneaking
// or hiding is scored as one at rest, and a better squad scores higher.
TEST(InfantryBattle, ASquadScoresItsTargetAsIfStandingAndByItsRating) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* squad = rig.AddSquad(0, 300.0f, 300.0f);
  Infantry* enemy = rig.AddSquad(1, 300.0f, 420.0f);
  const float standing = AITargeting::WeaponEffect(*squad, enemy, 0, false, false, false, 0, 1);
  EXPECT_GT(standing, 0.0f);
  for (const int32_t state : {Infantry::kMove, Infantry::kRun, Infantry::kSneak, Infantry::kHiding}) {
    squad->activityState = state;
    squad->speed = 1.5f;
    EXPECT_FLOAT_EQ(AITargeting::WeaponEffect(*squad, enemy, 0, false, false, false, 0, 1), standing) << state;
  }
  squad->rating = 4;
  EXPECT_GT(AITargeting::WeaponEffect(*squad, enemy, 0, false, false, false, 0, 1), standing);
}

// A squad the enemy has made out is not hidden by lying low: the enemy's eyes find it as far
// off as a squad standing still, farther than one never seen.
TEST(InfantryBattle, AnIdentifiedSquadLyingLowIsSeenAsOneStanding) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* squad = rig.AddSquad(0, 300.0f, 200.0f);
  rig.AddSquad(1, 300.0f, 200.0f + kSpottingDistance);
  squad->identificationLevel = 3;
  squad->activityState = Infantry::kStationary;
  const float standing = squad->RunUnitPass(false, nullptr);
  squad->activityState = Infantry::kHiding;
  EXPECT_EQ(squad->RunUnitPass(false, nullptr), standing);
  EXPECT_EQ(squad->activityState, Infantry::kHiding);
  squad->identificationLevel = 1;
  EXPECT_LT(squad->RunUnitPass(false, nullptr), standing);
}

TEST(InfantryBattle, TwentySquadsFightATurnAlikeTwiceFromOneSeed) {
  uint32_t digest[2] = {0, 0};
  uint32_t state[2] = {0, 0};
  int32_t lost[2] = {0, 0};
  int32_t packets[2] = {0, 0};
  int32_t shots[2] = {0, 0};
  int32_t identified[2] = {0, 0};
  for (int32_t run = 0; run < 2; ++run) {
    InfantryBattleRig rig;
    ASSERT_GE(rig.squadClass, 0);
    std::vector<Infantry*> squads = rig.TwoLines(4321);
    rig.B().ComputeAction(true);
    // The record, played to its end, leaves every squad as the action did.
    rig.B().FinishRecord();
    state[run] = RandomState();
    digest[run] = rig.headless.Digest();
    lost[run] = MenLost(squads);
    packets[run] = rig.B().packets.Count();
    shots[run] = rig.B().shotsRun;
    for (const Infantry* q : squads) identified[run] += q->identificationLevel;
  }
  EXPECT_EQ(digest[0], digest[1]);
  EXPECT_EQ(state[0], state[1]);
  EXPECT_EQ(lost[0], lost[1]);
  EXPECT_EQ(packets[0], packets[1]);
  EXPECT_EQ(shots[0], shots[1]);
  // The two lines in the open 150 m apart make each other out and trade fire: each squad aims
  // its bursts by its class's aim time (ten seconds, shortened as the enemy closes, lengthened
  // as fire pins it), a handful a minute from its own rounds, and in the open men fall.
  EXPECT_EQ(identified[0], 80);
  EXPECT_EQ(shots[0], 82);
  EXPECT_EQ(lost[0], 26);
}

// A rainy night cuts sight to the weather's range bent by the dark (2000 m to the power 0.6,
// about 96 m): every sight line longer than that is blocked, and a squad is made out at a
// third of its daylight distance. Two lines of squads that find each other and trade fire at
// 150 m in the day's rain neither see nor shoot at each other in a whole turn of the night:
// the night is quiet. Closed to 40 m they find each other and fight: it is not empty.
TEST(InfantryBattle, ARainyNightHidesLinesAt150MetresButNotAt40) {
  struct Case {
    int32_t timeOfDay;
    float gap;
    bool fight;
  };
  for (const Case c : {Case{2, 150.0f, false}, Case{0, 150.0f, true}, Case{2, 40.0f, true}}) {
    InfantryBattleRig rig;
    ASSERT_GE(rig.squadClass, 0);
    // Full fog of war, as a game starts: each side knows the other only as far as it sees it.
    rig.headless.Host().options[10] = 2;
    Battle& battle = rig.B();
    battle.weather = 2;
    battle.timeOfDay = c.timeOfDay;
    battle.ComputeVisibility();
    ASSERT_NEAR(battle.visibilityRange, c.timeOfDay == 2 ? 95.6f : 2000.0f, 0.1f);
    SeedRandom(4321);
    std::vector<Infantry*> squads;
    for (int32_t i = 0; i < 10; ++i) {
      const auto dx = static_cast<float>(i) * 30.0f;
      squads.push_back(rig.AddSquad(0, 250.0f + dx, 300.0f));
      squads.push_back(rig.AddSquad(1, 250.0f + dx, 300.0f + c.gap));
    }
    battle.ComputeAction(true);
    battle.FinishRecord();
    int32_t identified = 0;
    for (const Infantry* q : squads) identified += q->identificationLevel >= 2 ? 1 : 0;
    const std::string what =
        "time of day " + std::to_string(c.timeOfDay) + ", " + std::to_string(static_cast<int32_t>(c.gap)) + " m";
    if (c.fight) {
      EXPECT_GE(identified, 10) << what;
      EXPECT_GT(battle.shotsRun, 20) << what;
      EXPECT_GT(MenLost(squads), 0) << what;
    } else {
      EXPECT_EQ(identified, 0) << what;
      EXPECT_EQ(battle.shotsRun, 0) << what;
      EXPECT_EQ(MenLost(squads), 0) << what;
    }
  }
}

TEST(InfantryBattle, TheSquadSeesTheShotsKindSourceAndSecondImpact) {
  BattleTestRig rig;
  Battle& battle = rig.Fresh();
  auto* squad = static_cast<TestInfantry*>(BattleTestRig::MakeUnit(0, 1, 200.0f, 200.0f));
  auto* firer = static_cast<TestInfantry*>(BattleTestRig::MakeUnit(0, 0, 200.0f, 100.0f));
  battle.PlaceUnitAt(squad, squad->x, squad->y);
  battle.PlaceUnitAt(firer, firer->x, firer->y);
  squad->side = 0;
  firer->side = 1;

  // A stored blast with no unit behind it: kind 0, its second value as the extra dice, no
  // source to turn toward.
  BattleShot blast;
  blast.kind = 0;
  blast.storedStrength = 60.0f;
  blast.storedAux = 3;
  blast.side = 1;
  blast.startX = blast.impactX = 202.0f;
  blast.startY = blast.impactY = 200.0f;
  blast.startZ = blast.impactZ = squad->GetBaseHeight();
  battle.ApplyBlast(blast);
  ASSERT_EQ(squad->damageCalls, 1);
  EXPECT_EQ(squad->lastShotKind, 0);
  EXPECT_EQ(squad->lastExtraRolls, 3);
  EXPECT_EQ(squad->lastSourceFlag, 0);
  EXPECT_EQ(squad->lastSecondImpact, 0);
  EXPECT_GT(squad->lastDamage, 0.0f);
  EXPECT_LT(squad->lastDamage, 60.0f);  // the falloff over the spread-out squad

  // Small arms from a unit: kind 2, the close-range bonus as the extra dice, the firer as the
  // source; the firer's own side is spared.
  BattleShot burst;
  burst.fromUnit = true;
  burst.shooter = firer;
  burst.round.shooter = firer;
  burst.round.targetUnit = squad;
  burst.round.smallArms = 1;
  burst.round.firepower = 100.0f;
  burst.round.closeRangeBonus = 12;
  burst.startX = firer->x;
  burst.startY = firer->y;
  burst.startZ = firer->GetBaseHeight() + 1.0f;
  // Facing the firer first, then side on.
  float front = 0.0f;
  for (float f : {0.0f, 90.0f, 180.0f, 270.0f}) {
    if (squad->AngleToPoint(f, firer->x, firer->y, true) < squad->AngleToPoint(front, firer->x, firer->y, true)) {
      front = f;
    }
  }
  squad->facing = front;
  battle.StepShot(burst);
  ASSERT_EQ(squad->damageCalls, 2);
  EXPECT_EQ(squad->lastShotKind, 2);
  EXPECT_EQ(squad->lastExtraRolls, 12);
  EXPECT_EQ(squad->lastSourceFlag, 1);
  // At most a fifth of the firepower head on (less when partly hidden)...
  const float headOn = squad->lastDamage;
  EXPECT_GT(headOn, 0.0f);
  EXPECT_LE(headOn, 20.0f);
  // ...and half as much again caught side on.
  squad->facing = front + 90.0f;
  battle.StepShot(burst);
  EXPECT_FLOAT_EQ(squad->lastDamage, headOn * 1.5f);
  EXPECT_EQ(firer->damageCalls, 0);
}

TEST(InfantryBattle, CyclingPassesAHalfSquadWhoseDeadFiguresNoLongerShow) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* whole = rig.AddSquad(0, 300.0f, 300.0f);
  Infantry* half = rig.AddSquad(0, 320.0f, 300.0f);
  Infantry* next = rig.AddSquad(0, 340.0f, 300.0f);
  half->parentUnit = whole;
  half->alive = 0;
  ASSERT_TRUE(half->HidesDeadFigure());
  Battle& b = rig.B();
  b.SelectUnit(whole);
  b.SelectNextOwnUnit(true);
  EXPECT_EQ(b.selectedUnit, next);
  // Selected when it went, it is dropped before the next key.
  b.selectedUnit = half;
  b.DropUnshowableSelection();
  EXPECT_EQ(b.selectedUnit, nullptr);
  // A dead squad of its own still shows and may be picked.
  half->parentUnit = nullptr;
  b.SelectUnit(whole);
  b.SelectNextOwnUnit(true);
  EXPECT_EQ(b.selectedUnit, half);
}

// Splitting squads leaves the side as strong as before, on the panel, to the surrender rule and
// to the computer's cease-fire: the halves add up to the squads they came from.
TEST(InfantryBattle, SplittingSquadsLeavesTheSidesStrengthAsItWas) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* whole = rig.AddSquad(0, 300.0f, 300.0f);
  Infantry* hurt = rig.AddSquad(0, 340.0f, 300.0f);
  rig.AddSquad(1, 300.0f, 600.0f);
  hurt->losses = 1;
  Battle& b = rig.B();
  b.ComputeStrengthRatios();
  const float before = b.strengthRatio[0];
  ASSERT_TRUE(whole->CanSplit() && hurt->CanSplit());
  whole->Split();
  hurt->Split();
  b.ComputeStrengthRatios();
  EXPECT_NEAR(b.strengthRatio[0], before, 1e-4f);
}

namespace {

struct AdvanceRecord {
  std::string packets;
  // The sight pairs kept at the end of the action, entry by entry.
  std::string sightPairs;
  std::string stored;
  uint32_t generator = 0;
  int64_t traces = 0;
  int32_t lost = 0;
  int32_t shots = 0;
};

// The battle two runs played: its packets, stored form, generator and fighting, all alike.
void ExpectSameBattle(const AdvanceRecord& run, const AdvanceRecord& reference) {
  EXPECT_EQ(run.packets, reference.packets);
  EXPECT_EQ(run.stored, reference.stored);
  EXPECT_EQ(run.generator, reference.generator);
  EXPECT_EQ(run.lost, reference.lost);
  EXPECT_EQ(run.shots, reference.shots);
}

// Ten squads a side 400 m apart, every other one advancing on the enemy, through one turn and
// its replay; target choice passes over candidates whose sight lines would lapse unread, or not,
// and weighs candidates beyond its weapons' reach in full, or not.
AdvanceRecord AdvanceAndFight(bool passOverLapsedLines, bool passOverBeyondReach = true) {
  const bool kept = AITargeting::gPassOverLapsedLines;
  const bool keptReach = AITargeting::gPassOverBeyondReach;
  AITargeting::gPassOverLapsedLines = passOverLapsedLines;
  AITargeting::gPassOverBeyondReach = passOverBeyondReach;
  InfantryBattleRig rig;
  AdvanceRecord record;
  if (rig.squadClass < 0) return record;
  SeedRandom(2468);
  std::vector<Infantry*> squads;
  for (int32_t i = 0; i < 10; ++i) {
    const float x = 250.0f + static_cast<float>(i) * 30.0f;
    Infantry* south = rig.AddSquad(0, x, 250.0f);
    Infantry* north = rig.AddSquad(1, x, 650.0f);
    if (i % 2 == 1) {
      south->AddWaypoint(x, 430.0f, kOrderFastMove, true);
      north->AddWaypoint(x, 470.0f, kOrderFastMove, true);
    }
    squads.push_back(south);
    squads.push_back(north);
  }
  const int64_t traced = TraceLineCounter::calls;
  rig.B().ComputeAction(true);
  record.traces = TraceLineCounter::calls - traced;
  if (const auto* pairs = static_cast<const GDynamicArray*>(rig.B().GetMap()->display.pairVisibility)) {
    record.sightPairs.resize(static_cast<size_t>(pairs->Count()) * 4);
    pairs->CopyDataTo(record.sightPairs.data());
  }
  GMemoryFile packets;
  rig.B().WritePackets(packets.File());
  record.packets = packets.Bytes();
  rig.B().FinishRecord();
  record.generator = RandomState();
  rig.headless.SaveBytes(record.stored);
  record.lost = MenLost(squads);
  record.shots = rig.B().shotsRun;
  AITargeting::gPassOverLapsedLines = kept;
  AITargeting::gPassOverBeyondReach = keptReach;
  return record;
}

}  // namespace

// A candidate refused without a line of sight (out of range or of the chooser's arc) is passed
// over untraced while one of the two moves: the packets, the draws, the stored battle and the
// fighting are the same as when every such line is traced, and fewer lines are traced (riflemen
// fire on the move at any range, so fewer candidates lapse than when only the halted fired).
TEST(InfantryBattle, PassingOverLapsedSightLinesChangesNothingButTheTraces) {
  const AdvanceRecord traced = AdvanceAndFight(false);
  const AdvanceRecord passed = AdvanceAndFight(true);
  ASSERT_FALSE(traced.packets.empty());
  ExpectSameBattle(passed, traced);
  // The lines meet and fight; some candidates are out of reach or arc some of the turn.
  EXPECT_GT(traced.shots, 0);
  EXPECT_GT(traced.lost, 0);
  EXPECT_LT(passed.traces, traced.traces) << passed.traces << " of " << traced.traces;
}

// A candidate beyond the chooser's reach is refused without being weighed, but looked at exactly
// where the filter would look: the same lines are traced, the same sight pairs kept, and the
// battle is the same.
TEST(InfantryBattle, CandidatesBeyondReachAreLookedAtAsBeforeAndChangeNothing) {
  const AdvanceRecord weighed = AdvanceAndFight(true, false);
  const AdvanceRecord skipped = AdvanceAndFight(true, true);
  ASSERT_FALSE(weighed.sightPairs.empty());
  EXPECT_TRUE(skipped.sightPairs == weighed.sightPairs);
  EXPECT_EQ(skipped.traces, weighed.traces);
  ExpectSameBattle(skipped, weighed);
  EXPECT_GT(weighed.shots, 0);
}

// A split half never has its lines passed over: rejoining its partner at the next turn it takes
// the earlier of their last moving slices, which could bring a lapsed entry back into use.
TEST(InfantryBattle, ASplitHalfStillTracesTheLinesItWouldPassOver) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* chooser = rig.AddSquad(0, 300.0f, 100.0f);
  Infantry* partner = rig.AddSquad(0, 310.0f, 100.0f);
  Infantry* behind = rig.AddSquad(1, 300.0f, 400.0f);
  behind->identificationLevel = 2;
  rig.B().currentSlice = 50;
  chooser->LineOfSightTo(*partner);  // the first store makes the pair grid
  ASSERT_GT(rig.B().map->VisibilityCacheSize(), 0);
  // Moving away from the enemy: it is out of the chooser's arc.
  chooser->activityState = Infantry::kMove;
  chooser->facing = 270.0f;
  chooser->lastMovingSlice = 50;
  const auto traces = [chooser] {
    const int64_t before = TraceLineCounter::calls;
    chooser->ChooseTarget(true);
    return TraceLineCounter::calls - before;
  };
  EXPECT_EQ(traces(), 0);
  chooser->linkedHalf = partner;
  EXPECT_EQ(traces(), 1);
  EXPECT_EQ(chooser->target, nullptr);
  chooser->linkedHalf = nullptr;
}

// ---- The battle as played: flags, exits, arrivals and command ----

namespace {

// The first leader class of the tables able to command squads (level 2 or more).
int32_t FindCompanyLeader() {
  for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
    if (gInfantryClasses[i].LeaderLevel() >= 2) return i;
  }
  return -1;
}

}  // namespace

TEST(BattleAsPlayed, ASquadTakingTheFlagTakesTheScore) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Battle& battle = rig.B();
  ASSERT_EQ(battle.flags.Count(), 1);  // the new battle's large flag at the map's centre
  const VictoryFlag& flag = *battle.FlagAt(0);
  Infantry* axis = rig.AddSquad(0, flag.x + 10.0f, flag.y);
  rig.AddSquad(1, flag.x, flag.y + 400.0f);
  float share[2] = {};
  battle.ComputeScoreShares(false, &share[0], &share[1]);
  EXPECT_EQ(flag.contested, 0);
  EXPECT_EQ(flag.holder, 0);
  EXPECT_GT(share[0], 0.5f);
  EXPECT_EQ(share[1], 0.0f);
  // Driven off, the squad leaves the flag to nobody and the score with it.
  axis->SetPosition(flag.x - 300.0f, flag.y);
  battle.ComputeScoreShares(false, &share[0], &share[1]);
  EXPECT_EQ(flag.contested, 1);
  EXPECT_EQ(share[0], 0.0f);
}

TEST(BattleAsPlayed, AUnitLeavingByItsExitEdgeScores) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Battle& battle = rig.B();
  battle.flags.DeleteAll(true);
  battle.exitScoring[0] = 1;
  battle.exitEdge[0] = 2;  // the Axis leave east
  const float width = battle.map->size.worldWidth;
  Infantry* out = rig.AddSquad(0, width - 5.0f, 300.0f);
  Infantry* west = rig.AddSquad(0, 5.0f, 300.0f);
  rig.AddSquad(1, 300.0f, 600.0f);
  float share[2] = {};
  battle.ComputeScoreShares(false, &share[0], &share[1]);
  EXPECT_EQ(share[0], 0.0f);  // the exit points are the other side's until earned
  // The score the Axis player sees counts his own squads, which the enemy has not made out.
  float seen[2] = {1.0f, 1.0f};
  rig.headless.Host().currentSide = 0;
  battle.ComputeScoreShares(true, &seen[0], &seen[1]);
  EXPECT_EQ(seen[0], 0.0f);
  EXPECT_EQ(seen[1], 1.0f);

  out->SetPosition(width + 1.0f, 300.0f);
  out->LeaveBattlefield(false);
  west->SetPosition(-1.0f, 300.0f);
  west->LeaveBattlefield(false);
  EXPECT_EQ(out->status, 2);
  EXPECT_EQ(west->status, 1);  // not its exit edge: gone, and no points
  battle.ComputeScoreShares(false, &share[0], &share[1]);
  EXPECT_GT(share[0], 0.0f);
  EXPECT_LT(share[0], 1.0f);
}

TEST(BattleAsPlayed, ReinforcementsOfAGroupNeverShareAPoint) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Battle& battle = rig.B();
  auto* group = new ReinforcementGroup();
  group->Init(false);
  group->arrivalTurn = 2;
  group->chance = 1.0f;
  group->entryX = 100.0f;
  group->entryY = 100.0f;
  for (int32_t i = 0; i < 6; ++i) {
    auto* squad = new Infantry();
    squad->Init(rig.squadClass, 0, 2, 0.0f, 0.0f, 0.0f);
    squad->side = 0;
    group->units.Append(squad);
  }
  battle.reinforcements[1].Append(group);
  battle.currentTurn = 2;
  battle.BringReinforcements();
  ASSERT_EQ(battle.UnitCount(), 6);
  const float cx = battle.map->size.worldWidth * 0.5f;
  const float cy = battle.map->size.worldHeight * 0.5f;
  for (int32_t i = 0; i < 6; ++i) {
    const Unit& a = *battle.UnitAt(i);
    EXPECT_LT(a.DistanceToPoint(100.0f, 100.0f), 400.0f) << i;
    // Facing the map's centre.
    const float bearing = std::atan2(cy - a.y, cx - a.x) * 57.29578f;
    EXPECT_NEAR(a.facing, bearing < 0.0f ? bearing + 360.0f : bearing, 0.01f) << i;
    for (int32_t j = i + 1; j < 6; ++j) {
      const Unit& b = *battle.UnitAt(j);
      EXPECT_FALSE(a.x == b.x && a.y == b.y) << i << " " << j;
    }
  }
}

TEST(BattleAsPlayed, ASquadOutOfItsLeadersReachLosesCommand) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  const int32_t leaderClass = FindCompanyLeader();
  ASSERT_GE(leaderClass, 0);
  Battle& battle = rig.B();
  auto* leader = new Infantry();
  leader->Init(leaderClass, 6, 2, 300.0f, 300.0f, 90.0f);
  leader->side = 1;
  battle.PlaceUnitAt(leader, 300.0f, 300.0f);
  Infantry* near = rig.AddSquad(0, 320.0f, 300.0f);
  Infantry* far = rig.AddSquad(0, 300.0f, 900.0f);
  // The screen opens (headless: the battle is prepared): a squad in reach is taken over.
  battle.RefreshUnitDisplays();
  EXPECT_EQ(near->commandingLeader, leader);
  EXPECT_EQ(far->commandingLeader, nullptr);
  // The unit panel's command mark (and the delay cap of teams) reads the link: held by the
  // squad in reach and the leader, not by the squad out of it.
  EXPECT_TRUE(near->IsLinked());
  EXPECT_TRUE(leader->IsLinked());
  EXPECT_FALSE(far->IsLinked());
  // During the action the search runs again: the squad that moved away loses its leader.
  near->SetPosition(300.0f, 1200.0f);
  rig.headless.Go(1);  // the set-up GO
  rig.headless.Go(2);  // the first action
  EXPECT_EQ(near->commandingLeader, nullptr);
  EXPECT_FALSE(near->IsLinked());
}

namespace {

// The moments (seconds from the order) at which the spotter's battery fired, over whole
// turns played as the game plays them, after the player picked a point in sight for it.
class BatteryRounds final : public ShotObserver {
 public:
  BatteryRounds(const Battle& battle, const Unit& spotter) : battle_(battle), spotter_(spotter) {}
  void ShotFiled(const Shot& shot) override {
    if (shot.shooter != &spotter_) return;
    EXPECT_EQ(shot.fireType, 5);
    times.push_back(60.0f * static_cast<float>(turn) + static_cast<float>(battle_.currentSlice) / 40.0f);
    misses.push_back(std::hypot(shot.impactX - shot.targetX, shot.impactY - shot.targetY));
  }
  int32_t turn = 0;
  std::vector<float> times;
  std::vector<float> misses;  // metres from the aim point, round by round

 private:
  const Battle& battle_;
  const Unit& spotter_;
};

std::vector<float> CallBattery(int32_t rating, int32_t& ammoLeft, std::vector<float>* misses = nullptr) {
  InfantryBattleRig rig;
  Battle& battle = rig.B();
  battle.setupPhase = 0;
  // The German observer of the tables with his 10.5 cm field battery, and an enemy squad far
  // out of reach so that the battle goes on.
  SeedRandom(31);
  auto* spotter = new Infantry();
  spotter->Init(11, 6, rating, 300.0f, 150.0f, 90.0f);
  spotter->side = 1;
  battle.PlaceUnitAt(spotter, spotter->x, spotter->y);
  rig.AddSquad(1, 1500.0f, 1500.0f);
  EXPECT_TRUE(spotter->IsArtillerySpotter());
  EXPECT_TRUE(spotter->LineOfSightToPoint(300.0f, 800.0f));
  // The player's order: the spotter selected, a point of open ground 650 m off picked.
  battle.selectedUnit = spotter;
  battle.map->orders.hovered = nullptr;
  battle.map->orders.pickX = 300.0f;
  battle.map->orders.pickY = 800.0f;
  battle.SetTargetFromPick();
  EXPECT_EQ(spotter->areaFire, 1);
  BatteryRounds rounds(battle, *spotter);
  rig.headless.Host().Services().SetShotObserver(&rounds);
  for (; rounds.turn < 4 && !battle.IsOver(); ++rounds.turn) {
    rig.headless.Go(static_cast<uint16_t>(40 + rounds.turn));
    rig.headless.NextTurn();
  }
  rig.headless.Host().Services().SetShotObserver(nullptr);
  ammoLeft = spotter->ammo[0];
  EXPECT_EQ(spotter->areaFire, 0) << "the fire mission ends with the rounds";
  if (misses != nullptr) *misses = rounds.misses;
  return rounds.times;
}

}  // namespace

TEST(InfantryBattle, AnObserversBatteryRangesInThenFiresItsBarrageAfterItsRatingsDelay) {
  // A regular observer calls his light battery in 120 s, a crack one (rating 4) in 84 s; the
  // wait varies by a fifth either way. One ranging round as the wait passes a minute and one
  // as it passes half a minute, then the rest of the battery's 32 rounds in volleys of four.
  // After each round fired the observer waits his aim time (10 s, varied by a fifth) before
  // the count goes on, so each ranging round puts the barrage off by that much. The ranging
  // rounds fall wider of the point than the barrage laid on them.
  const float pause = 10.0f;
  float ranging = 0.0f;
  float barrageMiss = 0.0f;
  for (const auto& [rating, delay] : {std::pair<int32_t, float>{2, 120.0f}, {4, 84.0f}}) {
    int32_t ammoLeft = -1;
    std::vector<float> misses;
    const std::vector<float> times = CallBattery(rating, ammoLeft, &misses);
    ASSERT_EQ(misses.size(), times.size());
    for (size_t i = 0; i < misses.size(); ++i) (i < 2 ? ranging : barrageMiss) += misses[i];
    ASSERT_EQ(static_cast<int32_t>(times.size()), 32) << rating;
    EXPECT_EQ(ammoLeft, 0);
    const float barrage = times[2];
    EXPECT_GE(barrage, (delay + 2.0f * pause) * 0.8f) << rating;
    EXPECT_LE(barrage, (delay + 2.0f * pause) * 1.2f) << rating;
    for (size_t i : {1, 2}) {
      EXPECT_GE(times[i] - times[i - 1], 30.0f + pause * 0.8f - 0.5f) << rating << " round " << i;
      EXPECT_LE(times[i] - times[i - 1], 30.0f + pause * 1.2f + 0.5f) << rating << " round " << i;
    }
    for (size_t i = 3; i < times.size(); ++i) {
      const float wait = times[i] - times[i - 1];
      if ((i - 2) % 4 != 0) {
        EXPECT_EQ(wait, 0.0f) << rating << " round " << i;
      } else {
        EXPECT_GE(wait, pause * 0.8f) << rating << " round " << i;
        EXPECT_LE(wait, pause * 1.2f + 0.05f) << rating << " round " << i;
      }
    }
  }
  EXPECT_GT(ranging / 4.0f, 1.5f * barrageMiss / 60.0f);
}

TEST(InfantryBattle, InfantrySmokeLandsShortOfTheTargetItSees) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* firer = rig.AddSquad(0, 300.0f, 300.0f);
  Infantry* enemy = rig.AddSquad(1, 300.0f, 450.0f);
  enemy->identificationLevel = 4;
  enemy->facing = 270.0f;  // toward the firer
  firer->ammo[4] = 4;
  firer->ammoKind = 4;
  SeedRandom(5);
  AITargeting::ChooseTarget(*firer, true);
  ASSERT_EQ(firer->areaFire, 1);
  // The screen goes down 8 m in front of the enemy, between it and the firer.
  EXPECT_NEAR(firer->targetX, 300.0f, 0.01f);
  EXPECT_NEAR(firer->targetY, 442.0f, 0.01f);
}

// Wire set up on the ground a squad is ordered over enters the ground at the set-up GO: the
// squad crosses it at the wire's pace, its twin in the open at its own. Saved after the GO and
// read back, the battle has the same ground (the wire stamped once, not twice over).
TEST(BattleAsPlayed, WireSetUpInASquadsWaySlowsItByTheWiresFactor) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Inanimate::Register();
  Battle& battle = rig.B();
  ASSERT_EQ(battle.setupPhase, 1);
  // Three wires side by side: a field 18 m across x and 20 m along y around (300, 300).
  for (float x : {294.0f, 300.0f, 306.0f}) {
    auto* wire = new Inanimate();
    wire->Init(Inanimate::kWire, 0, x, 300.0f, 0.0f);
    battle.PlaceUnitAt(wire, x, 300.0f);
  }
  Infantry* wired = rig.AddSquad(0, 300.0f, 299.0f);
  Infantry* open = rig.AddSquad(0, 500.0f, 299.0f);
  rig.headless.Go(11);
  ASSERT_EQ(battle.setupPhase, 0);
  const MapGrid<uint16_t>& grid = battle.map->terrain.fineGrid;
  const std::vector<uint16_t> stamped(grid.Data(), grid.Data() + grid.Width() * grid.Height());
  std::string saved;
  ASSERT_TRUE(rig.headless.SaveBytes(saved));

  wired->AddWaypoint(300.0f, 307.0f, kOrderFastMove, true);
  open->AddWaypoint(500.0f, 500.0f, kOrderFastMove, true);
  rig.headless.Go(12);
  const float inWire = std::hypot(wired->x - 300.0f, wired->y - 299.0f);
  const float inOpen = std::hypot(open->x - 500.0f, open->y - 299.0f);
  ASSERT_GT(inOpen, 30.0f);
  // Through the minute the squad in the wire makes a few metres where its twin makes ninety,
  // and its pace ends at the wire's factor of the twin's.
  EXPECT_LT(inWire / inOpen, 0.07f) << inWire << " m in the wire, " << inOpen << " m in the open";
  EXPECT_NEAR(wired->speed / open->speed, 0.035f, 0.001f);

  ASSERT_TRUE(rig.headless.LoadBytes(saved));
  const MapGrid<uint16_t>& fine = std::as_const(*rig.B().map).terrain.fineGrid;
  EXPECT_TRUE(std::equal(stamped.begin(), stamped.end(), fine.Data(), fine.Data() + fine.Width() * fine.Height()));
}

// A saved battle reads back with each squad's figures in the posture of its state: the squad
// ordered to hide is drawn hiding, the one beside it standing.
TEST(InfantryBattle, ASquadSavedHidingIsReadBackHiding) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  rig.AddSquad(0, 300.0f, 300.0f)->flagBytes[Unit::kHoldFlag] = 1;
  rig.AddSquad(0, 340.0f, 300.0f);
  std::string stored;
  ASSERT_TRUE(rig.headless.SaveBytes(stored));
  ASSERT_TRUE(rig.headless.LoadBytes(stored));
  std::vector<int32_t> postures;
  for (int32_t i = 0; i < rig.B().units.Count(); ++i) {
    const auto* squad = dynamic_cast<const Infantry*>(rig.B().UnitAt(i));
    if (squad == nullptr) continue;
    for (int32_t posture : squad->figurePosture) EXPECT_EQ(posture, squad->flagBytes[Unit::kHoldFlag] != 0 ? 5 : 2);
    postures.push_back(squad->figurePosture[0]);
  }
  EXPECT_EQ(postures, (std::vector<int32_t>{5, 2}));
}

// Men crushed by a collapsing building fall without the casualty shout or the falling mark: the
// map's form of the casualties is the quiet one; fire's is not.
TEST(InfantryBattle, ABuildingsCollapseDownsMenQuietly) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* crushed = rig.AddSquad(0, 300.0f, 300.0f);
  SeedRandom(11);
  static_cast<MapUnitView&>(*crushed).TakeCasualties(crushed->GetMenPresent(), 0.5f);
  EXPECT_GT(crushed->losses, 0);
  EXPECT_EQ(crushed->casualtyFlag, 0);
  Infantry* shot = rig.AddSquad(0, 400.0f, 300.0f);
  SeedRandom(11);
  shot->TakeCasualties(shot->GetMenPresent(), 0.5f, false);
  EXPECT_EQ(shot->losses, crushed->losses);
  EXPECT_EQ(shot->casualtyFlag, 1);
}

// A gun whose building collapses on it is lost with the building: its crew gets out, and the
// gun carries the bailed-out mark, so that it counts as eliminated, not abandoned, and its crew
// never mans it again.
TEST(InfantryBattle, AGunInACollapsingBuildingIsLostWithIt) {
  InfantryBattleRig rig;
  const int32_t gunClass = FindGunTeam();
  ASSERT_GE(gunClass, 0);
  Map& map = *rig.B().map;
  auto* house = new Building(map);
  const MapCorner corners[4] = {{100.0f, 100.0f}, {100.0f, 120.0f}, {120.0f, 120.0f}, {120.0f, 100.0f}};
  house->Setup(31, map.ElevationAt(110.0f, 110.0f), false, corners);
  map.objects.buildings->Append(house);
  auto* gun = new Infantry();
  gun->Init(gunClass, 6, 2, 110.0f, 110.0f, 90.0f);
  gun->side = 1;
  rig.B().PlaceUnitAt(gun, 110.0f, 110.0f);
  gun->x = 110.0f;
  gun->y = 110.0f;
  SeedRandom(3);
  house->Collapse(true, false, 0);
  EXPECT_EQ(gun->knockedOut, 1);
  EXPECT_EQ(gun->alive, 0);
  EXPECT_FALSE(gun->IsDestroyedInPlace());
}

// A resting squad that recovers to a lower fatigue level shows it in the replay when it does,
// not at the turn's end: the change alone records the squad's state.
TEST(InfantryBattle, ASquadRestedToALowerFatigueLevelIsRecorded) {
  InfantryBattleRig rig;
  Infantry* squad = rig.AddSquad(0, 300.0f, 300.0f);
  squad->fatigue = 10.2f;  // some twenty slices of rest from the next level down
  squad->fatigueLevel = 1;
  rig.B().setupPhase = 0;
  rig.headless.Go(5);
  EXPECT_EQ(squad->fatigueLevel, 0);
  bool recorded = false;
  for (int32_t i = 0; i < rig.B().packets.Count(); ++i) {
    const auto* p = static_cast<const Packet*>(rig.B().packets.GetItem(i));
    if (p->kind != Packet::kUnitState || p->state.unit != squad) continue;
    if (p->timeSlice > 0 && p->timeSlice < 2400 && p->extras.fatigue == 0) recorded = true;
  }
  EXPECT_TRUE(recorded);
}

// A squad's casualties are valued at the price of the squad as bought, not of what is left of
// it: a wiped-out squad costs its side what a whole one is worth, and asking leaves the game's
// generator alone (the score on the screen asks at any moment).
TEST(InfantryBattle, CasualtiesAreValuedAtTheFreshSquadsPrice) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Infantry* whole = rig.AddSquad(0, 300.0f, 300.0f);
  Infantry* hit = rig.AddSquad(0, 400.0f, 300.0f);
  const float price = whole->GetFreshPurchaseCost();
  EXPECT_EQ(hit->GetFreshPurchaseCost(), price);
  SeedRandom(3);
  hit->TakeCasualties(hit->GetMenPresent(), 0.5f, true);
  ASSERT_EQ(hit->alive, 1);
  EXPECT_LT(hit->GetPurchaseCost(), price * 0.9f);  // what is left is worth less
  hit->TakeCasualties(hit->GetMenPresent(), 1.0f, true);
  ASSERT_EQ(hit->alive, 0);
  const uint32_t before = RandomState();
  EXPECT_EQ(hit->GetCasualtyValue(), price);
  EXPECT_EQ(whole->GetCasualtyValue(), 0.0f);
  EXPECT_EQ(RandomState(), before);
}

// An enemy walking into an ambush brings the squad lying hidden for it to its feet: its hold is
// lifted and it stands to choose its target at once.
TEST(InfantryBattle, ASprungAmbushBringsTheHiddenSquadToItsFeet) {
  InfantryBattleRig rig;
  ASSERT_GE(rig.squadClass, 0);
  Inanimate::Register();
  Battle& battle = rig.B();
  auto* marker = new Inanimate();
  marker->Init(Inanimate::kAmbushMarker, 0, 300.0f, 300.0f, 0.0f);
  battle.PlaceUnitAt(marker, 300.0f, 300.0f);
  Infantry* ambush = rig.AddSquad(0, 300.0f, 250.0f);
  Infantry* enemy = rig.AddSquad(1, 310.0f, 305.0f);
  enemy->identificationLevel = 4;
  ambush->target = marker;
  ambush->flagBytes[Unit::kHoldFlag] = 1;
  ambush->activityState = Infantry::kHiding;
  marker->sliceCounter = 40;
  marker->UpdateSlice(40);
  EXPECT_NE(ambush->target, marker);
  EXPECT_EQ(ambush->flagBytes[Unit::kHoldFlag], 0);
  EXPECT_EQ(ambush->activityState, Infantry::kStationary);
}

// A pinned squad with three enemy squads aiming at it from 25 m gives up in the action (on
// most seeds); from the slice it does, none of them is recorded still aiming at it.
TEST(InfantryBattle, TheSquadsAimingAtOneThatGivesUpLetItGoAtOnce) {
  int32_t surrenders = 0;
  for (uint16_t seed = 1; seed <= 8; ++seed) {
    InfantryBattleRig rig;
    ASSERT_GE(rig.squadClass, 0);
    SeedRandom(seed);
    Infantry* victim = rig.AddSquad(1, 400.0f, 400.0f);
    victim->identificationLevel = 4;
    victim->suppression = 150.0f;
    victim->fanaticState = 1;
    std::vector<Infantry*> captors;
    for (const auto& [x, y] : {std::pair{400.0f, 375.0f}, std::pair{375.0f, 400.0f}, std::pair{425.0f, 400.0f}}) {
      Infantry* enemy = rig.AddSquad(0, x, y);
      enemy->identificationLevel = 4;
      enemy->target = victim;
      captors.push_back(enemy);
    }
    rig.B().setupPhase = 0;
    rig.headless.Go(seed);
    const auto state = [&rig](int32_t i) -> const Packet* {
      const auto* p = static_cast<const Packet*>(rig.B().packets.GetItem(i));
      return p->kind == Packet::kUnitState ? p : nullptr;
    };
    int32_t gaveUp = -1;
    for (int32_t i = 0; i < rig.B().packets.Count() && gaveUp < 0; ++i) {
      const Packet* p = state(i);
      if (p != nullptr && p->state.unit == victim && p->state.surrendered != 0) gaveUp = p->timeSlice;
    }
    if (gaveUp < 0) continue;
    ++surrenders;
    for (int32_t i = 0; i < rig.B().packets.Count(); ++i) {
      const Packet* p = state(i);
      if (p == nullptr || p->timeSlice < gaveUp || p->state.target != victim) continue;
      const bool captor = std::find(captors.begin(), captors.end(), p->state.unit) != captors.end();
      EXPECT_FALSE(captor) << "seed " << seed << ": still aimed at in slice " << p->timeSlice << ", gave up in " << gaveUp;
    }
  }
  EXPECT_GE(surrenders, 4);
}
