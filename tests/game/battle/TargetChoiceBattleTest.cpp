// Target choice among the built-in tables' units inside a battle: which riders a squad may fire
// at, the threat infantry with special anti-tank weapons poses to the armour near it, how soon a
// vehicle's gun bears on a target behind it, a smoke order holding against targets in view, the
// next-target command going round every enemy in view, and the kill rating of a tank not yet
// identified.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/GFuzzySet.h"
#include "framework/core/GGroup.h"
#include "framework/core/GString255.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/TablesBattleRig.h"
#include "game/map/Map.h"
#include "game/map/SmokeCloud.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/orders/OrderCode.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/vehicle/Vehicle.h"

// Named, as the unity build puts neighbours with names of their own beside this file.
namespace target_choice_battle {
namespace {

constexpr int32_t kHalfTrack = 192;  // SdKfz 251/1: armoured, its riders sit under the armour
constexpr int32_t kPanzerIV = 145;  // riders cling to the engine deck
constexpr int32_t kStuG = 155;      // no turret
constexpr int32_t kLorry = 203;     // Opel Blitz: unarmoured
constexpr int32_t kGreyhound = 24;  // an armoured car
constexpr int32_t kChaffee = 34;    // the fastest turret traverse
constexpr int32_t kSherman = 12;
constexpr int32_t kStuart = 21;   // M5A1: the 37 mm
constexpr int32_t kTigerB = 167;  // 150 mm glacis, 180 mm turret front
constexpr int32_t kHeadquarters = 1;  // three men
constexpr int32_t kAxisCode = 6;
constexpr int32_t kAmericanCode = 0;

struct TargetRig : TablesBattleRig {
  Vehicle* AddVehicle(int32_t classIndex, int32_t sideIndex, float x, float y, float facing) {
    auto* v = new Vehicle();
    v->SetClass(classIndex, sideIndex == 0 ? kAxisCode : kAmericanCode, 3, x, y, facing);
    v->side = static_cast<uint8_t>(1 - sideIndex);
    v->identificationLevel = 4;
    B().PlaceUnitAt(v, x, y);
    return v;
  }
  // Puts the squad aboard the vehicle, where it rides at the vehicle's place.
  static void Board(Infantry& squad, Vehicle& vehicle) {
    squad.carrier = &vehicle;
    vehicle.AddPassenger(&squad);
    squad.SyncPositionWithLinkedUnit(false);
  }
  // Gives an infantry unit special anti-tank weapons of its side and date.
  static void ArmAgainstTanks(Infantry& squad, int32_t count) {
    squad.antitankCount = static_cast<uint8_t>(count);
    squad.antitankWeaponId = squad.GetAntitankWeaponId();
  }
};

// A fuzzy set as id -> degree.
std::map<int32_t, float> Members(const GFuzzySet& set) {
  std::map<int32_t, float> out;
  for (int16_t i = 0; i < set.GetCount(); ++i) out[set.GetMemberId(i)] += set.GetDegree(i);
  return out;
}

}  // namespace

TEST(TargetChoiceBattle, RidersInTheOpenAreTargetsAndOnlyArmourThatShieldsThemHidesThem) {
  // An Allied rifle squad sees riders 50 m ahead; their vehicle is not made out, so the riders
  // are all it may fire at.
  struct Case {
    int32_t vehicleClass;
    bool shielded;
  };
  for (const Case c : {Case{kLorry, false}, Case{kPanzerIV, false}, Case{kHalfTrack, true}}) {
    SCOPED_TRACE(c.vehicleClass);
    TargetRig rig;
    Infantry* chooser = rig.AddSquad(1, 300.0f, 300.0f, 90.0f);
    Vehicle* carrier = rig.AddVehicle(c.vehicleClass, 0, 300.0f, 350.0f, 270.0f);
    carrier->identificationLevel = 0;
    Infantry* riders = rig.AddInfantry(kHeadquarters, 0, 300.0f, 350.0f, 270.0f);
    TargetRig::Board(*riders, *carrier);
    ASSERT_TRUE(riders->IsPassenger(false));
    EXPECT_EQ(riders->IsPassenger(true), c.shielded);

    SeedRandom(3);
    AITargeting::ChooseTarget(*chooser, true);
    EXPECT_EQ(chooser->target, c.shielded ? nullptr : riders);

    // Riding, the squad itself looks for nothing to fire at.
    if (!c.shielded) {
      riders->target = nullptr;
      riders->aimTime = 0.0f;
      SeedRandom(3);
      AITargeting::ChooseTarget(*riders, true);
      EXPECT_EQ(riders->target, nullptr);
    }
  }
}

TEST(TargetChoiceBattle, AntiTankWeaponsThreatenTheNearestEnemyArmourWithinAFifthBeyondTheirReach) {
  for (const int32_t sideIndex : {0, 1}) {
    SCOPED_TRACE(sideIndex);
    TargetRig rig;
    const int32_t enemyIndex = 1 - sideIndex;
    // The squad with the weapons fires at nothing yet; the chooser, a rifle squad, is 150 m off.
    Infantry* launchers = rig.AddSquad(sideIndex, 300.0f, 300.0f, 90.0f);
    Infantry* chooser = rig.AddSquad(enemyIndex, 450.0f, 300.0f, 180.0f);
    TargetRig::ArmAgainstTanks(*launchers, 2);
    const float reach = 1.2f * launchers->GetAntitankRange();
    ASSERT_GT(reach, 0.0f);

    // The threat the squad poses without the weapons: its fire on the chooser.
    auto threat = [&] {
      GFuzzySet set;
      SeedRandom(4);
      AITargeting::FuzzifyThreat(set, *launchers, *chooser, false);
      return Members(set);
    };
    launchers->antitankCount = 0;
    const auto plain = threat();
    launchers->antitankCount = 2;
    EXPECT_EQ(threat(), plain);  // no armour about

    // An enemy tank just inside, made out only as a tank: valued by that guess (175), high and
    // a sixth medium. Against the high value the Axis launchers' threat is at the top of the
    // scale, otherwise (and the Allies' always) one below.
    auto expectThreat = [&](float medium, float high) {
      const auto got = threat();
      const auto want = sideIndex == 0 ? std::map<int32_t, float>{{2, medium}, {3, high}}
                                       : std::map<int32_t, float>{{2, medium + high}};
      ASSERT_EQ(got.size(), want.size());
      for (const auto& [id, degree] : want) EXPECT_NEAR(got.count(id) != 0 ? got.at(id) : -1.0f, degree, 1e-5f) << id;
    };
    Vehicle* tank = rig.AddVehicle(kSherman, enemyIndex, 300.0f, 300.0f - reach * 0.95f, 90.0f);
    tank->identificationLevel = 1;
    expectThreat((200.0f - 175.0f) / 150.0f, 1.0f);

    // The weapons count only while they are carried, the armour lives and lies within reach, and
    // only the enemy's armour counts.
    launchers->antitankCount = 0;
    EXPECT_EQ(threat(), plain);
    launchers->antitankCount = 2;
    tank->alive = 0;
    EXPECT_EQ(threat(), plain);
    tank->alive = 1;
    tank->SetPosition(300.0f, 300.0f - reach * 1.05f);
    EXPECT_EQ(threat(), plain);
    Vehicle* friendly = rig.AddVehicle(kSherman, sideIndex, 300.0f, 280.0f, 90.0f);
    EXPECT_EQ(threat(), plain);
    friendly->alive = 0;

    // The nearest enemy armour is the one weighed: an armoured car made out as light armour (90)
    // nearer than the tank.
    tank->SetPosition(300.0f, 300.0f - reach * 0.95f);
    Vehicle* car = rig.AddVehicle(kGreyhound, enemyIndex, 300.0f, 300.0f - reach * 0.5f, 90.0f);
    car->identificationLevel = 1;
    expectThreat((200.0f - 90.0f) / 150.0f, (90.0f - 50.0f) / 70.0f);
  }
}

TEST(TargetChoiceBattle, AGunBearsAsFastAsTheHullAndTurretTurnTogether) {
  TargetRig rig;
  // Facing north with the enemy due south: the gun must come round 180 degrees.
  Infantry* enemy = rig.AddSquad(0, 300.0f, 200.0f, 90.0f);
  auto bearTime = [&](Vehicle& v) {
    v.aimTime = 0.0f;
    v.reloadState = 0.0f;
    return AITargeting::TimeToBearOn(v, *enemy);
  };
  const float angle = 180.0f - 0.4f;

  // The fastest turret: together with the standing hull's turn it comes round in under four
  // seconds, faster than either alone.
  Vehicle* chaffee = rig.AddVehicle(kChaffee, 1, 300.0f, 300.0f, 90.0f);
  chaffee->turnStep = chaffee->ComputeTurnStep();
  const float turret = chaffee->GetTurretStep();
  ASSERT_GT(turret, 1.0f);
  ASSERT_GT(chaffee->GetTurnStep(), 0.0f);
  ASSERT_LT(chaffee->GetTurnStep(), 1.0f);
  const float standing = bearTime(*chaffee);
  EXPECT_NEAR(standing, angle / (40.0f * (chaffee->GetTurnStep() + turret)), 1e-4f);
  EXPECT_LT(standing, angle / (40.0f * turret));

  // How fast the hull happens to be swinging this slice does not speed the turret.
  chaffee->turnRate = 3.0f;
  EXPECT_FLOAT_EQ(bearTime(*chaffee), standing);
  chaffee->turnRate = 0.0f;

  // A destroyed gun's turret stays put: the hull alone brings it round (a step of at least one
  // degree a slice).
  chaffee->gunDestroyed = 1;
  EXPECT_NEAR(bearTime(*chaffee), angle / 40.0f, 1e-4f);
  chaffee->gunDestroyed = 0;

  // Without a turret only the hull turns, though the gun traverses in its mount.
  Vehicle* stug = rig.AddVehicle(kStuG, 1, 300.0f, 300.0f, 90.0f);
  stug->turnStep = stug->ComputeTurnStep();
  ASSERT_GT(stug->GetTurretStep(), 0.0f);
  ASSERT_LT(stug->GetTurnStep(), 1.0f);
  EXPECT_NEAR(bearTime(*stug), angle / 40.0f, 1e-4f);
}

// A mortar's rounds burst in the trees over a squad in a wood and strike it from above: the
// crew rates a squad among trees no poorer a target than one in the open.
TEST(TargetChoiceBattle, MortarCrewsRateSquadsInWoodsByTheBurstsOverThem) {
  TargetRig rig;
  constexpr int32_t kMortarTeam = 22;  // 8 cm GrW 34
  Infantry* mortar = rig.AddInfantry(kMortarTeam, 0, 300.0f, 200.0f, 90.0f);
  Infantry* squad = rig.AddSquad(1, 300.0f, 500.0f, 270.0f);
  Map& map = *rig.B().map;
  const auto effect = [&](int32_t terrain) {
    for (int32_t cx = 140; cx < 160; ++cx) {
      for (int32_t cy = 240; cy < 260; ++cy) {
        uint16_t& cell = map.terrain.fineGrid.At(cx, cy);
        cell = static_cast<uint16_t>((terrain << 10) | (cell & 0x3FF));
      }
    }
    map.Invalidate();
    SeedRandom(3);
    return mortar->WeaponEffect(squad, 0, false, true, false, 0, 0);
  };
  const float open = effect(0);
  ASSERT_GT(open, 0.0f);
  EXPECT_GT(effect(13), open);  // woods
}

// A tank ordered to lay smoke at a point in the open keeps to the order though an enemy it would
// rather shoot is in view: it fires smoke rounds until the screen stands where it was ordered,
// keeping its last three, and only then turns to the enemy.
TEST(TargetChoiceBattle, ASmokeOrderHoldsWithAnEnemyInViewUntilTheScreenStands) {
  for (const uint16_t seed : {11, 12, 13}) {
    SCOPED_TRACE(seed);
    TargetRig rig;
    int32_t tankClass = -1;
    for (int32_t i = 0; i < gVehicleClasses.Count() && i < 222 && tankClass < 0; ++i) {
      if (gVehicleClasses[i].Name() == "M4A1 Sherman") tankClass = i;
    }
    ASSERT_GE(tankClass, 0);
    Vehicle* tank = rig.AddVehicle(tankClass, 1, 300.0f, 300.0f, 90.0f);
    Infantry* squad = rig.AddSquad(0, 300.0f, 450.0f, 270.0f);
    SeedRandom(1);
    rig.headless.Go(1);
    // The squad is a target the tank takes of its own accord.
    ASSERT_TRUE(tank->ChooseTarget(true));
    ASSERT_EQ(tank->target, squad);
    const uint16_t smoke = tank->ammo[4];
    ASSERT_GT(smoke, 3);
    constexpr float kX = 360.0f, kY = 340.0f;  // 72 m ahead, to the right
    ASSERT_TRUE(tank->LineOfSightToPoint(kX, kY));
    tank->SetTarget(nullptr, kX, kY, true, false);
    ASSERT_EQ(tank->areaFire, 1);
    rig.headless.Go(seed);
    EXPECT_LE(tank->ammo[4], 3);
    // Every cloud on the map is the tank's smoke, near the ordered point.
    const GGroup& objects = *rig.B().map->objects.smallObjects;
    int32_t clouds = 0;
    for (int32_t i = 0; i < objects.Count(); ++i) {
      const auto* cloud = dynamic_cast<const SmokeCloud*>(objects.GetItem(i));
      if (cloud == nullptr) continue;
      ++clouds;
      EXPECT_LT(std::hypot(cloud->x - kX, cloud->y - kY), 30.0f) << cloud->x << "," << cloud->y;
    }
    EXPECT_EQ(clouds, smoke - tank->ammo[4]);
  }
}

// A tank shelling a squad with high explosive, ordered onto an enemy tank, loads armour-piercing
// rounds for it at once; ordered back onto a squad it keeps them until its gun is cleared for it.
TEST(TargetChoiceBattle, AnOrderedTargetTakesTheRoundsThatSuitIt) {
  TargetRig rig;
  Vehicle* sherman = rig.AddVehicle(kSherman, 1, 300.0f, 300.0f, 90.0f);
  Vehicle* panzer = rig.AddVehicle(kPanzerIV, 0, 300.0f, 700.0f, 270.0f);
  Infantry* squad = rig.AddSquad(0, 320.0f, 500.0f, 270.0f);
  squad->identificationLevel = 4;
  ASSERT_GT(sherman->ammo[0], 0);
  ASSERT_GT(sherman->ammo[1], 0);
  sherman->ammoKind = 0;
  sherman->SetTarget(panzer, panzer->x, panzer->y, false, false);
  ASSERT_EQ(sherman->target, panzer);
  EXPECT_TRUE(sherman->ammoKind == 1 || sherman->ammoKind == 2) << sherman->ammoKind;
  const int32_t armourPiercing = sherman->ammoKind;
  sherman->SetTarget(squad, squad->x, squad->y, false, false);
  ASSERT_EQ(sherman->target, squad);
  EXPECT_EQ(sherman->ammoKind, sherman->GetMainGunFlag() ? 0 : armourPiercing);
}

// The next-target command walks the whole list of enemies in view before it comes round again:
// the targets it just picked gain nothing in the ranking; a hiding unit it gives a target stops
// hiding.
TEST(TargetChoiceBattle, NextTargetReachesEveryEnemyInViewInTurn) {
  TargetRig rig;
  rig.B().setupPhase = 0;
  Vehicle* sherman = rig.AddVehicle(kSherman, 1, 300.0f, 300.0f, 90.0f);
  const std::vector<Unit*> enemies = {rig.AddVehicle(kPanzerIV, 0, 300.0f, 700.0f, 270.0f),
                                      rig.AddVehicle(kLorry, 0, 420.0f, 520.0f, 270.0f),
                                      rig.AddSquad(0, 200.0f, 450.0f, 270.0f),
                                      rig.AddSquad(0, 330.0f, 380.0f, 270.0f)};
  rig.B().selectedUnit = sherman;
  std::vector<Unit*> picked;
  for (size_t press = 0; press < 2 * enemies.size(); ++press) {
    rig.B().IssueOrder(kOrderNextTarget, false);
    ASSERT_NE(sherman->target, nullptr) << press;
    EXPECT_EQ(sherman->orderedTarget, sherman->target) << press;
    picked.push_back(sherman->target);
  }
  // Each enemy once in the first round, and the second round repeats the first.
  const auto round = static_cast<std::ptrdiff_t>(enemies.size());
  const std::vector<Unit*> firstRound(picked.begin(), picked.begin() + round);
  for (Unit* enemy : enemies) EXPECT_EQ(std::count(firstRound.begin(), firstRound.end(), enemy), 1);
  EXPECT_TRUE(std::equal(firstRound.begin(), firstRound.end(), picked.begin() + round));

  // A hiding squad given its next target stops hiding, as a target order makes it.
  Infantry* squad = rig.AddSquad(1, 330.0f, 300.0f, 90.0f);
  rig.B().selectedUnit = squad;
  rig.B().IssueOrder(kOrderHide, false);
  ASSERT_EQ(squad->flagBytes[Unit::kHoldFlag], 1);
  rig.B().IssueOrder(kOrderNextTarget, false);
  ASSERT_NE(squad->target, nullptr);
  EXPECT_EQ(squad->flagBytes[Unit::kHoldFlag], 0);
}

// Before a tank is identified its kill rating reads the broad class "Tank?", which carries the
// plates of a typical tank, turret included: a Stuart's 37 mm rates no better than "Low" against
// an unidentified Tiger B coming at it from 1500 m (the real Tiger's plates give "None"), where a
// turret rated without plates read "OK" from any gun at any range. From close behind, the same
// gun still rates a kill of the unidentified tank.
TEST(TargetChoiceBattle, AnUnidentifiedTankIsRatedByThePlatesOfATypicalTank) {
  TargetRig rig;
  Vehicle* stuart = rig.AddVehicle(kStuart, 1, 300.0f, 100.0f, 90.0f);
  Vehicle* tiger = rig.AddVehicle(kTigerB, 0, 300.0f, 1600.0f, 270.0f);
  ASSERT_TRUE(tiger->HasTurret());
  const int32_t ammo = stuart->ChooseAmmo(tiger);
  ASSERT_TRUE(ammo >= 1 && ammo <= 3) << ammo;
  GString255 text;
  tiger->identificationLevel = 4;
  EXPECT_LT(stuart->TargetInfoText(&text, ammo, tiger), 1.0f) << text.CStr();
  tiger->identificationLevel = 2;
  const float unidentified = stuart->TargetInfoText(&text, ammo, tiger);
  EXPECT_LT(unidentified, 20.0f) << text.CStr();
  EXPECT_NE(std::string(text.CStr()), "Kill: OK");
  // Turned away, 200 m off: its rear plates are a typical tank's too.
  tiger->facing = 90.0f;
  tiger->SetPosition(300.0f, 300.0f);
  EXPECT_GE(stuart->TargetInfoText(&text, ammo, tiger), 20.0f) << text.CStr();
}

// A turretless class with a superstructure or gun shield is estimated with those plates, as the
// real hit finds them: a third of the hits from ahead, on the Jagdtiger's 250 mm front and the
// Marder's 10 mm shield. A hiding tank under fire that was spotted before but has hidden again
// holds its fire beyond 120 m.
TEST(TargetChoiceBattle, EstimatesCountTheSuperstructureAndHiddenTanksHoldTheirFire) {
  TargetRig rig;
  Vehicle* sherman = rig.AddVehicle(kSherman, 1, 300.0f, 100.0f, 90.0f);
  float armour[9], weight[9], ratio[9];
  int32_t n = 0;
  for (const int32_t cls : {174, 177}) {  // Jagdtiger, Marder II
    Vehicle* v = rig.AddVehicle(cls, 0, 300.0f, 600.0f, 270.0f);
    ASSERT_FALSE(v->HasTurret());
    v->AssessHit(0, sherman, false, 0.5f, false, armour, weight, ratio, n, 75.0f);
    EXPECT_FLOAT_EQ(weight[0], 0.34444f) << cls;
    EXPECT_NEAR(armour[0], cls == 174 ? 272.4f : 12.5f, 1.0f) << cls;
    v->alive = 0;
  }
  Vehicle* panzer = rig.AddVehicle(kPanzerIV, 0, 300.0f, 400.0f, 270.0f);
  panzer->target = sherman;
  sherman->flagBytes[Unit::kHoldFlag] = 1;
  EXPECT_GT(AITargeting::EvaluateCandidate(*sherman, *panzer, true), 0.0f);
  sherman->hidden = 1;
  EXPECT_EQ(AITargeting::EvaluateCandidate(*sherman, *panzer, true), 0.0f);
}

}  // namespace target_choice_battle
