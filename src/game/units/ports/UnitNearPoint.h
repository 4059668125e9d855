#pragma once
// Whether the battle's map holds a target reference point of the side (the Axis' when
// axisSide) near the point, for the fire rules; false outside a battle.
#include "game/map/Map.h"
#include "game/units/ports/UnitBattleQueries.h"

inline bool UnitNearPoint(float px, float py, bool axisSide) {
  const Map* map = UnitBattleMap();
  if (map == nullptr) return false;
  MapUnitView* found = nullptr;
  return map->FindUnitNear(px, py, axisSide, found);
}
