// Infantry designations, names, shown records, the simple overrides, leaders and command,
// and fatigue.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/core/GString63.h"
#include "framework/core/Quorl.h"
#include "game/units/draw/CommandLineCanvas.h"
#include "game/units/DataTablesRig.h"
#include "game/units/tables/Hack.h"
#include "game/units/InfantryRig.h"
#include "game/units/TestVehicle.h"

namespace {

// Reads the unit's display name into a fixed-capacity GString63 and returns it as a std::string,
// so EXPECT_EQ can compare it with literals; longForm chooses between the long and the short name.
std::string NameOf(const Infantry& unit, bool longForm) {
  GString63 text;
  unit.GetDisplayName(text, longForm);
  return text.CStr();
}

}  // namespace

// The queries the computer player plans with: captured, special weapons and the squad's
// firepower falling off with the distance.
TEST(InfantryOverrides, ComputerPlayerQueries) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  EXPECT_FALSE(squad->HasBeenCaptured());
  // Setting released by itself is enough for HasBeenCaptured to report true.
  squad->released = 1;
  EXPECT_TRUE(squad->HasBeenCaptured());

  // Slot 45: riding; with armourOnly, only inside armour that protects its riders.
  EXPECT_FALSE(squad->IsPassenger(false));
  TestVehicle carrier;
  squad->carrier = &carrier;
  EXPECT_TRUE(squad->IsPassenger(false));
  // Riding in any carrier satisfies IsPassenger(false), but IsPassenger(true) stays false until
  // both armored and record byte 205 are set. The next steps walk through the combinations:
  // clearing armored again makes it false even with byte 205 still set.
  EXPECT_FALSE(squad->IsPassenger(true));
  carrier.armored = true;
  EXPECT_FALSE(squad->IsPassenger(true));
  carrier.record[205] = 1;
  EXPECT_TRUE(squad->IsPassenger(true));
  carrier.armored = false;
  EXPECT_FALSE(squad->IsPassenger(true));
  // The carrier is detached so the later checks in this test see a squad on foot.
  squad->carrier = nullptr;

  // Slot 117: a weapon of the squad's own grade counts; else the main weapon decides.
  InfantryRig::Put32(rig.Class(InfantryRig::kSquad) + 68, 3);
  EXPECT_FALSE(squad->CanFireMainWeapon(false));
  EXPECT_FALSE(squad->CanFireMainWeapon(true));
  InfantryRig::Put32(rig.Class(InfantryRig::kSquad) + 68, 14);
  EXPECT_TRUE(squad->CanFireMainWeapon(false));
  auto spotter = rig.Make(InfantryRig::kSpotter, 6);  // type 5
  // The spotter answers the other way round from the squad: false without the flag, true with it.
  EXPECT_FALSE(spotter->CanFireMainWeapon(false));
  EXPECT_TRUE(spotter->CanFireMainWeapon(true));
  auto mortar = rig.Make(InfantryRig::kMortar, 6);  // type 4
  EXPECT_TRUE(mortar->CanFireMainWeapon(false));
  EXPECT_EQ(mortar->GetInfantryRoleCode(), 1);

  // Slot 144: a squad's share of its firepower by distance; other units keep it all.
  EXPECT_EQ(squad->GetFireFactor(200.0f), 1.0f);
  EXPECT_EQ(squad->GetFireFactor(300.0f), 0.5f);
  EXPECT_EQ(squad->GetFireFactor(400.0f), 0.0f);
  // A spotter keeps its full share even at 400, where the squad's has fallen to zero.
  EXPECT_EQ(spotter->GetFireFactor(400.0f), 1.0f);
}

TEST(InfantryNames, DesignationsBySide) {
  InfantryRig rig;
  // The designation counters are shared by every Unit, so they are reset first; otherwise units
  // named by earlier tests would shift the expected letters and numbers.
  Unit::ResetNamingState();
  // A squad named before any platoon is the company's first, never numbered as a headquarters.
  const int32_t order[] = {InfantryRig::kSquad,     InfantryRig::kCompanyHq, InfantryRig::kPlatoonHq, InfantryRig::kSquad,
                           InfantryRig::kSquad,     InfantryRig::kTeam,      InfantryRig::kPlatoonHq, InfantryRig::kSquad};
  // Traced through the order: the first squad takes A-1 before any platoon exists, and the company
  // headquarters then takes A-0. The platoon headquarters opens B as B-0 and the next two squads
  // are B-1 and B-2. The team counts on its own T as T-1, and the second platoon headquarters
  // opens C-0 ahead of squad C-1.
  const char* expected[] = {"A-1", "A-0", "B-0", "B-1", "B-2", "T-1", "C-0", "C-1"};
  for (int32_t i = 0; i < 8; ++i) {
    auto unit = rig.Make(order[i], 6);
    unit->AssignDesignation();
    // The letter sits in the high byte of designation, and the number comes from
    // GetDesignationNumber.
    const std::string got = std::string(1, static_cast<char>(unit->designation >> 8)) + "-" +
                            std::to_string(unit->GetDesignationNumber());
    EXPECT_EQ(got, expected[i]) << i;
    // The other side counts on its own.
    auto allied = rig.Make(order[i], 3);
    allied->AssignDesignation();
    // Each allied unit is made after the side-6 unit of its step yet gets the same designation, so
    // side 3 keeps separate counters.
    EXPECT_EQ(allied->designation, unit->designation) << i;
  }
  // A split half keeps its origin's number; the counter moves on after a whole squad only.
  // (the half, named first, leaves the counter for its origin).
  auto origin = rig.Make(InfantryRig::kSquad, 6);
  auto half = rig.Make(InfantryRig::kSquad, 6);
  half->linkedHalf = origin.get();
  half->splitFlag = 1;
  origin->linkedHalf = half.get();
  // The half is named before its origin and must leave the counter alone, so the origin still
  // takes the number the half copied.
  half->AssignDesignation();
  origin->AssignDesignation();
  EXPECT_EQ(half->designation, origin->designation);
  auto next = rig.Make(InfantryRig::kSquad, 6);
  next->AssignDesignation();
  // Only the origin advanced the counter, so the next whole squad gets exactly one more.
  EXPECT_EQ(next->GetDesignationNumber(), origin->GetDesignationNumber() + 1);

  // Platoon letters skip A, T and V.
  Unit::ResetNamingState();
  std::string letters;
  for (int32_t i = 0; i < 20; ++i) {
    auto platoon = rig.Make(InfantryRig::kPlatoonHq, 6);
    platoon->AssignDesignation();
    letters += static_cast<char>(platoon->designation >> 8);
  }
  // Twenty platoons give B through W: A, T and V are left out, so U follows S and W follows U.
  EXPECT_EQ(letters, "BCDEFGHIJKLMNOPQRSUW");
}

TEST(InfantryNames, NamesByIdentificationLevel) {
  InfantryRig rig;
  rig.SetName(InfantryRig::kSquad, "Rifle", "Thirteen char");
  auto squad = rig.Make(InfantryRig::kSquad, 6);  // the viewer's own: level 4
  // The viewer's own squad at level 4 shows the class record's names: the long name gains " Squad"
  // and the short name " Sqd".
  EXPECT_EQ(NameOf(*squad, true), "Rifle Squad");
  EXPECT_EQ(NameOf(*squad, false), "Thirteen char Sqd");
  rig.SetName(InfantryRig::kSquad, "Rifle", "Fourteen chars");
  // Re-setting the name after Make still changes the result, so the name is read from the class
  // record at each call. A 13-character short name plus " Sqd" makes 17 characters and keeps the
  // suffix; a 14-character name would make 18 and loses it.
  EXPECT_EQ(NameOf(*squad, false), "Fourteen chars");
  auto half = rig.Make(InfantryRig::kSquad, 6);
  squad->linkedHalf = half.get();
  // A linkedHalf makes the squad a team for naming, so " Team" replaces " Squad".
  EXPECT_EQ(NameOf(*squad, true), "Rifle Team");
  rig.SetName(InfantryRig::kSquad, "Rifle", "Twelve chars");
  EXPECT_EQ(NameOf(*squad, false), "Twelve chars Team");
  rig.SetName(InfantryRig::kSquad, "Rifle", "Thirteen char");
  // The " Team" suffix follows the same limit: 12 characters plus the suffix make 17 and keep it,
  // while 13 plus it make 18 and drop it.
  EXPECT_EQ(NameOf(*squad, false), "Thirteen char");
  // The editor's flag takes the suffix away, only while the editor is open.
  rig.world.squadSuffixHidden = true;
  // The editor's flag alone changes nothing while the editor is closed.
  EXPECT_EQ(NameOf(*squad, true), "Rifle Team");
  rig.world.app.editorOpen = true;
  EXPECT_EQ(NameOf(*squad, true), "Rifle");
  rig.world.squadSuffixHidden = false;
  // Both flags are restored so the cases below see the usual names.
  rig.world.app.editorOpen = false;

  // An enemy spotter fully identified shows its role; the own side's shows its record.
  rig.SetName(InfantryRig::kSpotter, "Forward observer", "FO");
  auto spotter = rig.Make(InfantryRig::kSpotter, 3);
  spotter->identificationLevel = 4;
  // At full identification an enemy spotter is named by its role rather than by the record's
  // "Forward observer"; the short form shortens this to "Arty Spotter".
  EXPECT_EQ(NameOf(*spotter, true), "Artillery Spotter");
  EXPECT_EQ(NameOf(*spotter, false), "Arty Spotter");
  // A spotter of the viewer's own side is already at level 4, so it shows the record's long name.
  EXPECT_EQ(NameOf(*rig.Make(InfantryRig::kSpotter, 6), true), "Forward observer");

  // Level 3 names by the weapon's kind.
  auto mortar = rig.Make(InfantryRig::kMortar, 3);
  mortar->identificationLevel = 3;
  EXPECT_EQ(NameOf(*mortar, true), "Mortar?");
  auto team = rig.Make(InfantryRig::kTeam, 3);
  team->identificationLevel = 3;
  // At level 3 the team's name follows its class's offset-68 value: 14 gives "Machine Gun?" and 13
  // gives "Crew?".
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 68, 14);
  EXPECT_EQ(NameOf(*team, true), "Machine Gun?");
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 68, 13);
  EXPECT_EQ(NameOf(*team, true), "Crew?");
  auto enemySquad = rig.Make(InfantryRig::kSquad, 3);
  enemySquad->identificationLevel = 3;
  // The enemy squad's name loses detail as its level falls from 3 to 1; level 1 is checked in the
  // short form.
  EXPECT_EQ(NameOf(*enemySquad, true), "Infantry Squad?");
  enemySquad->identificationLevel = 2;
  EXPECT_EQ(NameOf(*enemySquad, true), "Infantry?");
  enemySquad->identificationLevel = 1;
  EXPECT_EQ(NameOf(*enemySquad, false), "Infantry sounds?");
  // Pointing offset 56 of the team class at the rig's gun weapon makes a level-2 team read as
  // "Gun?".
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 56, InfantryRig::kGunWeapon);
  team->identificationLevel = 2;
  EXPECT_EQ(NameOf(*team, true), "Gun?");
}

TEST(InfantryNames, TheBuiltInFlamethrowerIsNamedAsOne) {
  // The man-pack flamethrower's record as the built-in table gives it.
  std::vector<uint8_t> flamethrower;
  {
    // The tables are loaded inside their own scope. The record's WeaponData::kSize bytes are
    // copied into a vector before that scope's DataTablesRig is destroyed.
    DataTablesRig tables;
    Hack::LoadTables();
    const uint8_t* record = gWeapons[92].Bytes();
    flamethrower.assign(record, record + WeaponData::kSize);
  }
  InfantryRig rig;
  // The copied bytes overwrite the rig's gun weapon slot, and offset 56 of the team class points
  // at that slot, so the level-3 name comes from the built-in record's data.
  std::copy(flamethrower.begin(), flamethrower.end(), rig.Weapon(InfantryRig::kGunWeapon));
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 56, InfantryRig::kGunWeapon);
  auto team = rig.Make(InfantryRig::kTeam, 3);
  team->identificationLevel = 3;
  EXPECT_EQ(NameOf(*team, true), "Flamethrower?");
}

TEST(InfantryNames, ShownRecordsAndPortraits) {
  InfantryRig rig;
  // Each entry pairs a side code with the records shown at levels 1 and 2; codes 0 and 17 share
  // one pair, and 3 and 12 share another.
  const std::pair<int32_t, std::array<int32_t, 2>> byCode[] = {{0, {81, 91}}, {17, {81, 91}}, {3, {146, 183}}, {12, {146, 183}}, {6, {4, 21}}};
  for (const auto& [code, records] : byCode) {
    auto squad = rig.Make(InfantryRig::kSquad, code);
    squad->identificationLevel = 1;
    EXPECT_EQ(squad->GetShownDataIndex(1), records[0]) << code;
    squad->identificationLevel = 2;
    EXPECT_EQ(squad->GetShownDataIndex(1), records[1]) << code;
    squad->identificationLevel = 3;
    // From level 3 the squad's own class shows through, just as it does at level 0 when the
    // argument is 0.
    EXPECT_EQ(squad->GetShownDataIndex(1), InfantryRig::kSquad);
    squad->identificationLevel = 0;
    EXPECT_EQ(squad->GetShownDataIndex(0), InfantryRig::kSquad);
  }
  // Each army's stand-ins are its own: the German pair 4/21, the American (and French) 81/91, the
  // Commonwealth 146/183. A gun stands as its army's anti-tank gun even when its class is known.
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 56, InfantryRig::kGunWeapon);
  auto gun = rig.Make(InfantryRig::kTeam, 3);
  gun->identificationLevel = 2;
  // The gun at level 2 shows 146, the first of its side's pair, where a side-3 squad at level 2
  // shows 183.
  EXPECT_EQ(gun->GetShownDataIndex(1), 146);
  EXPECT_TRUE(gun->HasMainWeaponOfType123());
  EXPECT_FALSE(gun->HasNonGunWeapon());
  // The portrait index is 13 for the side-3 gun at position 3 and 1 for a side-6 team at position
  // 0.
  EXPECT_EQ(gun->GetPortraitIndexAt(3), 13);
  EXPECT_EQ(rig.Make(InfantryRig::kTeam, 6)->GetPortraitIndexAt(0), 1);
}

TEST(InfantryOverrides, ShotIntervalsAndAimFactors) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  // The squad's base interval is 0.1. Suppression of 50 makes it 0.15 (times 1.5), and turning
  // with a waypoint pending makes it 0.2 (times 2).
  EXPECT_FLOAT_EQ(squad->GetReloadTime(false, false), 0.1f);
  squad->suppression = 50.0f;
  EXPECT_FLOAT_EQ(squad->GetReloadTime(false, false), 0.15f);
  squad->suppression = 0.0f;
  squad->turnRate = 5.0f;
  squad->waypointCount = 1;
  EXPECT_FLOAT_EQ(squad->GetReloadTime(false, false), 0.2f);
  squad->turnRate = 0.0f;
  squad->waypointCount = 0;
  // A fixed seed makes the 500 draws repeatable. Each result stays within 20 percent of the 0.1
  // base: from 0.08 up to, but not including, 0.12.
  SeedRandom(8);
  for (int32_t i = 0; i < 500; ++i) {
    const float t = squad->GetRateOfFireTime(1, 0);
    ASSERT_GE(t, 0.08f);
    ASSERT_LT(t, 0.12f);
  }

  // The spotter is made with rating 8. Its interval of 108 does not move with suppression, unlike
  // the squad's.
  auto spotter = rig.Make(InfantryRig::kSpotter, 6, 8);
  EXPECT_FLOAT_EQ(spotter->GetReloadTime(false, false), 108.0f);
  spotter->suppression = 100.0f;
  EXPECT_FLOAT_EQ(spotter->GetReloadTime(false, false), 108.0f) << "no suppression factor for spotters";
  InfantryRig::Put16(rig.Weapon(InfantryRig::kSpotterWeapon) + 88, 2);
  InfantryRig::Put16(rig.Weapon(InfantryRig::kSpotterWeapon) + 90, 2);
  // Writing 2 into weapon offsets 88 and 90 turns the interval into 120 x 0.45 x 0.5, which is 27.
  EXPECT_FLOAT_EQ(spotter->GetReloadTime(false, false), 120.0f * 0.45f * 0.5f);

  auto mortar = rig.Make(InfantryRig::kMortar, 6);
  EXPECT_FLOAT_EQ(mortar->GetReloadTime(false, false), 6.0f);
  // The mortar's 6 drops to 2.5 either when the second argument is true or when burst is set.
  EXPECT_FLOAT_EQ(mortar->GetReloadTime(false, true), 2.5f);
  mortar->burst = 1;
  EXPECT_FLOAT_EQ(mortar->GetReloadTime(false, false), 2.5f);

  // The close-range factor: at 5 m, at 60 m and from 120 m on.
  rig.UseMap();
  auto target = rig.Make(InfantryRig::kTeam, 3);
  target->SetPosition(105.0f, 100.0f);
  squad->SetPosition(100.0f, 100.0f);
  EXPECT_FLOAT_EQ(squad->GetCloseRangeFactor(), 1.0f) << "no target";
  squad->target = target.get();
  // At 5 m the factor is about 0.25. At 60 m it is 60 x 0.00682 + 0.18182, about 0.591, and from
  // 120 m on it is 1. The tolerance absorbs float rounding in the distance.
  EXPECT_NEAR(squad->GetCloseRangeFactor(), 0.25002f, 1e-6);
  target->SetPosition(160.0f, 100.0f);
  EXPECT_NEAR(squad->GetCloseRangeFactor(), 60.0f * 0.00682f + 0.18182f, 1e-6);
  target->SetPosition(220.0f, 100.0f);
  EXPECT_FLOAT_EQ(squad->GetCloseRangeFactor(), 1.0f);
  // The target is destroyed before the squad at the end of the test, so the squad's pointer to it
  // is cleared here.
  squad->target = nullptr;
}

TEST(InfantryOverrides, RangesQueriesAndMovement) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  auto team = rig.Make(InfantryRig::kTeam, 6);
  squad->speed = team->speed = 2.0f;
  // While moving at speed 2, the squad reaches 40 with factor 5 but not 40.5; the team with factor
  // 1 reaches only 0.
  EXPECT_TRUE(squad->IsInRange(40.0f, 1, 5.0f));
  EXPECT_FALSE(squad->IsInRange(40.5f, 1, 5.0f));
  EXPECT_TRUE(team->IsInRange(0.0f, 1, 1.0f));
  EXPECT_FALSE(team->IsInRange(0.1f, 1, 1.0f));
  // Standing: the longest small arms of a slot with men, times the factor.
  InfantryRig::Put16(rig.SmallArms(0) + 72, 300);
  InfantryRig::Put16(rig.SmallArms(1) + 72, 800);
  InfantryRig::Put32(rig.Class(InfantryRig::kSquad) + 72, 1);
  squad->speed = 0.0f;
  // Standing still, the reach becomes the longer small arms' 800 times 1.5, which is 1200, so 1201
  // is out.
  EXPECT_TRUE(squad->IsInRange(1200.0f, 1, 1.5f));
  EXPECT_FALSE(squad->IsInRange(1201.0f, 1, 1.5f));
  squad->menInSlot[1] = 0;
  // With slot 1 emptied only slot 0's 300 remains, so 301 is out with factor 1.
  EXPECT_FALSE(squad->IsInRange(301.0f, 0, 1.0f));

  // Weapon grades of a team without a main weapon, by its first small arms.
  int32_t weapon = 0;
  int32_t weaponKind = -1;
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 68, 25);
  // weapon and weaponKind are outputs. For offset-68 value 25, the team without a main weapon
  // reports grade 2, no weapon and kind 0.
  EXPECT_EQ(team->QueryWeaponGrade(weapon, weaponKind, 0), 2);
  EXPECT_EQ(weapon, Infantry::kNoWeapon);
  EXPECT_EQ(weaponKind, 0);
  rig.Make(InfantryRig::kMortar, 6)->QueryWeapon(0, weapon, weaponKind);
  EXPECT_EQ(weapon, InfantryRig::kMortarWeapon);
  EXPECT_EQ(weaponKind, 4);
  team->flagBytes[Unit::kSmokeFireFlag] = 1;  // smoke fire changes nothing
  EXPECT_EQ(team->QueryWeaponGrade(weapon, weaponKind, 0), 2);
  team->specialWeaponFiring = 1;
  team->antitankCount = 1;
  // Firing a special weapon with an antitank weapon on hand switches the answer to grade 0, the
  // unit's antitank weapon and kind 1.
  EXPECT_EQ(team->QueryWeaponGrade(weapon, weaponKind, 0), 0);
  EXPECT_EQ(weapon, team->antitankWeaponId);
  EXPECT_EQ(weaponKind, 1);

  // Out of ammunition: no rounds of kind 0, no main weapon, not a spotter.
  team->ammo[0] = 0;
  EXPECT_TRUE(team->IsOutOfMainAmmo());
  team->ammo[0] = 3;
  // Three rounds of kind 0 clear the state again.
  EXPECT_FALSE(team->IsOutOfMainAmmo());
  auto spotter = rig.Make(InfantryRig::kSpotter, 6);
  spotter->ammo[0] = 0;
  EXPECT_FALSE(spotter->IsOutOfMainAmmo());
  // The purchase codes by class are: spotter 3, platoon headquarters 1, mortar 2, squad 0 and team
  // 10.
  EXPECT_EQ(spotter->GetPurchaseCode(), 3);
  EXPECT_EQ(rig.Make(InfantryRig::kPlatoonHq, 6)->GetPurchaseCode(), 1);
  EXPECT_EQ(rig.Make(InfantryRig::kMortar, 6)->GetPurchaseCode(), 2);
  EXPECT_EQ(squad->GetPurchaseCode(), 0);
  EXPECT_EQ(rig.Make(InfantryRig::kTeam, 6)->GetPurchaseCode(), 10);
  // The flag decides HasMainWeaponOfType23 for the mortar: true with it, false without.
  EXPECT_TRUE(rig.Make(InfantryRig::kMortar, 6)->HasMainWeaponOfType23(true));
  EXPECT_FALSE(rig.Make(InfantryRig::kMortar, 6)->HasMainWeaponOfType23(false));
  EXPECT_TRUE(rig.Make(InfantryRig::kMortar, 6)->HasNonGunWeapon());
  EXPECT_FALSE(rig.Make(InfantryRig::kMortar, 6)->HasMainWeaponOfType123());
  EXPECT_TRUE(squad->HasNonGunWeapon()) << "no weapon counts as no gun";
  EXPECT_FLOAT_EQ(squad->GetStrengthValue(), 9.0f);

  // Class code 9 or more moves only while riding.
  InfantryRig::Put32(rig.Class(InfantryRig::kTeam) + 112, 9);
  EXPECT_TRUE(team->IsTypeClass9OrMore());
  // With offset 112 at 9 the team cannot move on foot. The setup phase or riding lets it move, but
  // being immobilized stops it even while riding.
  EXPECT_FALSE(team->CanMove());
  rig.world.Battle().setupPhase = true;
  EXPECT_TRUE(team->CanMove());
  // The setup phase is switched off again so the riding case is checked on its own.
  rig.world.Battle().setupPhase = false;
  TestVehicle truck;
  team->carrier = &truck;
  EXPECT_TRUE(team->IsPassenger());
  EXPECT_TRUE(team->CanMove());
  team->immobilized = 1;
  EXPECT_FALSE(team->CanMove());
}

// ---- Leaders and command ----

namespace {

struct CommandRig : InfantryRig {
  CommandRig() {
    // The map is set up first; then the squad is placed and lent to the world so that leader
    // searches can find it.
    UseMap();
    squad = Make(kSquad, 6);
    squad->SetPosition(200.0f, 200.0f);
    world.Lend(squad.get());
  }
  // The destructor body runs before the squad member is destroyed, so the world gives up its lent
  // pointers while the squad still exists.
  ~CommandRig() { world.TakeBackLent(); }
  // A leader of the squad's side at a distance east of it, with a rating and command rating.
  std::unique_ptr<Infantry> Leader(int32_t classIndex, float distance, int32_t rating, int32_t command) {
    auto leader = Make(classIndex, 6, rating);
    // The command value is written as the whole leaderRatings byte, so the other rating fields are
    // zero unless a test writes the byte itself.
    leader->leaderRatings = static_cast<uint8_t>(command);
    leader->SetPosition(200.0f + distance, 200.0f);
    world.Lend(leader.get());
    return leader;
  }
  // Lines stored in a later slice than the last move hold.
  void Block(const Unit& leader) {
    // Block stores a line that sight does not pass and Clear stores one that it does; both move
    // the slice on first.
    ++world.Battle().currentSlice;
    world.Battle().map->StoreVisibility(&leader, squad.get(), false, 0.0f, false, false, false);
  }
  void Clear(const Unit& leader) {
    ++world.Battle().currentSlice;
    world.Battle().map->StoreVisibility(&leader, squad.get(), true, 1.0f, false, false, false);
  }
  std::unique_ptr<Infantry> squad;
};

}  // namespace

TEST(InfantryCommand, ReachAndSightOfALeader) {
  CommandRig rig;
  // A command rating of 2 with rating 5 gives a reach of 130, and half of it is 65. The leaders
  // below use those same ratings.
  EXPECT_FLOAT_EQ(Infantry::LeaderCommandRange(2, 5), 130.0f);
  auto near = rig.Leader(InfantryRig::kCompanyHq, 60.0f, 5, 2);
  // At 60 m, inside 65, the blocked line does not matter.
  rig.Block(*near);
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, near.get()) << "within half the reach no sight is needed";
  EXPECT_TRUE(rig.squad->HasCommand());
  near->SetPosition(270.0f, 200.0f);
  // At 70 m, past 65, the line is blocked again after the move, so no leader is found until it is
  // cleared.
  rig.Block(*near);
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, nullptr) << "past half the reach sight is needed";
  rig.Clear(*near);
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, near.get());
  // At 131 m the leader is one past the 130 reach, so even a clear line gives no leader.
  near->SetPosition(331.0f, 200.0f);
  rig.Clear(*near);
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, nullptr) << "out of reach";
  // A surrendered squad has no leader.
  near->SetPosition(210.0f, 200.0f);
  // The leader is back at 10 m, well within half the reach, so only the surrender stops the
  // search.
  rig.squad->surrendered = 1;
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, nullptr);
}

TEST(InfantryCommand, WhichLeaderCommands) {
  CommandRig rig;
  // In order of distance there are another platoon's headquarters at 10 m, then two company
  // headquarters both at 30 m.
  auto otherPlatoon = rig.Leader(InfantryRig::kPlatoonHq, 10.0f, 5, 2);
  auto company = rig.Leader(InfantryRig::kCompanyHq, 30.0f, 5, 2);
  auto companyTie = rig.Leader(InfantryRig::kCompanyHq, 30.0f, 5, 2);
  rig.squad->FindCommandingLeader();
  EXPECT_EQ(rig.squad->commandingLeader, company.get()) << "another platoon's leader is ignored; a tie keeps the first";
  // Finding a leader marks the squad's state as changed.
  EXPECT_NE(rig.squad->stateChanged, 0);
  auto own = rig.Leader(InfantryRig::kPlatoonHq, 50.0f, 5, 2);
  rig.squad->platoonLeader = own.get();
  rig.squad->FindCommandingLeader();
  // The squad's own platoon leader at 50 m wins over the company headquarters at 30 m.
  EXPECT_EQ(rig.squad->commandingLeader, own.get()) << "the own platoon leader in reach wins";
  // A team takes any leader, the nearest first.
  auto team = rig.Make(InfantryRig::kTeam, 6);
  team->SetPosition(200.0f, 200.0f);
  team->FindCommandingLeader();
  // The team has no platoon rule, so the nearest leader, the other platoon's at 10 m, commands it.
  EXPECT_EQ(team->commandingLeader, otherPlatoon.get());
  // An enemy or a broken leader commands nobody.
  otherPlatoon->side = 0;
  company->alive = 0;
  team->FindCommandingLeader();
  // With the 10 m leader moved to side 0 and the first company headquarters dead, the second one
  // at 30 m comes next.
  EXPECT_EQ(team->commandingLeader, companyTie.get());
}

TEST(InfantryCommand, EffectiveRatings) {
  CommandRig rig;
  auto leader = rig.Leader(InfantryRig::kCompanyHq, 10.0f, 7, 0);
  leader->leaderRatings = 0x46;  // command 2, aspect 1: 1, aspect 0: 0, aspect 2: 1
  // At rating 7 every aspect reaches the cap of 8.
  EXPECT_EQ(leader->GetEffectiveRating(0), 8);
  EXPECT_EQ(leader->GetEffectiveRating(1), 8);
  EXPECT_EQ(leader->GetEffectiveRating(2), 8) << "7 + 1 + 1 capped";
  EXPECT_EQ(leader->GetEffectiveRating(3), 8);
  leader->rating = 3;
  // At rating 3 the aspects fall below the cap and separate into 4, 4, 5 and 6.
  EXPECT_EQ(leader->GetEffectiveRating(0), 4);
  EXPECT_EQ(leader->GetEffectiveRating(1), 4);
  EXPECT_EQ(leader->GetEffectiveRating(2), 5);
  EXPECT_EQ(leader->GetEffectiveRating(3), 6);

  rig.squad->rating = 2;
  // Without a commanding leader, the squad's aspect 3 is its own rating.
  EXPECT_EQ(rig.squad->GetEffectiveRating(3), 2);
  rig.squad->commandingLeader = leader.get();
  // Under the leader, the squad at 2 gains the same steps over its rating for aspects 0, 2 and 3
  // (+1, +2 and +3) as the leader at 3 shows over its own.
  EXPECT_EQ(rig.squad->GetEffectiveRating(0), 3);
  EXPECT_EQ(rig.squad->GetEffectiveRating(2), 4);
  EXPECT_EQ(rig.squad->GetEffectiveRating(3), 5);
  EXPECT_EQ(rig.squad->GetEffectiveRating(1), 2) << "no target the leader sees";
  auto enemy = rig.Make(InfantryRig::kTeam, 3);
  enemy->SetPosition(300.0f, 200.0f);
  rig.squad->target = enemy.get();
  // Aspect 1 counts once the leader has a visible line to the squad's target.
  rig.world.Battle().map->StoreVisibility(leader.get(), enemy.get(), true, 1.0f, false, false, false);
  EXPECT_EQ(rig.squad->GetEffectiveRating(1), 3);
  rig.squad->target = nullptr;
  rig.squad->rating = 8;
  // Rating 8 already sits at the cap, so the leader adds nothing, alive or dead.
  EXPECT_EQ(rig.squad->GetEffectiveRating(3), 8);
  leader->alive = 0;
  EXPECT_EQ(rig.squad->GetEffectiveRating(3), 8);
}

TEST(InfantryCommand, FatigueBuildsAndRecovers) {
  CommandRig rig;
  Infantry& squad = *rig.squad;
  squad.rating = 0;
  squad.fatigue = 1.0f;
  squad.activityState = Infantry::kStationary;
  squad.UpdateFatigue();
  // Standing still recovers 0.0068 per update.
  EXPECT_NEAR(squad.fatigue, 1.0f - 0.0068f, 1e-6);
  squad.activityState = Infantry::kHiding;
  squad.fatigue = 0.001f;
  squad.UpdateFatigue();
  // A remainder smaller than one step of recovery is clamped to 0 rather than going negative.
  EXPECT_EQ(squad.fatigue, 0.0f) << "never below 0";
  squad.activityState = Infantry::kMove;
  squad.UpdateFatigue();
  // Walking adds nothing from zero.
  EXPECT_EQ(squad.fatigue, 0.0f);
  squad.activityState = Infantry::kRun;
  squad.UpdateFatigue();
  // One run step adds 0.0222333, and setting offset 116 of the class to 1 makes it four times
  // that.
  EXPECT_NEAR(squad.fatigue, 0.0222333f, 1e-6);
  InfantryRig::Put32(rig.Class(InfantryRig::kSquad) + 116, 1);
  squad.fatigue = 0.0f;
  squad.UpdateFatigue();
  EXPECT_NEAR(squad.fatigue, 4.0f * 0.0222333f, 1e-6);
  // Offset 116 is set back to 0 so crawling is measured at the plain rate.
  InfantryRig::Put32(rig.Class(InfantryRig::kSquad) + 116, 0);
  squad.activityState = Infantry::kCrawl;
  squad.fatigue = 0.0f;
  squad.UpdateFatigue();
  // One crawl step adds 0.0081.
  EXPECT_NEAR(squad.fatigue, 0.0081f, 1e-6);
  // Deep snow triples it while moving over open ground.
  rig.world.Battle().groundCondition = 8;
  // A speed above zero is set for the ground cases; ground condition 5 doubles the crawl step
  // where 8 triples it.
  squad.speed = 1.0f;
  squad.fatigue = 0.0f;
  squad.UpdateFatigue();
  EXPECT_NEAR(squad.fatigue, 3.0f * 0.0081f, 1e-6);
  rig.world.Battle().groundCondition = 5;
  squad.fatigue = 0.0f;
  squad.UpdateFatigue();
  EXPECT_NEAR(squad.fatigue, 2.0f * 0.0081f, 1e-6);
  squad.speed = 0.0f;
  squad.activityState = Infantry::kRun;
  // Speed is back at 0 here. 59.99 plus one run step passes 60, and fatigueLevel reads 2.
  squad.fatigue = 59.99f;
  squad.UpdateFatigue();
  EXPECT_EQ(squad.fatigueLevel, 2);

  // Between battles.
  squad.fatigue = 300.0f;
  squad.slicePassFlag = 1;
  squad.timer = 1.5f;
  squad.casualtyFlag = 1;
  squad.immobilized = 1;
  // ResetBetweenBattles brings 300 down to 87.5 and recomputes the level from it. It also clears
  // the pass flag, the timer, the activity state and immobilized.
  squad.ResetBetweenBattles();
  EXPECT_EQ(squad.fatigue, 87.5f);
  EXPECT_EQ(squad.fatigueLevel, 2);
  EXPECT_EQ(squad.slicePassFlag, 0);
  EXPECT_EQ(squad.timer, 0.0f);
  EXPECT_EQ(squad.activityState, 0);
  EXPECT_EQ(squad.immobilized, 0);
  squad.fatigue = 120.0f;
  // From 120 the same reset reaches 0, and the level follows to 0.
  squad.ResetBetweenBattles();
  EXPECT_EQ(squad.fatigue, 0.0f);
  EXPECT_EQ(squad.fatigueLevel, 0);
  // A mortar team cut to its last man is stuck; with men back between battles it moves again.
  auto mortar = rig.Make(InfantryRig::kMortar, 6);
  mortar->immobilized = 1;
  mortar->losses = static_cast<int16_t>(mortar->GetFullStrength() - 1);
  mortar->ResetBetweenBattles();
  EXPECT_EQ(mortar->immobilized, 1);
  mortar->losses = 0;
  mortar->ResetBetweenBattles();
  EXPECT_EQ(mortar->immobilized, 0);

  // Of the three terrain codes, only 27 counts as a ground-condition terrain.
  EXPECT_TRUE(Infantry::IsGroundConditionTerrain(27));
  EXPECT_FALSE(Infantry::IsGroundConditionTerrain(1));
  EXPECT_FALSE(Infantry::IsGroundConditionTerrain(25));
}

TEST(InfantryOverrides, ReturningMenFindASlot) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 3);  // slots of 6 and 3
  squad->losses = 2;
  squad->menInSlot = {4, 3, 0, 0};
  SeedRandom(3);
  // Slot 0 is two short of its 6 and slot 1 is full, so the man goes to slot 0, which rises to 5.
  EXPECT_EQ(squad->ReturnManToSlot(), 0);
  EXPECT_EQ(squad->menInSlot[0], 5);
  // Shortfalls of 1 against 3 men missing: every draw still gives the man a slot.
  for (uint32_t seed = 0; seed < 20; ++seed) {
    SeedRandom(seed);
    squad->losses = 3;
    squad->menInSlot = {5, 3, 0, 0};
    // Slot 0 is the only slot short, by one, even though losses says three men are missing;
    // whatever the draw, he still lands there.
    ASSERT_EQ(squad->ReturnManToSlot(), 0) << seed;
    ASSERT_EQ(squad->menInSlot[0], 6);
  }
  // No slot short of men: none takes him; nobody missing: no draw.
  squad->menInSlot = {6, 3, 0, 0};
  // With both slots full the call returns -1 and the counts stay as they were.
  EXPECT_EQ(squad->ReturnManToSlot(), -1);
  EXPECT_EQ(squad->menInSlot, (std::array<uint8_t, 4>{6, 3, 0, 0}));
  squad->losses = 0;
  SeedRandom(11);
  // RandomPreservingSeed reads the generator without moving it, so an equal value after the call
  // shows that ReturnManToSlot drew nothing when losses is 0.
  const int32_t before = RandomPreservingSeed();
  EXPECT_EQ(squad->ReturnManToSlot(), -1);
  EXPECT_EQ(RandomPreservingSeed(), before);
}

namespace {

struct LineRecorder : CommandLineCanvas {
  void SetLineStyle(int32_t style) override { styles.push_back(style); }
  // Only the x coordinates of each line's ends are kept and the other coordinates are ignored;
  // every line must be on layer 1 in mode 0.
  void DrawTerrainLine(int32_t layer, int32_t mode, float x0, float, float, float x1, float, float) override {
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(mode, 0);
    ends.push_back({x0, x1});
  }
  std::vector<int32_t> styles;
  std::vector<std::array<float, 2>> ends;
};

}  // namespace

TEST(InfantryCommand, CommandLines) {
  CommandRig rig;
  // The platoon leader stands at x 220 and the company headquarters at 240. The other squad, at
  // 150, is commanded by the platoon leader.
  auto platoon = rig.Leader(InfantryRig::kPlatoonHq, 20.0f, 2, 0);
  auto company = rig.Leader(InfantryRig::kCompanyHq, 40.0f, 2, 0);
  auto other = rig.Make(InfantryRig::kSquad, 6);
  other->SetPosition(150.0f, 200.0f);
  rig.world.Lend(other.get());
  rig.squad->platoonLeader = platoon.get();
  other->commandingLeader = platoon.get();

  LineRecorder lines;
  rig.squad->DrawCommandLines(lines);
  EXPECT_EQ(lines.styles, (std::vector<int32_t>{14})) << "to the platoon leader";
  // Style 14 marks the line to the platoon leader, drawn from the squad's x of 200 to the leader's
  // 220.
  EXPECT_EQ(lines.ends[0], (std::array<float, 2>{200.0f, 220.0f}));
  rig.squad->commandingLeader = company.get();
  // The recorder is replaced to clear what the previous call stored.
  lines = LineRecorder{};
  rig.squad->DrawCommandLines(lines);
  // A live commanding leader takes the place of the platoon line, giving a single line in style
  // 13.
  EXPECT_EQ(lines.styles, (std::vector<int32_t>{13})) << "to the commanding leader first";
  company->alive = 0;
  lines = LineRecorder{};
  rig.squad->DrawCommandLines(lines);
  // Once the company headquarters is dead, the squad falls back to its platoon line.
  EXPECT_EQ(lines.styles, (std::vector<int32_t>{14}));
  // A leader draws to each unit it commands or leads.
  lines = LineRecorder{};
  platoon->DrawCommandLines(lines);
  // The platoon leader draws style 14 to the squad it leads and 13 to the squad it commands.
  EXPECT_EQ(lines.styles, (std::vector<int32_t>{14, 13}));
  rig.squad->surrendered = 1;
  lines = LineRecorder{};
  platoon->DrawCommandLines(lines);
  // A surrendered squad gets no line from its leader.
  EXPECT_EQ(lines.styles, (std::vector<int32_t>{13}));
  other->SetPosition(-50.0f, 200.0f);
  lines = LineRecorder{};
  platoon->DrawCommandLines(lines);
  // The commanded squad at x -50 lies off the map, so no line is drawn.
  EXPECT_TRUE(lines.styles.empty()) << "off the map";
}
