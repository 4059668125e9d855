// Distances, lines of sight through the map's visibility cache, bearings and arcs, whether the
// unit may fire at its target now, and the terrain under a unit with its name.
#include <algorithm>
#include <cmath>

#include "framework/core/GString.h"
#include "framework/core/Quorl.h"
#include "game/map/Building.h"
#include "game/map/FineTerrain.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/Unit.h"
#include "game/units/ports/InanimateServices.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitServices.h"

namespace {

// Treats a missing battle map as a fatal error, so callers below use the reference without checks.
const Map& RequiredMap() {
  const Map* map = UnitBattleMap();
  if (map == nullptr) FatalError(__LINE__, "UnitSight.cpp");
  return *map;
}

float Distance3(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float dz = z1 - z0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle into 0..360 by whole turns.
float WrapDegrees(float a) {
  if (a < 0.0f) a += 360.0f * std::ceil(-a / 360.0f);
  if (a >= 360.0f) a -= 360.0f * std::floor(a / 360.0f);
  // A tiny negative angle can round to exactly 360 after a whole turn is added, and that case
  // returns 0.
  return a >= 360.0f ? 0.0f : a;
}

}  // namespace

// The difference in base height is included, so the result is never shorter than the flat
// distance.
float Unit::DistanceTo(const Unit& other) const {
  return Distance3(x, y, GetBaseHeight(), other.x, other.y, other.GetBaseHeight());
}

float Unit::DistanceToPoint(float px, float py) const {
  // The point's height is the map's elevation at it.
  return Distance3(x, y, GetBaseHeight(), px, py, RequiredMap().ElevationAt(px, py));
}

// True if a live, non-inanimate unit of sideIndex (2 means any side) is closer than limit to the
// point. A limit of 0, a negative limit or NaN gives false.
bool Unit::AnyUnitNearPoint(float px, float py, int32_t sideIndex, const Unit* excluded, float limit) {
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr || !(limit > 0.0f)) return false;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    const Unit* u = UnitOfView(battle->GetUnit(i));
    if (u == nullptr || u == excluded || u->alive == 0 || u->IsInanimate()) continue;
    if (sideIndex != 2 && u->GetSideIndex() != sideIndex) continue;
    // The distance over the ground is never shorter than across the map: only a unit within
    // the limit across the map needs the ground's heights.
    const float dx = u->x - px;
    const float dy = u->y - py;
    if (dx * dx + dy * dy >= limit * limit) continue;
    if (u->DistanceToPoint(px, py) < limit) return true;
  }
  return false;
}

bool Unit::LineOfSightTo(const Unit& other, float* visibility) const {
  // The const_cast is needed because the cache is filled through a non-const Map.
  Map& map = const_cast<Map&>(RequiredMap());
  bool seen = false;
  float cached = 0.0f;
  // A cache hit answers without tracing. On a miss, the trace result is stored under this unit and
  // other for later queries.
  if (map.CachedVisibility(this, &other, seen, &cached)) {
    if (visibility != nullptr) *visibility = cached;
    return seen;
  }
  float v = 0.0f;
  float distance = 0.0f;
  const bool traced = map.TraceLine(false, true, false, x, y, GetBaseHeight(), other.x, other.y, other.GetBaseHeight(),
                                    v, distance);
  // The unit is seen only when the trace completes and leaves visibility above 0.
  seen = traced && v > 0.0f;
  map.StoreVisibility(this, &other, seen, v, false, false, false);
  if (visibility != nullptr) *visibility = v;
  return seen;
}

bool Unit::TraceSightToPoint(float px, float py) const {
  const Map& map = RequiredMap();
  float v = 0.0f;
  float distance = 0.0f;
  // The trace ends at the surface height at the point, not the bare elevation that DistanceToPoint
  // uses.
  const bool traced = map.TraceLine(false, true, false, x, y, GetBaseHeight(), px, py, map.SurfaceHeightAt(px, py), v,
                                    distance);
  return traced && v > 0.0f;
}

bool Unit::CanTargetPoint(float px, float py) {
  if (TraceSightToPoint(px, py)) return true;
  // Without sight, a stationary unit with main weapon type 4 may still target the point if
  // FindUnitNear succeeds there.
  if (movementFlag != 0 || GetMainWeaponType() != 4) return false;
  MapUnitView* reference = nullptr;
  return RequiredMap().FindUnitNear(px, py, IsAxis(), reference);
}

bool Unit::CanTargetUnit(Unit* other) { return other != nullptr && LineOfSightTo(*other); }

float Unit::VisibilityFromPoint(float px, float py, float pz, bool sure) {
  const Map& map = RequiredMap();
  float v = 0.0f;
  float distance = 0.0f;
  // Sure mode traces from 10 above the viewer and answers only 1 or 0. Otherwise the visibility,
  // floored at 0.3, maps linearly: 0.3 gives 0.72 and 1 gives 1.0.
  if (sure) {
    const bool traced = map.TraceLine(false, true, false, px, py, pz + 10.0f, x, y, GetBaseHeight(), v, distance);
    return traced && v > 0.0f ? 1.0f : 0.0f;
  }
  map.TraceLine(false, true, false, px, py, pz, x, y, GetBaseHeight(), v, distance);
  v = std::max(v, 0.3f);
  return (v - 0.3f) * 0.4f + 0.72f;
}

// Checks the ammo, the target's state, sight, range and a friendly-fire test, in that order.
// kindOut gets the chosen kind even when the answer is false.
bool Unit::CanFireAtTarget(int32_t& kindOut) {
  const int32_t kind = ChooseAmmo(target);
  kindOut = kind;
  if (kind == kNoAmmo) {
    // With no ammo, a smoke-fire order is dropped together with area fire.
    if (flagBytes[kSmokeFireFlag] != 0) {
      flagBytes[kSmokeFireFlag] = 0;
      flagBytes[kOrderedSmokeFlag] = 0;
      areaFire = 0;
      gUnitStateChanged = 1;
    }
    return false;
  }
  if (target != nullptr) {
    // A target with alive at 0 stays valid only while kTargetAbsentFlag is set.
    if (target->alive == 0 && flagBytes[kTargetAbsentFlag] == 0) return false;
    if (!target->IsIdentified()) return false;
    if (!LineOfSightTo(*target)) return false;
    if (!IsInRange(DistanceTo(*target), 1, 1.0f)) return false;
    if (target->HasSurrendered()) return false;
    // Small arms are not fired at a target standing on building terrain.
    if (CanUseSmallArmsAt(target) && IsBuildingTerrain(target->GetTerrainHere())) return false;
    if (target->IsAirplane()) {
      // Only small arms, the arcing guns and the fire that needs no aim at the aircraft (the
      // artillery's and the blast's) can be turned on an aircraft overhead: the scatter of the
      // others has no form for a target in the air.
      int32_t weapon = 0;
      int32_t type = 0;
      QueryWeapon(0, weapon, type);
      if (type != 0 && type != 2 && type != 3 && type != 5 && type != 7) return false;
    }
  } else {
    if (areaFire == 0) return false;
    // A main weapon of type 5 fires at a point without the sight or range checks.
    if (!HasMainWeaponOfType5()) {
      if (!CanTargetPoint(targetX, targetY)) return false;
      if (!IsInRange(DistanceToPoint(targetX, targetY), 1, 1.0f)) return false;
    }
  }
  // Friendly fire: high explosive is not thrown at a point where our own soft units stand.
  if (firingBytes[kMachineGunMode] == 0 && kind == 0 && HasMainWeapon() && !HasMainWeaponOfType5()) {
    float px = 0.0f;
    float py = 0.0f;
    GetTargetPosition(px, py, nullptr);
    const MapBattleServices* battle = UnitBattle();
    const int32_t count = battle != nullptr ? battle->GetUnitCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
      const Unit* other = UnitOfView(battle->GetUnit(i));
      if (other == nullptr || other == this || other->alive == 0 || other->side != side) continue;
      if (!other->IsInfantry() && !other->IsVehicle()) continue;
      if (other->IsArmored()) continue;
      const float dx = other->x - px;
      const float dy = other->y - py;
      // A 20-wide box test comes first, then the circle. A unit at (12, 15) from the point is 19.2
      // away and blocks the shot.
      if (std::fabs(dx) < 20.0f && std::fabs(dy) < 20.0f && dx * dx + dy * dy <= 400.0f) return false;
    }
  }
  return true;
}

// halfArc is in degrees and is compared with the unsigned difference, 0..180.
bool Unit::IsPointInArc(float heading, float halfArc, float px, float py) const {
  return AngleToPoint(heading, px, py, true) <= halfArc;
}

float Unit::AngleToPoint(float heading, float px, float py, bool absolute) const {
  // The difference is folded into −180..180. Heading 350 toward a point at bearing 10 gives 340,
  // which becomes −20.
  float a = heading - HeadingDegrees(px - x, py - y);
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return absolute ? std::fabs(a) : a;
}

float Unit::RelativeBearingTo(float px, float py, bool turret, bool fold) const {
  // With turret set, a vehicle measures from its weapon facing. Every other case uses the hull
  // facing.
  const float from = turret && IsVehicle() ? GetWeaponFacing() : facing;
  float a = WrapDegrees(HeadingDegrees(px - x, py - y) - from);
  // fold gives the unsigned angle off the facing, 0..180, so 270 becomes 90.
  if (fold && a >= 180.0f) a = 360.0f - a;
  return a;
}

bool Unit::IsCloseTo(const Unit& other) const {
  // A non-infantry unit counts as close to anything, and infantry never counts as close to a
  // vehicle.
  if (!IsInfantry()) return true;
  if (other.IsVehicle()) return false;
  const float d = DistanceTo(other);
  // The limit is 100 when the other unit targets this one, and 20 otherwise.
  return d <= (other.target == this ? 100.0f : 20.0f);
}

int32_t Unit::GetTerrainHere() const {
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  if (map == nullptr) return 0;
  const int32_t t = map->TerrainTypeAt(x, y);
  if (level < 0.0f && t >= 36 && t <= 39) {
    // Under a bridge: the road or the ground below it.
    if (t == 39) return 9;
    return battle->IsSnowGround() ? 27 : 25;
  }
  return t;
}

bool Unit::TerrainQuery(bool strict) const { return Map::IsConcealingType(GetTerrainHere(), strict); }

bool Unit::IsConcealed(bool strict, bool checkView, float px, float py) {
  // Concealing terrain is enough on its own. checkView adds a test of the view from the point.
  if (TerrainQuery(strict)) return true;
  if (!checkView) return false;
  return VisibilityFromPoint(px, py, RequiredMap().ElevationAt(px, py), false) < 0.45f;
}

bool Unit::HoldsAtLastWaypoint() const {
  // The hide order holds the unit wherever it is.
  if (flagBytes[kHoldFlag] != 0) return true;
  // Otherwise the unit holds when its last waypoint has any flag set. With no waypoints it does
  // not hold.
  return waypointCount >= 1 && WaypointAt(waypointCount - 1).flags != 0;
}

// Appends the resource string for a terrain type. Grouped types share one string, 33 and 34 switch
// strings on the top floor, and any type not listed maps to 5500 + type. For types 31..42, a
// building at the point adds a '*' above half damage and another above three quarters.
void Unit::TerrainText(GString& text, int32_t type, float px, float py, bool topFloor) {
  uint32_t id;
  if (type >= 1 && type <= 3) {
    id = 5602;
  } else if (type >= 5 && type <= 7) {
    id = 5600;
  } else if (type == 8 || type == 9) {
    id = 5603;
  } else if (type == 33) {
    id = topFloor ? 5606 : 5531;
  } else if (type == 34) {
    id = topFloor ? 5606 : 5532;
  } else if (type == 35) {
    id = 5532;
  } else if (type >= 36 && type <= 42) {
    id = 5604;
  } else if (type == 43 || type == 44) {
    id = 5605;
  } else {
    id = static_cast<uint32_t>(5500 + type);
  }
  text.AppendResource(id);
  if (type < 31 || type > 42) return;
  const Map* map = UnitBattleMap();
  const Building* building = map != nullptr ? map->FindBuildingAt(px, py) : nullptr;
  if (building == nullptr) return;
  const float damage = building->GetDamageFraction();
  if (damage > 0.5f) text.AppendChar('*');
  if (damage > 0.75f) text.AppendChar('*');
}

// topFloor is true only when level is exactly 1.
void Unit::AppendTerrainText(GString& text) const { TerrainText(text, GetTerrainHere(), x, y, level == 1.0f); }

void Unit::AppendTerrainTextAt(GString& text, float px, float py, bool topFloor) const {
  const Map* map = UnitBattleMap();
  if (map == nullptr) return;
  int32_t t = map->TerrainTypeAt(px, py);
  if (IsCurrentSide() && t >= 4 && t <= 7) {
    // The obstacle's own unit: when the viewer has not seen it, the ground around is named.
    const MapBattleServices* battle = UnitBattle();
    const Unit* obstacle = nullptr;
    for (int32_t i = 0; i < battle->GetUnitCount() && obstacle == nullptr; ++i) {
      const Unit* other = UnitOfView(battle->GetUnit(i));
      // Only a roadblock or wire is the obstacle; markers and mines nearby say nothing of it.
      const int32_t kind = other != nullptr ? other->GetInanimateKind() : -1;
      if (kind != InanimateServices::kRoadblockKind && kind != InanimateServices::kWireKind) continue;
      const float dx = other->x - px;
      const float dy = other->y - py;
      if (dx * dx + dy * dy <= 50.0f * 50.0f) obstacle = other;
    }
    // The first roadblock or wire within 50 is used, and it hides the terrain only at
    // identification level 0.
    if (obstacle != nullptr && obstacle->GetIdentificationLevel(false) == 0) {
      static constexpr int32_t kDirections[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      bool found = false;
      // Searches outward in steps of 2 up to 1000 along the four axes and takes the first type
      // outside 4..7. If none is found, t stays as read.
      for (float d = 2.0f; !found && d <= 1000.0f; d += 2.0f) {
        for (const auto& dir : kDirections) {
          const int32_t type = map->TerrainTypeAt(px + d * static_cast<float>(dir[0]), py + d * static_cast<float>(dir[1]));
          if (type < 4 || type > 7) {
            t = type;
            found = true;
            break;
          }
        }
      }
    }
  }
  TerrainText(text, t, px, py, topFloor);
}

float Unit::ExposureFrom(const Unit& viewer, bool sure) {
  const float seen = VisibilityFromPoint(viewer.x, viewer.y, viewer.GetBaseHeight(), sure);
  // A non-finite result counts as unseen. Any other result is clamped into 0..1.
  return std::isfinite(seen) ? std::clamp(seen, 0.0f, 1.0f) : 0.0f;
}
