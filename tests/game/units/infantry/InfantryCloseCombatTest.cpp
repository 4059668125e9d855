// Infantry at close quarters: grenade and charge chances, the close assault chance, throws
// held back by friends near the target, firing from inside a building and the special
// weapon's slice gate.
#include <gtest/gtest.h>

#include "framework/core/Quorl.h"
#include "game/units/InfantryRig.h"

namespace {

struct CloseRig : InfantryRig {
  CloseRig() {
    UseMap();
    SeedRandom(5);
  }
  ~CloseRig() { world.TakeBackLent(); }
  std::unique_ptr<Infantry> At(int32_t classIndex, float px, float py, uint8_t unitSide) {
    auto unit = Make(classIndex, 0);
    unit->x = px;
    unit->y = py;
    unit->side = unitSide;
    unit->fanaticState = 1;
    unit->identificationLevel = 4;
    return unit;
  }
  void Paint(float px, float py, int32_t type) {
    uint16_t& cell = world.Battle().map->terrain.fineGrid.At(static_cast<int32_t>(px / 2.0f), static_cast<int32_t>(py / 2.0f));
    cell = static_cast<uint16_t>((type << 10) | (cell & 0x3FF));
  }
};

TEST(InfantryCloseCombat, GrenadeAndAssaultChances) {
  CloseRig f;
  auto squad = f.At(InfantryRig::kSquad, 200.0f, 200.0f, 0);  // 9 men
  squad->ammo[0] = 100;
  EXPECT_FLOAT_EQ(squad->ThrowChance(20.0f, false), 0.004275f);
  squad->losses = 7;  // two men count as three
  EXPECT_FLOAT_EQ(squad->ThrowChance(30.0f, false), 0.00106875f);
  EXPECT_EQ(squad->ThrowChance(30.0f, true), 0.002f);
  auto team = f.At(InfantryRig::kTeam, 200.0f, 200.0f, 0);
  team->ammo[0] = 100;
  EXPECT_FLOAT_EQ(team->ThrowChance(40.0f, false), 0.5f * 0.000475f * 3.0f * 0.7f);

  EXPECT_FLOAT_EQ(Infantry::CloseAssaultChance(7.5f, 0.0f), 1.2f);
  EXPECT_NEAR(Infantry::CloseAssaultChance(15.0f, 0.0f), 0.0f, 1e-5f);
  EXPECT_EQ(Infantry::CloseAssaultChance(15.5f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(Infantry::CloseAssaultChance(5.0f, 100.0f), 1.2f * 0.7f);
  EXPECT_FLOAT_EQ(Infantry::CloseAssaultChance(5.0f, 1000.0f), 1.2f * 0.25f);
}

TEST(InfantryCloseCombat, NoThrowWithAFriendNearTheTarget) {
  CloseRig f;
  auto squad = f.At(InfantryRig::kSquad, 200.0f, 200.0f, 0);
  squad->ammo[0] = 100;
  auto enemy = f.At(InfantryRig::kSquad, 220.0f, 200.0f, 1);
  auto friendNear = f.At(InfantryRig::kTeam, 223.0f, 200.0f, 0);
  f.world.LendOnly({squad.get(), enemy.get(), friendNear.get()});
  squad->target = enemy.get();
  for (int32_t i = 0; i < 3000; ++i) squad->ThrowAtTarget();
  EXPECT_TRUE(f.world.firePackets.empty());
  friendNear->x = 240.0f;
  int32_t tries = 0;
  while (f.world.firePackets.empty() && tries < 20000) {
    squad->ThrowAtTarget();
    ++tries;
  }
  ASSERT_EQ(f.world.firePackets.size(), 1u);
  EXPECT_EQ(squad->timer, 1.5f);
  EXPECT_EQ(squad->activityCodes[0], 9);
  // The throw timer holds the next one back.
  squad->ThrowAtTarget();
  EXPECT_EQ(f.world.firePackets.size(), 1u);
}

// Engineers' readiness to throw counts only against closed armour: at a squad in the open
// they throw at the plain chance, not half again as often.
TEST(InfantryCloseCombat, EngineersThrowAtMenNoMoreReadilyThanOthers) {
  CloseRig f;
  auto engineers = f.At(InfantryRig::kDemolition, 200.0f, 200.0f, 0);
  engineers->ammo[0] = 100;
  engineers->chargeCount = 0;
  auto enemy = f.At(InfantryRig::kSquad, 230.0f, 200.0f, 1);
  f.world.LendOnly({engineers.get(), enemy.get()});
  engineers->target = enemy.get();
  const float p = engineers->ThrowChance(30.0f, false);
  constexpr int32_t kTries = 100000;
  int32_t throws = 0;
  for (int32_t i = 0; i < kTries; ++i) {
    engineers->ThrowAtTarget();
    if (!f.world.firePackets.empty()) ++throws;
    f.world.firePackets.clear();
    engineers->timer = 0.0f;
  }
  const float expected = p * static_cast<float>(kTries);
  EXPECT_GT(expected, 100.0f);
  EXPECT_NEAR(static_cast<float>(throws), expected, expected * 0.25f) << p;
}

TEST(InfantryCloseCombat, AnAssaultThatTellsIsHeardOnce) {
  CloseRig f;
  auto squad = f.At(InfantryRig::kSquad, 200.0f, 200.0f, 0);
  auto enemy = f.At(InfantryRig::kSquad, 205.0f, 200.0f, 1);
  f.world.LendOnly({squad.get(), enemy.get()});
  squad->target = enemy.get();
  SeedRandom(4);
  for (int32_t i = 0; i < 200 && enemy->losses == 0; ++i) squad->CloseAssault();
  ASSERT_GT(enemy->losses, 0);
  // The fight's own sound (a voice may call out beside it).
  int32_t fights = 0;
  for (const UnitSoundPacket& sound : f.world.soundPackets) {
    if (sound.soundKind != 14) continue;
    ++fights;
    EXPECT_GE(sound.sound, 900);
    EXPECT_LE(sound.sound, 904);
  }
  EXPECT_EQ(fights, 1);
}

TEST(InfantryCloseCombat, FiringInsideABuildingRaisesSuppression) {
  CloseRig f;
  auto squad = f.At(InfantryRig::kSquad, 200.0f, 200.0f, 0);
  squad->ApplyConfinedFireEffects();
  EXPECT_EQ(squad->suppression, 0.0f);
  f.Paint(200.0f, 200.0f, 31);
  squad->ApplyConfinedFireEffects();
  EXPECT_EQ(squad->suppression, 120.0f);
  squad->suppression = 150.0f;
  squad->ApplyConfinedFireEffects();
  EXPECT_EQ(squad->suppression, 150.0f);

  // A launcher team firing from the building pins itself; a quiet launcher does not.
  constexpr int32_t kLauncher = 73;
  f.Put32(f.Weapon(kLauncher), 1);
  f.Put32(f.Class(InfantryRig::kTeam) + 56, kLauncher);
  auto team = f.At(InfantryRig::kTeam, 200.0f, 200.0f, 0);
  auto enemy = f.At(InfantryRig::kSquad, 200.0f, 260.0f, 1);
  f.world.LendOnly({team.get(), enemy.get()});
  for (const bool quiet : {false, true}) {
    f.Put16(f.Weapon(kLauncher) + 92, quiet ? 4 : 0);
    team->suppression = 0.0f;
    team->target = enemy.get();
    team->ammo = {0, 0, 0, 5, 0};
    team->FireAtTarget(3);
    EXPECT_EQ(team->suppression, quiet ? 0.0f : 120.0f) << quiet;
  }
}

TEST(InfantryCloseCombat, SpecialWeaponOnlyOnItsSlices) {
  CloseRig f;
  auto squad = f.At(InfantryRig::kSquad, 200.0f, 200.0f, 0);
  squad->antitankCount = 2;
  squad->sliceCounter = 121;
  const uint32_t before = RandomState();
  squad->FireSpecialWeapon();
  // Off its slices the weapon draws nothing and stays ready.
  EXPECT_EQ(RandomState(), before);
  EXPECT_EQ(squad->antitankCount, 2);
  EXPECT_EQ(squad->specialWeaponFiring, 0);
}

}  // namespace
