// The computer's purchase of a quick battle's forces: for each side it buys for, an experience
// and a nationality, a weighted catalogue of that force, category limits, and random picks
// weighted by each entry's choice weight and by the room left in each category. A side buys
// rifle squads whenever one of its squad-bearing infantry entries fits its points: its limits
// make room for the cheapest of them, and until one is bought no other unit may take that room.
#include <algorithm>
#include <array>

#include "editor/EditorState.h"
#include "editor/EditorUnits.h"
#include "editor/PurchaseEntry.h"
#include "editor/QuickBattleRules.h"
#include "editor/UnitCatalogue.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/units/tables/Hack.h"

namespace {

constexpr const char* kComputerPurchaseSource = "EditorComputerPurchase";
constexpr int32_t kPatience = 1000;
// Formations nest no deeper than the purchase lists' depths.
constexpr int32_t kDeepestFormation = 3;

using Split = std::array<int32_t, 6>;

// Whether buying the entry brings a squad: a squad's own infantry type, or a formation with one
// among its members, nested formations included.
bool BringsSquad(const PurchaseEntry& entry, int32_t depth = 0) {
  if (entry.kind == PurchaseEntry::kInfantry) return gInfantryClasses[entry.classIndex].IsSquad() != 0;
  if (entry.kind != PurchaseEntry::kFormation || depth > kDeepestFormation) return false;
  const FormationData record = gFormations[entry.classIndex];
  const int32_t entries = std::min<int32_t>(record.EntryCount(), FormationData::kMaxEntries);
  for (int32_t e = 0; e < entries; ++e) {
    const PurchaseEntry member(record.EntryKind(e), record.EntryClass(e), entry.axisFlag);
    if (record.EntryNumber(e) > 0 && BringsSquad(member, depth + 1)) return true;
  }
  return false;
}

// Raises each category limit to what a purchase split needs there and takes the difference from
// the categories with the most to spare beyond the split's own need, largest first, so that the
// limits keep their sum. Without enough to spare the limits stay as they are.
void MakeRoomFor(const Split& need, std::array<int32_t, 7>& limits) {
  std::array<int32_t, 7> raised = limits;
  int32_t missing = 0;
  for (size_t i = 0; i < 6; ++i) {
    missing += std::max(0, need[i] - raised[i]);
    raised[i] = std::max(raised[i], need[i]);
  }
  while (missing > 0) {
    size_t largest = 0;
    for (size_t i = 1; i < 6; ++i)
      if (raised[i] - need[i] > raised[largest] - need[largest]) largest = i;
    const int32_t spare = raised[largest] - need[largest];
    if (spare <= 0) return;
    const int32_t taken = std::min(spare, missing);
    raised[largest] -= taken;
    missing -= taken;
  }
  limits = raised;
}

}  // namespace

void EditorState::ChooseComputerForces() {
  Battle* battle = AppBattle();
  if (battle == nullptr) FatalError(__LINE__, kComputerPurchaseSource);
  preset = 1;
  bool boughtAny = false;
  for (int32_t side = 0; side < 2; ++side) {
    const auto s = static_cast<size_t>(side);
    presetSide = side;
    if (battle->autoPurchase[s] == 0) continue;
    battle->mustPurchase[s] = 0;
    boughtAny = true;
    presetExperience = QuickBattleRules::DrawExperience(side, battle->sideValueE[s]);
    const int32_t restriction = battle->sideByteF[s];
    presetForce = restriction != 0 ? QuickBattleRules::ForceCodeOfRestriction(side, restriction)
                                   : QuickBattleRules::DrawForceCode(side, battle->forceType[s], battle->date);
    const int32_t row = Editor::CatalogueForceIndex(presetForce);
    if (row < 0) FatalError(__LINE__, kComputerPurchaseSource);
    const bool attacker = battle->attacker == side || battle->attacker == 2;
    UnitCatalogue catalogue;
    catalogue.Fill(*this, true, attacker);
    std::array<int32_t, 7> limits{};
    battle->ComputePurchaseLimits(side, limits.data(), presetForce == 0 || presetForce == 1);
    QuickBattleRules::ScaleLimits(limits);
    BuyComputerForce(catalogue, row, limits, attacker, battle->forceType[1 - side]);

    GGroup* lists[kPurchaseSlots];
    for (int32_t slot = 0; slot < kPurchaseSlots; ++slot) lists[slot] = &PurchaseList(side, slot);
    battle->TakePurchasedUnits(side == 0 ? lists : nullptr, side == 1 ? lists : nullptr, true, this);
    // The units are the battle's now: the lists must not point at them any more.
    for (int32_t slot = 0; slot < kPurchaseSlots; ++slot) PurchaseList(side, slot).DeleteAll(false);
  }
  if (boughtAny) {
    PrepareUnitPlacement();
    SetUnitsForPlay(true);
  }
  preset = 0;
}

void EditorState::BuyComputerForce(UnitCatalogue& catalogue, int32_t row, const std::array<int32_t, 7>& givenLimits,
                                   bool attacker, int32_t enemyForceType) {
  const int32_t side = presetSide;
  std::array<int32_t, 7> limits = givenLimits;
  const int32_t points = limits[6];
  std::array<int32_t, 6> weights{};
  for (int32_t c = 0; c < 6; ++c) {
    const GObjectGroup& list = catalogue.List(row, c);
    for (int32_t i = 0; i < list.Count(); ++i)
      weights[static_cast<size_t>(c)] += static_cast<const PurchaseEntry*>(list.GetItem(i))->choiceWeight;
  }
  std::array<int32_t, 6> bought{};
  int32_t spent = 0;
  int32_t failures = 0;
  bool first = true;
  GObjectGroup& onMap = PurchaseList(side, 0);

  // A small force's limits can leave the infantry too little for any platoon, and headquarters,
  // scouts and vehicles bought first can take what it has: the force would hold no rifle squad.
  // Whether a squad-bearing infantry entry would still be allowed with `extra` bought besides;
  // `cheapest`, when given, receives the price of the cheapest one within the force points.
  struct Price {
    int32_t total = 0;
    Split split{};
  };
  auto squadFits = [&](int32_t extraCost, const Split& extra, Price* cheapest) {
    const GObjectGroup& infantry = catalogue.List(row, 0);
    for (int32_t i = 0; i < infantry.Count(); ++i) {
      const auto& entry = *static_cast<const PurchaseEntry*>(infantry.GetItem(i));
      if (!BringsSquad(entry)) continue;
      Split costs{};
      const int32_t cost = ProbePurchaseCost(entry, &costs, attacker);
      bool allowed = spent + extraCost + cost < points;
      for (size_t c = 0; c < 6; ++c) allowed = allowed && costs[c] + bought[c] + extra[c] <= limits[c];
      if (allowed) return true;
      if (cheapest != nullptr && cost < cheapest->total) *cheapest = Price{cost, costs};
    }
    return false;
  };
  // Limits that give the infantry nothing at all are meant so and stay as they are.
  Price cheapest{points, {}};
  if (limits[0] > 0 && !squadFits(0, {}, &cheapest) && cheapest.total < points) MakeRoomFor(cheapest.split, limits);
  // While no squad is bought, a purchase of anything else that would leave no squad room is
  // refused. A purchase that ends with squads anyway is never refused by this: the squad it buys
  // fitted at every earlier pick too. Spent points and room only ever shrink, so once no squad
  // fits none ever will.
  bool squadWanted = squadFits(0, {}, nullptr);
  while (failures < kPatience) {
    int32_t category = 0;
    if (!first) {
      std::array<int32_t, 6> room{};
      int32_t total = 0;
      for (int32_t c = 0; c < 6; ++c) {
        const auto i = static_cast<size_t>(c);
        room[i] = catalogue.List(row, c).Count() > 0 ? limits[i] - bought[i] : 0;
        total += room[i];
      }
      if (total <= 0) break;
      category = QuickBattleRules::PickCategory(room, attacker, enemyForceType);
    }
    int32_t count = 1;
    const bool late = points - spent < 300 || spent > 0.7 * points || failures > 500;
    if (!late && category == 2) count = RandomOneTo(side == 0 ? 2 : 3);
    if (!late && category == 3) count = RandomOneTo(side == 0 ? 3 : 4);

    GObjectGroup& list = catalogue.List(row, category);
    auto& weight = weights[static_cast<size_t>(category)];
    int32_t index = -1;
    for (int32_t n = 0; n < count; ++n) {
      if (list.Count() == 0) {
        ++failures;
        first = false;
        break;
      }
      if (n == 0) {
        int32_t r = Random(weight);
        for (index = 0; index < list.Count() - 1; ++index) {
          r -= static_cast<const PurchaseEntry*>(list.GetItem(index))->choiceWeight;
          if (r < 0) break;
        }
      }
      const auto& entry = *static_cast<const PurchaseEntry*>(list.GetItem(index));
      std::array<int32_t, 6> costs{};
      const int32_t cost = ProbePurchaseCost(entry, &costs, attacker);
      bool allowed = spent + cost < points;
      for (size_t i = 0; i < 6; ++i) allowed = allowed && costs[i] + bought[i] <= limits[i];
      const bool squad = BringsSquad(entry);
      if (allowed && squadWanted && !squad && !squadFits(cost, costs, nullptr)) {
        squadWanted = squadFits(0, {}, nullptr);
        allowed = !squadWanted;
      }
      if (allowed) {
        const int32_t before = onMap.Count();
        AddPurchase(entry, 0, attacker);
        // An addition that adds no unit (every unit refused) is a refusal, or an entry that
        // costs nothing would be allowed for ever.
        allowed = onMap.Count() > before;
      }
      if (!allowed) {
        weight -= entry.choiceWeight;
        list.RemoveAt(index, true);
        ++failures;
        break;
      }
      spent += cost;
      for (size_t i = 0; i < 6; ++i) bought[i] += costs[i];
      first = false;
      squadWanted = squadWanted && !squad;
    }
  }
}
