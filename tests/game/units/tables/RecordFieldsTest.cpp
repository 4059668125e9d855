// Each table's record class reads what the table tool writes: every element of the array
// fields, given a value of its own on its line, comes back through the accessor the rules call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatables/DataTableCompiler.h"
#include "game/units/tables/FormationData.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/tables/SmallArmsData.h"
#include "game/units/tables/VehicleData.h"
#include "game/units/tables/VehicleModelData.h"
#include "game/units/tables/WeaponData.h"
#include "game/units/tables/WeaponDrawData.h"

namespace {

// Record 0 of the table compiled from the lines, the table's record count aside.
std::vector<uint8_t> One(const char* file, const std::string& lines) {
  // The loop variable is a copy of each table description, so the record-count rules changed below
  // hold only for this one compile and the shared list is left as it is.
  for (auto table : DataTableCompiler::Tables()) {
    if (std::string(table.file) != file) continue;
    // A table whose rules ask for a set number of records would reject a single record; these two
    // settings let one record through.
    table.minRecords = 1;
    table.exactRecords = 0;
    std::vector<uint8_t> records;
    std::string error;
    // The "record = 0" line is put first so that every given line fills record 0; on failure the
    // compiler's error text is printed with the check.
    EXPECT_TRUE(DataTableCompiler::CompileTable(table, "record = 0\n" + lines, file, records, error)) << error;
    // The buffer is cut or padded to exactly one record, so later accessor reads stay inside it;
    // after a failed compile they read zeros.
    records.resize(table.recordSize);
    return records;
  }
  // No table is listed under this file name: the test fails, naming the file.
  ADD_FAILURE() << file;
  return {};
}

}  // namespace

TEST(RecordFields, EveryElementComesBackThroughItsAccessor) {
  std::string plates;
  const char* const facings[3] = {"front", "side", "rear"};
  const char* const parts[3] = {"turret", "upper", "lower"};
  // Plate (part p, facing f) gets thickness 101 + 3f + p and slope 1 + 3f + p, so all nine plates
  // differ; armour_upper_side, with f = 1 and p = 1, is "105 5".
  for (int f = 0; f < 3; ++f)
    for (int p = 0; p < 3; ++p)
      plates += std::string("armour_") + parts[p] + "_" + facings[f] + " = " + std::to_string(101 + 3 * f + p) + " " +
                std::to_string(1 + 3 * f + p) + "\n";
  const auto vb = One("vehicles.txt", plates + "type_code = 7\nfirst_date = 4410\nlast_date = 4503\nweights = 11 12\n"
                                               "traverse_limits = -15 20\nmg_ammo = 1 2 3\ntop_armour = 8 9\n"
                                               "force_count = 4\nforces = 3 4 5 6\n");
  const VehicleData v(vb.data());
  for (int32_t f = 0; f < 3; ++f) {
    for (int32_t p = 0; p < 3; ++p) {
      // The accessors take the part first and the facing second, the reverse of the loop nesting.
      EXPECT_EQ(v.ArmourThickness(p, f), 101 + 3 * f + p);
      EXPECT_EQ(v.ArmourSlope(p, f), 1 + 3 * f + p);
    }
  }
  // 103 is the thickness the loop gave armour_lower_front (f = 0, p = 2).
  EXPECT_EQ(v.MainArmour(), 103);
  // Both limits are packed into one number: -15 x 100 + 20 = -1480, which checks their order and
  // the sign of the first.
  EXPECT_EQ(v.TraverseLimit(0) * 100 + v.TraverseLimit(1), -1480);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(v.Force(i), 3 + i);
  // Extra reads the three mg_ammo values.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(v.Extra(i), 1 + i);
  // 9 x 100 + 11 x 10 + 12 = 1022, from the second top_armour value and the two weights.
  EXPECT_EQ(v.TopArmour(1) * 100 + v.ChoiceWeight(0) * 10 + v.ChoiceWeight(1), 1022);
  // 4410 x 10000 + 4503 = 44104503, which still fits in int32_t.
  EXPECT_EQ(v.FirstDate() * 10000 + v.LastDate(), 44104503);

  const auto ib = One("infantry.txt", "aim_time = 10\nslot_small_arms = 1 2 3 4\nslot_men = 5 6 7 8\n"
                                      "figure_kinds = 9 10 11\nforce_count = 5\nforces = 1 2 3 4 5\nweights = 7 8\n");
  const InfantryData n(ib.data());
  // Slot i holds small arms 1 + i and men 5 + i, so the packed value is 10 + 10i + 5 + i = 15 +
  // 11i.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(n.SlotSmallArms(i) * 10 + n.SlotMen(i), 15 + 11 * i);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(n.FigureKind(i), 9 + i);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(n.Force(i), 1 + i);
  EXPECT_EQ(n.ChoiceWeight(0) * 10 + n.ChoiceWeight(1), 78);

  const auto wb = One("weapons.txt", "mass = 1 2 3 4 5\nvelocity = 10 20 30 40 50\nmix0 = 1 2\nmix0_count = 1\n"
                                     "mix1 = 3 4\nmix1_count = 2\nmix2 = 5 6\nmix2_count = 3\ncost_class = 2 3\n");
  const WeaponData w(wb.data());
  // Element k has mass k + 1 and velocity 10(k + 1), so mass x 10 + velocity = 20(k + 1).
  for (int32_t k = 0; k < WeaponData::kKinds; ++k) EXPECT_EQ(w.Mass(k) * 10 + w.Velocity(k), 20.0f * (k + 1));
  EXPECT_EQ(w.ChargeValue(), 5.0f);
  for (int32_t row = 0; row < WeaponData::kMixRows; ++row) {
    // Row 0 packs 1 and 2 into 12, row 1 gives 34, row 2 gives 56: each row adds 22.
    EXPECT_EQ(w.MixPercent(row, 0) * 10 + w.MixPercent(row, 1), 12 + 22 * row);
    EXPECT_EQ(w.MixCount(row), 1 + row);
  }
  EXPECT_EQ(w.CostClass(0) * 10 + w.CostClass(1), 23);

  const auto sb = One("small_arms.txt", "firepower = 0 1 2 3 4 5 6 7 8 9 10\n");
  for (int32_t i = 0; i < SmallArmsData::kRangePoints; ++i) EXPECT_EQ(SmallArmsData(sb.data()).Firepower(i), i);

  const auto mb = One("vehicle_models.txt", "crew_places = 2\ncrew_kinds = 2 3\ncrew_place = 1 2 3 4 5 6 7 8 9 10\n"
                                            "textures = 1 2 3 4 5\nextra_count = 11\n"
                                            "extra_textures = 21 22 23 24 25 26 27 28 29 30 31\n");
  const VehicleModelData m(mb.data());
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m.CrewKind(i), 2 + i);
    // crew_place holds five values per crew kind in a row, so CrewValue(1, 0) is the sixth value,
    // 6.
    for (int32_t f = 0; f < 5; ++f) EXPECT_EQ(m.CrewValue(i, f), 1 + 5 * i + f);
  }
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m.Texture(i), 1 + i);
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(m.ExtraTexture(i), 21 + i);

  const auto db = One("weapon_draws.txt", "offset = 1 2 3\ntextures = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n");
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(WeaponDrawData(db.data()).Offset(i), 1 + i);
  for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(WeaponDrawData(db.data()).Texture(i), 1 + i);

  const auto fb = One("formations.txt", "weights = 1 2\nnation_count = 5\nnations = 1 2 3 4 5\nentry_count = 3\n"
                                        "entry = 4 2 17\nentry = 1 3 226\nentry = 0 5 99\n");
  const FormationData fm(fb.data());
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(fm.Nation(i), 1 + i);
  // The expected values repeat the three entry lines in order: kind, number, class.
  const int32_t entries[3][3] = {{4, 2, 17}, {1, 3, 226}, {0, 5, 99}};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fm.EntryKind(i), entries[i][0]);
    EXPECT_EQ(fm.EntryNumber(i), entries[i][1]);
    EXPECT_EQ(fm.EntryClass(i), entries[i][2]);
  }
}
