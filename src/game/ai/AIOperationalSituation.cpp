/*
 * Scores a unit's situation for the computer's turn plan. FillSituationRecord turns the unit's
 * suppression, distance, distance past its weapon reach, threat from units aiming at it, exposure
 * and attack chances into fuzzy sets of a SituationRecord. FuzzyScoreA and FuzzyScoreB each reduce
 * that record to a number and adjust it by unit kind, side role and turn. EvaluateSituation runs
 * these steps in order. Threat and best-shot sums are kept in the plan context (threatSum,
 * lastAttacker, bestOtherShot), which is reset before each pass, so the helpers that add into it
 * must run after that reset.
 */
#include <algorithm>
#include <memory>

#include "framework/core/Quorl.h"
#include "game/ai/AIFuzzy.h"
#include "game/ai/AIOperational.h"
#include "game/ai/AIPlanProfile.h"
#include "game/ai/AIPlanContext.h"
#include "game/ai/SituationRecord.h"
#include "game/ai/AIOperationalShared.h"
#include "game/battle/Battle.h"
#include "game/map/FineTerrain.h"
#include "game/map/PlanningMath.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/Unit.h"
#include "game/units/ports/VehicleServices.h"

namespace {

// The aim timer's marker of a unit that holds its fire.
constexpr float kAimMarker = 99.0f;

// The selector's weapon and type code; the result is non-zero when the unit has that weapon.
int32_t QueryWeaponAndResult(const Unit& unit, int32_t selector, int32_t& weapon, int32_t& type) {
  // Infantry grade their weapon themselves through QueryWeaponGrade; other units only report, as 1
  // or 0, whether the selector finds any weapon.
  if (const auto* infantry = unit.AsInfantryUnit()) {
    return infantry->QueryWeaponGrade(weapon, type, selector);
  }
  unit.QueryWeapon(selector, weapon, type);
  return weapon != Infantry::kNoWeapon ? 1 : 0;
}

bool HasTargetPointInSight(const Unit& unit) {
  // Only a unit set to fire on an area (areaFire non-zero) counts, and it must see the target
  // point itself rather than a unit there.
  return unit.areaFire != 0 && unit.LineOfSightToPoint(unit.targetX, unit.targetY);
}

// The turn-progress factor of a defender early in the battle.
float DefenderTurnFactor(const Battle& battle, float r) {
  // Early turns scale the score by the battle's progress. At turn 2 of 10 (2 < 7.5), r is
  // multiplied by 0.2 + 0.25 = 0.45; from turn 8 of 10 on it is left as is. The factor reaches 1.0
  // at the cut-off, so there is no jump.
  if (static_cast<float>(battle.currentTurn) < 0.75f * static_cast<float>(battle.lastTurn)) {
    r *= static_cast<float>(battle.currentTurn) / static_cast<float>(battle.lastTurn) + 0.25f;
  }
  return r;
}

}  // namespace

bool AIOperational::IsLeader(const Unit& unit) {
  const InfantryServices* infantry = unit.IsInfantry() ? unit.AsInfantry() : nullptr;
  // Any leader level of 1 or more counts, so higher leaders pass as well as level-1 ones.
  return infantry != nullptr && infantry->GetClassData().LeaderLevel() >= 1;
}

bool AIOperational::StandsInCover(const Unit& unit) { return unit.TerrainQuery(true); }

float AIOperational::WeaponReach(const Unit& unit) {
  if (!unit.IsInfantry()) {
    // Non-infantry reach depends only on armour and main weapon: unarmoured 900, armoured with a
    // main weapon 300, armoured without one 550.
    if (!unit.IsArmored(false)) return 900.0f;
    return unit.HasMainWeapon() ? 300.0f : 550.0f;
  }
  int32_t weapon = Infantry::kNoWeapon;
  int32_t type = 0;
  const int32_t r = QueryWeaponAndResult(unit, 0, weapon, type);
  // Infantry reach follows the type code from selector 0. For type 0, the query's result decides
  // between a weapon (150) and none, in which case a leader still reaches 300.
  switch (type) {
    case 0:
      if (r != 0) return 150.0f;
      return IsLeader(unit) ? 300.0f : 0.0f;
    case 1:
    case 6:
      return 200.0f;
    case 2:
    case 3:
      return 300.0f;
    case 4:
      return 350.0f;
    case 5:
      return 500.0f;
    case 7:
      // A negative reach makes the distance past reach larger than the distance itself: at
      // distance 200 the record gets 300.
      return -100.0f;
    default:
      return 0.0f;
  }
}

void AIOperational::SumThreatOnUnit(const AIPlanContext& context, Unit& other, Unit& unit) {
  // Only living units currently targeting this one add to the threat. lastAttacker ends as the
  // last such unit in battle order, and the exposure step then looks from that unit.
  if (!other.IsAlive() || other.target != &unit) return;
  context.threatSum += other.WeaponEffect(&unit, other.ChooseAmmo(&unit), true, false, true, 0, 0);
  context.lastAttacker = &other;
}

void AIOperational::FindBestOtherTarget(const AIPlanContext& context, Unit& candidate, Unit& unit) {
  if (!candidate.IsAlive() || &candidate == unit.target || candidate.IsInanimate()) return;
  if (!candidate.IsIdentified() || candidate.IsPassenger(true)) return;
  if (!unit.CanTarget(candidate) || !unit.IsInRange(unit.DistanceTo(candidate), 0, 0.5f)) return;
  if (unit.LineOfSightTo(candidate)) return;
  // The context keeps only the highest effect seen since FuzzyScoreA reset it.
  const float value = AITargeting::WeaponEffect(unit, &candidate, unit.ChooseAmmo(&candidate), true, false, false, 1, 0);
  if (value > context.bestOtherShot) context.bestOtherShot = value;
}

void AIOperational::FillSituationRecord(const AIPlanContext& context, Unit& unit, SituationRecord& record,
                                        float distance) {
  AIFuzzy::FuzzifyMorale(record.morale, unit.suppression);
  AIFuzzy::FuzzifyDistance(record.distance, distance);
  // For example, a unit with reach 200 at distance 350 is 150 past its reach; inside its reach the
  // value is negative.
  AIFuzzy::FuzzifyPastReach(record.pastReach, distance - WeaponReach(unit));

  // These fields are reset here because SumThreatOnUnit only adds to them.
  context.threatSum = 0.0f;
  context.lastAttacker = nullptr;
  Battle& battle = *context.battle;
  for (int32_t i = 0; i < battle.UnitCount(); ++i) SumThreatOnUnit(context, *battle.UnitAt(i), unit);
  AIFuzzy::FuzzifyThreat(record.threat, context.threatSum);

  if (!unit.IsInfantry() && unit.IsArmored(false)) {
    // Armoured non-infantry skip the visibility computation and get a fixed exposure grade.
    AIFuzzy::SetSingle(record.exposure, 1);
  } else {
    float e = 0.0f;
    if (Unit* a = context.lastAttacker) {
      // A squad is seen from the attacker as that attacker's weapon sees it: a gun's crater and
      // half-terrain concealment count against a high-explosive or flame attacker.
      const InfantryServices* infantry = unit.AsInfantry();
      e = infantry != nullptr
              ? infantry->VisibilityFromPoint(a->x, a->y, a->GetBaseHeight(), false, false, false, a->GetMainWeaponType())
              : unit.VisibilityFromPoint(a->x, a->y, a->GetBaseHeight(), false);
    } else {
      // With no attacker, the exposure is that of the unit's own spot.
      e = unit.ExposureAt(unit.x, unit.y, false, true);
    }
    AIFuzzy::FuzzifyExposure(record.exposure, e);
  }

  float f = 1.0f;
  // A squad's attack is scaled by its ammunition: 0 rounds gives 0.2, 6 rounds gives 6/15*0.8+0.2
  // = 0.52, and 15 or more reach the cap of 1.
  if (IsSquad(unit)) f = std::min(static_cast<float>(unit.ammo[0]) * (1.0f / 15.0f) * 0.8f + 0.2f, 1.0f);

  Unit* settled = nullptr;
  if (Unit* t = unit.target) {
    // A leader within 150 of its target is graded 3 at once, without weighing its fire.
    if (IsLeader(unit) && unit.DistanceTo(*t) < 150.0f) {
      AIFuzzy::SetSingle(record.attack, 3);
    } else {
      const float v = unit.GetFireFactor(unit.DistanceTo(*t)) * f;
      AITargeting::FuzzifyAttackEffect(record.attack, unit, *t, unit.ChooseAmmo(t), false, false, false, v);
    }
    settled = t;
  } else if (!unit.IsPassenger() && !unit.HasMainWeaponOfType5()) {
    // The trial choice runs on a copy, so that nothing of the unit itself moves.
    std::unique_ptr<Unit> copy(unit.NewTrialCopy());
    if (copy != nullptr) {
      copy->EvaluateTargetChoice(record.attack, f, HasSpecialWeapon(unit, false));
      settled = copy->target;
    } else {
      // Without a copy, the attack falls to grade 0 and no target is settled.
      AIFuzzy::SetSingle(record.attack, 0);
    }
  } else {
    // Passengers and units with a type-5 main weapon end here. They get 3 only when a type-5 unit
    // sees its area-fire point, and 0 otherwise.
    AIFuzzy::SetSingle(record.attack, unit.HasMainWeaponOfType5() && HasTargetPointInSight(unit) ? 3 : 0);
  }

  // notApplicable marks an armoured unit whose settled target has a type-23 main weapon;
  // EvaluateSituation then gives both scores zero.
  record.notApplicable = settled != nullptr && unit.IsArmored(false) && settled->HasMainWeaponOfType23(false);
  if (settled != nullptr && (record.notApplicable || HasSpecialWeapon(unit, false))) {
    // The settled target is kept on the unit only in that case or when the unit has a special
    // weapon; otherwise a target found on the copy goes with the copy.
    unit.SetTarget(settled, 0.0f, 0.0f, false, true);
    if (unit.IsVehicle()) {
      if (VehicleServices* vehicle = unit.AsVehicle()) vehicle->SetMainGunFlag(true);
    }
  }
}

void AIOperational::EvaluateSituation(const AIPlanContext& context, Unit& unit, float distance, float& first,
                                      float* second) {
  AIPlanProfile::Scope timed(AIPlanProfile::kEvaluation);
  SituationRecord record;
  FillSituationRecord(context, unit, record, distance);
  if (record.notApplicable) {
    first = 0.0f;
    if (second != nullptr) *second = 0.0f;
    return;
  }
  first = FuzzyScoreA(context, unit, record);
  if (second != nullptr) *second = FuzzyScoreB(context, unit, record);
}

float AIOperational::FuzzyScoreA(const AIPlanContext& context, Unit& unit, const SituationRecord& record) {
  // Slow units (speed class 0 or 1) and units holding fire score zero before any search.
  if (unit.GetSpeedClass() <= 1 || unit.aimTime == kAimMarker) return 0.0f;
  Battle& battle = *context.battle;
  context.bestOtherShot = 0.0f;
  // Other targets are searched only when there is no target or the current target's effect is
  // below 0.25; otherwise bestOtherShot stays 0.
  if (unit.target == nullptr ||
      unit.WeaponEffect(unit.target, unit.ChooseAmmo(unit.target), true, false, false, 0, 1) < 0.25f) {
    for (int32_t i = 0; i < battle.UnitCount(); ++i) FindBestOtherTarget(context, *battle.UnitAt(i), unit);
  }
  GFuzzySet opportunity;
  AIFuzzy::FuzzifyOpportunity(opportunity, context.bestOtherShot);
  float r = AIFuzzy::RawScoreA(record, opportunity);

  const bool defender = context.defender;
  const bool hasTarget = unit.target != nullptr;
  if (unit.IsVehicle()) {
    if (!hasTarget) r += 0.5f;
    if (!defender) r += 1.0f;
    if (unit.HasMainWeaponOfType23(false)) {
      const VehicleServices* vehicle = unit.AsVehicle();
      r += vehicle != nullptr && vehicle->HasTurret() ? 1.0f : 0.5f;
    }
  } else if (IsSquad(unit)) {
    r -= defender ? 0.6f : 1.5f;
  } else if (IsLeader(unit)) {
    r -= defender ? 0.6f : 0.3f;
  } else if (unit.HasMainWeaponOfType5()) {
    if (HasTargetPointInSight(unit)) {
      // In cover, a type-5 unit that sees its area-fire point gets -9999, far below any other
      // adjustment; in the open its score is halved.
      r = StandsInCover(unit) ? -9999.0f : r * 0.5f;
    } else {
      r *= 0.75f;
    }
  } else if (HasSpecialWeapon(unit, true) && StandsInCover(unit)) {
    float d = !defender ? 0.2f : (unit.GetSpeedClass() > 2 ? 0.6f : 1.2f);
    if (hasTarget) d += 0.5f;
    r -= d;
  }
  if (defender) r = DefenderTurnFactor(battle, r);
  if (defender && unit.IsInfantry() && !StandsInCover(unit)) r += 1.0f;
  // Each shot already counted costs 0.5: a counter of 3 takes off 1.5.
  if (hasTarget) r -= 0.5f * static_cast<float>(unit.shotCounter);
  return r;
}

float AIOperational::FuzzyScoreB(const AIPlanContext& context, Unit& unit, const SituationRecord& record) {
  if (unit.GetSpeedClass() <= 1 || unit.aimTime == kAimMarker) return 0.0f;
  // A vehicle on bridge terrain returns 9999 before any other check, beyond any computed score.
  if (unit.IsVehicle() && IsBridgeTerrain(unit.GetTerrainHere())) return 9999.0f;
  const Battle& battle = *context.battle;
  if (unit.HasMainWeaponOfType5()) {
    // Type-5 units score zero through turn 3; for turns 4 to 6 they also score zero whenever
    // Random(2) gives 0.
    if (battle.currentTurn <= 3) return 0.0f;
    if (battle.currentTurn <= 6 && Random(2) == 0) return 0.0f;
  }
  float r = AIFuzzy::RawScoreB(record);

  const bool defender = context.defender;
  const bool hasTarget = unit.target != nullptr;
  if (unit.IsInfantry()) {
    if (IsSquad(unit)) {
      r += 0.15f;
    } else if (IsLeader(unit)) {
      r -= 0.2f;
    } else if (HasSpecialWeapon(unit, true)) {
      r += hasTarget || defender ? -0.9f : 0.3f;
    }
    if (!hasTarget && unit.areaFire == 0) r += 0.5f;
    if (unit.HasMainWeaponOfType5() && HasTargetPointInSight(unit)) {
      r = StandsInCover(unit) ? 0.0f : r * 0.5f;
    }
    if (!StandsInCover(unit)) r += 1.5f;
  } else if (!unit.HasMainWeaponOfType23(false)) {
    const VehicleServices* vehicle = unit.AsVehicle();
    // Only the first two passenger slots are checked; a vehicle with neither filled loses 0.5.
    const bool empty = vehicle == nullptr || (vehicle->GetPassenger(0) == nullptr && vehicle->GetPassenger(1) == nullptr);
    if (empty) r -= 0.5f;
  }
  if (defender) {
    r = DefenderTurnFactor(battle, r);
  } else if (battle.attacker == 2) {
    r += 1.5f;
  }
  // Attacking infantry in the open gain 1.5 here on top of the 1.5 from the infantry branch above,
  // 3.0 in all.
  if (!defender && unit.IsInfantry() && !StandsInCover(unit)) r += 1.5f;
  return r;
}
