/*
 * Chooses where a unit should move in battle and which enemy it should aim at. FindBestNearbyCell
 * first gathers enemies worth weighing through ChooseEnemiesToScore. It then asks ScorePosition to
 * rate the unit's present spot and the 20 m cells around it, widening to outer rings with falling
 * weights when nothing better turns up. Every trial moves the unit temporarily and puts it back
 * before scoring ends. A winning cell elsewhere becomes a move order, and its best target may
 * replace the unit's target. AICellSearch carries a plan context into that search while it is
 * installed as the unit cell search.
 */
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/ai/AICellSearch.h"
#include "game/ai/AIOperational.h"
#include "game/ai/AIPlanProfile.h"
#include "game/ai/AIPlanContext.h"
#include "game/ai/AIOperationalShared.h"
#include "game/battle/Battle.h"
#include "game/map/Map.h"
#include "game/map/PlanningMath.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/Unit.h"
#include "game/units/vehicle/Vehicle.h"

namespace {

constexpr std::array<float, 11> kRingFactors = {1.0f,  1.0f,  1.0f,  0.94f, 0.88f, 0.80f,
                                                0.68f, 0.56f, 0.44f, 0.32f, 0.20f};

// The quadrant of the other unit around the unit: 0 north-east, 1 north-west, 2 south-west,
// 3 south-east.
int32_t Quadrant(const Unit& unit, const Unit& other) {
  // Ties fall west and south: dx = 0 gives 1 or 2, and dy = 0 gives 3 or 2.
  const float dx = other.x - unit.x;
  const float dy = other.y - unit.y;
  if (dx > 0.0f) return dy > 0.0f ? 0 : 3;
  return dy > 0.0f ? 1 : 2;
}

// Highest key first. The stable sort keeps units with equal keys in the order their quadrant
// collected them, which is battle order.
void SortByKey(std::vector<std::pair<float, Unit*>>& keyed) {
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

// The cohesion factor of an infantry unit at its trial point.
float CohesionFactor(const AIPlanContext& context, Unit& unit) {
  // Vehicles count as fully cohesive; any other non-infantry unit is a fatal error.
  if (!unit.IsInfantry()) {
    if (unit.IsVehicle()) return 1.0f;
    FatalError(__LINE__, "AIOperational");
  }
  const InfantryServices* infantry = unit.AsInfantry();
  if (infantry == nullptr) return 1.0f;
  if (infantry->IsSquad()) {
    const Unit* commander = infantry->GetLeaderReference();
    if (commander == nullptr) return 1.0f;
    const float d = unit.DistanceTo(*commander);
    // A squad more than 50 m from its leader loses cohesion: the factor is about 0.975 just past
    // 50 m and about 0.62 at 200 m, halving roughly every 226 m.
    if (d > 50.0f) return 1.137f * static_cast<float>(std::exp(-0.003068 * static_cast<double>(d)));
    return 1.0f;
  }
  if (!AIOperational::IsLeader(unit)) return 1.0f;
  // A leader counts the friendly living infantry; each of its own followers weighs 10000 and each
  // other unit 1. With any follower, the factor is 2 * within / total + 0.333. Three followers
  // with two in reach, plus two others out of reach, gives 20000 / 30002, about 1.67. With no
  // followers, it is 1.6 for two or more in reach, 1.1 for one and 0.6 for none.
  int32_t total = 0;
  int32_t within = 0;
  const Battle& battle = *context.battle;
  for (int32_t k = 0; k < battle.UnitCount(); ++k) {
    Unit* other = battle.UnitAt(k);
    if (other == &unit || !other->IsAlive() || !other->IsInfantry() || unit.IsEnemy(*other)) continue;
    const InfantryServices* man = other->AsInfantry();
    const int32_t weight = man != nullptr && man->GetLeaderReference() == &unit ? 10000 : 1;
    total += weight;
    if (AIOperational::WithinCommandReach(unit, *other)) within += weight;
  }
  if (total >= 10000) return 2.0f * static_cast<float>(within) / static_cast<float>(total) + 0.333f;
  if (within >= 2) return 1.6f;
  return within == 1 ? 1.1f : 0.6f;
}

}  // namespace

// Rings outside 0..10 are a fatal error, so callers must stay within that range.
float AIOperational::RingFactor(int32_t ring) {
  if (ring < 0 || ring >= static_cast<int32_t>(kRingFactors.size())) FatalError(__LINE__, "AIOperational");
  return kRingFactors[static_cast<size_t>(ring)];
}

// Beyond the leader's command range, never; within half of it, always; in between, only with line
// of sight.
bool AIOperational::WithinCommandReach(const Unit& leader, const Unit& other) {
  const auto* infantry = leader.AsInfantryUnit();
  const int32_t command = infantry != nullptr ? infantry->LeaderRatingBits(0) : 0;
  const float range = Infantry::LeaderCommandRange(command, leader.GetRating());
  const float d = leader.DistanceTo(other);
  if (d > range) return false;
  return d <= 0.5f * range || leader.LineOfSightTo(other);
}

// Returns true as soon as any living, identified infantry unit not of side side is close: within
// 120 m for squads or main weapon type 1, otherwise within 60 m.
bool AIOperational::EnemyInfantryNear(const AIPlanContext& context, float x, float y, int32_t side) {
  const Battle& battle = *context.battle;
  for (int32_t k = 0; k < battle.UnitCount(); ++k) {
    const Unit* other = battle.UnitAt(k);
    if (!other->IsAlive() || !other->IsIdentified() || !other->IsInfantry() || other->GetSideIndex() == side) continue;
    const float reach = IsSquad(*other) || other->GetMainWeaponType() == 1 ? 120.0f : 60.0f;
    if (other->DistanceToPoint(x, y) < reach) return true;
  }
  return false;
}

// Scores the present spot (both indices kPresentCell) or the 20 m cell (i, j). It places three
// trial points, keeps the least exposed, and builds the score from exposure, best target value,
// threat, closing on infantry and cohesion. An off-map cell returns -1 before the unit is moved;
// every later return first puts it back at its start.
float AIOperational::ScorePosition(const AIPlanContext& context, Unit& unit, int32_t i, int32_t j,
                                   const std::vector<Unit*>& enemies, float* outX, float* outY, Unit** outEnemy) {
  ++AIPlanProfile::scorePositionCalls;
  const Map& map = *context.battle->map;
  const float x0 = unit.x;
  const float y0 = unit.y;
  // For the present spot, all three trial points coincide.
  std::array<float, 3> px{x0, x0, x0};  // P0, P1, P2
  std::array<float, 3> py{y0, y0, y0};
  if (i != kPresentCell || j != kPresentCell) {
    const float cx = (static_cast<float>(i) + 0.5f) * 20.0f;
    const float cy = (static_cast<float>(j) + 0.5f) * 20.0f;
    if (!map.IsOnMap(cx, cy)) return -1.0f;
    px[1] = cx + (RandomFloatTimes(6.0f) - 3.0f);
    py[1] = cy + (RandomFloatTimes(6.0f) - 3.0f);
    px[2] = cx + (RandomFloatTimes(18.0f) - 9.0f);
    py[2] = cy + (RandomFloatTimes(18.0f) - 9.0f);
    px[0] = cx + (RandomFloatTimes(18.0f) - 9.0f);
    py[0] = cy + (RandomFloatTimes(18.0f) - 9.0f);
  }

  float exposure = 0.0f;
  size_t chosen = 0;
  for (size_t k = 0; k < 3; ++k) {
    unit.SetPosition(px[k], py[k]);
    float e;
    // A point where the unit cannot stand or fire gets 2, which fails the exposure > 1 test below
    // if every point does. Vehicles get a flat 0.6, so the first point they can use is kept, since
    // strict < keeps the earlier point on ties.
    if (!unit.CanStandAt(px[k], py[k], true) || !unit.IsMainWeaponUsable()) {
      e = 2.0f;
    } else if (unit.IsVehicle()) {
      e = 0.6f;
    } else {
      e = unit.ExposureAt(px[k], py[k], false, true);
    }
    if (k == 0 || e < exposure) {
      exposure = e;
      chosen = k;
    }
  }
  // The unit stays on the chosen point through the enemy loop, so the distances, sight and weapon
  // effects below are measured from there.
  unit.SetPosition(px[chosen], py[chosen]);

  const bool infantry = unit.IsInfantry();
  if (infantry && exposure < 0.05f) exposure = 0.05f;
  if (exposure > 1.0f) {
    unit.SetPosition(x0, y0);
    return -1.0f;
  }
  // Infantry above 0.8 exposure later loses 60% of its score and gets only half the area-fire
  // bonus.
  const bool exposed = infantry && exposure > 0.8f;
  const float cohesion = CohesionFactor(context, unit);

  const bool mainUsable = unit.IsMainWeaponUsable();
  const bool armoured = unit.IsArmored(false);
  const auto* vehicle = unit.AsVehicleUnit();
  const bool canFireMG = armoured && (vehicle != nullptr ? vehicle->CanFireAnyMG(true) : unit.CanFireAnyMachineGun());
  // Target value shrinks with exposure: 0.2 keeps 90% of it, and 1 keeps half.
  const float exposureFactor = 1.0f - 0.5f * exposure;
  float best = 0.0f;
  Unit* bestEnemy = nullptr;
  float closing = 1.0f;
  float danger = 0.0f;
  for (Unit* enemy : enemies) {
    const float d = unit.DistanceTo(*enemy);
    float v = 0.0f;
    if (unit.LineOfSightTo(*enemy)) {
      if (mainUsable) {
        v = unit.WeaponEffect(enemy, unit.ChooseAmmo(enemy), false, true, false, 0, 1) * context.PurchaseCost(*enemy);
      }
      v *= exposureFactor;
      if (armoured) {
        // danger is the worst weapon effect any visible enemy has on this armoured unit. Close
        // infantry count as at least 0.5 when the unit has no usable machine gun, and as at least
        // 0.25 within 50 m when it has one.
        float t = AITargeting::WeaponEffect(*enemy, &unit, enemy->ChooseAmmo(&unit), true, true, false, 0, 1);
        if (d < 100.0f && t < 0.5f && enemy->IsInfantry()) {
          if (!canFireMG) {
            t = 0.5f;
          } else if (d < 50.0f && t < 0.25f) {
            t = 0.25f;
          }
        }
        danger = std::max(danger, t);
      }
    }
    // Closing applies to infantry teams (non-squad infantry) only when QueryWeaponGrade or
    // QueryWeapon finds a weapon, and to squads only when this unit is armoured.
    bool closingApplies = enemy->IsInfantry() && (!IsSquad(*enemy) || armoured);
    const bool team = enemy->IsInfantry() && !IsSquad(*enemy);
    if (closingApplies && team) {
      int32_t weapon = Infantry::kNoWeapon;
      int32_t type = 0;
      const auto* man = enemy->AsInfantryUnit();
      if (man != nullptr) {
        closingApplies = man->QueryWeaponGrade(weapon, type, 1) != 0;
      } else {
        enemy->QueryWeapon(1, weapon, type);
        closingApplies = weapon != Infantry::kNoWeapon;
      }
    }
    if (closingApplies) {
      const float reach = team ? 150.0f : 120.0f;
      // Within reach (150 m for teams, 120 m otherwise), when the trial point is closer to the
      // enemy than the present spot less 15 m, the score is cut by (d / min(c, reach))^3. Example:
      // an enemy 100 m from the present spot and 60 m from the trial point gives c = 85, ratio
      // 0.71 and a factor of about 0.35. The smallest factor over all enemies is kept.
      if (d <= reach) {
        const float c = enemy->DistanceToPoint(x0, y0) - 15.0f;
        if (d < c) {
          const float m = std::min(c, reach);
          const float ratio = d / m;
          closing = std::min(closing, ratio * ratio * ratio);
        }
      }
    } else if (d <= 15.0f && enemy->IsInfantry() && enemy->GetBand() > 3) {
      // A pinned squad this close is worth taking whole: its price at full strength.
      v += enemy->GetFreshPurchaseCost();
    }
    if (v > best) {
      best = v;
      bestEnemy = enemy;
    }
  }

  // Infantry near its best target has its exposure shrunk. The exponent is 2 at 100 m and 1 at 250
  // m, and under 100 m squaring comes first. So 0.5 at 50 m becomes 0.25, then 0.25^2.33, about
  // 0.04.
  if (bestEnemy != nullptr && infantry) {
    const float d = unit.DistanceTo(*bestEnemy);
    if (d < 100.0f) exposure *= exposure;
    if (d < 250.0f) exposure = FloatPow(exposure, 2.667f - 0.0066667f * d);
  }
  // The base score is 2(1 - exposure). Class-five units with area fire and sight of their target
  // point have it multiplied by 4 (2 when exposed) and add no target value. Other units add the
  // best target value and report that enemy.
  float s = (1.0f - exposure) * 2.0f;
  const bool classFive = unit.HasMainWeaponOfType5();
  if (classFive && unit.areaFire != 0 && unit.LineOfSightToPoint(unit.targetX, unit.targetY)) {
    s *= exposed ? 2.0f : 4.0f;
  } else if (!classFive && bestEnemy != nullptr) {
    s += best;
    if (outEnemy != nullptr) *outEnemy = bestEnemy;
  }
  // Full danger halves the score; closing and cohesion multiply in.
  s = (1.0f - 0.5f * danger) * s * closing * cohesion;
  if (exposed) s *= 0.4f;
  // The chosen trial point is reported. outEnemy is written only when a target value was added, so
  // callers set it to null first.
  if (outX != nullptr) *outX = px[chosen];
  if (outY != nullptr) *outY = py[chosen];
  unit.SetPosition(x0, y0);
  return s;
}

// Appends up to three enemies per quadrant, ranked by their value to this unit (weapon effect
// times purchase cost). Armoured units then add up to two more per quadrant, ranked by the threat
// they pose, skipping any already chosen and adding 0.2 for main weapon types 1 to 3. Candidates
// must be living, identified, targetable, on side 1 - own side, not inanimate and not passengers,
// and pass IsInRange with 1.2. Quadrants run from 3 down to 0, for at most 20 enemies.
void AIOperational::ChooseEnemiesToScore(const AIPlanContext& context, Unit& unit, std::vector<Unit*>& chosen) {
  std::array<std::vector<Unit*>, 4> quadrants;
  const Battle& battle = *context.battle;
  for (int32_t k = 0; k < battle.UnitCount(); ++k) {
    Unit* other = battle.UnitAt(k);
    if (!other->IsAlive() || other->GetSideIndex() != 1 - unit.GetSideIndex() || other->IsInanimate()) continue;
    if (!other->IsIdentified() || other->IsPassenger(true) || !unit.CanTarget(*other)) continue;
    if (!unit.IsInRange(unit.DistanceTo(*other), 0, 1.2f)) continue;
    quadrants[static_cast<size_t>(Quadrant(unit, *other))].push_back(other);
  }
  for (int32_t q = 3; q >= 0; --q) {
    std::vector<std::pair<float, Unit*>> keyed;
    for (Unit* other : quadrants[static_cast<size_t>(q)]) {
      const float key = unit.WeaponEffect(other, unit.ChooseAmmo(other), false, true, false, 0, 1) * context.PurchaseCost(*other);
      keyed.emplace_back(key, other);
    }
    SortByKey(keyed);
    for (size_t k = 0; k < keyed.size() && k < 3; ++k) chosen.push_back(keyed[k].second);
  }
  if (!unit.IsArmored(false)) return;
  for (int32_t q = 3; q >= 0; --q) {
    std::vector<std::pair<float, Unit*>> keyed;
    for (Unit* other : quadrants[static_cast<size_t>(q)]) {
      float key = AITargeting::WeaponEffect(*other, &unit, other->ChooseAmmo(&unit), true, true, false, 0, 1);
      if (other->HasMainWeaponOfType123()) key += 0.2f;
      keyed.emplace_back(key, other);
    }
    SortByKey(keyed);
    int32_t added = 0;
    for (size_t k = 0; k < keyed.size() && added < 2; ++k) {
      if (std::find(chosen.begin(), chosen.end(), keyed[k].second) != chosen.end()) continue;
      chosen.push_back(keyed[k].second);
      ++added;
    }
  }
}

bool AIOperational::FindBestNearbyCell(const AIPlanContext& context, Unit& unit, bool extend, bool noBaseline) {
  AIPlanProfile::Scope timed(AIPlanProfile::kBestCells);
  std::vector<Unit*> enemies;
  ChooseEnemiesToScore(context, unit, enemies);
  // The unit's cell is taken in 20 m cells, matching ScorePosition's cell centres.
  const int32_t ci = static_cast<int32_t>(unit.x * 0.05f);
  const int32_t cj = static_cast<int32_t>(unit.y * 0.05f);

  float best = -9.0e20f;
  float bestX = unit.x;
  float bestY = unit.y;
  bool bestIsOwn = true;
  Unit* bestEnemy = nullptr;
  if (!noBaseline) {
    // Staying put is scored with a 1.4 bonus, so another cell must beat it by 40%, before its 0.9
    // to 1.1 random factor. With noBaseline, the first candidate scored wins whatever its sign,
    // though only a positive best leads to a move.
    best = 1.4f * ScorePosition(context, unit, kPresentCell, kPresentCell, enemies, &bestX, &bestY, &bestEnemy);
  } else {
    bestIsOwn = false;
  }
  const auto tryCell = [&](int32_t di, int32_t dj, float weight) {
    float px = 0.0f;
    float py = 0.0f;
    Unit* enemy = nullptr;
    float s = ScorePosition(context, unit, ci + di, cj + dj, enemies, &px, &py, &enemy);
    s *= 0.9f + RandomFloatTimes(0.2f);
    s *= weight;
    if (s > best) {
      best = s;
      bestX = px;
      bestY = py;
      bestEnemy = enemy;
      bestIsOwn = false;
    }
  };
  // Searches the 5 × 5 block around the unit's cell at full weight, leaving out the unit's own
  // cell.
  for (int32_t di = -2; di <= 2; ++di) {
    for (int32_t dj = -2; dj <= 2; ++dj) {
      if (di != 0 || dj != 0) tryCell(di, dj, 1.0f);
    }
  }
  const auto ring = [&](int32_t inner, int32_t outer) {
    for (int32_t di = -outer; di <= outer; ++di) {
      for (int32_t dj = -outer; dj <= outer; ++dj) {
        if (std::abs(di) < inner && std::abs(dj) < inner) continue;
        tryCell(di, dj, RingFactor(std::max(std::abs(di), std::abs(dj))));
      }
    }
  };
  // Extending searches cells 3 to 4 away when the unit is a vehicle, there is no baseline, nothing
  // positive was found, or staying still wins. Vehicles go out to 8 cells when nothing positive
  // was found or staying still wins.
  if (extend && (unit.IsVehicle() || noBaseline || !(best > 0.0f) || bestIsOwn)) ring(3, 4);
  if (extend && unit.IsVehicle() && (!(best > 0.0f) || bestIsOwn)) ring(5, 8);

  // A positive best may retarget the unit even when staying wins; only a move to another point
  // returns true.
  if (best > 0.0f) {
    if (bestEnemy != nullptr && bestEnemy != unit.target) unit.SetTarget(bestEnemy, 0.0f, 0.0f, false, true);
    if (!bestIsOwn) {
      OrderMoveTo(context, unit, bestX, bestY, true, false, nullptr);
      return true;
    }
  }
  return false;
}

// Installs itself as the unit cell search for its lifetime and reinstates the previous one on
// destruction, so nested searches unwind in reverse order.
AICellSearch::AICellSearch(const AIPlanContext& context) : context_(context), previous_(UnitCellSearch::Installed()) {
  UnitCellSearch::Install(this);
}

AICellSearch::~AICellSearch() { UnitCellSearch::Install(previous_); }

bool AICellSearch::FindBestNearbyCell(Unit& unit, bool extend, bool noBaseline) {
  return AIOperational::FindBestNearbyCell(context_, unit, extend, noBaseline);
}

bool AICellSearch::Defending() const { return context_.defender; }
