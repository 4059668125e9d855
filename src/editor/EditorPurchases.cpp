// Buying units: the purchase lists, probing a cost, the reinforcement slots' arrival settings.
#include "editor/EditorPurchaseList.h"
#include "editor/EditorState.h"
#include "editor/EditorUnits.h"
#include "editor/PurchaseEntry.h"
#include "framework/core/Quorl.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/vehicle/Vehicle.h"

namespace {

// The source name that FatalError reports with the line number.
constexpr const char* kPurchasesSource = "Editor.cpp";
// AddPurchase takes nothing once the side already holds more than this many units. The check runs
// on every recursive call, so a formation stops adding members partway through once its side
// passes the limit. Probing skips the check.
constexpr int32_t kSideLimit = 250;
// The deepest purchaseDepth allowed. A formation nested so that a member would land deeper than
// this is fatal.
constexpr int32_t kMaxDepth = 3;

}  // namespace

// When keepAlways is set (AddPurchase passes it while probing), a fortification or emplacement is
// kept even in a reinforcement slot, so the probe can still price it.
Unit* EditorState::MakeUnit(int32_t kind, int32_t classIndex, bool keepAlways) const {
  const int32_t force = GetForceCode();
  // Every kind for the force's code at the chosen experience; an aircraft has no class.
  Unit* unit = CreateUnit(kind, kind == Unit::kAirplane ? 0 : classIndex, force, GetExperience());
  // Arrival slot 0 is "On Map". Any other slot is a reinforcement slot, where such a unit is
  // deleted at once and null is returned.
  if (!keepAlways && GetArrivalSlot() != 0 && (unit->IsInanimate() || (unit->IsVehicle() && static_cast<Vehicle*>(unit)->IsEmplacement()))) {
    delete unit;
    return nullptr;
  }
  return unit;
}

int32_t EditorState::CountSideUnits(int32_t side) {
  int32_t count = 0;
  // Only the six purchase lists are counted; the scratch list is not.
  for (int32_t slot = 0; slot < kPurchaseSlots; ++slot) count += PurchaseList(side, slot).Count();
  return count;
}

std::array<int32_t, 6> EditorState::SideCosts(int32_t side) {
  // Starts at zero. AddUnitCostByCategory adds each unit's cost into the category slots of this
  // array.
  std::array<int32_t, 6> totals{};
  for (int32_t slot = 0; slot < kPurchaseSlots; ++slot) {
    GObjectGroup& list = PurchaseList(side, slot);
    for (int32_t i = 0; i < list.Count(); ++i) Editor::AddUnitCostByCategory(*static_cast<Unit*>(list.GetItem(i)), totals);
  }
  return totals;
}

void EditorState::AddPurchase(const PurchaseEntry& entry, int32_t depth, bool refuseSlow) {
  // A nonzero axisFlag buys for side 0 (Axis); zero buys for side 1.
  const int32_t side = entry.axisFlag != 0 ? 0 : 1;
  if (probing == 0 && CountSideUnits(side) > kSideLimit) return;
  // A formation is not a unit itself. It is expanded into its entries, each added EntryNumber
  // times, with entry 0 at the formation's depth and later entries one deeper. For example, a
  // formation at depth 0 whose entry 0 is a leader and whose entry 1 is three squads gives the
  // leader depth 0 and each squad depth 1.
  if (entry.kind == PurchaseEntry::kFormation) {
    const FormationData record = gFormations[entry.classIndex];
    // Reads at most kMaxEntries entries, even when the record claims more.
    const int32_t entries = record.EntryCount() < FormationData::kMaxEntries ? record.EntryCount() : FormationData::kMaxEntries;
    for (int32_t e = 0; e < entries; ++e) {
      const int32_t kind = record.EntryKind(e);
      // An entry that is not infantry, a vehicle or another formation is fatal.
      if (kind != PurchaseEntry::kInfantry && kind != PurchaseEntry::kVehicle && kind != PurchaseEntry::kFormation) {
        FatalError(__LINE__, kPurchasesSource);
      }
      const PurchaseEntry member(kind, record.EntryClass(e), entry.axisFlag);
      for (int32_t n = 0; n < record.EntryNumber(e); ++n) AddPurchase(member, e == 0 ? depth : depth + 1, refuseSlow);
    }
    return;
  }
  Unit* unit = MakeUnit(entry.kind, entry.classIndex, probing != 0);
  // With refuseSlow, a unit of speed class 1 is deleted before it reaches any list.
  if (unit != nullptr && refuseSlow && unit->GetSpeedClass() == 1) {
    delete unit;
    unit = nullptr;
  }
  if (unit == nullptr) return;
  if (unit->kind != Unit::kAirplane) unit->identificationLevel = 4;
  if (depth < 0 || depth > kMaxDepth) FatalError(__LINE__, kPurchasesSource);
  unit->purchaseDepth = static_cast<int8_t>(depth);
  // While probing, every unit goes to the scratch list; otherwise it goes to the chosen slot's
  // list of its side.
  GObjectGroup& list = probing != 0 ? scratchList_ : PurchaseList(side, GetArrivalSlot());
  list.Append(unit);
  // A probe stops here, so it links no leader and changes no points display.
  if (probing != 0) return;
  if (unit->IsInfantry() && static_cast<Infantry*>(unit)->IsSquad()) {
    auto* squad = static_cast<Infantry*>(unit);
    // Walks backwards from the unit just before the squad to the nearest unit exactly one level
    // shallower. In the example above, each squad at depth 1 finds the leader at depth 0. A squad
    // at depth 0 looks for depth -1, finds none and gets no leader. The unit it finds must be
    // infantry of leader level 1, or the purchase is fatal.
    for (int32_t i = list.Count() - 2; i >= 0; --i) {
      auto* earlier = static_cast<Unit*>(list.GetItem(i));
      if (earlier->purchaseDepth != depth - 1) continue;
      int32_t level = 0;
      if (!earlier->IsInfantry() || !static_cast<Infantry*>(earlier)->GetLeaderLevel(&level) || level != 1) {
        FatalError(__LINE__, kPurchasesSource);
      }
      squad->platoonLeader = earlier;
      break;
    }
  }
  // Outside preset mode, the chosen side's list refreshes its points once it exists.
  if (preset == 0 && chosenLists[static_cast<size_t>(GetSide())] != nullptr) {
    chosenLists[static_cast<size_t>(GetSide())]->UpdatePoints();
  }
}

int32_t EditorState::ProbePurchaseCost(const PurchaseEntry& entry, std::array<int32_t, 6>* totals, bool refuseSlow) {
  // The probe's units exist only to be priced: the generator is given back as it was, so the
  // purchase that follows draws what the probe drew and pays what it showed.
  const uint32_t savedRandom = RandomState();
  // The probing flag sends AddPurchase's units to the scratch list and keeps the side limit from
  // refusing them.
  probing = 1;
  AddPurchase(entry, 0, refuseSlow);
  std::array<int32_t, 6> sums{};
  for (int32_t i = 0; i < scratchList_.Count(); ++i) Editor::AddUnitCostByCategory(*static_cast<Unit*>(scratchList_.GetItem(i)), sums);
  // The priced units are removed, leaving the scratch list empty for the next probe.
  scratchList_.DeleteAll(true);
  probing = 0;
  SeedRandom(savedRandom);
  // totals may be null when only the sum is wanted. The return value is the sum of the six
  // categories.
  if (totals != nullptr) *totals = sums;
  int32_t total = 0;
  for (int32_t value : sums) total += value;
  return total;
}

void EditorState::GetSlotArrival(int32_t* turn, float* chance) const {
  // Arrival slot 0 is "On Map", so slots 1..5 map to stored entries 0..4. For example, slot 3
  // reads entry 2.
  const ArrivalSlot& slot = At(GetSide(), GetArrivalSlot() - 1);
  if (turn != nullptr) *turn = slot.arrivalTurn;
  if (chance != nullptr) *chance = slot.chance;
}

void EditorState::SetSlotArrival(int32_t turn, float chance) {
  ArrivalSlot& slot = Slot(GetSide(), GetArrivalSlot() - 1);
  slot.arrivalTurn = turn;
  slot.chance = chance;
}

void EditorState::ResetSlot(int32_t side, int32_t slot) {
  // Both branches store chance 1.0 and an entry point of (0, 0); only the arrival turn depends on
  // the operation.
  const bool inOperation = AppOperation() != nullptr;
  Slot(side, slot) = ArrivalSlot{inOperation ? 4 : 10, 1.0f, 0.0f, 0.0f};
}
