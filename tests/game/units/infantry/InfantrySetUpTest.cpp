// Infantry construction and set-up, the stored form and the unit references.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/GObjectGroup.h"
#include "framework/core/Quorl.h"
#include "game/units/InfantryRig.h"
#include "game/units/tables/Names.h"
#include "game/units/TestVehicle.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"

namespace {

// The number of Random calls made since the generator was seeded with seed.
int32_t DrawsSince(uint32_t seed) {
  // RandomPreservingSeed reads the current value without advancing. The generator is then reseeded
  // and stepped one draw at a time until the same value appears, and the step count is returned.
  // Each Random(2) call advances one draw, the generator ends k draws after the seed, and -1 means
  // no match within 200.
  const int32_t now = RandomPreservingSeed();
  SeedRandom(seed);
  for (int32_t k = 0; k < 200; ++k) {
    if (RandomPreservingSeed() == now) return k;
    Random(2);
  }
  return -1;
}

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(InfantrySetUp, ConstructionDrawsThreePoseRatesLastFirstAndHoldsARealWeapon) {
  InfantryRig rig;
  SeedRandom(77);
  // Constructing an Infantry makes three draws. The replay below shows that the last rate is
  // filled first.
  Infantry unit;
  EXPECT_EQ(DrawsSince(77), 3);
  SeedRandom(77);
  // Each rate is 0.9 plus a draw times 0.2, so it lies from 0.9 up to 1.1.
  const float r2 = 0.9f + RandomFloatTimes(0.2f);
  const float r1 = 0.9f + RandomFloatTimes(0.2f);
  const float r0 = 0.9f + RandomFloatTimes(0.2f);
  EXPECT_EQ(unit.poseRate[2], r2);
  EXPECT_EQ(unit.poseRate[1], r1);
  EXPECT_EQ(unit.poseRate[0], r0);
  EXPECT_EQ(unit.kind, Unit::kInfantry);
  // A newly constructed unit holds antitank weapon id 49 before any set-up.
  EXPECT_EQ(unit.antitankWeaponId, 49);
  EXPECT_EQ(unit.figurePose[19][2], 0.0f);
}

TEST(InfantrySetUp, SlotsChargesAndDrawCounts) {
  InfantryRig rig;
  // Two slots in use leave slots 2 and 3 empty.
  auto squad = rig.Make(InfantryRig::kSquad, 3);  // American: no antitank or charge rolls
  EXPECT_EQ(squad->menInSlot[0], 6);
  EXPECT_EQ(squad->menInSlot[1], 3);
  EXPECT_EQ(squad->menInSlot[2], 0);
  EXPECT_EQ(squad->menInSlot[3], 0);
  EXPECT_EQ(squad->chargeCount, 0);
  EXPECT_EQ(squad->leaderRatings, 0);
  // The two used slots give 6 + 3 = 9 men present.
  EXPECT_EQ(squad->GetMenPresent(), 9);

  // Draws after construction: the unit set-up's own (aim time, slice counter), then the
  // class set-up's: code 1 squad: antitank roll and Gammon bomb roll.
  auto count = [&](int32_t classIndex, int32_t code) {
    // The Infantry is constructed before seeding, so its three construction draws are not counted,
    // only Init's.
    Infantry unit;
    SeedRandom(1234);
    unit.Init(classIndex, code, 2, 0.0f, 0.0f, 0.0f);
    return DrawsSince(1234);
  };
  const int32_t plain = count(InfantryRig::kTeam, 3);
  // Two draws belong to the unit set-up for every class and code here; anything more comes from
  // the class set-up.
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(count(InfantryRig::kTeam, 6), plain);
  EXPECT_EQ(count(InfantryRig::kSquad, 3), plain);
  // Code 1 adds both rolls, codes 2 and 4 add one each, and the demolition team adds none.
  EXPECT_EQ(count(InfantryRig::kSquad, 1), plain + 2);
  EXPECT_EQ(count(InfantryRig::kSquad, 2), plain + 1);        // another British code: one roll
  EXPECT_EQ(count(InfantryRig::kDemolition, 3), plain);       // two charges, no roll
  EXPECT_EQ(count(InfantryRig::kSquad, 4), plain + 1);        // the Gammon bomb roll
  // The date set here also holds for the headquarters count below.
  rig.world.Battle().date = 4411;
  EXPECT_EQ(count(InfantryRig::kSquad, 10), plain + 1);       // Axis code 10: no Random(3)
  // A headquarters rolls four ratings of two or three draws each.
  const int32_t hq = count(InfantryRig::kCompanyHq, 3);
  // The bounds allow two to four draws for each of the four ratings.
  EXPECT_GE(hq, plain + 8);
  EXPECT_LE(hq, plain + 16);

  // The demolition flag gives two charges.
  EXPECT_EQ(rig.Make(InfantryRig::kDemolition, 3)->chargeCount, 2);
}

TEST(InfantrySetUp, GammonBombsInTwoCasesOfThree) {
  InfantryRig rig;
  SeedRandom(99);
  int32_t withBomb = 0;
  constexpr int32_t kRuns = 10000;
  // Construction and Init both draw from one seeded stream, so the 10000 results are fixed for
  // seed 99. A code-4 squad carries at most one charge, and the share with one should come near
  // two thirds.
  for (int32_t i = 0; i < kRuns; ++i) {
    Infantry unit;
    unit.Init(InfantryRig::kSquad, 4, 2, 0.0f, 0.0f, 0.0f);
    ASSERT_LE(unit.chargeCount, 1);
    withBomb += unit.chargeCount;
  }
  EXPECT_NEAR(static_cast<double>(withBomb) / kRuns, 0.67, 0.02);
}

TEST(InfantrySetUp, AntitankWeaponsByDateAndSide) {
  InfantryRig rig;
  auto& battle = rig.world.Battle();
  // For side 6 the weapon is 52 up to 4408, 53 from 4409 through 4501, and 54 from 4502; side 3
  // keeps 49 at every date.
  const std::pair<int32_t, int32_t> dated[] = {{4408, 52}, {4409, 53}, {4412, 53}, {4501, 53}, {4502, 54}, {4503, 54}};
  for (const auto& [date, weapon] : dated) {
    battle.date = date;
    EXPECT_EQ(rig.Make(InfantryRig::kSquad, 6)->antitankWeaponId, weapon) << date;
    EXPECT_EQ(rig.Make(InfantryRig::kSquad, 3)->antitankWeaponId, 49) << date;
    EXPECT_EQ(rig.Make(InfantryRig::kTeam, 6)->antitankWeaponId, weapon) << "teams too";
    EXPECT_EQ(rig.Make(InfantryRig::kTeam, 6)->antitankCount, 0);
  }

  // 4411: t = 5; the count is lo + (hi - lo) x a draw, at times scaled by up to 1.5, rounded.
  battle.date = 4411;
  const float t = 5.0f;
  const float lo = 0.0091f * t * t + 0.00465f * t + 0.703f;
  const float hi = 0.0004658f * t * t * t - 0.01677f * t * t + 0.2204f * t + 0.9795f;
  // Worked through: lo = 0.2275 + 0.02325 + 0.703 = 0.95375, and hi = 0.058225 - 0.41925 + 1.102 +
  // 0.9795 = 1.720475.
  EXPECT_FLOAT_EQ(lo, 0.95375f);
  EXPECT_FLOAT_EQ(hi, 1.720475f);
  SeedRandom(5);
  std::array<int32_t, 4> seen{};
  for (int32_t i = 0; i < 2000; ++i) {
    auto unit = rig.Make(InfantryRig::kSquad, 6);
    // Unscaled, x runs from about 0.954 to 1.72 and so rounds to 1 or 2. Only the scaling draw can
    // take it under 0.5, and scaled up to about 2.58 it is capped at 2.
    ASSERT_LE(unit->antitankCount, 2);
    ++seen[unit->antitankCount];
  }
  EXPECT_GT(seen[0], 0);  // a scaling draw can bring the count to 0
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  // Replaying the roll by hand gives the same count.
  Infantry replayed;
  // Init at date 4411 already rolls once; reseeding right after makes RollAntitankWeapons' own
  // draws match the hand replay.
  replayed.Init(InfantryRig::kSquad, 6, 2, 0.0f, 0.0f, 0.0f);
  SeedRandom(31);
  replayed.RollAntitankWeapons();
  SeedRandom(31);
  float x = lo + (hi - lo) * RandomFloat();
  if (Random(3) == 0) x *= RandomFloatTimes(1.5f);
  // Adding 0.5 and truncating rounds x to the nearest whole count before the cap of 2.
  EXPECT_EQ(replayed.antitankCount, std::min(static_cast<int32_t>(x + 0.5f), 2));
}

TEST(InfantrySetUp, LeaderRatingsReplayAndStayInRange) {
  InfantryRig rig;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    SeedRandom(seed);
    const int32_t got = Infantry::RollLeaderRating(3, -1);
    SeedRandom(seed);
    int32_t n = 3;
    // In the hand replay, n is 2 in one case of three and 3 otherwise. When Random(5) gives 3 or 4
    // a second roll is made, and keeping the smaller can only lower the result; each roll is
    // capped at 2.
    if (Random(3) == 0) n = 2;
    int32_t r1 = std::min(Random(n), 2);
    int32_t expected = r1;
    if (!(3 > Random(5))) expected = std::min(r1, std::min(Random(n), 2));
    ASSERT_EQ(got, expected) << seed;
  }
  for (uint32_t seed = 1; seed < 300; ++seed) {
    SeedRandom(seed);
    auto hq = rig.Make(InfantryRig::kCompanyHq, 0, static_cast<int32_t>(seed % 9));
    // For every rating from 0 to 8, all four 2-bit fields stay at 2 or below; a field of 3 is what
    // the reader refuses.
    for (int32_t pair = 0; pair < 4; ++pair) ASSERT_LE(hq->LeaderRatingBits(pair), 2);
  }
}

TEST(InfantrySetUp, SuppressedClassSetUpStillWrites) {
  InfantryRig rig;
  Infantry unit;
  // With noAppearanceReset set, Init leaves the constructor's antitank id 49 and an empty slot 0,
  // yet the unit still writes a record.
  unit.noAppearanceReset = 1;
  unit.Init(InfantryRig::kSquad, 0, 2, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(unit.antitankWeaponId, 49);
  EXPECT_EQ(unit.menInSlot[0], 0);
  EXPECT_FALSE(rig.Write(unit).empty());
}

TEST(InfantrySetUp, FactoryMakesInfantryOfKindZero) {
  InfantryRig rig;
  // Kind 0 yields an Infantry, the fourth argument becomes the rating, and the class record's men
  // count is 9.
  std::unique_ptr<Unit> unit(CreateUnit(0, InfantryRig::kSquad, 6, 3));
  auto* infantry = dynamic_cast<Infantry*>(unit.get());
  ASSERT_NE(infantry, nullptr);
  EXPECT_EQ(infantry->classIndex, InfantryRig::kSquad);
  EXPECT_EQ(infantry->rating, 3);
  EXPECT_EQ(infantry->AsInfantry()->GetClassData().Men(), 9);
}

// ---- Stored form ----

TEST(InfantryStore, GoldenParts) {
  InfantryRig rig;
  rig.world.Battle().date = 4412;
  // A two-slot squad: 8 reserved, 2 flags, 2 name, 2 slots, 12 ids.
  auto squad = rig.Make(InfantryRig::kSquad, 0);
  squad->antitankWeaponId = 53;
  squad->chargeCount = 2;
  squad->antitankCount = 1;
  squad->secondLeaderName = 0x0102;
  squad->splitFlag = 1;
  squad->surrendered = 1;
  EXPECT_EQ(rig.Part(*squad), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x29, 1, 2, 6, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  squad->released = 1;
  squad->slicePassFlag = 1;
  squad->antitankWeaponId = 49;
  // Setting released and slicePassFlag, and moving the antitank id to 49, changes both flag bytes.
  EXPECT_EQ(rig.Part(*squad)[8], 0x70);
  EXPECT_EQ(rig.Part(*squad)[9], 0xAB);

  // A one-slot spotter team: 8 reserved, 2 flags, 1 slot, 8 aim point, 12 ids.
  auto spotter = rig.Make(InfantryRig::kSpotter, 3);
  spotter->aimPoint = {1.5f, -2.0f};
  Bytes part = rig.Part(*spotter);
  // 31 bytes make up 8 reserved, 2 flag bytes, 1 slot holding 3, 8 aim bytes and 12 ids.
  ASSERT_EQ(part.size(), 31u);
  EXPECT_EQ(part[9], 0x03);
  EXPECT_EQ(part[10], 3);
  // The aim point is written as two big-endian IEEE floats: 1.5 is 3F C0 00 00 and -2.0 is C0 00
  // 00 00.
  EXPECT_EQ((Bytes(part.begin() + 11, part.begin() + 19)), (Bytes{0x3F, 0xC0, 0, 0, 0xC0, 0, 0, 0}));

  // A headquarters with ratings 2, 1, 0, 1 writes rating 1 in the top bits.
  auto hq = rig.Make(InfantryRig::kCompanyHq, 6);
  hq->leaderRatings = 0x46;
  part = rig.Part(*hq);
  ASSERT_EQ(part.size(), 8u + 2u + 2u + 1u + 12u);
  // 0x46 holds the fields 2, 1, 0, 1 counting from its low bits up, while 0x91 holds the same
  // fields counting from its high bits down, so the stored byte lists them in reverse order.
  EXPECT_EQ(part[12], 0x91);
}

TEST(InfantryStore, ReferencesAreWrittenAsPackedIdsAndReadBackRaw) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  auto leader = rig.Make(InfantryRig::kPlatoonHq, 6);
  TestVehicle truck;
  truck.side = squad->side;
  // Ids follow the order of the lent list from 1: squad 1, leader 2, truck 3.
  rig.world.LendOnly({squad.get(), leader.get(), &truck});
  squad->carrier = &truck;
  squad->platoonLeader = leader.get();
  squad->commandingLeader = leader.get();
  const Bytes part = rig.Part(*squad);
  // These are six 16-bit ids, high byte first: the carrier's 3 is in the first, and the leader's 2
  // is in the fourth and fifth.
  EXPECT_EQ((Bytes(part.end() - 12, part.end())), (Bytes{0, 3, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0}));

  Infantry read;
  ASSERT_TRUE(rig.Read(rig.Write(*squad), read));
  // Reading keeps only the raw ids, and the carrier pointer stays null until RemapReferences
  // resolves them against the battle.
  EXPECT_EQ(read.carrier, nullptr);
  EXPECT_EQ(read.linkIds[0], 3);
  EXPECT_EQ(read.linkIds[4], 2);
  // CheckCarrier passes while the truck lists the read unit as a passenger and fails once that
  // slot is emptied.
  truck.passengers[0] = &read;
  EXPECT_TRUE(read.RemapReferences(&rig.world.Battle()));
  EXPECT_EQ(read.carrier, &truck);
  EXPECT_EQ(read.platoonLeader, leader.get());
  EXPECT_EQ(read.commandingLeader, leader.get());
  EXPECT_TRUE(read.CheckCarrier());
  truck.passengers[0] = nullptr;
  EXPECT_FALSE(read.CheckCarrier());
  rig.world.TakeBackLent();
}

TEST(InfantryStore, WriteReadWriteIsByteIdenticalForRandomUnits) {
  InfantryRig rig;
  SeedRandom(2024);
  const int32_t classes[] = {InfantryRig::kSquad, InfantryRig::kTeam, InfantryRig::kCompanyHq, InfantryRig::kPlatoonHq,
                             InfantryRig::kSpotter, InfantryRig::kMortar, InfantryRig::kDemolition};
  const int32_t dates[] = {4406, 4410, 4503};
  constexpr int32_t kUnits = 1000;
  std::vector<std::unique_ptr<Infantry>> units;
  for (int32_t i = 0; i < kUnits; ++i) {
    // A date is drawn for each unit, so antitank ids from all three periods appear.
    rig.world.Battle().date = dates[Random(3)];
    // One draw a statement, so that every compiler makes the same units.
    const int32_t third = Random(9);
    const int32_t second = Random(19);
    auto unit = rig.Make(classes[Random(7)], second, third);
    unit->splitFlag = static_cast<uint8_t>(Random(2));
    unit->surrendered = static_cast<uint8_t>(Random(2));
    unit->released = static_cast<uint8_t>(Random(2));
    unit->slicePassFlag = static_cast<uint8_t>(Random(2));
    unit->chargeCount = static_cast<uint8_t>(Random(8));
    unit->antitankCount = static_cast<uint8_t>(Random(4));
    unit->secondLeaderName = static_cast<uint16_t>(Random(200));
    unit->aimPoint = {RandomFloatTimes(800.0f), RandomFloatTimes(800.0f)};
    unit->leaderRatings = 0;
    // Each 2-bit field gets 0, 1 or 2, never the 3 the reader refuses.
    for (int32_t shift = 0; shift < 8; shift += 2) unit->leaderRatings |= static_cast<uint8_t>(Random(3) << shift);
    // Slot 0 is cut to a random count no higher than its current one, so the men limits checked on
    // reading still hold.
    if (unit->menInSlot[0] > 0) unit->menInSlot[0] = static_cast<uint8_t>(Random(unit->menInSlot[0] + 1));
    units.push_back(std::move(unit));
  }
  // All records in one file, read back through the record reader and written again.
  {
    // The write handle goes out of scope before the bytes are fetched.
    auto file = rig.files.Open("units.rec", GFile::kModeWrite);
    for (const auto& unit : units) unit->Write(*file);
  }
  const Bytes first = rig.files.Get("units.rec");
  std::vector<std::unique_ptr<Unit>> read;
  {
    auto file = rig.files.Open("units.rec", GFile::kModeRead);
    for (int32_t i = 0; i < kUnits; ++i) {
      // ReadUnit makes the unit from the record itself, and each of the 1000 must come back.
      read.emplace_back(ReadUnit(*file));
      ASSERT_NE(read.back(), nullptr) << i;
    }
    // No read error may remain after exactly 1000 records.
    EXPECT_FALSE(file->HasError());
  }
  {
    auto file = rig.files.Open("units2.rec", GFile::kModeWrite);
    for (const auto& unit : read) unit->Write(*file);
  }
  // The second write must match the first byte for byte.
  EXPECT_EQ(rig.files.Get("units2.rec"), first);
  for (int32_t i = 0; i < kUnits; ++i) {
    const auto* back = dynamic_cast<const Infantry*>(read[static_cast<size_t>(i)].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->menInSlot, units[static_cast<size_t>(i)]->menInSlot);
    EXPECT_EQ(back->antitankWeaponId, units[static_cast<size_t>(i)]->antitankWeaponId);
  }
}

TEST(InfantryStore, BadInputIsRefused) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  const Bytes good = rig.Write(*squad);
  // The infantry part is the tail of the full record, so part is where it starts, and the offsets
  // below count from there.
  const size_t part = good.size() - rig.Part(*squad).size();
  auto refused = [&](size_t offset, uint8_t value) {
    Bytes bad = good;
    bad[part + offset] = value;
    Infantry read;
    return !rig.Read(bad, read);
  };
  {
    Infantry read;
    EXPECT_TRUE(rig.Read(good, read));
  }
  // Offset 12 is slot 0's count. Both 128, above 127, and 7, which with slot 1's 3 makes 10 men in
  // a class of 9, are refused; 5 is accepted.
  EXPECT_TRUE(refused(12, 128)) << "a slot byte above 127";
  EXPECT_TRUE(refused(12, 7)) << "7 + 3 men in a class of 9";
  EXPECT_FALSE(refused(12, 5));
  // Offset 10 is the high byte of the second leader name.
  EXPECT_TRUE(refused(10, 0xFF)) << "a second leader name outside the German list";
  EXPECT_FALSE(refused(10, 0x01));

  auto hq = rig.Make(InfantryRig::kCompanyHq, 6);
  const Bytes hqGood = rig.Write(*hq);
  const size_t hqPart = hqGood.size() - rig.Part(*hq).size();
  // Each value sets one 2-bit rating field of the headquarters' byte at offset 12 to 3 and the
  // others to 0.
  for (uint8_t bad : {0x03, 0x0C, 0x30, 0xC0}) {
    Bytes bytes = hqGood;
    bytes[hqPart + 12] = bad;
    Infantry read;
    EXPECT_FALSE(rig.Read(bytes, read)) << int(bad);
  }

  auto spotter = rig.Make(InfantryRig::kSpotter, 6);
  // A NaN or infinite coordinate in the aim point fails the read.
  spotter->aimPoint = {NAN, 1.0f};
  Infantry read;
  EXPECT_FALSE(rig.Read(rig.Write(*spotter), read));
  spotter->aimPoint = {1.0f, INFINITY};
  EXPECT_FALSE(rig.Read(rig.Write(*spotter), read));

  // Waypoints: foot move modes only, and a hide flag only on the last point.
  squad->waypointCount = 2;
  squad->waypoints[0].moveMode = 3;
  squad->waypoints[1].moveMode = 7;
  squad->waypoints[1].flags = 1;
  // Move modes 3 and 7 pass, and flag 1 is allowed on the last of two waypoints.
  EXPECT_TRUE(rig.Read(rig.Write(*squad), read));
  squad->waypoints[0].flags = 1;
  // The same flag on a waypoint before the last fails the read.
  EXPECT_FALSE(rig.Read(rig.Write(*squad), read));
  squad->waypoints[0].flags = 0;
  for (int32_t mode : {-1, 1, 2}) {
    squad->waypoints[0].moveMode = mode;
    EXPECT_FALSE(rig.Read(rig.Write(*squad), read)) << mode;
  }
  // A truncated part.
  Bytes cut = good;
  cut.resize(good.size() - 3);
  // Cutting off the last three bytes fails the read.
  EXPECT_FALSE(rig.Read(cut, read));
}

// ---- References ----

TEST(InfantryReferences, RemapRefusesUnknownIdsAndWrongKinds) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  auto other = rig.Make(InfantryRig::kTeam, 6);
  TestVehicle truck;
  truck.side = squad->side;
  // Lent in this order, the team is id 1 and the truck id 2.
  rig.world.LendOnly({other.get(), &truck});
  auto remap = [&](size_t link, int16_t id) {
    // Every link is cleared before one is set, so each call checks a single link.
    squad->linkIds = {};
    squad->linkIds[link] = id;
    return squad->RemapReferences(&rig.world.Battle());
  };
  EXPECT_TRUE(remap(0, 2));
  EXPECT_EQ(squad->carrier, &truck);
  EXPECT_FALSE(remap(0, 1)) << "a carrier must be a vehicle";
  // A refused carrier is left null rather than pointing at the team.
  EXPECT_EQ(squad->carrier, nullptr);
  EXPECT_FALSE(remap(1, 1)) << "so must the vehicle to board";
  EXPECT_TRUE(remap(2, 2)) << "a parent may be a vehicle";
  EXPECT_TRUE(remap(2, 1)) << "or infantry";
  // Links 3 to 5 accept infantry only.
  for (size_t link = 3; link < 6; ++link) {
    EXPECT_TRUE(remap(link, 1));
    EXPECT_FALSE(remap(link, 2)) << link;
  }
  EXPECT_FALSE(remap(5, 40)) << "no unit";
  // After the failed remap every link id is zero, including the 40 just set.
  EXPECT_EQ(squad->linkIds, (std::array<int16_t, 6>{}));
  rig.world.TakeBackLent();
}

TEST(InfantryReferences, KeysAndDeadReferences) {
  InfantryRig rig;
  auto squad = rig.Make(InfantryRig::kSquad, 6);
  auto half = rig.Make(InfantryRig::kSquad, 6);
  auto leader = rig.Make(InfantryRig::kPlatoonHq, 6);
  // The designations give the leader and the half distinct keys, and the truck has its own.
  leader->designation = 0x4200;
  half->designation = 0x4201;
  TestVehicle truck;
  truck.designation = 9;
  rig.world.LendOnly({leader.get(), half.get(), &truck});
  squad->carrier = &truck;
  squad->platoonLeader = leader.get();
  squad->linkedHalf = half.get();
  // ReferencesToIds swaps each pointer for the referenced unit's packed identity and nulls the
  // pointer.
  squad->ReferencesToIds();
  EXPECT_EQ(squad->carrier, nullptr);
  EXPECT_EQ(squad->linkKeys[0], truck.PackedIdentity());
  EXPECT_EQ(squad->linkKeys[4], leader->PackedIdentity());
  // The keys turn back into the same pointers even with a null battle argument.
  EXPECT_TRUE(squad->IdsToReferences(nullptr));
  EXPECT_EQ(squad->carrier, &truck);
  EXPECT_EQ(squad->platoonLeader, leader.get());
  EXPECT_EQ(squad->linkedHalf, half.get());

  GObjectGroup group;
  group.IObjectGroup();
  // The group is told it does not own its members, since the truck lives on the stack.
  group.SetOwnsMembers(false);
  group.Append(&truck);
  squad->commandingLeader = leader.get();
  // Only the truck is in the group, so the carrier is the only reference kept.
  squad->DropDeadReferences(group);
  EXPECT_EQ(squad->carrier, &truck);
  EXPECT_EQ(squad->platoonLeader, nullptr);
  EXPECT_EQ(squad->commandingLeader, nullptr);
  EXPECT_EQ(squad->linkedHalf, nullptr);
  EXPECT_EQ(squad->splitFlag, 1) << "the half whose other half left is marked split";
  // The truck is taken out of the group before the test ends.
  group.Remove(&truck, false);
  rig.world.TakeBackLent();
}
