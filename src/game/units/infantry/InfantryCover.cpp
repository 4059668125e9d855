// Infantry under fire: the reaction by morale band, the search for cover within 60 m and the
// withdrawal toward the side's nearest own map edge.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/map/MapUnitView.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitOrderHost.h"
#include "game/units/ports/UnitServices.h"

namespace {

float Distance(float x0, float y0, float x1, float y1) { return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)); }

// The side owning a map edge: the battle's, or in a world without one the edges the sides
// come from by default (side 0 the north edge, side 1 the south edge).
int32_t EdgeSide(int32_t edge) {
  // With no services, edge 1 belongs to side 0 and edge 3 to side 1. Any other edge gives 2, which
  // matches neither side index 0 nor 1.
  const UnitServices* services = GetUnitServices();
  if (services != nullptr) return services->GetEdgeSide(edge);
  return edge == 1 ? 0 : (edge == 3 ? 1 : 2);
}

// No cover is sought this close to an enemy the side knows of: men running for cover would
// otherwise take the foxhole or the ruin an enemy squad holds.
constexpr float kEnemyKeepOff = 10.0f;

// Where the fighting enemies of a side stand that the side sees now: present, not given up,
// infantry or vehicles, detected (level 1 or more) and not out of sight.
std::vector<std::array<float, 2>> KnownEnemyPositions(uint8_t ownSide) {
  // Built once per SeekCover call, so each candidate spot is checked against the same list.
  std::vector<std::array<float, 2>> positions;
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return positions;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    const Unit* other = UnitOfView(battle->GetUnit(i));
    if (other == nullptr || other->side == ownSide || other->alive == 0 || other->status != 0) continue;
    if (other->IsInanimate() || other->IsAirplane() || other->HasSurrendered()) continue;
    if (other->identificationLevel < 1 || other->hidden != 0 || other->hiddenSecond != 0) continue;
    positions.push_back({other->x, other->y});
  }
  return positions;
}

bool NearAny(const std::vector<std::array<float, 2>>& positions, float x, float y) {
  for (const auto& p : positions) {
    const float dx = p[0] - x;
    const float dy = p[1] - y;
    // Squared distances are compared against 10 m squared, so a spot exactly 10 m away is not
    // counted as near.
    if (dx * dx + dy * dy < kEnemyKeepOff * kEnemyKeepOff) return true;
  }
  return false;
}

}  // namespace

// A forced reaction is handled as band 6. Band 4 drops its orders only when firing at an area or
// at a target that is not close. Band 5 and up always drop orders, cancel boarding, and push an
// ongoing reload out to at least the aim time.
void Infantry::ReactToFire(bool forced, bool targetSeen, float threatX, float threatY) {
  const int32_t band = forced ? 6 : GetBand();
  if (band == 4 && ((target != nullptr && !IsCloseTo(*target)) || areaFire != 0)) ClearOrderState(false);
  if (band >= 5) {
    ClearOrderState(false);
    if (reloadState > 0.0f && HasAnyAmmo()) reloadState = std::max(reloadState, GetAimTimeFor(true, false));
    boardingTarget = nullptr;
  }
  const int32_t speedClass = GetSpeedClass();
  // This is the panic path: band 6 and up, or band 5 when the unit is not concealed from the
  // threat (or has main weapon code 92). A unit of speed class 2 or more flees toward its edge and
  // may leave the map.
  if (!HasSurrendered() &&
      (band >= 6 || (band == 5 && (!IsConcealed(true, targetSeen, threatX, threatY) || Data().MainWeapon() == 92)))) {
    if (speedClass >= 2 && CanMove()) {
      RetreatTowardFriendlyEdge(true, true);
      return;
    }
    if (band >= 6 && HasHeavyWeapon(true)) {
      // A heavy-weapon crew in band 6 stays put while losses are at most half of full strength.
      // With a full strength of 6, 3 losses keep the crew at the weapon and 4 make it bail out.
      // Band 7 and up always bail out.
      if (band == 6 && losses * 2 <= GetFullStrength()) return;
      MaybeVoiceSound(1, 75, 0.0f, 0.5f);
      Unit* crew = BailOutCrew(false);
      // The crew returned by BailOutCrew is deleted here when there is no order host.
      if (crew != nullptr && GetUnitOrderHost() == nullptr) delete crew;
    }
    return;
  }
  // Below the panic path, units of speed class under 2 do not react further.
  if (speedClass < 2) return;
  // From band 1 up, a sneaking first waypoint cancels the whole route.
  if (band >= 1 && waypointCount > 0 && WaypointAt(0).moveMode == kSneak) {
    waypointCount = 0;
    stateChanged = 1;
  } else if (band < 3) {
    if (!HasMoveOrder()) {
      SeekCover(false, targetSeen, threatX, threatY);
    } else {
      // A unit with a move order instead gets its command delay cut to at most 50 minus
      // suppression, and never below 0. At suppression 30 the delay becomes at most 20.
      commandDelay = std::min(commandDelay, std::max(50.0f - suppression, 0.0f));
    }
  } else if (!(band == 3 && HasMoveOrder() && IsMoving() && WaypointAt(0).moveMode == kRun)) {
    // Band 3 and up always seek cover with the forced flag, except a band-3 unit already running
    // along a move order.
    SeekCover(true, targetSeen, threatX, threatY);
  }
}

bool Infantry::PathReachesClearCell(float x0, float y0, float x1, float y1) const {
  const Map* map = UnitBattleMap();
  if (map == nullptr) return false;
  // There is about one sample per 20 m, with both ends always sampled. A distance of 0 gives n = 1
  // (two samples at the start), and 40 gives n = floor(3.49) = 3 (four samples).
  const int32_t n = static_cast<int32_t>(std::floor(0.05f * Distance(x0, y0, x1, y1) + 0.99f + 0.5f));
  for (int32_t i = 0; i <= n; ++i) {
    const float t = n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
    if (map->IsConcealingAt(x0 + t * (x1 - x0), y0 + t * (y1 - y0), true)) return true;
  }
  return false;
}

// Checks whether the first 20, 30 or 50 m of the current route, depending on speed class, passes
// through concealing ground. Rotate-only waypoints are skipped, and the last leg is cut at the
// remaining length.
bool Infantry::RouteReachesCover() const {
  const int32_t speedClass = GetSpeedClass();
  const float length = speedClass == 3 ? 30.0f : (speedClass == 4 ? 50.0f : 20.0f);
  float left = length;
  float fromX = x;
  float fromY = y;
  for (int32_t i = 0; i < waypointCount && left > 0.0f; ++i) {
    const Waypoint& w = WaypointAt(i);
    if (w.moveMode == Waypoint::kRotateTo) continue;
    const float leg = Distance(fromX, fromY, w.x, w.y);
    float toX = w.x;
    float toY = w.y;
    if (leg > left) {
      toX = fromX + (w.x - fromX) * left / leg;
      toY = fromY + (w.y - fromY) * left / leg;
    }
    if (PathReachesClearCell(fromX, fromY, toX, toY)) return true;
    // Once left goes to zero or below, the loop ends, so the stored leg end no longer matters.
    left -= leg;
    fromX = w.x;
    fromY = w.y;
  }
  return false;
}

bool Infantry::SeekCover(bool forced, bool hasThreat, float threatX, float threatY) {
  const Map* map = UnitBattleMap();
  if (map == nullptr) return false;
  if (IsConcealed(true, hasThreat, threatX, threatY)) return false;
  // Without force, the search runs only when a draw from 0 to 50 does not exceed suppression. At
  // suppression 50 or more it always runs.
  if (!forced && RandomFloatTimes(50.0f) > suppression) return false;
  // No search is made while the current route already reaches concealment within its look-ahead.
  if (waypointCount > 0 && RouteReachesCover()) return false;
  // A forced search accepts any score; an unforced one needs a score below 20.
  float bestScore = forced ? 9e20f : 20.0f;
  bool found = false;
  float bestX = 0.0f;
  float bestY = 0.0f;
  float aimX = 0.0f;
  float aimY = 0.0f;
  float aimZ = 0.0f;
  const bool targetSeen = GetTargetPosition(aimX, aimY, &aimZ) && TraceSightToPoint(aimX, aimY);
  float threatBearing = 0.0f;
  float freeRadius = 0.0f;
  float threatSight = 0.0f;
  if (hasThreat) {
    threatBearing = RelativeBearingTo(threatX, threatY, false, false);
    const float d = DistanceToPoint(threatX, threatY);
    // This is the radius within which spots toward the threat are allowed. At 100 m or more it is
    // 20; between 30 and 100 m it is 0.2 × distance (60 m gives 12); at 30 m or less it is 6.
    // Farther spots within 65° of the threat's bearing are skipped.
    freeRadius = d >= 100.0f ? 20.0f : (d > 30.0f ? d * 0.2f : 6.0f);
    // The unit's visibility from the threat where it stands now: the same for every spot.
    threatSight = VisibilityFromPoint(threatX, threatY, map->ElevationAt(threatX, threatY), false);
  }
  const std::vector<std::array<float, 2>> enemies = KnownEnemyPositions(side);
  const float ownX = x;
  const float ownY = y;
  // The grid has a 5 m step from -60 to +60 m on both axes, so 25 × 25 spots. The +61 bound keeps
  // the +60 row.
  for (float px = ownX - 60.0f; px < ownX + 61.0f; px += 5.0f) {
    for (float py = ownY - 60.0f; py < ownY + 61.0f; py += 5.0f) {
      if (!map->IsOnMap(px, py) || !map->IsConcealingAt(px, py, false)) continue;
      const float d = Distance(ownX, ownY, px, py);
      if (hasThreat && d > freeRadius &&
          std::fabs(AngleToPoint(facing + threatBearing, px, py, true)) <= 65.0f) {
        continue;
      }
      if (!CanStandAt(px, py, true) || NearAny(enemies, px, py)) continue;
      float e = ExposureAt(px, py, false, true);
      // With a threat, the spot's exposure is averaged with how visible the unit is from the
      // threat now.
      if (hasThreat) e = (e + threatSight) * 0.5f;
      // Lower is better, so near spots with little exposure win, jittered by 0.75 to 1.25. For
      // example, a spot 20 m away with exposure 0.5 and no jitter scores 15.
      float score = (d + 10.0f) * e * (0.75f + RandomFloatTimes(0.5f));
      // The unit is placed at the candidate spot so that the weapon and height checks read that
      // position. It is put back before the next spot.
      x = px;
      y = py;
      // Spots where the main weapon is unusable are penalised ×2 when forced and ×3 otherwise. An
      // unforced unit with a seen target gets ×2.25 where the line from the spot to the aim point
      // is blocked.
      if (!IsMainWeaponUsable()) {
        score *= forced ? 2.0f : 3.0f;
      } else if (targetSeen && !forced) {
        float clear = 0.0f;
        float reach = 0.0f;
        if (!map->TraceLine(false, false, false, px, py, GetBaseHeight(), aimX, aimY, aimZ, clear, reach) ||
            clear <= 0.0f) {
          score *= 2.25f;
        }
      }
      x = ownX;
      y = ownY;
      if (score < bestScore) {
        bestScore = score;
        bestX = px;
        bestY = py;
        found = true;
      }
    }
  }
  if (!found) return false;
  commandDelay = 0.0f;
  AddWaypoint(bestX, bestY, kOrderFastMove, true, true);
  // The voice sound plays only when the unit is alive.
  if (alive != 0) MaybeVoiceSound(Random(2) == 0 ? 1 : 0, 60, 0.0f, 0.25f);
  return true;
}

bool Infantry::FindRetreatSpot(float& outX, float& outY, bool mayLeaveMap, float firstRadius, float lastRadius,
                               const RetreatDirections& directions) const {
  const Map* map = UnitBattleMap();
  if (map == nullptr) return false;
  // Rings are tried from the first radius outward in 10 m steps, and the 0.1 margin keeps the last
  // radius. Within a ring, directions are tried in the order given, and the first spot passing all
  // tests is taken.
  for (float r = firstRadius; r <= lastRadius + 0.1f; r += 10.0f) {
    for (size_t k = 0; k < directions.cosines.size(); ++k) {
      const float px = x + r * directions.cosines[k];
      const float py = y + r * directions.sines[k];
      const bool onMap = map->IsOnMap(px, py);
      if (!onMap && !mayLeaveMap) continue;
      if (!map->IsConcealingAt(px, py, false)) continue;
      // CanStandAt is not const, hence the cast.
      if (!const_cast<Infantry*>(this)->CanStandAt(px, py, true)) continue;
      if (IsDirectionWatched(side, r, x, y, px, py)) continue;
      outX = px;
      outY = py;
      return true;
    }
  }
  return false;
}

// This overload never leaves the map and is not a panic.
void Infantry::RetreatTowardFriendlyEdge() { RetreatTowardFriendlyEdge(false, false); }

void Infantry::WithdrawIfIdle(bool flag) {
  if (GetBand() >= 5 || HasMoveOrder() || !CanMove()) return;
  // Without the flag, a true TerrainQuery(true) keeps the unit in place.
  if (!flag && TerrainQuery(true)) return;
  // A prisoner is led away toward the side that took it.
  const uint8_t ownSide = side;
  // The side is swapped only for the duration of the call and restored right after.
  if (HasSurrendered()) side = static_cast<uint8_t>(ownSide == 0 ? 1 : 0);
  RetreatTowardFriendlyEdge(flag, false);
  side = ownSide;
}

bool Infantry::RetreatTowardFriendlyEdge(bool mayLeaveMap, bool panicked) {
  // A panicked retreat must be allowed to leave the map.
  if (panicked && !mayLeaveMap) FatalError(__LINE__, "Infantry");
  const int32_t speedClass = GetSpeedClass();
  if (speedClass < 2) return false;
  const Map* map = UnitBattleMap();
  if (map == nullptr) return false;
  const int32_t ownSide = GetSideIndex();
  // A single move or run waypoint with no command delay, heading to an edge of the unit's own side
  // along a direction that is not watched, is kept as it is and counts as success.
  if (waypointCount == 1 && (WaypointAt(0).moveMode == kMove || WaypointAt(0).moveMode == kRun) &&
      commandDelay == 0.0f) {
    const Waypoint& w = WaypointAt(0);
    // The bearing in degrees is brought into 0 to 360 for EdgeInDirection.
    float bearing = std::atan2(w.y - y, w.x - x) / GMath::kRadiansPerDegree;
    if (bearing < 0.0f) bearing += 360.0f;
    if (EdgeSide(map->EdgeInDirection(x, y, bearing)) == ownSide && !IsDirectionWatched(side, 1.0f, x, y, w.x, w.y)) return true;
  }
  // The nearest edge of the unit's own side; a side without an edge cannot withdraw.
  int32_t edge = -1;
  float nearest = 10000000.0f;
  float a0 = 0.0f;
  float a1 = 0.0f;
  for (int32_t e = 0; e < 4; ++e) {
    if (EdgeSide(e) != ownSide) continue;
    float from = 0.0f;
    float to = 0.0f;
    float distance = 0.0f;
    // EdgeBearings gives the edge's angular span seen from the unit and its distance; the nearest
    // own edge wins.
    map->EdgeBearings(x, y, e, from, to, distance);
    if (distance < nearest) {
      nearest = distance;
      edge = e;
      a0 = from * GMath::kRadiansPerDegree;
      a1 = to * GMath::kRadiansPerDegree;
    }
  }
  if (edge < 0) return false;
  // Eight directions spread over the edge's span, centre first. With a0 = 0° and a1 = 90° they are
  // 45, 33.75, 56.25, 22.5, 67.5, 11.25, 78.75 and 0. The far end a1 itself is not tried.
  const float m = (a0 + a1) * 0.5f;
  const float q1 = (m + a0) * 0.5f;
  const float q2 = (m + a1) * 0.5f;
  RetreatDirections toEdge;
  const std::array<float, 8> angles{m, (m + q1) * 0.5f, (m + q2) * 0.5f, q1, q2, (q1 + a0) * 0.5f, (q2 + a1) * 0.5f, a0};
  for (size_t k = 0; k < angles.size(); ++k) {
    toEdge.cosines[k] = std::cos(angles[k]);
    toEdge.sines[k] = std::sin(angles[k]);
  }
  // Each call draws eight new random directions, so the two random passes differ.
  auto randomDirections = [] {
    RetreatDirections d;
    for (size_t k = 0; k < d.cosines.size(); ++k) {
      const float a = RandomFloatTimes(360.0f) * GMath::kRadiansPerDegree;
      d.cosines[k] = std::cos(a);
      d.sines[k] = std::sin(a);
    }
    return d;
  };
  float spotX = 0.0f;
  float spotY = 0.0f;
  // Off-map retreats reach less far for better units: 200 − 45√e, rounded. For example, e = 0
  // gives 200, e = 4 gives 110, and e = 8 gives 73, which makes the third pass below (starting at
  // 100) try nothing.
  const float farLast =
      mayLeaveMap ? std::round(200.0f - 45.0f * std::sqrt(static_cast<float>(std::max(GetEffectiveRating(0), 0))))
                  : 200.0f;
  // Four passes in order: toward the edge close in, random close in, toward the edge far out, then
  // random far out. Each pass runs only if the previous one found nothing.
  bool found = FindRetreatSpot(spotX, spotY, mayLeaveMap, mayLeaveMap && !panicked ? 40.0f : 20.0f, 90.0f, toEdge);
  if (!found) found = FindRetreatSpot(spotX, spotY, mayLeaveMap, mayLeaveMap ? 40.0f : 10.0f, 60.0f, randomDirections());
  if (!found) found = FindRetreatSpot(spotX, spotY, mayLeaveMap, 100.0f, farLast, toEdge);
  if (!found) found = FindRetreatSpot(spotX, spotY, mayLeaveMap, 70.0f, mayLeaveMap ? 101.0f : 150.0f, randomDirections());
  // When nothing is found, an on-map retreat fails. A panicked unit below band 7 fails too, after
  // its suppression is raised by 10%. Otherwise the unit heads farLast along the centre bearing
  // without any checks.
  if (!found) {
    if (!mayLeaveMap) return false;
    if (panicked && GetBand() < 7) {
      SetSuppression(suppression * 1.1f, false);
      return false;
    }
    spotX = x + farLast * std::cos(m);
    spotY = y + farLast * std::sin(m);
  }
  // Existing waypoints are dropped, so the retreat replaces the current route. Units of speed
  // class 4 run.
  waypointCount = 0;
  commandDelay = 0.0f;
  AddWaypoint(spotX, spotY, speedClass == 4 ? kOrderRun : kOrderFastMove, true);
  if (panicked && alive != 0) MaybeVoiceSound(1, 75, 0.0f, 0.5f);
  stateChanged = 1;
  return true;
}
