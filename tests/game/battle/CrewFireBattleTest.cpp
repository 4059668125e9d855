// The tables' aim times and fixed weapons as the battle plays them: gun, mortar and howitzer
// crews fire at the rate their crews lay and reload them, a rifle squad aims by its class's aim
// time, the thrown grenades and charges are the weapons the throw rules name, an aircraft
// drops bombs, a half-track's .50 fires at aircraft, a flamethrower team flames what comes
// within its reach unless its own men stand by the target, and a special weapon's back-blast
// may set alight the house it is fired from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleReport.h"
#include "game/battle/BattleUnitServices.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/ShotObserver.h"
#include "game/battle/TablesBattleRig.h"
#include "game/map/Map.h"
#include "game/units/airplane/Airplane.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/fire/WeaponFormulas.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/orders/OrderCode.h"
#include "game/units/orders/Waypoint.h"
#include "game/units/records/Shot.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/tables/WeaponData.h"
#include "game/units/tables/SmallArmsData.h"
#include "game/units/tables/VehicleData.h"
#include "game/units/vehicle/Vehicle.h"

namespace {

constexpr int32_t kPak40 = 14;
constexpr int32_t kLeFH18 = 19;
constexpr int32_t kGrW34 = 22;
constexpr int32_t kNbW41 = 25;
constexpr int32_t kSniper = 9;
constexpr int32_t kGrenadiers = 2;
constexpr int32_t kEngineers = 10;
constexpr int32_t kRifleSquad = 69;
constexpr int32_t kPillbox = 207;
constexpr int32_t kCalliope = 60;
constexpr int32_t kFlamethrower = 8;
constexpr int32_t kObserver105 = 78;

// Every shot filed, with the slice it was filed in.
struct ShotProbe final : ShotObserver {
  explicit ShotProbe(Battle& b) : battle(b) {}
  void ShotFiled(const Shot& shot) override {
    slices[shot.shooter].push_back(battle.currentSlice);
    shots.push_back(shot);
  }
  Battle& battle;
  std::map<const Unit*, std::vector<int32_t>> slices;
  std::vector<Shot> shots;
};

struct CrewRig : TablesBattleRig {
  CrewRig() : TablesBattleRig({&Airplane::Register}), probe(B()) { headless.Host().Services().SetShotObserver(&probe); }
  ~CrewRig() { headless.Host().Services().SetShotObserver(nullptr); }
  CrewRig(const CrewRig&) = delete;
  CrewRig& operator=(const CrewRig&) = delete;

  // Turn 2 of a ten-turn battle, out of its set-up, with the generator seeded.
  void SecondTurn(uint32_t seed) {
    B().lastTurn = 10;
    B().currentTurn = 2;
    B().setupPhase = 0;
    SeedRandom(seed);
  }
  // Three vehicles of the class for the side index, 20 m apart east of (380, 420).
  std::vector<Vehicle*> AddVehicleRow(int32_t classIndex, int32_t nation, int32_t sideIndex) {
    std::vector<Vehicle*> row;
    for (int32_t i = 0; i < 3; ++i) {
      auto* vehicle = new Vehicle();
      vehicle->SetClass(classIndex, nation, 3, 380.0f + 20.0f * static_cast<float>(i), 420.0f, 0.0f);
      vehicle->side = sideIndex;
      B().PlaceUnitAt(vehicle, vehicle->x, vehicle->y);
      row.push_back(vehicle);
    }
    return row;
  }
  // Aircraft of the nation (forty unless told) waiting for the side index, with their loads of
  // bombs or rockets, then three turns played.
  std::vector<Airplane*> AddAircraftAndPlay(int32_t nation, int32_t sideIndex, int32_t count = 40, int8_t loads = 2) {
    std::vector<Airplane*> aircraft;
    for (int32_t i = 0; i < count; ++i) {
      auto* airplane = new Airplane();
      airplane->Initialize(nation, 2);
      airplane->side = sideIndex;
      airplane->ordnance = loads;
      B().PlaceUnitAt(airplane, 0.0f, 0.0f);
      aircraft.push_back(airplane);
    }
    for (uint16_t seed : {21, 22, 23}) {
      headless.Go(seed);
      headless.NextTurn();
    }
    return aircraft;
  }

  // The fewest seconds between two of a unit's consecutive shots (a new target is laid on
  // afresh).
  double ShortestGap(const Unit* unit) {
    const std::vector<int32_t>& at = probe.slices[unit];
    int32_t gap = 0;
    for (size_t i = 1; i < at.size(); ++i) gap = i == 1 ? at[i] - at[i - 1] : std::min(gap, at[i] - at[i - 1]);
    return static_cast<double>(gap) / 40.0;
  }

  ShotProbe probe;
};

}  // namespace

TEST(CrewFireBattle, GunMortarAndHowitzerCrewsFireAtTheirCrewsRate) {
  // Each crew, rating 0, faces three squads out of rounds 300-400 m off in the open for a turn.
  // The rate a crew is priced and planned by (rounds a minute) is its piece's, and the rounds it
  // fires at one target come that far apart within their random spread.
  struct Case {
    int32_t crewClass;
    double rate;
  };
  for (const Case c : {Case{kPak40, 6.3}, Case{kLeFH18, 2.45}, Case{kGrW34, 9.5}}) {
    CrewRig rig;
    SeedRandom(3);
    Infantry* crew = rig.AddInfantry(c.crewClass, 0, 300.0f, 200.0f, 90.0f, 0);
    for (int32_t i = 0; i < 3; ++i) {
      rig.AddInfantry(kRifleSquad, 1, 260.0f + 40.0f * static_cast<float>(i), 500.0f + 50.0f * static_cast<float>(i),
                      270.0f)
          ->ammo = {};
    }
    ASSERT_TRUE(crew->IsCrewServedType());
    const double rate = crew->GetRateOfFire();

    EXPECT_NEAR(rate, c.rate, 0.2) << c.crewClass;
    rig.headless.Go(1);
    rig.headless.Go(11);
    const size_t fired = rig.probe.slices[crew].size();
    EXPECT_GE(fired, 2u) << c.crewClass;
    EXPECT_LE(fired, static_cast<size_t>(rate * 1.3) + 1) << c.crewClass;
    EXPECT_NEAR(rig.ShortestGap(crew), 60.0 / rate, 0.25 * 60.0 / rate) << c.crewClass;
  }
}

TEST(CrewFireBattle, TheBattleReportCountsTheCrewsRoundsAndASquadsMostBursts) {
  // A PaK 40 crew against three rifle squads 300-400 m off for a turn, the nearest two out of
  // rounds: the report's line gives the Axis crew's rounds and the Allied squad's bursts, none
  // the other way.
  CrewRig rig;
  SeedRandom(3);
  rig.AddInfantry(kPak40, 0, 300.0f, 200.0f, 90.0f, 0);
  for (int32_t i = 0; i < 3; ++i) {
    Infantry* squad = rig.AddInfantry(kRifleSquad, 1, 260.0f + 40.0f * static_cast<float>(i),
                                      500.0f + 50.0f * static_cast<float>(i), 270.0f);
    if (i < 2) squad->ammo = {};
  }
  rig.headless.Go(1);
  std::string line;
  {
    BattleReport report(rig.headless);
    line = report.PlayTurn(11);
  }
  int crew[2] = {-1, -1};
  int bursts[2] = {-1, -1};
  ASSERT_EQ(std::sscanf(line.substr(line.rfind('|') + 1).c_str(), " %d/%d %d/%d", &crew[0], &crew[1], &bursts[0],
                        &bursts[1]),
            4)
      << line;
  EXPECT_GT(crew[0], 0) << line;
  EXPECT_EQ(crew[1], 0);
  EXPECT_EQ(bursts[0], 0);
  EXPECT_GT(bursts[1], 0);
  EXPECT_LE(bursts[1], 60 / gInfantryClasses[kRifleSquad].AimTime() + 2);
}

TEST(CrewFireBattle, TheBattleReportShowsEachArmActingBySide) {
  // Axis engineers standing in wire 18 m from an Allied rifle squad and a pillbox throw grenades,
  // set charges and fire their special weapon at the pillbox, hitting it; an Allied squad
  // running across four hidden Axis antipersonnel fields sets them off. Each turn's line counts
  // every shot under one arm, and the charges, the fields, the wire and the shots fired and thrown
  // at the pillbox under the Axis side.
  CrewRig rig;
  Inanimate::Register();
  SeedRandom(2);
  const auto place = [&rig](int32_t kind, int32_t group, float x, float y) {
    auto* object = new Inanimate();
    object->Init(kind, group, x, y, 0.0f);
    rig.B().PlaceUnitAt(object, x, y);
  };
  place(Inanimate::kWire, 0, 300.0f, 300.0f);
  for (float y : {440.0f, 460.0f, 480.0f, 500.0f}) place(Inanimate::kPersonnelMines, 0, 500.0f, y);
  rig.AddInfantry(kEngineers, 0, 300.0f, 300.0f, 90.0f);
  rig.AddInfantry(kRifleSquad, 1, 300.0f, 318.0f, 270.0f);
  auto* pillbox = new Vehicle();
  pillbox->SetClass(kPillbox, 0, 3, 315.0f, 305.0f, 180.0f);
  pillbox->side = 0;
  pillbox->identificationLevel = 4;
  rig.B().PlaceUnitAt(pillbox, 315.0f, 305.0f);
  Infantry* runner = rig.AddInfantry(kRifleSquad, 1, 500.0f, 410.0f, 90.0f);
  rig.headless.Go(1);
  runner->AddWaypoint(500.0f, 520.0f, kOrderFastMove, true);
  std::array<std::array<int64_t, BattleReport::kArms>, 2> arms{};
  std::array<std::array<int32_t, 2>, 7> fixed{};
  {
    BattleReport report(rig.headless);
    for (uint16_t seed : {4, 5, 6}) {
      const std::string line = report.PlayTurn(seed);
      std::vector<std::string> columns;
      for (size_t at = 0, bar = 0; bar != std::string::npos; at = bar + 3) {
        bar = line.find(" | ", at);
        columns.push_back(line.substr(at, bar - at));
      }
      ASSERT_EQ(columns.size(), 14u) << line;
      std::istringstream kinds(columns[1]);
      std::istringstream byArm(columns[11]);
      std::istringstream other(columns[12]);
      int64_t filed = 0;
      for (int64_t n = 0; kinds >> n;) filed += n;
      std::string slash;
      for (size_t side = 0; side < 2; ++side) {
        for (int64_t& total : arms[side]) {
          int64_t n = -1;
          ASSERT_TRUE(byArm >> n) << line;
          total += n;
          filed -= n;
        }
        if (side == 0) byArm >> slash;
      }
      EXPECT_EQ(filed, 0) << "every shot falls under one arm: " << line;
      for (auto& count : fixed) {
        char bar = 0;
        int32_t axis = 0;
        int32_t allied = 0;
        ASSERT_TRUE(other >> axis >> bar >> allied) << line;
        count[0] += axis;
        count[1] += allied;
      }
    }
  }
  EXPECT_GT(arms[0][BattleReport::kThrown], 0);
  EXPECT_GT(arms[0][BattleReport::kSpecialWeapon], 0);
  EXPECT_GT(arms[1][BattleReport::kSmallArms], 0);
  EXPECT_EQ(arms[0][BattleReport::kMainGun] + arms[1][BattleReport::kMainGun], 0);
  EXPECT_GT(fixed[0][0], 0);                // charges set by the engineers
  EXPECT_EQ(fixed[0][1], 0);
  EXPECT_GE(fixed[1][0], 1);                // the Axis field went off
  EXPECT_EQ(fixed[1][1], 0);
  EXPECT_EQ(fixed[2][0], 3);                // the engineers in the wire at each turn's end
  EXPECT_EQ(fixed[2][1], 0);
  EXPECT_GT(fixed[3][0], 0);                // shots fired at the pillbox
  EXPECT_EQ(fixed[3][1], 0);
  EXPECT_EQ(fixed[4][1], 0);                // nothing thrown at an Allied fortification
  EXPECT_GT(fixed[5][0], 0);                // and hit reports on it
  EXPECT_EQ(fixed[5][1], 0);
}

TEST(CrewFireBattle, RocketLaunchersFireTheirSalvosAtMenBeyondTheirMinimumRange) {
  // Across the 800 m map's diagonal a Nebelwerfer crew has rifle squads out of rounds some
  // 550 m (inside its 1000 m minimum) and 1050 m off in the open, and a Calliope has grenadiers
  // 620 m off, for two turns: the launchers choose men as targets and fire rocket salvos (fire
  // kind 8, counted as indirect fire), the crew only at the squads beyond its minimum range, the
  // Calliope its sixty tubes in ripples of three.
  CrewRig rig;
  SeedRandom(7);
  Infantry* crew = rig.AddInfantry(kNbW41, 0, 20.0f, 20.0f, 45.0f);
  std::vector<const Unit*> near;
  for (int32_t i = 0; i < 2; ++i) {
    const float along = 40.0f * static_cast<float>(i);
    Infantry* squad = rig.AddInfantry(kRifleSquad, 1, 400.0f - along, 420.0f + along, 225.0f);
    squad->ammo = {};
    near.push_back(squad);
    rig.AddInfantry(kRifleSquad, 1, 780.0f - along, 780.0f, 225.0f)->ammo = {};
  }
  auto* calliope = new Vehicle();
  calliope->SetClass(kCalliope, 1, 2, 780.0f, 20.0f, 135.0f);
  calliope->side = 1;
  calliope->identificationLevel = 4;
  rig.B().PlaceUnitAt(calliope, 780.0f, 20.0f);
  for (int32_t i = 0; i < 2; ++i) {
    rig.AddInfantry(kGrenadiers, 0, 380.0f + 40.0f * static_cast<float>(i), 500.0f, 315.0f)->ammo = {};
  }
  rig.headless.Go(1);
  for (uint16_t seed : {4, 5}) {
    rig.headless.Go(seed);
    rig.headless.NextTurn();
  }
  std::map<const Unit*, int32_t> salvos;
  for (const Shot& shot : rig.probe.shots) {
    if (shot.shooter != crew && shot.shooter != calliope) continue;
    if (shot.weapon != gInfantryClasses[kNbW41].MainWeapon() && shot.weapon != 55) continue;
    EXPECT_EQ(shot.fireType, 8);
    EXPECT_EQ(BattleReport::ArmOf(shot), BattleReport::kIndirect);
    ASSERT_NE(shot.targetUnit, nullptr);
    EXPECT_TRUE(shot.targetUnit->IsInfantry());
    if (shot.shooter == crew) {
      EXPECT_EQ(std::count(near.begin(), near.end(), shot.targetUnit), 0);
    }
    ++salvos[shot.shooter];
  }
  EXPECT_GE(salvos[crew], 2);
  EXPECT_GE(salvos[calliope], 2);
  EXPECT_LE(salvos[calliope], gVehicleClasses[kCalliope].AmmoLoad());
}

TEST(CrewFireBattle, CrewsArePricedFromTheirRate) {
  // The price follows the crew's rate: at rating 0 a leFH 18 crew costs 46 points (and 4% more
  // for its split trail's traverse), about what its self-propelled twin costs, a Nebelwerfer 41
  // crew 258; no longer 470 and 936 as when they fired like riflemen.
  TablesBattleRig rig;
  Infantry howitzer;
  howitzer.Init(kLeFH18, 6, 0, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(howitzer.GetPurchaseCost(true), 46.0f * 1.04f, 1.0f);
  Infantry launcher;
  launcher.Init(kNbW41, 6, 0, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(launcher.GetPurchaseCost(true), 258.0f, 3.0f);
}

TEST(CrewFireBattle, ARifleSquadAimsByItsClassAndNoLongerEmptiesItsLoadInATurn) {
  CrewRig rig;
  SeedRandom(5);
  Infantry* squad = rig.AddInfantry(kRifleSquad, 1, 300.0f, 200.0f, 90.0f);
  const InfantryData data = gInfantryClasses[kRifleSquad];
  ASSERT_NE(data.AimTime(), InfantryData::kCrewServed);
  // Unhurried, unsuppressed, no target: the class's aim time; suppression lengthens it and the
  // interval between bursts alike.
  EXPECT_FLOAT_EQ(squad->GetAimTimeFor(false, false), static_cast<float>(data.AimTime()));
  squad->suppression = 50.0f;
  EXPECT_FLOAT_EQ(squad->GetAimTimeFor(false, false), static_cast<float>(data.AimTime()) * 1.6f);
  EXPECT_FLOAT_EQ(squad->GetReloadTime(false, false), 0.1f * 1.5f);
  squad->suppression = 0.0f;
  // A squad of the other side 300 m off, both firing for a turn: each fires its bursts about
  // one aim time apart, a handful a turn, not its whole load.
  Infantry* enemy = rig.AddInfantry(kGrenadiers, 0, 300.0f, 500.0f, 270.0f);
  const int32_t load = squad->ammo[0];
  rig.headless.Go(1);
  rig.headless.Go(7);
  for (const Infantry* u : {squad, enemy}) {
    const size_t bursts = rig.probe.slices[u].size();
    EXPECT_GE(bursts, 1u);
    EXPECT_LE(bursts, 60u / static_cast<size_t>(gInfantryClasses[u->classIndex].AimTime()) + 2u);
  }
  EXPECT_GT(static_cast<int32_t>(squad->ammo[0]), load / 2);
  // Close up the aim shortens by the close-range factor.
  squad->target = enemy;
  squad->suppression = 0.0f;
  enemy->x = squad->x;
  enemy->y = squad->y + 40.0f;
  EXPECT_NEAR(squad->GetAimTimeFor(false, false) / static_cast<float>(data.AimTime()), 40.0f * 0.00682f + 0.18182f,
              1e-4f);
}

TEST(CrewFireBattle, ASniperFiresAimedRoundsAtMen) {
  // A sniper 150 m from a squad in the open for four turns: his rounds are aimed single shots
  // (fire kind 7) of the sniper rifle, some twenty seconds apart, each landing on the squad it
  // was fired at, and they cost the squad men.
  CrewRig rig;
  SeedRandom(13);
  Infantry* sniper = rig.AddInfantry(kSniper, 0, 300.0f, 200.0f, 90.0f);
  Infantry* squad = rig.AddInfantry(kRifleSquad, 1, 300.0f, 350.0f, 270.0f);
  squad->ammo = {};
  ASSERT_EQ(gWeapons[gInfantryClasses[kSniper].MainWeapon()].Type(), 7);
  const int32_t men = squad->GetMenPresent();
  rig.headless.Go(1);
  for (uint16_t seed : {3, 4, 5, 6}) {
    rig.headless.Go(seed);
    rig.headless.NextTurn();
  }
  int32_t aimed = 0;
  for (const Shot& shot : rig.probe.shots) {
    if (shot.shooter != sniper) continue;
    EXPECT_EQ(shot.fireType, 7);
    ++aimed;
  }
  EXPECT_GE(aimed, 2);
  EXPECT_LE(aimed, 4 * 60 / 15 + 1);
  EXPECT_LT(squad->GetMenPresent(), men);
}

TEST(CrewFireBattle, ThrownGrenadesAndChargesAreTheWeaponsTheRulesNameAndAircraftDropBombs) {
  // An engineer squad (two charges) and a rifle squad 18 m apart for three turns: they throw
  // grenades (96) and the engineers charges (98), each striking by its blast, the charge the
  // heavier.
  CrewRig rig;
  SeedRandom(5);
  rig.AddInfantry(kEngineers, 0, 300.0f, 300.0f, 90.0f);
  rig.AddInfantry(kRifleSquad, 1, 300.0f, 318.0f, 270.0f);
  rig.headless.Go(1);
  for (uint16_t seed : {4, 5, 6}) {
    rig.headless.Go(seed);
    rig.headless.NextTurn();
  }
  std::map<int32_t, int32_t> thrown;
  for (const Shot& shot : rig.probe.shots) {
    if (shot.fireType != 8) continue;
    ++thrown[shot.weapon];
    EXPECT_GT(WeaponBlastValue(shot.weapon, 0), 0.0f);
  }
  EXPECT_GT(thrown[96], 0);
  EXPECT_GT(thrown[98], 0);
  EXPECT_EQ(gWeapons[96].Calibre(), gWeapons[97].Calibre());
  EXPECT_GT(gWeapons[98].Mass(0), 5.0f * gWeapons[96].Mass(0));

  // American fighter-bombers waiting at the start of a short battle's second turn over an
  // Axis squad: those that come bomb it with weapon 100, a 500 lb bomb.
  CrewRig air;
  air.SecondTurn(17);
  air.AddInfantry(kGrenadiers, 0, 400.0f, 400.0f, 0.0f);
  // Beside them German half-tracks whose flexible machine gun stands on an anti-aircraft ring.
  int32_t flak = -1;
  for (int32_t i = 132; i < 222 && flak < 0; ++i) {
    if (gVehicleClasses[i].InUse() == 0) continue;
    const int32_t gun = gVehicleClasses[i].ThirdMachineGun();
    if (gun >= 0 && gun < 25 && gSmallArms[gun].AntiAircraftMount() != 0) flak = i;
  }
  ASSERT_GE(flak, 0);
  air.AddVehicleRow(flak, 6, 1);
  const std::vector<Airplane*> aircraft = air.AddAircraftAndPlay(1, 0);
  std::map<int32_t, int32_t> byType;
  for (const Shot& shot : air.probe.shots) {
    if (shot.shooter == nullptr || !shot.shooter->IsAirplane()) continue;
    ++byType[shot.fireType];
    if (shot.fireType == 2) {
      EXPECT_EQ(shot.weapon, 100);
    }
  }
  EXPECT_GT(byType[2], 0);
  EXPECT_GT(gWeapons[100].Mass(0), 400.0f);
  // The half-tracks' machine guns hit some of them.
  int32_t damaged = 0;
  for (const Airplane* airplane : aircraft) damaged += airplane->damage > 0 ? 1 : 0;
  EXPECT_GT(damaged, 0);
}

// American half-tracks beside a rifle squad that German fighter-bombers come to attack: the .50
// on each half-track's ring mount fires at the aircraft and hits some of them.
TEST(CrewFireBattle, AHalfTracksRingMountedFiftyFiresAtAttackingAircraft) {
  CrewRig air;
  air.SecondTurn(17);
  air.AddInfantry(kRifleSquad, 1, 400.0f, 400.0f, 0.0f);
  int32_t halfTrack = -1;
  for (int32_t i = 0; i < 62 && halfTrack < 0; ++i) {
    const VehicleData c = gVehicleClasses[i];
    if (c.KindCode() == 3 && c.ThirdMachineGun() == 28 && c.ThirdCount() == 1) halfTrack = i;
  }
  ASSERT_GE(halfTrack, 0);
  const std::vector<Vehicle*> row = air.AddVehicleRow(halfTrack, 0, 0);
  const std::vector<const Unit*> halfTracks(row.begin(), row.end());
  const std::vector<Airplane*> aircraft = air.AddAircraftAndPlay(0, 1);
  int32_t attacks = 0;
  int32_t atAircraft = 0;
  for (const Shot& shot : air.probe.shots) {
    if (shot.shooter != nullptr && shot.shooter->IsAirplane()) ++attacks;
    if (std::find(halfTracks.begin(), halfTracks.end(), shot.shooter) == halfTracks.end()) continue;
    if (shot.airplaneTarget != 0) ++atAircraft;
  }
  ASSERT_GT(attacks, 0);
  EXPECT_GT(atAircraft, 0);
  int32_t damaged = 0;
  for (const Airplane* airplane : aircraft) damaged += airplane->damage > 0 ? 1 : 0;
  EXPECT_GT(damaged, 0);
}

// British fighter-bombers that have spent their bombs and rockets come back with their cannon
// over a row of German half-tracks: each pass rolls its hit on the armour with the cannon's own
// chance (it carried none before), and the rounds strike.
TEST(CrewFireBattle, AircraftCannonStrikesArmouredVehicles) {
  constexpr int32_t kBritishAircraft = 2;
  constexpr int32_t kHalfTrack251 = 192;
  constexpr int32_t kAircraftCannon = 102;
  CrewRig air;
  air.SecondTurn(17);
  air.AddVehicleRow(kHalfTrack251, 6, 1);
  air.AddAircraftAndPlay(kBritishAircraft, 0, 8, 0);
  int32_t passes = 0;
  int32_t struck = 0;
  for (const Shot& shot : air.probe.shots) {
    if (shot.shooter == nullptr || !shot.shooter->IsAirplane()) continue;
    EXPECT_EQ(shot.weapon, kAircraftCannon);
    if (shot.targetUnit == nullptr || !shot.targetUnit->IsArmored()) continue;
    ++passes;
    struck += shot.hit;
  }
  ASSERT_GT(passes, 3);
  EXPECT_GT(struck, 0);
}

// German towed flak beside a grenadier squad that American fighter-bombers come to attack: the
// crews fire their guns at the aircraft, and the shells burst up where the aircraft fly, close
// enough to damage some of them. The anti-tank gun crews
// beside them never lay their guns on an aircraft.
TEST(CrewFireBattle, FlakShellsBurstWhereTheAircraftFlyAndDamageThem) {
  constexpr int32_t kFlak38Crew = 28;
  constexpr int32_t kFlak43Crew = 20;
  CrewRig air;
  air.SecondTurn(17);
  air.AddInfantry(kGrenadiers, 0, 400.0f, 400.0f, 0.0f);
  std::vector<const Unit*> flak;
  std::vector<const Unit*> antitank;
  for (int32_t i = 0; i < 3; ++i) {
    const float x = 300.0f + 100.0f * static_cast<float>(i);
    flak.push_back(air.AddInfantry(i == 2 ? kFlak43Crew : kFlak38Crew, 0, x, 550.0f, 0.0f));
    antitank.push_back(air.AddInfantry(kPak40, 0, x, 250.0f, 0.0f));
  }
  const std::vector<Airplane*> aircraft = air.AddAircraftAndPlay(1, 0, 8);
  int32_t shells = 0;
  for (const Shot& shot : air.probe.shots) {
    if (shot.airplaneTarget == 0) continue;
    EXPECT_EQ(std::find(antitank.begin(), antitank.end(), shot.shooter), antitank.end());
    if (std::find(flak.begin(), flak.end(), shot.shooter) != flak.end()) ++shells;
  }
  ASSERT_GT(shells, 0);
  int32_t damaged = 0;
  for (const Airplane* airplane : aircraft) damaged += airplane->damage > 0 ? 1 : 0;
  EXPECT_GT(damaged, 0);
}

TEST(CrewFireBattle, EngineersWhoWalkedUpToAPillboxStandStillAndSetACharge) {
  // Engineers walk up to 12 m behind a pillbox and stop there. Standing, they are still: their
  // speed is 0 and nothing counts them as moving, so they set a charge against the pillbox
  // within the minute. A squad that kept the speed of its last step never set one.
  CrewRig rig;
  SeedRandom(7);
  Infantry* engineers = rig.AddInfantry(kEngineers, 0, 300.0f, 230.0f, 90.0f);
  Vehicle* pillbox = rig.AddVehicle(kPillbox, 1, 300.0f, 305.0f, 90.0f);
  ASSERT_EQ(engineers->chargeCount, 2);
  rig.headless.Go(1);
  engineers->AddWaypoint(300.0f, 293.0f, kOrderFastMove, true);
  rig.headless.Go(2);
  rig.headless.NextTurn();
  ASSERT_EQ(engineers->waypointCount, 0) << "the engineers reached their point";
  EXPECT_EQ(engineers->speed, 0.0f);
  EXPECT_FALSE(engineers->IsMoving());
  rig.headless.Go(3);
  const auto charged = std::count_if(rig.probe.shots.begin(), rig.probe.shots.end(), [&](const Shot& shot) {
    return shot.shooter == engineers && shot.weapon == WeaponData::kChargeOnArmour && shot.targetUnit == pillbox;
  });
  EXPECT_GE(charged, 1);
  EXPECT_LT(engineers->chargeCount, 2);
}

TEST(CrewFireBattle, FlameStrikesMenWithinItsReachButNotWhereItsOwnMenStand) {
  // A German flamethrower team faces an American squad out of rounds for two turns: 30 m off it
  // flames the squad (fire kind 6) and men fall; 60 m off, beyond its 40 m, it does not; nor
  // does it 30 m off while a German squad (out of rounds too) lies 18 m from the squad.
  struct Case {
    float distance;
    bool comrade;
    bool flames;
  };
  for (const Case c : {Case{30.0f, false, true}, Case{60.0f, false, false}, Case{30.0f, true, false}}) {
    CrewRig rig;
    SeedRandom(7);
    Infantry* team = rig.AddInfantry(kFlamethrower, 0, 300.0f, 300.0f, 90.0f);
    Infantry* squad = rig.AddInfantry(kRifleSquad, 1, 300.0f, 300.0f + c.distance, 90.0f);
    squad->ammo = {};
    if (c.comrade) rig.AddInfantry(kGrenadiers, 0, 315.0f, 310.0f + c.distance, 90.0f)->ammo = {};
    const int32_t men = squad->GetMenPresent();
    rig.headless.Go(1);
    for (uint16_t seed : {4, 5}) {
      rig.headless.Go(seed);
      rig.headless.NextTurn();
    }
    int32_t flames = 0;
    for (const Shot& shot : rig.probe.shots) flames += shot.shooter == team && shot.fireType == 6 ? 1 : 0;
    EXPECT_EQ(flames > 0, c.flames) << c.distance << " m, comrade " << c.comrade;
    if (c.flames) {
      EXPECT_LT(squad->GetMenPresent(), men);
    }
  }
  // A flame strikes men with 200 times its record's kind-0 mass: every flamethrower, the team's
  // and the vehicles' projectors alike, records one.
  TablesBattleRig tables;
  int32_t flamethrowers = 0;
  for (int32_t w = 0; w < gWeapons.Count(); ++w) {
    if (gWeapons[w].Type() != 6) continue;
    ++flamethrowers;
    EXPECT_GT(gWeapons[w].Mass(0), 0.0f) << "weapon " << w;
  }
  EXPECT_EQ(flamethrowers, 8);
}

TEST(CrewFireBattle, AnObserverLaysOnAReferencePointSoonerAndAfreshWhenHeShiftsOffIt) {
  // An American observer calls fire on a target reference point: the guns lay in a quarter of
  // their time and aim at the point itself. Shifting 60 m off it, the shift does not count as a
  // small one from the last aim: the guns lay afresh, at least half their time, not the
  // quarter the small-shift rule would have kept.
  CrewRig rig;
  Inanimate::Register();
  SeedRandom(11);
  auto* reference = new Inanimate();
  reference->Init(Inanimate::kReferencePoint, 1, 300.0f, 700.0f, 0.0f);
  rig.B().PlaceUnitAt(reference, 300.0f, 700.0f);
  Infantry* observer = rig.AddInfantry(kObserver105, 1, 300.0f, 200.0f, 90.0f);
  ASSERT_TRUE(observer->IsArtillerySpotter());
  const float laying = observer->GetRateOfFireTime(0, 0);
  observer->SetTarget(nullptr, 310.0f, 705.0f, false, false);
  EXPECT_FLOAT_EQ(observer->aimTime, 0.25f * laying);
  float ax = 0.0f;
  float ay = 0.0f;
  observer->GetAimPoint(ax, ay);
  EXPECT_EQ(ax, 300.0f);
  EXPECT_EQ(ay, 700.0f);
  observer->SetTarget(nullptr, 360.0f, 700.0f, false, false);
  EXPECT_GT(observer->aimTime, 0.5f * laying);
}

TEST(CrewFireBattle, AnObserverShiftingFireALittleKeepsMostOfHisLaying) {
  // An American observer's battery has laid on a point no reference point marks. A shift of 50 m
  // from it lays in a fifth of the battery's time; a shift of 300 m lays afresh.
  for (const float shift : {50.0f, 300.0f}) {
    CrewRig rig;
    SeedRandom(11);
    Infantry* observer = rig.AddInfantry(kObserver105, 1, 300.0f, 200.0f, 90.0f);
    ASSERT_TRUE(observer->IsArtillerySpotter());
    const float laying = observer->GetRateOfFireTime(0, 0);
    observer->SetTarget(nullptr, 300.0f, 600.0f, false, false);
    for (int32_t turn = 0; turn < 8 && observer->aimTime > 0.1f * laying; ++turn) {
      rig.headless.Go(static_cast<uint16_t>(5 + turn));
      rig.headless.NextTurn();
    }
    ASSERT_LE(observer->aimTime, 0.1f * laying) << "the battery has not laid on the first point";
    observer->SetTarget(nullptr, 300.0f + shift, 600.0f, false, false);
    if (shift < 100.0f) {
      EXPECT_LT(observer->aimTime, 0.4f * laying);
    } else {
      EXPECT_GT(observer->aimTime, 0.6f * laying);
    }
  }
}

TEST(CrewFireBattle, TheBattleReportCountsAVehicleGoneByItsExitAsGoneNotKnockedOut) {
  // An Allied Sherman 30 m from the east edge drives off it, the Allied exit edge: the turn's
  // line has no vehicle out, and the end block counts it gone by its exit for its points.
  constexpr int32_t kSherman = 15;
  CrewRig rig;
  Battle& battle = rig.B();
  battle.exitScoring[1] = 1;
  battle.exitEdge[1] = 2;
  const float width = battle.map->size.worldWidth;
  rig.AddInfantry(kRifleSquad, 0, 100.0f, 300.0f, 0.0f);
  auto* tank = new Vehicle();
  tank->SetClass(kSherman, 0, 2, width - 30.0f, 300.0f, 0.0f);
  tank->side = 0;
  battle.PlaceUnitAt(tank, width - 30.0f, 300.0f);
  Waypoint& out = tank->WaypointAt(0);
  out = Waypoint{};
  out.x = width + 1.0f;
  out.y = 300.0f;
  out.moveMode = 3;
  out.pointKind = Waypoint::kRouteEnd;
  tank->waypointCount = 1;
  SeedRandom(3);
  rig.headless.Go(1);
  std::string line;
  std::string end;
  {
    BattleReport report(rig.headless);
    line = report.PlayTurn(11);
    end = report.End();
  }
  ASSERT_EQ(tank->status, 2);
  const std::vector<std::string> columns = [&line] {
    std::vector<std::string> parts;
    for (size_t at = 0, bar = 0; bar != std::string::npos; at = bar + 1) {
      bar = line.find('|', at);
      parts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    }
    return parts;
  }();
  ASSERT_GT(columns.size(), 4u) << line;
  EXPECT_EQ(columns[4], " 0/0 ") << line;
  bool exited = false;
  char expected[96];
  std::snprintf(expected, sizeof(expected), "by their exit 0 / 1, exit points 0 / %.0f\n",
                static_cast<double>(tank->GetPointValue(exited)));
  EXPECT_NE(end.find(expected), std::string::npos) << end;
}

TEST(CrewFireBattle, ASpecialWeaponFiredFromABuildingGivesItTwoChancesToCatchFire) {
  // A squad in a house fires its special weapon at a tank 39 m off, over and over from fresh
  // seeds. The back-blast follows the firing action and again the special weapon's shot: two
  // chances of 0.039 each that the house catches fire, 0.0765 a shot, where one would be 0.039.
  // Allied men do not suffer it from their own special weapon.
  CrewRig rig;
  int32_t tankClass = -1;
  for (int32_t i = 0; i < gVehicleClasses.Count() && i < 222 && tankClass < 0; ++i) {
    const VehicleData c = gVehicleClasses[i];
    if (c.KindCode() >= 0 && c.KindCode() <= 4 && c.MainArmour() > 0 && c.MaxSpeed() > 0) tankClass = i;
  }
  ASSERT_GE(tankClass, 0);
  int32_t bazookas = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count() && bazookas < 0; ++i) {
    Infantry probe;
    probe.Init(i, 0, 2, 0.0f, 0.0f, 0.0f);
    if (gInfantryClasses[i].IsSquad() != 0 && probe.antitankCount > 0) bazookas = i;
  }
  ASSERT_GE(bazookas, 0);
  Map& map = *rig.B().map;
  // The house: the one 2 m cell the squad stands in, so that it sees out.
  uint16_t& cell = map.terrain.fineGrid.At(150, 150);
  cell = static_cast<uint16_t>((31 << 10) | (cell & 0x3FF));
  rig.B().setupPhase = 0;
  const auto fireFromTheHouse = [&](int32_t squadClass, int32_t sideIndex, int32_t& fired) {
    Infantry* squad = rig.AddInfantry(squadClass, sideIndex, 301.0f, 301.0f, 90.0f);
    auto* tank = new Vehicle();
    tank->SetClass(tankClass, sideIndex == 0 ? 0 : 6, 2, 340.0f, 301.0f, 270.0f);
    tank->side = static_cast<uint8_t>(sideIndex);
    tank->identificationLevel = 4;
    rig.B().PlaceUnitAt(tank, 340.0f, 301.0f);
    int32_t alight = 0;
    fired = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
      SeedRandom(seed);
      squad->antitankCount = 2;
      squad->suppression = 0.0f;
      squad->sliceCounter = 0;
      squad->target = nullptr;
      squad->reloadState = 0.0f;
      map.SetTileBurning(15, 15, 0);
      squad->FireSpecialWeapon();
      if (squad->antitankCount != 1) continue;
      ++fired;
      if (map.BurningAt(squad->x, squad->y) != 0) ++alight;
    }
    squad->alive = 0;
    tank->alive = 0;
    return alight;
  };
  int32_t fired = 0;
  ASSERT_EQ(rig.B().map->TerrainTypeAt(301.0f, 301.0f), 31);
  const int32_t axisFires = fireFromTheHouse(kGrenadiers, 0, fired);
  ASSERT_GT(fired, 1500);
  const double rate = static_cast<double>(axisFires) / fired;
  EXPECT_GT(rate, 0.058) << axisFires << " of " << fired;
  EXPECT_LT(rate, 0.097) << axisFires << " of " << fired;
  EXPECT_EQ(fireFromTheHouse(bazookas, 1, fired), 0);
  EXPECT_GT(fired, 1500);
}

TEST(CrewFireBattle, ALoneSurvivorOnAFireWalksOffIt) {
  // A headquarters down to its last man of three or more has no piece to carry: he walks on,
  // and off a burning tile, himself, never made into a crew (which, one man of its own three,
  // once stayed put on the same fire and bailed out again: a new unit every few seconds).
  CrewRig rig;
  int32_t hqClass = -1;
  for (int32_t i = 0; i < gInfantryClasses.Count() && hqClass < 0; ++i) {
    const InfantryData c = gInfantryClasses[i];
    if (c.FigureKind(0) == 3 && c.MainWeapon() == Infantry::kNoWeapon && c.Men() > 2) hqClass = i;
  }
  ASSERT_GE(hqClass, 0);
  rig.SecondTurn(5);
  Infantry* hq = rig.AddInfantry(hqClass, 0, 301.0f, 301.0f, 90.0f);
  hq->TakeCasualties(gInfantryClasses[hqClass].Men() - 1, 1.0f);
  ASSERT_EQ(hq->GetMenPresent(), 1);
  ASSERT_TRUE(hq->CanMove());
  rig.B().map->IgniteTile(301.0f, 301.0f, false);
  ASSERT_NE(rig.B().map->BurningAt(301.0f, 301.0f), 0);
  const int32_t units = rig.B().UnitCount();
  rig.headless.Go(5);
  EXPECT_EQ(rig.B().UnitCount(), units);
  EXPECT_EQ(hq->alive, 1);
  EXPECT_EQ(hq->GetMenPresent(), 1);
  EXPECT_EQ(rig.B().map->BurningAt(hq->x, hq->y), 0);
}
