/*
 * Hands a vehicle's weapon-effect and hit-assessment questions to AITargeting, where an emplaced
 * vehicle always counts as hull-down. It also folds the turret angle into 0..360 and counts each
 * trial copy in gTrialCopies.
 */
#include <cmath>

#include "game/units/targeting/AITargeting.h"
#include "game/units/vehicle/Vehicle.h"

float Vehicle::WeaponEffect(Unit* other, int32_t ammoKind, bool threatMode, bool useExposure, bool applyMorale,
                            int32_t selector, int32_t viewMode) {
  return AITargeting::VehicleWeaponEffect(*this, other, ammoKind, threatMode, useExposure, applyMorale, selector,
                                          viewMode);
}

void Vehicle::AssessHit(int32_t viewMode, Unit* shooter, bool threatMode, float hitChance, bool hullDown,
                        float* armour, float* weight, float* ratio, int32_t& count, float calibre) {
  // count is cleared before the null check, so a missing shooter leaves it at zero and the output
  // arrays untouched.
  count = 0;
  if (shooter == nullptr) return;
  AITargeting::AssessVehicleHit(*this, viewMode, *shooter, threatMode, hitChance, hullDown || emplaced != 0, armour,
                                weight, ratio, count, calibre);
}

float Vehicle::GetTurretAngle() const {
  float a = std::fmod(facing + turretOffset, 360.0f);
  // fmod keeps the sign of its first argument, so a sum of -30 gives -30 and becomes 330.
  if (a < 0.0f) a += 360.0f;
  return a;
}

Unit* Vehicle::NewTrialCopy() const {
  ++gTrialCopies;
  return new Vehicle(*this);
}
