// A census of the shipped infantry and weapon tables: every rule keyed on a value of theirs is
// taken by at least one shipped record, so a table edit that leaves a rule without its last
// record fails here. The values no record may take are listed at the end with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ShippedTable.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/tables/SmallArmsData.h"
#include "game/units/tables/VehicleData.h"
#include "game/units/tables/WeaponData.h"

namespace {

template <class Record>
struct Rule {
  const char* what;
  std::function<bool(const Record&)> takes;
};

// The rules no record of the table takes.
template <class Record>
std::vector<std::string> Untaken(const std::vector<uint8_t>& records, const std::vector<Rule<Record>>& rules) {
  std::vector<std::string> untaken;
  for (const auto& rule : rules) {
    bool taken = false;
    for (size_t at = 0; at + Record::kSize <= records.size() && !taken; at += Record::kSize) {
      taken = rule.takes(Record(records.data() + at));
    }
    if (!taken) untaken.emplace_back(rule.what);
  }
  return untaken;
}

}  // namespace

TEST(TableCensus, EveryRuleKeyedOnAnInfantryOrWeaponValueHasAShippedRecord) {
  const std::vector<uint8_t> weapons = ShippedTable("weapons.txt");
  ASSERT_GE(weapons.size(), 105u * WeaponData::kSize);
  const auto weapon = [&](int32_t i) {
    return WeaponData(weapons.data() + static_cast<size_t>(i) * WeaponData::kSize);
  };
  const auto typeOf = [&](const InfantryData& c) {
    return c.MainWeapon() == WeaponData::kNone ? 0 : weapon(c.MainWeapon()).Type();
  };
  const auto crew = [](const InfantryData& c) { return c.AimTime() == InfantryData::kCrewServed; };
  const auto onSale = [](const InfantryData& c) { return c.ForceCount() > 0; };
  const std::vector<Rule<InfantryData>> infantryRules = {
      // The interval between shots and the aim time of the crews.
      {"crew-served mortar (first round 6 s)", [&](const auto& c) { return crew(c) && typeOf(c) == 4; }},
      {"crew-served launcher (+2 s a round)", [&](const auto& c) { return crew(c) && typeOf(c) == 1; }},
      {"crew-served gun or howitzer", [&](const auto& c) { return crew(c) && (typeOf(c) == 2 || typeOf(c) == 3); }},
      {"crew-served rocket launcher", [&](const auto& c) { return crew(c) && typeOf(c) == 8; }},
      {"crew waiting for its chance (weapon flag 0x8)",
       [&](const auto& c) {
         return crew(c) && c.MainWeapon() != WeaponData::kNone && (weapon(c.MainWeapon()).Flags() & 0x8) != 0;
       }},
      {"aim in seconds, shortened close up", [&](const auto& c) { return !crew(c) && c.AimTime() > 0 && onSale(c); }},
      {"aim time of 20 s or more (snipers)", [&](const auto& c) { return !crew(c) && c.AimTime() >= 20; }},
      {"aim time of 6 s or less (machine guns)",
       [&](const auto& c) { return !crew(c) && c.AimTime() <= 6 && c.AimTime() > 0; }},
      // Observers: the battery's interval by its weapon's first cost class, halved by the second.
      {"observer of a 240 s battery",
       [&](const auto& c) { return typeOf(c) == 5 && weapon(c.MainWeapon()).CostClass(0) == 0; }},
      {"observer of a 120 s battery",
       [&](const auto& c) { return typeOf(c) == 5 && weapon(c.MainWeapon()).CostClass(0) == 2; }},
      {"observer of a 180 s battery",
       [&](const auto& c) {
         const int16_t k = typeOf(c) == 5 ? weapon(c.MainWeapon()).CostClass(0) : 0;
         return k != 0 && k != 2;
       }},
      {"observer of a battery answering in half the time",
       [&](const auto& c) { return typeOf(c) == 5 && weapon(c.MainWeapon()).CostClass(1) == 2; }},
      {"observer of a battery ranging with rounds",
       [&](const auto& c) { return typeOf(c) == 5 && weapon(c.MainWeapon()).CostClass(1) != 3; }},
      // Flags, casualties, firepower, size, buying.
      {"running fatigue x4 (flag 1)", [](const auto& c) { return (c.Flags() & 1) != 0; }},
      {"quick weapon set-up (flag 2)", [](const auto& c) { return (c.Flags() & 2) != 0; }},
      {"casualties slot by slot (men check)", [](const auto& c) { return c.MenCheck() != 0; }},
      {"firepower above the standard", [](const auto& c) { return c.FirepowerScale() > 60; }},
      {"firepower below the standard", [](const auto& c) { return c.FirepowerScale() < 60; }},
      {"class code 0-1 (smallest; the flamethrower's 0.333)",
       [](const auto& c) { return c.ClassCode() <= 1 && c.MainWeapon() != 92; }},
      {"class code 0-1 flamethrower", [](const auto& c) { return c.ClassCode() <= 1 && c.MainWeapon() == 92; }},
      {"class code 2", [](const auto& c) { return c.ClassCode() == 2; }},
      {"class code 3", [](const auto& c) { return c.ClassCode() == 3; }},
      {"class code 4", [](const auto& c) { return c.ClassCode() == 4; }},
      {"class code 5", [](const auto& c) { return c.ClassCode() == 5; }},
      {"class code 6", [](const auto& c) { return c.ClassCode() == 6; }},
      {"class code 7", [](const auto& c) { return c.ClassCode() == 7; }},
      {"class code 8", [](const auto& c) { return c.ClassCode() == 8; }},
      {"class code 9", [](const auto& c) { return c.ClassCode() == 9; }},
      {"class code 10", [](const auto& c) { return c.ClassCode() == 10; }},
      {"defenders only (buy kind 0-1)", [&](const auto& c) { return onSale(c) && c.BuyKind() <= 1; }},
      {"either side (buy kind 2-4)", [&](const auto& c) { return onSale(c) && c.BuyKind() >= 2; }},
      {"sold only from a later month", [&](const auto& c) { return onSale(c) && c.FirstDate() > 4406; }},
      {"withdrawn before the end", [&](const auto& c) { return onSale(c) && c.LastDate() < 4505; }},
      {"demolition charges", [](const auto& c) { return c.Demolition() != 0; }},
      {"speed class 0", [](const auto& c) { return c.SpeedClass() == 0; }},
      {"speed class 1", [](const auto& c) { return c.SpeedClass() == 1; }},
      {"speed class 2", [](const auto& c) { return c.SpeedClass() == 2; }},
      {"speed class 3", [](const auto& c) { return c.SpeedClass() == 3; }},
      {"speed class 4", [](const auto& c) { return c.SpeedClass() == 4; }},
      {"a sniper's aimed rounds (type 7)", [&](const auto& c) { return typeOf(c) == 7; }},
      {"ammunition mix row 1", [](const auto& c) { return c.AmmoRow() == 1; }},
      {"ammunition mix row 2", [](const auto& c) { return c.AmmoRow() == 2; }},
  };
  EXPECT_EQ(Untaken(ShippedTable("infantry.txt"), infantryRules), std::vector<std::string>{});

  const auto crewWeapon = [](const WeaponData& w) { return w.Type() == 2 || w.Type() == 3; };
  const std::vector<Rule<WeaponData>> weaponRules = {
      {"a crew's piece turned by hand (mount 0)",
       [&](const auto& w) { return crewWeapon(w) && w.DrawKind() != 24 && w.MountStep() == 0; }},
      {"split trail (mount 1)", [](const auto& w) { return w.MountStep() == 1; }},
      {"all-round mount (mount 2)", [](const auto& w) { return w.MountStep() == 2; }},
      {"slow to lay (0x1)", [](const auto& w) { return (w.Flags() & 0x1) != 0; }},
      {"high explosive only from autumn 1944 (0x2)", [](const auto& w) { return (w.Flags() & 0x2) != 0; }},
      {"quiet launcher (0x4)", [](const auto& w) { return (w.Flags() & 0x4) != 0; }},
      {"poor hit chance (0x8)", [](const auto& w) { return (w.Flags() & 0x8) != 0; }},
      {"lethal hollow charge (0x20)", [](const auto& w) { return (w.Flags() & 0x20) != 0; }},
      {"priced as a special weapon (0x40)", [](const auto& w) { return (w.Flags() & 0x40) != 0; }},
      {"subcalibre tungsten", [](const auto& w) { return w.SubCalibre() != 0; }},
      {"ammunition mix row 1", [](const auto& w) { return w.MixPercent(1, 0) != 0; }},
      {"ammunition mix row 2", [](const auto& w) { return w.MixPercent(2, 0) != 0; }},
      {"several rounds a shot", [](const auto& w) { return w.Count() > 1; }},
  };
  for (int32_t type = 1; type <= 8; ++type) {
    EXPECT_TRUE(
        Untaken(weapons, std::vector<Rule<WeaponData>>{{"type", [type](const auto& w) { return w.Type() == type; }}})
            .empty())
        << "type " << type;
  }
  EXPECT_EQ(Untaken(weapons, weaponRules), std::vector<std::string>{});

  const std::vector<Rule<SmallArmsData>> smallArmsRules = {
      {"light arms (anti-armour class 0)", [](const auto& s) { return s.AntiArmourClass() == 0; }},
      {"machine guns (class 1)", [](const auto& s) { return s.AntiArmourClass() == 1; }},
      {"anti-armour rifles (class 2)", [](const auto& s) { return s.AntiArmourClass() == 2; }},
      {"anti-aircraft mount", [](const auto& s) { return s.AntiAircraftMount() != 0; }},
  };
  EXPECT_EQ(Untaken(ShippedTable("small_arms.txt"), smallArmsRules), std::vector<std::string>{});

  // No record may take these: an ammunition-mix row its main weapon does not give (the crew
  // would carry no armour-piercing rounds), class codes above 10 and aim times between 60 and
  // 9999 (no size class or aim lies there). Nor may a vehicle load a row without the
  // armour-piercing rounds its gun has, nor a crew, infantry or vehicle, one without the smoke
  // its gun or mortar fires (the close-support howitzers and the mortars
  // laid smoke as much as anything).
  const auto smokeLoaded = [&](int32_t main, int32_t row) {
    if (main == WeaponData::kNone || weapon(main).Type() == 5 || weapon(main).Mass(4) == 0.0f) return true;
    return weapon(main).MixPercent(row, 1) > 0;
  };
  const std::vector<uint8_t> infantry = ShippedTable("infantry.txt");
  for (size_t at = 0; at + InfantryData::kSize <= infantry.size(); at += InfantryData::kSize) {
    const InfantryData c(infantry.data() + at);
    if (c.AmmoRow() != 0) {
      EXPECT_GT(weapon(c.MainWeapon()).MixPercent(c.AmmoRow(), 0), 0) << at / InfantryData::kSize;
    }
    EXPECT_TRUE(c.AimTime() <= 60 || c.AimTime() == InfantryData::kCrewServed) << at / InfantryData::kSize;
    EXPECT_TRUE(smokeLoaded(c.MainWeapon(), c.AmmoRow())) << "infantry " << at / InfantryData::kSize;
    // A unit with a main weapon fires nothing else: a squad's rifles are its small arms, and its
    // launchers come as special weapons.
    if (c.IsSquad() != 0) {
      EXPECT_EQ(c.MainWeapon(), WeaponData::kNone) << "squad " << at / InfantryData::kSize;
    }
  }
  const std::vector<uint8_t> vehicles = ShippedTable("vehicles.txt");
  for (size_t at = 0; at + VehicleData::kSize <= vehicles.size(); at += VehicleData::kSize) {
    const VehicleData v(vehicles.data() + at);
    if (v.InUse() == 0 || v.MainWeapon() == WeaponData::kNone) continue;
    if (v.AmmoRow() != 0 && weapon(v.MainWeapon()).Mass(1) > 0.0f) {
      EXPECT_GT(weapon(v.MainWeapon()).MixPercent(v.AmmoRow(), 0), 0) << "vehicle " << at / VehicleData::kSize;
    }
    EXPECT_TRUE(smokeLoaded(v.MainWeapon(), v.AmmoRow())) << "vehicle " << at / VehicleData::kSize;
  }
}
