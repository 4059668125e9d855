// Infantry firepower, the hit chances of its shots, the values of its unit pass and its
// choice of ammunition.
#include <algorithm>
#include <cstdio>

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/fire/WeaponFormulas.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/SmallArmsData.h"
#include "game/units/tables/WeaponData.h"

namespace {

// The 64-byte buffer truncates the message if needed. Callers log it just before their fatal error
// so the bad value is recorded.
void LogBadState(int32_t state) {
  char line[64];
  std::snprintf(line, sizeof line, "Infantry: bad movement state %d", static_cast<int>(state));
  GErrorLog::LogError(line);
}

}  // namespace

// Firepower is the sum over the weapon slots of the men in each slot times that weapon's firepower
// at the range. Unless ignoreMotion is set, a unit that is moving gives 0 unless its speed class
// is 4. Sneaking, hiding and crawling also give 0. Running and moving pick modes 2 and 1. The
// grade reported through heavyGrade comes from slot 0 only: weapon 25 or above gives 2, and 14 to
// 24 gives 1.
float Infantry::FirepowerAt(float range, int32_t* heavyGrade, bool ignoreMotion, bool scaleByRating) const {
  const InfantryData data = Data();
  if (heavyGrade != nullptr) *heavyGrade = 0;
  int32_t mode = 0;
  if (!ignoreMotion) {
    if (speed != 0.0f && data.SpeedClass() != 4) return 0.0f;
    if (activityState == kSneak || activityState == kHiding || activityState == kCrawl) return 0.0f;
    mode = activityState == kRun ? 2 : activityState == kMove ? 1 : 0;
  }
  float fp = 0.0f;
  int32_t grade = 0;
  // A bad slot count in the data is clamped so the loop never reads past the slot arrays.
  const int32_t slots = std::clamp<int32_t>(data.WeaponSlotCount(), 0, InfantryData::kWeaponSlots);
  for (int32_t slot = slots - 1; slot >= 0; --slot) {
    const int32_t weapon = data.SlotSmallArms(slot);
    if (!gSmallArms.IsValid(weapon)) continue;
    const float f = SmallArmsFirepowerAt(gSmallArms[weapon], range, mode);
    if (f > 0.0f) {
      fp += static_cast<float>(menInSlot[static_cast<size_t>(slot)]) * f;
      if (slot == 0) grade = weapon >= 25 ? 2 : weapon > 13 ? 1 : 0;
    }
  }
  // The constant is 1/60, so a FirepowerScale of 60 leaves the sum unchanged and 120 doubles it.
  if (!ignoreMotion) fp = fp * static_cast<float>(data.FirepowerScale()) * 0.01666666753590107f;
  if (scaleByRating) fp = ScaleByRating(fp, true);
  // A defender's squad that has held its ground reaches farther.
  if (range > 300.0f && grade != 0 && data.SpeedClass() < 3 && movementFlag == 0) {
    const UnitServices* services = GetUnitServices();
    // Without services the attacker index is taken as 2.
    const int32_t attacker = services != nullptr ? services->GetAttackerSideIndex() : 2;
    if (GetSideIndex() != attacker) {
      if (range <= 1500.0f) {
        // The curve runs from about 1.0 at 300 m to about 1.39 at 1500 m (0.79212 + 1.16364 -
        // 0.56115). Beyond 1500 m the flat 1.4 continues it with almost no step.
        fp *= 0.79212f + 0.00077576f * range - 2.494e-07f * range * range;
      } else {
        fp *= 1.4f;
      }
    }
  }
  if (heavyGrade != nullptr) *heavyGrade = grade;
  return fp;
}

// Both chances are only ever scaled down or up by factors, never set outright, except the zero for
// a rear shot while running or crawling. The bearing factor applies first, then a 0.3 factor for a
// unit attached to a parent, then the activity factor. For example, a running squad shooting at
// bearing 90 gets first × 0.5 × 0.25 = 0.125.
void Infantry::AdjustHitChances(const Unit& other, float& first, float& second) const {
  const bool runOrCrawl = activityState == kRun || activityState == kCrawl;
  const float b = RelativeBearingToUnit(other, true, true);
  // Between 45 and 60 degrees there is no penalty. Exactly 45 falls into the last branch.
  if (b > 45.0f && b < 135.0f) {
    if (b >= 60.0f) first *= runOrCrawl ? 0.5f : 0.75f;
  } else if (b >= 135.0f) {
    first = runOrCrawl ? 0.0f : first * 0.5f;
  } else if (IsSettledTeam()) {
    const VehicleServices* vehicle = other.IsVehicle() ? const_cast<Unit&>(other).AsVehicle() : nullptr;
    const bool exposedKind = vehicle == nullptr || vehicle->IsHullDownFrom(*this);
    if (!(exposedKind && other.TerrainQuery(true))) {
      const auto* infantry = other.IsInfantry() ? dynamic_cast<const Infantry*>(&other) : nullptr;
      const bool hiding = infantry != nullptr && infantry->IsHiding();
      first *= hiding ? 2.0f : 4.0f;
    }
  }
  if (parentUnit != nullptr) first *= 0.3f;
  switch (activityState) {
    case kStationary: break;
    case kSneak:
      second *= 0.8f;
      first *= 0.75f;
      break;
    case kRun:
      second *= 0.3f;
      first *= 0.25f;
      break;
    case kHiding: first *= 0.75f; break;
    case kCrawl:
      second *= 0.5f;
      first *= 0.4f;
      break;
    default:
      // kMove is handled in the default branch. Any other unlisted state is logged and fatal.
      if (activityState != kMove) {
        LogBadState(activityState);
        FatalError(5039, kInfantryFile);
      }
      second *= 0.6f;
      first *= 0.75f;
  }
}

// activityState, x and y are changed for the duration of the calculation and restored at the end.
// passState reports the state that was actually judged. When asShown is set, the unit is judged
// hiding at its shown position and its exposure stays 20. Otherwise, during setup it counts as
// hiding; a unit that cannot fight and is not running counts as moving; and a hiding unit
// identified above level 1 counts as stationary.
void Infantry::UnitPassValues(bool asShown, float& exposure, float& classFactor, int32_t* passState) {
  const int32_t savedState = activityState;
  const float savedX = x;
  const float savedY = y;
  float e = 20.0f;
  if (asShown) {
    activityState = kHiding;
    float sx = x;
    float sy = y;
    GetShownPosition(sx, sy, nullptr);
    x = sx;
    y = sy;
  } else {
    const MapBattleServices* battle = UnitBattle();
    if (battle != nullptr && battle->IsSetupPhase()) {
      activityState = kHiding;
    } else if (!CanFight() && activityState != kRun) {
      activityState = kMove;
    } else if (activityState == kHiding && identificationLevel > 1) {
      activityState = kStationary;
    }
    switch (activityState) {
      case kStationary: e = 25.0f; break;
      case kMove: e = 50.0f; break;
      case kSneak: e = 30.0f; break;
      case kRun: e = 80.0f; break;
      case kHiding: e = 20.0f; break;
      case kCrawl: e = 60.0f; break;
      default:
        LogBadState(activityState);
        FatalError(4934, kInfantryFile);
    }
  }
  const InfantryData data = Data();
  const int32_t weapon = data.MainWeapon();
  const bool counted = weapon != kNoWeapon && gWeapons.IsValid(weapon) && gWeapons[weapon].Count() != 0;
  float g = 1.0f;
  switch (data.ClassCode()) {
    case 2: g = 1.2f; break;
    case 3: g = 1.3f; break;
    case 4: g = 1.4f; break;
    case 5: g = 1.5f; break;
    case 6:
    case 7: g = 1.6f; break;
    // Classes 8 and 9 get a larger factor when their main weapon's record has a nonzero count.
    case 8: g = counted ? 2.5f : 1.7f; break;
    case 9: g = counted ? 2.8f : 1.9f; break;
    case 10: g = 3.0f; break;
    default: g = weapon == 92 ? 0.333f : 1.0f;
  }
  // r grows as the rating falls. Rating 8 gives r = 0 and k = 0.42. Rating 4 gives r = 4 and k =
  // 0.42 + 0.1333 + 0.168 ≈ 0.721. A moving squad at rating 4 then has exposure 50 × 0.520 ≈ 26.
  const auto r = static_cast<float>(8 - GetEffectiveRating(2));
  const float k = 0.42f + 0.033333f * r + 0.0105f * r * r;
  classFactor = g * k;
  exposure = e * k * k;
  if (passState != nullptr) *passState = activityState;
  activityState = savedState;
  x = savedX;
  y = savedY;
}

int32_t Infantry::ChooseAmmo(const Unit* targetUnit) const {
  // With the smoke-fire flag set and no target, kind 4 is used. It is refused (kNoAmmo) only when
  // kind 4 is empty and the unit is not a spotter with kind 0 left.
  if (flagBytes[kSmokeFireFlag] != 0 && targetUnit == nullptr) {
    if (ammo[4] == 0 && (!IsArtillerySpotter() || ammo[0] == 0)) return kNoAmmo;
    return 4;
  }
  if (specialWeaponFiring != 0) {
    // Special-weapon fire always uses kind 3 and requires at least one anti-tank round counted.
    if (antitankCount < 1) FatalError(3943, kInfantryFile);
    return 3;
  }
  // Against the same target, the current kind is kept while it is a valid index and still stocked.
  if (targetUnit != nullptr && targetUnit == target && ammoKind != kNoAmmo && ammoKind >= 0 &&
      ammoKind < kAmmoKinds && ammo[static_cast<size_t>(ammoKind)] != 0) {
    return ammoKind;
  }
  if (ammo[0] == 0 && !HasMainWeapon() && !IsArtillerySpotter()) return 0;
  return Unit::ChooseAmmo(targetUnit);
}
