// Our built-in tables against what buying needs of them: the fatal preconditions of adding a
// formation never trip, every force can buy some infantry in every month of the war, and a
// nation with its own version of a vehicle is not also sold the generic one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "editor/EditorUnits.h"
#include "editor/PurchaseEntry.h"
#include "editor/UnitCatalogue.h"
#include "game/units/tables/Hack.h"
#include "game/units/vehicle/Vehicle.h"

namespace {

struct Member {
  int32_t kind;
  int32_t classIndex;
  int32_t depth;
};

// The units a formation adds, in list order, as AddPurchase lays them out; false when an
// entry kind is not 0, 1 or 4 or a nested index is outside the table.
bool Flatten(int32_t formation, int32_t depth, std::vector<Member>& out, int32_t guard = 0) {
  if (!gFormations.IsValid(formation) || guard > 8) return false;
  const FormationData record = gFormations[formation];
  for (int32_t e = 0; e < record.EntryCount() && e < FormationData::kMaxEntries; ++e) {
    const int32_t kind = record.EntryKind(e);
    const int32_t d = e == 0 ? depth : depth + 1;
    for (int32_t n = 0; n < record.EntryNumber(e); ++n) {
      if (kind == 4) {
        if (!Flatten(record.EntryClass(e), d, out, guard + 1)) return false;
      } else if (kind == 0 || kind == 1) {
        out.push_back(Member{kind, record.EntryClass(e), d});
      } else {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TEST(PurchaseTables, FormationsKeepTheRulesBuyingStopsOn) {
  EditorRig rig;
  ASSERT_EQ(gFormations.Count(), FormationData::kCount);
  for (int32_t f = 0; f < gFormations.Count(); ++f) {
    const FormationData record = gFormations[f];
    if (record.InUse() == 0) continue;
    std::vector<Member> members;
    ASSERT_TRUE(Flatten(f, 0, members)) << f;
    // The computer weighs every formation but one of nothing but vehicles it never buys (the
    // unarmed lorries, cars and tractors).
    bool unbought = !members.empty();
    for (const Member& m : members) {
      unbought = unbought && m.kind == 1 && gVehicleClasses.IsValid(m.classIndex) &&
                 gVehicleClasses[m.classIndex].ChoiceWeight(0) + gVehicleClasses[m.classIndex].ChoiceWeight(1) == 0;
    }
    EXPECT_EQ(record.ChoiceWeight(0) > 0, !unbought) << f;
    EXPECT_EQ(record.ChoiceWeight(1) > 0, !unbought) << f;
    for (size_t i = 0; i < members.size(); ++i) {
      const Member& m = members[i];
      EXPECT_LE(m.depth, 3) << f;
      if (m.kind == 1) {
        EXPECT_TRUE(gVehicleClasses.IsValid(m.classIndex)) << f;
        continue;
      }
      ASSERT_TRUE(gInfantryClasses.IsValid(m.classIndex)) << f;
      if (gInfantryClasses[m.classIndex].IsSquad() == 0 || m.depth == 0) continue;
      // A squad's headquarters: the nearest earlier member one level up, a level-1 leader.
      bool found = false;
      for (size_t j = i; j-- > 0;) {
        if (members[j].depth != m.depth - 1) continue;
        found = members[j].kind == 0 && gInfantryClasses[members[j].classIndex].LeaderLevel() == 1;
        break;
      }
      EXPECT_TRUE(found) << "formation " << f << " member " << i;
    }
  }
  for (int32_t i = 0; i < gInfantryClasses.Count(); ++i) {
    if (gInfantryClasses[i].ForceCount() == 0) continue;
    EXPECT_GT(gInfantryClasses[i].ChoiceWeight(0), 0) << i;
    EXPECT_GT(gInfantryClasses[i].ChoiceWeight(1), 0) << i;
  }
  // Every vehicle that can be bought sorts into Armor, Fortification or Vehicle.
  for (int32_t v = 0; v < gVehicleClasses.Count(); ++v) {
    if (gVehicleClasses[v].InUse() == 0) continue;
    Vehicle vehicle;
    vehicle.SetClass(v, 6, 2, 0.0f, 0.0f, 0.0f);
    const int32_t code = vehicle.GetPurchaseCode();
    EXPECT_TRUE(code == 4 || code == 8 || code == 9) << v;
    // A fortification only the defender buys; the broad classes none. Nor does the computer buy
    // a vehicle with no ammunition: it sets one aside for the whole battle.
    if (gVehicleClasses[v].ForceCount() == 0) continue;
    const int32_t weights = gVehicleClasses[v].ChoiceWeight(0) + gVehicleClasses[v].ChoiceWeight(1);
    if (vehicle.HasAnyAmmo()) {
      EXPECT_GT(weights, 0) << v;
    } else {
      EXPECT_EQ(weights, 0) << v;
    }
  }
}

TEST(PurchaseTables, EveryForceCanBuyInfantryEveryMonth) {
  EditorRig rig;
  EditorState& state = *rig.State();
  state.preset = 1;
  // The cheapest formation each force fields, per weight index and month.
  std::map<std::pair<int32_t, int32_t>, int32_t> costs;
  const int32_t months[12] = {4406, 4407, 4408, 4409, 4410, 4411, 4412, 4501, 4502, 4503, 4504, 4505};
  for (int32_t row = 0; row < 13; ++row) {
    const int32_t force = Editor::CatalogueRowForce(row);
    state.presetForce = force;
    state.presetSide = row < 5 ? 0 : 1;
    for (int32_t k = 0; k < 2; ++k) {
      for (int32_t date : months) {
        bool offered = false;
        for (int32_t f = 0; f < gFormations.Count() && !offered; ++f) {
          const FormationData record = gFormations[f];
          if (record.InUse() == 0 || record.FirstDate() > date || record.LastDate() < date || record.ChoiceWeight(k) <= 0) continue;
          bool fielded = false;
          for (int32_t n = 0; n < record.NationCount() && n < FormationData::kMaxNations; ++n) fielded = fielded || record.Nation(n) == force;
          if (!fielded) continue;
          auto [at, fresh] = costs.try_emplace({row, f}, 0);
          if (fresh) at->second = state.ProbePurchaseCost(PurchaseEntry(4, static_cast<int16_t>(f), row < 5 ? 1 : 0), nullptr, false);
          offered = at->second <= 300;
        }
        EXPECT_TRUE(offered) << "force " << force << " weight " << k << " date " << date;
      }
    }
  }
}

namespace {

// A class name without a trailing nationality tag: "Jeep (British)" and "Jeep" are one vehicle.
std::string WithoutNationality(std::string name) {
  for (const char* tag : {" (FFL)", " (Polish)", " (British)", " (Canadian)"}) {
    const std::string t(tag);
    if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0) return name.substr(0, name.size() - t.size());
  }
  return name;
}

// Whether `name` is the generic class of the national version whose untagged name is `base`:
// the same name, or the same followed by a mark or a word ("Staghound" of "Staghound Mk I",
// "GMC CCKW" of "GMC CCKW 2.5 ton") but not by a bracketed role ("Universal Carrier (3 in mortar)").
bool IsGenericOf(const std::string& name, const std::string& base) {
  const std::string plain = WithoutNationality(name);
  if (plain == base) return true;
  return plain.size() > base.size() + 1 && plain.compare(0, base.size(), base) == 0 && plain[base.size()] == ' ' &&
         plain[base.size() + 1] != '(';
}

}  // namespace

// A force with its own version of a vehicle ("M10 GMC (FFL)", "Sherman V (Polish)") is never
// also offered the generic American or British one, in any month: not alongside it, and not in
// the months before its own version starts.
TEST(PurchaseTables, AForceWithItsOwnVersionOfAVehicleIsNeverOfferedTheGenericOne) {
  EditorRig rig;
  const int32_t months[12] = {4406, 4407, 4408, 4409, 4410, 4411, 4412, 4501, 4502, 4503, 4504, 4505};
  // Per catalogue row and month, the vehicle classes offered.
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> offered;
  for (int32_t date : months) {
    UnitCatalogue catalogue;
    UnitCatalogue::Conditions conditions;
    conditions.date = date;
    catalogue.Fill(conditions, false, false);
    for (int32_t row = 0; row < UnitCatalogue::kRows; ++row) {
      std::vector<int32_t>& classes = offered[{row, date}];
      for (int32_t category = 0; category < UnitCatalogue::kCategories; ++category) {
        const GObjectGroup& list = catalogue.List(row, category);
        for (int32_t i = 0; i < list.Count(); ++i) {
          const auto* entry = static_cast<const PurchaseEntry*>(list.GetItem(i));
          if (entry->kind == PurchaseEntry::kVehicle) classes.push_back(entry->classIndex);
        }
      }
    }
  }
  for (int32_t row = 0; row < UnitCatalogue::kRows; ++row) {
    const int32_t force = Editor::CatalogueRowForce(row);
    // The untagged names of the national versions the force is offered in any month.
    std::map<std::string, std::string> own;
    for (int32_t date : months) {
      for (int32_t v : offered[{row, date}]) {
        const std::string name(gVehicleClasses[v].Name());
        const std::string base = WithoutNationality(name);
        if (base != name && (name.ends_with(" (FFL)") || name.ends_with(" (Polish)"))) own.emplace(base, name);
      }
    }
    // The French and the Poles have theirs; the check below is not vacuous.
    if (force == 14 || force == 17) {
      EXPECT_GE(own.size(), 8u) << "force " << force;
    }
    for (int32_t date : months) {
      for (int32_t v : offered[{row, date}]) {
        const std::string name(gVehicleClasses[v].Name());
        for (const auto& [base, version] : own) {
          if (name == version) continue;
          EXPECT_FALSE(IsGenericOf(name, base)) << "force " << force << " date " << date << ": " << name << " beside " << version;
        }
      }
    }
  }
}

// Every unit the player can field carries rounds: a squad or team without a main weapon fires
// its small arms from the same count, and with none it would show "Low Ammo", call for
// ammunition at every burst and never be given area fire. The editor's maximum follows the load.
TEST(PurchaseTables, EveryInfantryClassStartsWithRounds) {
  const int32_t crewFigures = 242;
  for (int32_t c = 0; c < gInfantryClasses.Count(); ++c) {
    if (c == crewFigures) continue;
    EXPECT_GT(gInfantryClasses[c].AmmoLoad(), 0) << c;
  }
}

// What the catalogue offers follows the classes' dates and kinds: in June 1944 the German force
// offers no 1945 class and no Panzerfaust 100, in February 1945 it does; an attacker is offered
// no emplaced piece (a PaK 43) and a defender is.
TEST(PurchaseTables, TheCatalogueOffersClassesByTheirDatesAndTheirBuyers) {
  EditorRig rig;
  const auto offered = [](int32_t date, int32_t classIndex, bool attacker) {
    UnitCatalogue catalogue;
    UnitCatalogue::Conditions conditions;
    conditions.date = date;
    conditions.presetSide = 0;
    catalogue.Fill(conditions, true, attacker);
    const int32_t row = Editor::CatalogueForceIndex(6);
    for (int32_t category = 0; category < UnitCatalogue::kCategories; ++category) {
      const GObjectGroup& list = catalogue.List(row, category);
      for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* entry = static_cast<const PurchaseEntry*>(list.GetItem(i));
        if (entry->kind == PurchaseEntry::kInfantry && entry->classIndex == classIndex) return true;
      }
    }
    return false;
  };
  constexpr int32_t kRifleTeam1945 = 66;  // "Anti-tank rifle team (1945)"
  constexpr int32_t kPanzerfaust100 = 38;
  constexpr int32_t kPak43 = 15;
  EXPECT_FALSE(offered(4406, kRifleTeam1945, false));
  EXPECT_TRUE(offered(4502, kRifleTeam1945, false));
  EXPECT_FALSE(offered(4406, kPanzerfaust100, false));
  EXPECT_TRUE(offered(4502, kPanzerfaust100, false));
  EXPECT_FALSE(offered(4406, kPak43, true));
  EXPECT_TRUE(offered(4406, kPak43, false));
}
