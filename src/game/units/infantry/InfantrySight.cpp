// How visible an infantry unit is from a point, how far an observer sees it, whether enemies
// watch a direction, and the small turn-start and floor-level steps.
#include <algorithm>
#include <cmath>

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/ports/UnitServices.h"

namespace {

// How much of a man each fine terrain type leaves visible, codes 0..44.
constexpr float kConcealment[45] = {
    0.75f, 0.45f, 0.24f, 0.15f, 0.7f, 1.0f,  0.76f, 0.76f, 0.9f, 1.0f, 1.0f, 1.0f, 0.65f, 0.33f, 0.18f,
    0.18f, 0.6f,  0.53f, 0.28f, 0.24f, 0.75f, 0.33f, 0.18f, 0.18f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.95f,
    0.75f, 0.2f,  0.12f, 0.2f,  0.12f, 1.0f,  1.0f,  1.0f,  1.0f,  1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Bearing from the first point to the second in degrees, taken from atan2, so it runs from -180 to
// 180 with 0 along +x; for example, (0,0) to (0,1) gives 90.
float BearingDegrees(float fromX, float fromY, float toX, float toY) {
  return std::atan2(toY - fromY, toX - fromX) * GMath::kDegreesPerRadian;
}

// The difference of two bearings folded into 0..180.
float FoldedDifference(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  // Example: bearings 170 and -170 differ by 340, which is over 180, so they fold to 20.
  if (d > 180.0f) d = 360.0f - d;
  return d;
}

}  // namespace

// Codes outside 0..44 count as fully visible (1.0), so a bad code never hides a man.
float Infantry::TerrainConcealment(int32_t terrain) {
  if (terrain < 0 || terrain >= 45) return 1.0f;
  return kConcealment[terrain];
}

float Infantry::VisibilityFromPoint(float px, float py, float pz, bool byPosture, bool fromAbove, bool halfTerrain,
                                    int32_t viewMode) const {
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  // Visibility can't be traced without the battle map, so this is fatal rather than a zero.
  if (map == nullptr) FatalError(__LINE__, kInfantryFile);
  const int32_t t = GetTerrainHere();
  const float h = GetBaseHeight();
  const float eye = fromAbove ? pz + 10.0f : pz;
  float e = 0.0f;
  float distance = 0.0f;
  // Traces from the observer's eye to this unit at its base height, which fills e and distance. A
  // false return or an e of exactly zero means no sighting, so the result is 0. That is the only
  // way to get a true zero here.
  if (!map->TraceLine(false, true, false, px, py, eye, x, y, h, e, distance) || e == 0.0f) return 0.0f;
  // A passenger skips terrain and posture: the result is a fixed 1.5 from above and 1.0 otherwise.
  if (IsPassenger()) return fromAbove ? 1.5f : 1.0f;
  float concealment = TerrainConcealment(t);
  if (fromAbove) {
    if (t == 19) {
      // Moves concealment a third of the way toward 1; for example, 0.24 becomes (0.48+1)*0.33333,
      // about 0.493.
      concealment = (2.0f * concealment + 1.0f) * 0.33333f;
    } else if (t < 31 || t > 35) {
      // Halfway toward 1 for every other code outside 31..35, which keep their table value; for
      // example, 0.45 becomes 0.725.
      concealment = (concealment + 1.0f) * 0.5f;
    }
    // From above, e and posture play no part; for example, a concealment of 1 gives 1.705.
    return 1.7f * concealment + 0.005f;
  }
  // Exposure below 0.3 floors at the 0.72 base; for example, e = 0.8 gives 0.5*0.4+0.72 = 0.92.
  float v = (std::max(e, 0.3f) - 0.3f) * 0.4f + 0.72f;
  // Applies only to codes 1..3 and only when viewMode is neither 0 nor 7. An observer within 3 (9
  // squared) who stands on a crater sees this unit fully. Otherwise halfTerrain pulls concealment
  // halfway toward 1.
  if (viewMode != 0 && viewMode != 7 && t >= 1 && t <= 3) {
    const float dx = px - x;
    const float dy = py - y;
    if (dx * dx + dy * dy < 9.0f && map->HasCraterAt(px, py)) {
      concealment = 1.0f;
    } else if (halfTerrain) {
      concealment = (concealment + 1.0f) * 0.5f;
    }
  }
  switch (map->FirstObstacleAlong(px, py, eye, x, y, h)) {
    case 28: concealment = std::min(concealment * 0.9f, 0.3f); break;
    case 29:
      // Code 29 hides a hiding or crawling unit completely, which leaves only the 0.005 floor
      // below.
      concealment = activityState == kHiding || activityState == kCrawl ? 0.0f : std::min(concealment, 0.3f);
      break;
    case 30: concealment = std::min(concealment * 0.95f, 0.6f); break;
    default: break;
  }
  if (byPosture) {
    float posture = 1.7f;
    switch (activityState) {
      case kHiding: posture = 0.7f; break;
      case kStationary:
      case kCrawl: posture = 1.0f; break;
      case kSneak: posture = 1.7f; break;
      case kMove: posture = 2.0f; break;
      case kRun: posture = 2.1f; break;
      // Any state outside the five listed is fatal, so the 1.7 start only ever stands for kSneak.
      default: FatalError(__LINE__, kInfantryFile);
    }
    v *= posture;
  }
  // The 0.005 keeps every traced sighting above zero, even at zero concealment. That lets
  // GetSightingRange tell a hidden-but-seen unit from no line at all.
  return v * concealment + 0.005f;
}

float Infantry::GetSightingRange(const Unit& observer) const {
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  if (map == nullptr) FatalError(__LINE__, kInfantryFile);
  bool seen = false;
  // A cached "not seen" returns 0 at once; a cache miss or a cached "seen" goes on to the full
  // trace.
  if (map->CachedVisibility(&observer, this, seen) && !seen) return 0.0f;
  // Identification level 2 or more passes viewMode 2, which enables the terrain 1..3 adjustment;
  // otherwise 0 skips it.
  const int32_t level = identificationLevel >= 2 ? 2 : 0;
  const float v = VisibilityFromPoint(observer.x, observer.y, observer.GetBaseHeight(), false, false, true, level);
  if (v == 0.0f) return 0.0f;
  float range = 0.0f;
  switch (activityState) {
    case kMove:
    // Example: v = 1 while moving gives 810.7-19.36+85.58 = 876.92.
    case kRun: range = 810.7f * v - 19.36f * v * v + 85.58f; break;
    case kSneak:
    case kCrawl: range = 316.4f * v + 442.9f * v * v + 6.214f; break;
    case kHiding: range = 168.8f * v + 276.8f * v * v - 2.696f; break;
    default:
      if (activityState != kStationary) FatalError(5069, kInfantryFile);
      // Example: v = 1 while stationary gives 252+375.2+1.61 = 628.81.
      range = 252.0f * v + 375.2f * v * v + 1.61f;
  }
  // The battle's time of day: 2 night, 1 dawn or dusk.
  const int32_t condition = battle->GetTimeOfDay();
  if (condition == 2) range *= 0.333333f;
  if (condition == 1) range *= 0.666667f;
  // Shrinks with rating: a rating of 4 gives 1.1414-0.2 = 0.9414, and 0 keeps 1.1414.
  range *= 1.1414f - 0.1f * std::sqrt(static_cast<float>(GetEffectiveRating(2)));
  if (Data().MainWeapon() == 92) range *= 0.4f;
  // Any unit that passed the trace is seen at 10 or more.
  return std::max(range, 10.0f);
}

bool Infantry::IsDirectionWatched(int32_t sideByte, float radius, float x0, float y0, float x1, float y1) {
  MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return false;
  const float bearing = BearingDegrees(x0, y0, x1, y1);
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    const Unit* unit = UnitOfView(battle->GetUnit(i));
    if (unit == nullptr || unit->alive == 0 || unit->side == sideByte) continue;
    // Only enemies within radius plus 80 of the start point count.
    if (unit->DistanceToPoint(x0, y0) >= radius + 80.0f) continue;
    // True for the first living enemy within 45 degrees either side of the direction from (x0,y0)
    // to (x1,y1), a 90-degree cone.
    if (FoldedDifference(bearing, BearingDegrees(x0, y0, unit->x, unit->y)) <= 45.0f) return true;
  }
  return false;
}

void Infantry::BeginTurn() {
  // The point the battery fired at as the turn began is the aim point the next order's shift is
  // measured from: a small shift lays quicker (Unit::SetTarget).
  if (alive != 0 && IsArtillerySpotter()) {
    aimPoint = areaFire != 0 ? std::array<float, 2>{targetX, targetY} : std::array<float, 2>{999999.0f, 999999.0f};
  }
  // The base turn start runs last: it clears stateChanged, resets the counters and sends the
  // opening packet.
  Unit::BeginTurn();
}

