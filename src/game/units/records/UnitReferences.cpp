// Reference remapping (slots 8, 13, 19, 71 and 72): the three unit references as numbers in
// files and in the orders exchange, and kept valid when units leave a list.
#include "framework/core/GErrorLog.h"
#include "framework/core/GGroup.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/ports/AirplaneServices.h"
#include "game/units/ports/InanimateServices.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/Unit.h"
#include "game/units/records/UnitIds.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"

namespace {

// Resolves one packed id; false (and a log line) when it names no unit.
bool Resolve(MapBattleServices* battle, int16_t id, Unit*& reference) {
  // An id of 0 stands for no reference and counts as resolved; when the lookup fails the reference
  // is left null and false is returned.
  reference = UnitFromId(battle, id);
  if (id == 0 || reference != nullptr) return true;
  GErrorLog::LogValue("Unit.cpp: no unit of packed id", id);
  return false;
}

// Same as Resolve, but for a full identity key as PackedIdentity builds it; key 0 is no reference.
bool ResolveKey(MapBattleServices* battle, uint32_t key, Unit*& reference) {
  reference = FindUnitByIdentity(battle, key);
  if (key == 0 || reference != nullptr) return true;
  GErrorLog::LogValue("Unit.cpp: link error, no unit of identity", static_cast<int32_t>(key));
  return false;
}

// A linear scan of the list comparing addresses, so each call costs one pass over all its units.
bool IsMemberOf(MapBattleServices* list, const Unit* unit) {
  const int32_t count = list->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    if (list->GetUnit(i) == static_cast<const MapUnitView*>(unit)) return true;
  }
  return false;
}

}  // namespace

// Bits 0..15 hold the designation, bit 16 side 1, bits 17..18 the kind's low two bits, bits 19 and
// 20 the infantry links, and bits 21 up the class part. Example: designation 5, side 1, kind 2,
// class 3 gives 5 | 0x10000 | 0x40000 | 0x600000 = 0x650005.
uint32_t Unit::PackedIdentity() const {
  uint32_t key = designation;
  if (GetSideIndex() == 1) key |= 1u << 16;
  key |= static_cast<uint32_t>(kind & 3) << 17;
  uint32_t classPart = 0;
  if (const InfantryServices* infantry = AsInfantry()) {
    if (infantry->HoldsOriginLink()) key |= 1u << 19;
    if (infantry->HoldsSplitLink() && !infantry->StayedAtSplit()) key |= 1u << 20;
    classPart = static_cast<uint32_t>(infantry->GetTypeIndex());
  } else if (const VehicleServices* vehicle = AsVehicle()) {
    classPart = static_cast<uint32_t>(vehicle->GetClassIndex());
  } else if (const InanimateServices* inanimate = const_cast<Unit*>(this)->AsInanimate()) {
    classPart = static_cast<uint32_t>(inanimate->GetKind());
  }
  return key | classPart << 21;
}

// Turns the packed ids read from a file into unit pointers, then rebuilds each waypoint's height,
// which the file does not store, from the map of the given battle or else the current one.
bool Unit::RemapReferences(MapBattleServices* battle) {
  bool ok = Resolve(battle, targetId, target);
  // Resolve comes before the && so every reference is tried even after an earlier one failed.
  ok = Resolve(battle, orderedTargetId, orderedTarget) && ok;
  ok = Resolve(battle, ordersPhaseTargetId, ordersPhaseTarget) && ok;
  // The ids are spent once resolved; the pointers now carry the references.
  targetId = orderedTargetId = ordersPhaseTargetId = 0;
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  if (map == nullptr) {
    MapBattleServices* current = UnitBattle();
    if (current != nullptr) map = current->GetMap();
  }
  if (map != nullptr) {
    if (waypointCount < 0 || waypointCount > kMaxWaypoints) FatalError(__LINE__, "Unit.cpp");
    for (int32_t i = waypointCount - 1; i >= 0; --i) {
      Waypoint& point = waypoints[static_cast<size_t>(i)];
      // A waypoint on an upper level takes the surface height (a building's floor, say), any other
      // the ground elevation.
      point.height = point.upperLevel != 0 ? map->SurfaceHeightAt(point.x, point.y) : map->ElevationAt(point.x, point.y);
    }
  }
  return ok;
}

// Any reference to a unit no longer in the group becomes null.
void Unit::DropDeadReferences(GGroup& group) {
  if (target != nullptr && !group.Contains(target)) target = nullptr;
  if (ordersPhaseTarget != nullptr && !group.Contains(ordersPhaseTarget)) ordersPhaseTarget = nullptr;
  if (orderedTarget != nullptr && !group.Contains(orderedTarget)) orderedTarget = nullptr;
}

void Unit::DropReferencesOutsideOperation() {
  MapBattleServices* operation = UnitOperation();
  // Without an operation list there is nothing to test membership against, so this is fatal.
  if (operation == nullptr) FatalError(__LINE__, "Unit.cpp");
  if (target != nullptr && !IsMemberOf(operation, target)) target = nullptr;
  if (ordersPhaseTarget != nullptr && !IsMemberOf(operation, ordersPhaseTarget)) ordersPhaseTarget = nullptr;
  if (orderedTarget != nullptr && !IsMemberOf(operation, orderedTarget)) orderedTarget = nullptr;
}

// Swaps the pointers for identity keys for the orders exchange; the pointers stay null until
// IdsToReferences.
void Unit::ReferencesToIds() {
  referenceKeys[0] = target != nullptr ? target->PackedIdentity() : 0;
  referenceKeys[1] = orderedTarget != nullptr ? orderedTarget->PackedIdentity() : 0;
  referenceKeys[2] = ordersPhaseTarget != nullptr ? ordersPhaseTarget->PackedIdentity() : 0;
  target = orderedTarget = ordersPhaseTarget = nullptr;
}

bool Unit::IdsToReferences(MapBattleServices* battle) {
  // With no battle given the current one is searched.
  if (battle == nullptr) battle = UnitBattle();
  bool ok = ResolveKey(battle, referenceKeys[0], target);
  ok = ResolveKey(battle, referenceKeys[1], orderedTarget) && ok;
  ok = ResolveKey(battle, referenceKeys[2], ordersPhaseTarget) && ok;
  referenceKeys = {0, 0, 0};
  return ok;
}
