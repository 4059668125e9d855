// What the current viewer may see of a unit and do with it: identification level, shown
// position and target, command, and letting go of a unit that left sight.
#include <algorithm>

#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/Unit.h"
#include "game/units/ViewerScope.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/ports/UnitServices.h"

namespace {

// False whenever the unit services or the battle are absent, so missing services never count as a
// finished battle.
bool BattleIsOver() {
  const UnitServices* services = GetUnitServices();
  return services != nullptr && UnitBattle() != nullptr && services->IsBattleOver();
}

}  // namespace

// Saves the override in force and installs the side; the destructor puts the saved value back, so
// nested scopes unwind in order.
ViewerScope::ViewerScope(int32_t sideIndex) : kept_(Unit::gViewerOverride) { Unit::gViewerOverride = sideIndex; }

ViewerScope::~ViewerScope() { Unit::gViewerOverride = kept_; }

int32_t Unit::GetIdentificationLevel(bool ignoreHidden) const {
  // The checks run in order. A non-zero status hides even the viewer's own units. Own units, a
  // finished battle or an open editor give full level 4. hidden hides unless ignoreHidden is set,
  // and hiddenSecond always hides. Otherwise the stored level applies.
  if (status != 0) return 0;
  if (IsViewersOwn()) return 4;
  if (BattleIsOver() || IsEditorOpen()) return 4;
  if ((hidden != 0 && !ignoreHidden) || hiddenSecond != 0) return 0;
  return identificationLevel;
}

int32_t Unit::GetIdentificationLevelFor(bool axis, bool ignoreHidden) const {
  // Side 0 is Axis and 1 is Allied; the scope ends with the call and restores the previous viewer.
  const ViewerScope viewer(axis ? 0 : 1);
  return GetIdentificationLevel(ignoreHidden);
}

bool Unit::IsKnownToViewer() const { return IsIdentified() || HasMainWeaponOfType5(); }

bool Unit::UsesLastSeenPosition() const {
  // Only hidden units with hiddenSecond clear are shown where last seen; with hiddenSecond set
  // they get identification 0 instead.
  return hidden != 0 && hiddenSecond == 0 && !IsViewersOwn() && !BattleIsOver();
}

bool Unit::GetShownPosition(float& outX, float& outY, float* outZ) const {
  const bool lastSeen = UsesLastSeenPosition();
  bool truePosition = false;
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  if (lastSeen) {
    outX = lastSeenX;
    outY = lastSeenY;
  } else if (GetIdentificationLevel(true) == 1) {
    // A contact seen but not identified is drawn displaced, never off the map.
    outX = x + static_cast<float>(positionErrorX);
    outY = y + static_cast<float>(positionErrorY);
    if (map != nullptr) {
      // For example, x 10 with positionErrorX -25 gives -15, which is clamped to 0; without a map
      // no clamping is done.
      outX = std::clamp(outX, 0.0f, map->size.worldWidth);
      outY = std::clamp(outY, 0.0f, map->size.worldHeight);
    }
  } else {
    outX = x;
    outY = y;
    truePosition = true;
  }
  if (outZ != nullptr) {
    // A shown position that is not the true one sits on the ground elevation at that point; the
    // true position, an aircraft or a missing map use the unit's base height.
    if (!truePosition && !IsAirplane() && map != nullptr) {
      *outZ = map->ElevationAt(outX, outY);
    } else {
      *outZ = GetBaseHeight();
    }
  }
  // The return value tells the caller that the position is a last-seen one.
  return lastSeen;
}

bool Unit::GetShownPositionFor(bool axis, float& outX, float& outY, float* outZ) const {
  const ViewerScope viewer(axis ? 0 : 1);
  return GetShownPosition(outX, outY, outZ);
}

bool Unit::GetShownTarget(float& outX, float& outY, bool& flag) const {
  const UnitServices* services = GetUnitServices();
  const bool replaying = services != nullptr && services->IsReplaying();
  // Only the current side sees its units' targets, except during a replay, when units without a
  // type-5 main weapon show theirs too; a refusal leaves every output untouched.
  if (!IsCurrentSide() && !(replaying && !HasMainWeaponOfType5())) return false;
  outX = targetX;
  outY = targetY;
  // flag marks smoke fire and is shown only to a viewer at identification level 3 or more.
  flag = GetIdentificationLevel(false) >= 3 && flagBytes[kSmokeFireFlag] != 0;
  // The point is written even without area fire; the return value says whether it is an area-fire
  // point.
  return areaFire != 0;
}

bool Unit::IsCommandable() const {
  // Aircraft are never commandable. An open editor allows any other unit of either side. In play a
  // unit must be the viewer's own, not under a network order lock, alive and at band 4 or less,
  // that is, suppression below 200.
  if (IsAirplane() || BattleIsOver()) return false;
  if (IsEditorOpen()) return true;
  if (!IsViewersOwn()) return false;
  const MapAppServices* app = UnitApp();
  if (app != nullptr && app->IsNetworkOrdersLocked()) return false;
  return alive != 0 && GetBand() <= 4;
}

bool Unit::GetTargetPosition(float& outX, float& outY, float* outZ) const {
  // A unit target wins over an area-fire point. It uses the target's base height, while an area
  // point takes the map's surface height, or 0 without a map.
  if (target != nullptr) {
    outX = target->x;
    outY = target->y;
    if (outZ != nullptr) *outZ = target->GetBaseHeight();
    return true;
  }
  if (areaFire != 0) {
    outX = targetX;
    outY = targetY;
    if (outZ != nullptr) {
      const MapBattleServices* battle = UnitBattle();
      const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
      *outZ = map != nullptr ? map->SurfaceHeightAt(outX, outY) : 0.0f;
    }
    return true;
  }
  return false;
}

void Unit::DropAsTargetOfAll(bool voice, bool includeAirplanes, bool retarget) {
  MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    Unit* other = UnitOfView(battle->GetUnit(i));
    if (other == nullptr) continue;
    // The orders-phase reference is dropped for every unit, before the aircraft filter is applied.
    if (other->ordersPhaseTarget == this) other->ordersPhaseTarget = nullptr;
    if (other->target != this) continue;
    if (other->IsAirplane() && !includeAirplanes) continue;
    if (voice && other->IsInfantry()) other->MaybeVoiceSound(2, 35, 0.0f, 1.5f);
    // Without retarget the firer's orders are cleared but its ordered target is kept; with
    // retarget it picks a new target at once.
    if (!retarget) {
      other->ClearOrderState(false);
    } else {
      // The hold is lifted: a squad lying hidden (an ambush sprung) stands to choose its target.
      other->flagBytes[Unit::kHoldFlag] = 0;
      if (InfantryServices* infantry = other->AsInfantry()) infantry->LeaveHiding();
      other->target = nullptr;
      // sliceCount is set to 9999 before ChooseTarget and to 160 when no target is found or the
      // aim is held; when a target is found, aimTime is multiplied by 0.2 plus
      // RandomFloatTimes(0.4).
      other->sliceCount = 9999;
      const bool found = other->ChooseTarget(true);
      if (!found || other->aimTime == kAimHold) {
        other->sliceCount = 160;
      } else {
        other->aimTime *= 0.2f + RandomFloatTimes(0.4f);
      }
    }
    other->stateChanged = 1;
  }
}

void Unit::ReleaseAsTargetOfAll() {
  MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    Unit* other = UnitOfView(battle->GetUnit(i));
    // Unlike DropAsTargetOfAll, this clears every reference, ordered targets included, with no
    // voice and no retargeting; the unit itself is skipped.
    if (other == nullptr || other == this) continue;
    bool changed = false;
    if (other->target == this) {
      other->ClearOrderState(false);
      other->target = nullptr;
      changed = true;
    }
    if (other->orderedTarget == this) {
      other->orderedTarget = nullptr;
      changed = true;
    }
    if (other->ordersPhaseTarget == this) {
      other->ordersPhaseTarget = nullptr;
      changed = true;
    }
    if (changed) other->stateChanged = 1;
  }
}

bool Unit::IsEnemyNear() const {
  // 20 m, the reach of the map's unit search: a unit that close is within a grenade's throw,
  // the distance at which two sides are at grips rather than in sight of each other.
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return false;
  for (int32_t i = 0; i < battle->GetUnitCount(); ++i) {
    const MapUnitView* other = battle->GetUnit(i);
    // Units on this unit's side and dead units are passed over; the first live enemy within
    // kEnemyNearDistance ends the search.
    if (other == nullptr || other->GetSideByte() == side || !other->IsAlive()) continue;
    if (DistanceToPoint(other->GetX(), other->GetY()) <= kEnemyNearDistance) return true;
  }
  return false;
}
