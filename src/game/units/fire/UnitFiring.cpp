// Hit chance, shot timing and the firing action: how likely one round is to hit an armoured
// target, when a round leaves and lands, and the action that fires it.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/Unit.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/fire/WeaponFormulas.h"
#include "game/units/ports/AirplaneServices.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/records/UnitFirePacket.h"
#include "game/units/tables/DataFlags.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/UnitNearPoint.h"

// When set, FireAtTarget leaves the shot counter, firing timer, aim time and reload state
// untouched, just as it does in machine-gun mode.
bool Unit::gSecondaryFire = false;

namespace {

// How far the distance counts by ranging level 0..4.
constexpr std::array<float, 5> kRangingFactors = {6.5f, 4.0f, 2.5f, 1.6f, 1.0f};

// Class-0 flags of a vehicle; 0 for any other unit or when AsVehicle gives null, so every flag
// test on a non-vehicle fails.
uint16_t VehicleFlags(const Unit& unit) {
  const VehicleServices* vehicle = unit.IsVehicle() ? unit.AsVehicle() : nullptr;
  return vehicle != nullptr ? vehicle->GetClassData(0).Flags() : 0;
}

// Seconds of flight of a direct-fire round from the weapon's ballistics; a kind the weapon
// has no ballistics for flies as high explosive, or at 370 m/s without either.
float BallisticFlight(int32_t weapon, int32_t kind, float distance) {
  // 0.0027027 s per metre is 1/370, so 740 m of flight takes about 2.0 s.
  if (!gWeapons.IsValid(weapon)) return distance * 0.0027027f;
  const WeaponData record = gWeapons[weapon];
  // A kind counts only when it is 0..3, the weapon's type is 1..3 and that kind has a positive
  // mass and muzzle velocity.
  const auto usable = [&record](int32_t k) {
    return k >= 0 && k <= 3 && record.Type() >= 1 && record.Type() <= 3 && record.Mass(k) > 0.0f &&
           record.Velocity(k) > 0.0f;
  };
  if (!usable(kind)) kind = 0;
  if (!usable(kind)) return distance * 0.0027027f;
  float velocity = 0.0f;
  // The return value of StrikingVelocity is used as the flight time; the striking speed it writes
  // is discarded.
  return StrikingVelocity(weapon, kind, distance, &velocity);
}

}  // namespace

// Returns the flight in slices (40 per second, at least 2) and writes the aiming wait in slices to
// delay when given. Distance is the 3D range from the unit's base height and is written before the
// switch. Example: type 0 at 370 m waits 1 s and flies 1 s, so delay is 40 and 40 is returned.
int32_t Unit::ShotTiming(int32_t weapon, int32_t fireType, int32_t kindUsed, int32_t* delay, float px, float py, float pz,
                         float& distance) const {
  const float dx = px - x;
  const float dy = py - y;
  const float dz = pz - GetBaseHeight();
  distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  float wait = 0.0f;
  float flight = 0.0f;
  switch (fireType) {
    case 0:
    case 7:
      wait = 1.0f;
      flight = distance * 0.0027027f;
      break;
    case 1:
    case 2:
    case 3:
    case 8: {  // the rockets of ground launchers fly by their ballistics as shells do
      const bool slow = gWeapons.IsValid(weapon) && (gWeapons[weapon].Flags() & WeaponFlag::kSlowAiming) != 0;
      wait = slow ? 0.55f : 0.2f;
      flight = BallisticFlight(weapon, kindUsed, distance);
      break;
    }
    // Type 4 flies a fixed 8 s (320 slices) whatever the distance.
    case 4:
      wait = 0.0f;
      flight = 8.0f;
      break;
    case 5:
      // Type 5 waits a random 0..12 s, that is 0..480 slices of delay.
      wait = RandomFloat() * 12.0f;
      flight = 2.0f;
      break;
    case 6:
      wait = 0.75f;
      // Example: 100 m gives 0.0216 * 100 + 0.25 = 2.41 s, 96 slices.
      flight = distance * 0.0216f + 0.25f;
      break;
    default:
      FatalError(__LINE__, "Unit.cpp");
  }
  if (delay != nullptr) *delay = static_cast<int32_t>(wait * 40.0f);
  // The floor of 2 slices applies to very short shots: 20 m at 370 m/s is 0.054 s, truncated to 2
  // slices.
  return std::max(2, static_cast<int32_t>(flight * 40.0f));
}

// Starts from shotCounter and lowers or raises it by the firer's and target's motion; the result
// indexes kRangingFactors in HitChance, so a level outside 0..4 is fatal there. Branches are tried
// in order and only the first matching one applies.
int32_t Unit::RangingLevel(const Unit* targetUnit, int32_t weaponType) const {
  const int32_t n = shotCounter;
  const bool moving = speed != 0.0f;
  const bool armouredMover =
      IsVehicle() && (VehicleFlags(*this) & (VehicleFlag::kGyroStabiliser | VehicleFlag::kGyroStabiliserFull)) != 0;
  int32_t level = n;
  // A firer moving without a gyro, or any type 1 weapon, is held at level 1 once it has fired two
  // shots.
  if ((moving && n >= 2 && !armouredMover) || (weaponType == 1 && n >= 2)) {
    level = 1;
  } else if (weaponType == 4 && targetUnit != nullptr && targetUnit->speed != 0.0f && n >= 2) {
    // Type 4 against a moving target after two shots: 2 if its speed is at most 0.1, otherwise 1.
    level = std::fabs(targetUnit->speed) <= 0.1f ? 2 : 1;
  } else if (moving && n >= 3 && armouredMover) {
    level = 2;
  } else if (targetUnit != nullptr) {
    // A fast non-infantry target caps the level at 2 after three shots; any moving target at 3
    // after four; a dead target is ranged at 2 until the third shot.
    if (std::fabs(targetUnit->speed) > 0.1f && n >= 3 && !targetUnit->IsInfantry()) {
      level = 2;
    } else if (targetUnit->speed != 0.0f && n > 3) {
      level = 3;
    } else if (targetUnit->alive == 0) {
      level = n < 3 ? 2 : n;
    }
  }
  // Types 2..4 aimed at a point that UnitNearPoint reports for this unit's side get full ranging,
  // level 4.
  if (level < 4 && weaponType >= 2 && weaponType <= 4) {
    const float px = targetUnit != nullptr ? targetUnit->x : targetX;
    const float py = targetUnit != nullptr ? targetUnit->y : targetY;
    if (UnitNearPoint(px, py, IsAxis())) level = 4;
  }
  // An emplacement never starts cold: level 0 becomes 1.
  if (level == 0 && IsVehicle() && AsVehicle() != nullptr && AsVehicle()->IsEmplacement()) level = 1;
  return level;
}

// Probability 0..1 that one round hits. Special 1 and 2 fix weapons 94 and 95 as type 2; an
// aircraft uses its pass weapon; other units ask QueryWeapon. A target that is not a vehicle keeps
// size 0, and both branches then yield 0: sqrt(0) for type 1, atan(0) for types 2 and 3.
float Unit::HitChance(int32_t kindUsed, int32_t flightTime, const Unit* targetUnit, int32_t selector,
                      int32_t special) const {
  if (targetUnit == nullptr) FatalError(__LINE__, "Unit.cpp");
  const bool specialWeapon = special == 1 || special == 2;
  int32_t weapon = WeaponData::kNone;
  int32_t type = 0;
  if (special == 1) {
    weapon = 94;
    type = 2;
  } else if (special == 2) {
    weapon = 95;
    type = 2;
  } else if (const AirplaneServices* flying = IsAirplane() ? const_cast<Unit*>(this)->AsAirplane() : nullptr) {
    // An aircraft carries no weapon of its own: it aims the weapon of the pass it flies.
    weapon = flying->PassWeapon();
    if (!gWeapons.IsValid(weapon)) return 0.0f;
    type = gWeapons[weapon].Type();
    if (type < 1 || type > 3) return 0.0f;
  } else {
    QueryWeapon(selector, weapon, type);
  }
  if (!gWeapons.IsValid(weapon) || weapon == WeaponData::kNone) return 0.0f;
  const WeaponData record = gWeapons[weapon];
  float d = 0.0f;
  int32_t slices = flightTime;
  // A given flight time is used with the 2D distance; otherwise ShotTiming supplies both, in 3D.
  if (flightTime > 0) {
    d = DistanceToPoint(targetUnit->x, targetUnit->y);
  } else {
    slices = ShotTiming(weapon, type, kindUsed, nullptr, targetUnit->x, targetUnit->y, targetUnit->GetBaseHeight(), d);
  }
  // Vehicles firing type 2 or 3 use a fixed 8 m minimum instead of the weapon record's.
  const float minimum = IsVehicle() && (type == 2 || type == 3) && !specialWeapon ? 8.0f : record.MinRange();
  if (d > record.MaxRange() || d < minimum) return 0.0f;
  const AirplaneServices* airplane = IsAirplane() ? const_cast<Unit*>(this)->AsAirplane() : nullptr;
  if (airplane != nullptr) {
    // The aircraft's factor stretches both range and flight time before anything below reads them.
    const float factor = airplane->DamageFactor();
    d *= factor;
    slices = static_cast<int32_t>(std::lround(static_cast<float>(slices) * factor));
  }
  const float t = static_cast<float>(slices) * 0.025f;
  const VehicleServices* targetVehicle = targetUnit->IsVehicle() ? targetUnit->AsVehicle() : nullptr;
  float size = targetVehicle != nullptr ? targetVehicle->GetClassData(0).Size() : 0.0f;
  // Hull-down shrinks the target to 0.4 with a turret and 0.65 without.
  if (targetVehicle != nullptr && targetVehicle->IsHullDownFrom(*this)) size *= targetVehicle->HasTurret() ? 0.4f : 0.65f;

  float v = 0.0f;
  if (type == 1) {
    // Decays with flight time: at t = 1 s, exp(-0.5556) is about 0.574; each point of suppression
    // takes off 0.5%.
    v = (1.0f - suppression * 0.005f) * std::exp(-0.5556f * std::pow(t, 1.8f));
    float r = 1.4f;
    switch (GetEffectiveRating(1)) {
      case 0: r = 0.7f; break;
      case 1: r = 0.85f; break;
      case 2: r = 1.0f; break;
      case 3: r = 1.133f; break;
      case 4: r = 1.267f; break;
      default: break;
    }
    v *= r;
    float visibility = 0.0f;
    LineOfSightTo(*targetUnit, &visibility);
    // A target seen through less than 0.2222 of the line shows nothing to aim at.
    const float shown = 1.2857f * visibility - 0.2857f;
    if (!(shown > 0.0f)) return 0.0f;
    v *= std::sqrt(size * shown);
    if ((record.Flags() & WeaponFlag::kPoorHitChance) != 0 || firingBytes[kMachineGunMode] != 0) v *= 0.75f;
    // Capped by rating: at r = 1.0 the chance never exceeds 0.9.
    v = std::min(v, 0.05f * r * r + 0.85f);
  } else if (type == 2 || type == 3) {
    // g stretches the flight-time decay below: 1.0 for kind 2, 1.2 for kind 3, 1.4 for the rest.
    const float g = kindUsed == 2 ? 1.0f : (kindUsed == 3 ? 1.2f : 1.4f);
    if (targetVehicle != nullptr && targetVehicle->IsEmplacement()) {
      size *= 2.2f;
    } else {
      float b = targetUnit->RelativeBearingToUnit(*this, false, true);
      // The bearing is folded to 0..90; aspect rises from 1.5 head-on to 2.0 at 15 degrees and to
      // 2.5 at 35 degrees and beyond.
      if (b > 90.0f) b = 180.0f - b;
      float aspect = 2.5f;
      if (b <= 15.0f) {
        aspect = 1.5f + b / 30.0f;
      } else if (b < 35.0f) {
        aspect = 2.0f + (b - 15.0f) * 0.025f;
      }
      size *= aspect;
    }
    float visibility = 0.0f;
    LineOfSightTo(*targetUnit, &visibility);
    const float shown = 1.2857f * visibility - 0.2857f;
    if (!(shown > 0.0f)) return 0.0f;
    size = size * shown / RatingTimeFactor();
    float reach = 100.0f;
    // Special weapons aim at a fixed 100 m reach; others at the distance times the ranging factor,
    // level 0 (6.5x) unless the target is the current one or dead.
    if (!specialWeapon) {
      int32_t level = 0;
      if (targetUnit == target) {
        level = RangingLevel(targetUnit, type);
      } else if (targetUnit->alive == 0) {
        level = 2;
      }
      if (level < 0 || level > 4) FatalError(__LINE__, "Unit.cpp");
      reach = d * kRangingFactors[static_cast<size_t>(level)];
    }
    // Angular size in degrees times 47.619. Example: size 2 at reach 2000 gives atan(0.002) =
    // 0.1146 degrees, q = 5.46, and v = 1 - exp(-(1.80)^0.7) = 0.78.
    float q = std::atan(2.0f * size / reach) * GMath::kDegreesPerRadian * 47.619f;
    if (const UnitServices* services = GetUnitServices(); services != nullptr && services->GetConditionValue() == 2) {
      q *= 0.5f;
    }
    // Only flight beyond 0.5 s lowers q.
    if (t > 0.5f) q *= std::exp(-std::pow((t - 0.5f) / g, 1.2f));
    v = 1.0f - std::exp(-std::pow(0.33f * q, 0.7f));
  } else {
    FatalError(__LINE__, "Unit.cpp");
  }
  const float m = std::fabs(targetUnit->speed) * 40.0f;
  // Target motion: speed 5 after scaling with t = 1 s gives 10 / (1.2 * 5 * 1.2 + 10) = 0.58.
  if (m > 0.0f) v *= 10.0f / (1.2f * m * (t + 0.2f) + 10.0f);
  if (!IsAirplane()) {
    // Firer motion: steadiness 10, 18 with a gyro, 26 with a full gyro; type 1 counts motion twice
    // and a gun laid while moving counts at least 4. Aircraft skip this.
    float steady = 10.0f;
    if (IsVehicle() && !specialWeapon) {
      const uint16_t flags = VehicleFlags(*this);
      if ((flags & VehicleFlag::kGyroStabiliserFull) != 0) {
        steady = 26.0f;
      } else if ((flags & VehicleFlag::kGyroStabiliser) != 0) {
        steady = 18.0f;
      }
    }
    float f = std::fabs(speed) * 40.0f;
    if (type == 1) f *= 2.0f;
    if (firingBytes[kLaidWhileMoving] != 0 && f < 4.0f) f = 4.0f;
    if (f > 0.0f) v *= steady / (2.0f * f * (t + 0.6f) + steady);
  }
  // Type 3 counts as three chances: 0.5 becomes 0.875.
  if (type == 3) v = 1.0f - (1.0f - v) * (1.0f - v) * (1.0f - v);
  return v;
}

// One draw against HitChance with selector 0 and no special weapon; a missing or unarmoured target
// is fatal.
bool Unit::RollHit(int32_t kindUsed, int32_t flightTime, float* chance) {
  if (target == nullptr || !target->IsArmored()) FatalError(__LINE__, "Unit.cpp");
  const float p = HitChance(kindUsed, flightTime, target, 0, 0);
  if (chance != nullptr) *chance = p;
  return RandomFloat() < p;
}

// Fires one round at the target or the area point: builds the fire packet, then either rolls a hit
// (FireShell) or scatters the round (ResolveShot), and afterwards records the packet and updates
// ranging, timers and hatches.
void Unit::FireAtTarget(int32_t kindUsed) {
  if (target == nullptr && areaFire == 0) FatalError(__LINE__, "Unit.cpp");
  // A unit that fires gives itself away: its hide order ends.
  flagBytes[kHoldFlag] = 0;
  const bool indirect = HasMainWeaponOfType5();
  if (!indirect) burst = 800;
  float px = 0.0f;
  float py = 0.0f;
  float pz = 0.0f;
  GetTargetPosition(px, py, &pz);
  int32_t weapon = WeaponData::kNone;
  int32_t type = 0;
  const int32_t query = QueryWeapon(0, weapon, type);
  if (firingBytes[kMachineGunMode] == 0 && !indirect) SetMovingActivity();
  int32_t delay = 0;
  float distance = 0.0f;
  int32_t flight = ShotTiming(weapon, type, kindUsed, &delay, px, py, pz, distance);
  // due is the slice offset at which the round lands: flight plus aiming wait.
  int32_t due = flight + delay;
  UnitFirePacket packet = NewFirePacket(type, weapon, flight, delay, distance);
  // Only direct fire types 1..3 at an armoured target roll a hit; everything else lands by
  // scatter.
  if (target != nullptr && target->IsArmored() && type >= 1 && type <= 3) {
    FireShell(packet, type, weapon, kindUsed, flight, due);
  } else {
    ResolveShot(&packet, type, weapon, query, kindUsed, flight, due, px, py, pz);
  }
  // Recorded only after FireShell or ResolveShot has filled in the landing point.
  if (UnitServices* services = GetUnitServices()) services->RecordFirePacket(packet);
  SpreadFireShock(weapon, type);
  // A launcher fired from inside a building fills the room with its back-blast; the special
  // weapon brings it on once more when its shot is away.
  if (type == 1) {
    if (Infantry* infantry = AsInfantryUnit()) infantry->ApplyConfinedFireEffects();
  }
  NewGunfireSoundPacket(type, weapon, distance);
  if (firingBytes[kMachineGunMode] == 0 && !gSecondaryFire) {
    if (shotCounter < 4) {
      // A type 4 shot skips the increment when the kind's ammo count is odd. RangingLevel then
      // overwrites the counter, so the stored value is the ranging level.
      const bool oddCount =
          kindUsed >= 0 && kindUsed < kAmmoKinds && (ammo[static_cast<size_t>(kindUsed)] & 1) != 0;
      if (type != 4 || !oddCount) ++shotCounter;
      shotCounter = static_cast<int16_t>(RangingLevel(target, type));
    }
    if (!indirect) {
      // Firing timer: 4.5 for type 6, 1.25 for type 7, 2.5 otherwise; indirect fire leaves it and
      // the aim time alone.
      firingTimer = type == 6 ? 4.5f : (type == 7 ? 1.25f : 2.5f);
      ResetAimTime();
    }
    reloadState = GetAimTime(1, 0);
  }
  // A 1-in-100 draw for infantry firing type 0 with more than one unit of ammo[0].
  if (IsInfantry() && type == 0 && query != 0 && ammo[0] > 1 && Random(100) == 0) {
    // The men stop to look after their weapons.
    ClearOrderState(false);
    reloadState = 20.0f + RandomFloatTimes(100.0f);
    aimTime = kAimHold;
    gUnitStateChanged = 1;
  }
  // A vehicle firing its main gun closes its hatches when the target point is nearer than 50 m for
  // kind 0 or 25 m otherwise.
  if (IsVehicle() && (type == 2 || type == 3) && firingBytes[kMachineGunMode] == 0) {
    bool flag = false;
    VehicleServices* vehicle = AsVehicle();
    if (vehicle != nullptr && CanToggleButtoned(flag) && !vehicle->IsButtoned()) {
      const float close = kindUsed == 0 ? 50.0f : 25.0f;
      if (DistanceToPoint(px, py) < close) vehicle->ToggleButtoned();
    }
  }
}

// Types 0, 1, 6 and 7 have fixed intensities; 2, 3 and 4 scale with calibre (75 mm type 2 gives
// 7500). Type 5, type 8 and a calibre of 0 spread nothing.
void Unit::SpreadFireShock(int32_t weapon, int32_t fireType) const {
  const float calibre = gWeapons.IsValid(weapon) ? gWeapons[weapon].Calibre() : 0.0f;
  int32_t intensity = 0;
  switch (fireType) {
    case 0: intensity = 15000; break;
    case 1: intensity = 3000; break;
    case 2: intensity = static_cast<int32_t>(std::lround(100.0f * calibre)); break;
    case 3: intensity = static_cast<int32_t>(std::lround(150.0f * calibre)); break;
    case 4: intensity = static_cast<int32_t>(std::lround(40.0f * calibre)); break;
    case 6: intensity = 4000; break;
    case 7: intensity = 2000; break;
    default: break;
  }
  if (intensity <= 0) return;
  if (UnitServices* services = GetUnitServices()) services->SpreadIntensityNearPoint(intensity, x, y);
}
