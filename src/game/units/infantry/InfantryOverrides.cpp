// The simple infantry overrides: class queries, weapon queries, the range test, the interval
// between shots and the aim time, and the operations later work will give.
#include <algorithm>
#include <cmath>

#include "framework/core/Quorl.h"
#include "game/map/FineTerrain.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/fire/WeaponFormulas.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/records/Shot.h"
#include "game/units/tables/DataFlags.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/VehicleData.h"

namespace {

// Maps the no-weapon id to -1 before the table is read, so every type test below (2, 3, 4 and so
// on) fails for a unit without a main weapon instead of indexing gWeapons at kNoWeapon.
int32_t WeaponClass(int32_t weapon) { return weapon == Infantry::kNoWeapon ? -1 : gWeapons[weapon].Type(); }

}  // namespace

// ---- Operations later work gives ----

// The unit's general form, for callers that know only the weapon: the weapon's fragment value
// as the damage, its type as the shot's kind (the battle's shot step uses the squad's own form
// with the blast's strength).
void Infantry::TakeDamage(Unit* firer, int32_t weapon, int32_t ammoKind, float px, float py, float pz) {
  // The weapon counts only when the table accepts it and it is not kNoWeapon; otherwise its type
  // reads as 0 and the damage as zero, yet the shot is still delivered.
  const bool known = gWeapons.IsValid(weapon) && weapon != kNoWeapon;
  Shot shot;
  shot.shooter = firer;
  shot.weapon = weapon;
  shot.ammoKind = ammoKind;
  const int32_t type = known ? gWeapons[weapon].Type() : 0;
  // Types outside 1 to 8, including the 0 of an unknown weapon, fall back to kind 2.
  shot.kind = type >= 1 && type <= 8 ? type : 2;
  // Without a firer the shot is taken as coming from the impact point itself, and sourceFlag
  // records whether a shooter was given.
  shot.shooterX = firer != nullptr ? firer->x : px;
  shot.shooterY = firer != nullptr ? firer->y : py;
  shot.shooterZ = pz;
  shot.impactX = px;
  shot.impactY = py;
  shot.impactZ = pz;
  shot.sourceFlag = firer != nullptr ? 1 : 0;
  // The ammo kind is clamped to 0 to 3 for the lookup only: an ammoKind of 5 reads the value for 3
  // while shot.ammoKind keeps 5.
  const float damage = known ? WeaponFragmentValue(weapon, std::clamp(ammoKind, 0, 3)) : 0.0f;
  TakeDamage(damage, 0, shot);
}

// ---- Class queries ----

bool Infantry::CanMove() const {
  MapBattleServices* battle = UnitBattle();
  // In the editor and during set-up any infantry may be placed whatever its class; in the action
  // the base test must pass and the class code must be 8 or less unless the unit rides a carrier.
  if (IsEditorOpen() || (battle != nullptr && battle->IsSetupPhase())) return true;
  return Unit::CanMove() && (Data().ClassCode() <= 8 || IsPassenger());
}

// Any carrier makes a passenger; with armourOnly the carrier must also be armoured, answer as a
// vehicle, and have class data 0 marking its riders protected.
bool Infantry::IsPassenger(bool armourOnly) const {
  if (carrier == nullptr) return false;
  if (!armourOnly) return true;
  const VehicleServices* vehicle = carrier->AsVehicle();
  return carrier->IsArmored() && vehicle != nullptr && vehicle->GetClassData(0).RidersProtected() != 0;
}

// Full count less losses, e.g. 10 men with 3 losses gives 7; ReturnMen, the aim penalty and
// ReturnManToSlot all read this count.
int32_t Infantry::GetMenPresent() const { return Data().Men() - losses; }

// A unit the base test calls inactive still counts while its main weapon is of type 2, 3 or 4 and
// not knocked out.
bool Infantry::IsActive() const {
  if (Unit::IsActive()) return true;
  return HasMainWeaponOfType23(true) && weaponKnockedOut == 0;
}

// Reads the shown data for mode 0 rather than Data(), so the answer follows what the unit
// displays.
bool Infantry::HasMainWeapon() const { return GetShownData(0).MainWeapon() != kNoWeapon; }

bool Infantry::CanTargetPoint(float px, float py) {
  if (Unit::CanTargetPoint(px, py)) return true;
  // Beyond the base test, a unit with indirectFire set and a type 4 main weapon may target any
  // point it can see.
  return indirectFire != 0 && GetMainWeaponType() == 4 && CanSeePoint(px, py);
}

bool Infantry::CanSeekTarget() {
  // A rider never seeks targets, nor does a unit with a main weapon once its band reaches 4.
  return Unit::CanSeekTarget() && carrier == nullptr && !(HasMainWeapon() && GetBand() >= 4);
}

bool Infantry::HasMainWeaponOfType23(bool flag) const {
  const int32_t type = WeaponClass(Data().MainWeapon());
  return type == 2 || type == 3 || (flag && type == 4);
}

int32_t Infantry::GetMoveClass() const { return InfantryMoveClass(WeaponClass(Data().MainWeapon()), GetSpeedClass()); }

bool Infantry::HasMainWeaponOfType123() const {
  const int32_t type = WeaponClass(Data().MainWeapon());
  return type == 1 || type == 2 || type == 3;
}

bool Infantry::CanFireMainWeapon(bool flag) const { return TestMainWeaponType(flag); }

bool Infantry::IsOutOfMainAmmo() const { return ammo[0] == 0 && !HasMainWeapon() && !IsArtillerySpotter(); }

bool Infantry::HasAnyAmmo() const { return IsOutOfMainAmmo() || Unit::HasAnyAmmo(); }

// The first test that holds wins: a spotter gives 3 even if it also has a leader level, then a
// leader gives 1, then a type 2, 3 or 4 weapon gives 2; anything else is 0 for a squad and 10
// otherwise.
int32_t Infantry::GetPurchaseCode() const {
  if (IsArtillerySpotter()) return 3;
  if (GetLeaderLevel()) return 1;
  if (HasMainWeaponOfType23(true)) return 2;
  return IsSquad() ? 0 : 10;
}

bool Infantry::IsHiding() const { return activityState == kHiding; }

// Only a team standing without orders, not a squad, not split off a parent, band below 4 and not
// surrendered can qualify; then a leader always does, and otherwise any main weapon type but 1 and
// 6, no weapon (-1) included.
bool Infantry::IsSettledTeam() const {
  if (HasMoveOrder() || IsSquad() || GetBand() >= 4 || HasSurrendered() || parentUnit != nullptr) return false;
  const int32_t type = WeaponClass(Data().MainWeapon());
  return GetLeaderLevel() || (type != 1 && type != 6);
}

bool Infantry::IsTowedGun() const {
  const int32_t type = WeaponClass(Data().MainWeapon());
  return type == 2 || type == 3;
}

// Spreads a value by 0.8 plus a draw of RandomFloatTimes(0.4), so 5.0 lands near 4.0 to 6.0.
float Infantry::RandomizeValue(float value) { return value * (0.8f + RandomFloatTimes(0.4f)); }

// scale may be null when only the kind is wanted; with no main weapon it is set to 1 and the
// no-draw kind returned.
int32_t Infantry::GetWeaponDrawKind(float* scale) const {
  const int32_t weapon = Data().MainWeapon();
  if (weapon == kNoWeapon) {
    if (scale != nullptr) *scale = 1.0f;
    return WeaponData::kNoDrawKind;
  }
  const WeaponData data = gWeapons[weapon];
  if (scale != nullptr) *scale = data.ModelScale();
  return data.DrawKind();
}

// ---- Weapon queries and range ----

int32_t Infantry::QueryWeaponGrade(int32_t& weaponId, int32_t& weaponKind, int32_t mode) const {
  // While special fire is on, the antitank weapon is reported as kind 1 with grade 0; having no
  // antitank shots then is fatal.
  if (specialWeaponFiring != 0) {
    if (antitankCount == 0) FatalError(2729, kInfantryFile);
    weaponId = antitankWeaponId;
    weaponKind = 1;
    return 0;
  }
  const InfantryData shown = GetShownData(mode);
  weaponId = shown.MainWeapon();
  if (weaponId == kNoWeapon) {
    weaponKind = 0;
    const int32_t first = shown.SlotSmallArms(0);
    // With no main weapon the grade comes from the first slot's small-arms id: 25 or more gives 2,
    // 14 to 24 gives 1, lower gives 0, e.g. id 20 gives 1. Any main weapon gives grade 0.
    return first >= 25 ? 2 : first >= 14 ? 1 : 0;
  }
  weaponKind = gWeapons[weaponId].Type();
  return 0;
}

void Infantry::GetRangeBounds(int32_t selector, float factor, float& low, float& high) const {
  const InfantryData data = Data();
  // selector 0 ignores movement; any other selector counts the unit as moving once its speed is
  // nonzero.
  const bool moving = selector != 0 && speed != 0.0f;
  low = 0.0f;
  high = 0.0f;
  // A moving unit of speed class below 4 gets no minimum and a reach of 40 for a squad, 0
  // otherwise, and factor is not applied.
  if (moving && data.SpeedClass() < 4) {
    high = IsSquad() ? 40.0f : 0.0f;
  } else if (data.MainWeapon() != kNoWeapon) {
    const WeaponData weapon = gWeapons[data.MainWeapon()];
    low = weapon.MinRange();
    high = weapon.MaxRange() * factor;
  } else {
    int32_t best = 0;
    // The data's slot count is clamped to the array size, so a bad count cannot index past
    // menInSlot.
    const int32_t slots = std::clamp<int32_t>(data.WeaponSlotCount(), 0, InfantryData::kWeaponSlots);
    for (int32_t i = slots - 1; i >= 0; --i) {
      if (menInSlot[static_cast<size_t>(i)] == 0) continue;
      const SmallArmsData arms = gSmallArms[data.SlotSmallArms(i)];
      // While moving only arms with a nonzero anti-armour class count; with none manned the high
      // bound stays 0.
      if (moving && arms.AntiArmourClass() == 0) continue;
      best = std::max<int32_t>(best, arms.MaxRange());
    }
    high = static_cast<float>(best) * factor;
  }
}

// ---- Shot interval and aim time ----

float Infantry::GetRateOfFireTime(int32_t mode, int32_t selector) const { return GetReloadTime(mode != 0, selector != 0); }

float Infantry::GetAimTime(int32_t mode, int32_t selector) const { return GetAimTimeFor(mode != 0, selector != 0); }

float Infantry::GetReloadTime(bool randomize, bool flag) const {
  const InfantryData data = Data();
  float t;
  if (IsArtillerySpotter()) {
    static constexpr float kByRating[9] = {2.0f, 1.4f, 1.0f, 0.85f, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f};
    const WeaponData weapon = gWeapons[data.MainWeapon()];
    const int16_t kindCode = weapon.CostClass(0);
    // A spotter's base comes from the weapon's first cost class (0 gives 240, 2 gives 120, others
    // 180) scaled by rating: cost class 2 at rating 4 gives 120 × 0.7 = 84, halved to 42 when the
    // second cost class is 2.
    t = kindCode == 0 ? 240.0f : kindCode == 2 ? 120.0f : 180.0f;
    const int32_t r = GetRating();
    if (r < 0 || r > 8) FatalError(2452, kInfantryFile);
    t *= kByRating[r];
    if (weapon.CostClass(1) == 2) t *= 0.5f;
  } else {
    if (IsCrewServedType()) {
      const int32_t w = data.MainWeapon();
      if (w == kNoWeapon) FatalError(2471, kInfantryFile);
      const int32_t type = gWeapons[w].Type();
      // A type 4 weapon neither bursting nor flagged waits 6; otherwise 2.5, plus 2 when not
      // bursting and unflagged or when the type is 1.
      if (burst == 0 && !flag && type == 4) {
        t = 6.0f;
      } else {
        t = 2.5f;
        if ((burst == 0 && !flag) || type == 1) t += 2.0f;
      }
    } else if (HasWeapon92()) {
      t = 5.0f;
    } else {
      // Plain infantry fire every 0.1, doubled while turning in place with waypoints ahead.
      t = turnRate != 0.0f && speed == 0.0f && waypointCount > 0 ? 0.2f : 0.1f;
    }
    // Suppression lengthens every non-spotter interval in proportion: at 50 a 2.5 becomes 3.75.
    t *= (suppression + 100.0f) * 0.01f;
  }
  if (randomize) t = RandomizeValue(t);
  return t;
}

float Infantry::GetAimTimeFor(bool randomize, bool ignoreTarget) const {
  const InfantryData data = Data();
  float t = static_cast<float>(data.AimTime());
  // A spotter keeps its data aim time apart from the random spread; losses, suppression and the
  // ammo floor never touch it.
  if (IsArtillerySpotter()) return randomize ? RandomizeValue(t) : t;
  if (HasWeapon92()) {
    t = 20.0f;
  } else if (IsCrewServedType()) {
    const int32_t w = data.MainWeapon();
    if (w == kNoWeapon) FatalError(2571, kInfantryFile);
    const WeaponData weapon = gWeapons[w];
    // A crew-served weapon's time comes from the weapon formula on type, mass and rating, cut by a
    // fifth.
    t = AimTime(w, weapon.Type(), weapon.Mass(0), static_cast<float>(GetRating())) * 0.8f;
    if ((weapon.Flags() & WeaponFlag::kPoorHitChance) != 0) {
      // A poorly hitting weapon, when randomized and Random(4) draws 0, takes 30 plus up to 30
      // more; otherwise 1.6 times the formula's value.
      if (randomize && Random(4) == 0) {
        t = 30.0f + RandomFloatTimes(30.0f);
      } else {
        t *= 1.6f;
      }
    }
  } else if (target != nullptr && !ignoreTarget) {
    t *= GetCloseRangeFactor();
  }
  bool movable = false;
  bool typeOne = false;
  // Losses slow a crewed weapon: a fixed one by the square root of (full men + 1) over men
  // present, e.g. 4 men with 2 present gives about 1.58; a movable one only doubles with one man
  // left.
  if (losses > 0 && IsCrewedWeapon(movable, typeOne)) {
    const int32_t present = GetMenPresent();
    if (!movable && present > 0) {
      t *= std::sqrt(static_cast<float>(data.Men() + 1) / static_cast<float>(present));
    } else if (movable && present == 1) {
      t *= 2.0f;
    }
  }
  // Suppression weighs more here than on reload: at 50 the time grows 1.6 times.
  t *= (suppression * 1.2f + 100.0f) * 0.01f;
  // Out of main ammo, the floor of 39 applies before the random spread.
  if (IsOutOfMainAmmo()) t = std::max(t, 39.0f);
  if (randomize) t = RandomizeValue(t);
  return t;
}

float Infantry::GetCloseRangeFactor() const {
  float v = 1.0f;
  if (target == nullptr) return v;
  const float d = DistanceTo(*target);
  // Under 120 the factor rises with distance from a floor of 10: about 0.25 at 10, 0.59 at 60,
  // reaching 1.0 at 120.
  if (d < 120.0f) v = std::max(d, 10.0f) * 0.00682f + 0.18182f;
  // A moving, not fully suppressed unit firing small arms at an unarmoured target within reach
  // (600 for a nonzero grade, 200 otherwise) may aim faster still when the target shows up well
  // from here.
  if (suppression < 100.0f && d < 600.0f && IsMoving() && !target->IsArmored()) {
    int32_t weapon = kNoWeapon;
    int32_t weaponKind = 0;
    const int32_t grade = QueryWeaponGrade(weapon, weaponKind, 0);
    const float r = grade != 0 ? 600.0f : 200.0f;
    if (weaponKind == 0 && d < r) {
      const float vis = target->VisibilityFromPoint(x, y, GBoundingBox::z, true);
      if (vis > 1.0f) {
        // At visibility 2 the weight is about 2.82; past a third of the reach it eases toward 1
        // with distance, matching at the third. With suppression 0 that gives f near 0.35, used
        // only if below v.
        float w = (vis * 2.0f - 2.0f) * 0.9090909f + 1.0f;
        if (d > r / 3.0f) w = (w - 1.0f) * (1.0f - d / r) * 1.5f + 1.0f;
        const float f = ((100.0f - suppression) / w + suppression) * 0.01f;
        if (f < v) v = f;
      }
    }
  }
  return v;
}

// The outputs are written only when true is returned, so callers preset them; type 5, 6 or 7 rules
// a unit out, as does no weapon unless the first figure kind is 3 or 4.
bool Infantry::IsCrewedWeapon(bool& movable, bool& typeOne) const {
  const InfantryData data = Data();
  const int32_t w = data.MainWeapon();
  const int32_t t = WeaponClass(w);
  if (w != kNoWeapon && (t == 5 || t == 6 || t == 7)) return false;
  if (w == kNoWeapon && data.FigureKind(0) != 3 && data.FigureKind(0) != 4) return false;
  movable = data.SpeedClass() >= 2;
  typeOne = w != kNoWeapon && t == 1;
  return true;
}

int32_t Infantry::ReturnManToSlot() {
  const InfantryData data = Data();
  const int32_t missing = GetFullStrength() - GetMenPresent();
  if (missing <= 0) return -1;
  // r is drawn below the missing count and slots are walked from the last down, subtracting each
  // shortfall until r goes negative: shortfalls of 2 in slot 5 and 1 in slot 2 with r = 2 pass
  // slot 5 (r 0) and stop at slot 2 (r -1).
  int32_t r = Random(missing);
  int32_t last = -1;
  for (int32_t slot = InfantryData::kWeaponSlots - 1; slot >= 0; --slot) {
    const int32_t deficit = data.SlotMen(slot) - menInSlot[static_cast<size_t>(slot)];
    if (deficit < 1) continue;
    last = slot;
    r -= deficit;
    if (r < 0) break;
  }
  // Shortfalls that add up to fewer men than are missing leave the draw unspent: the man
  // still goes to the last slot short of men rather than to none.
  if (last >= 0) ++menInSlot[static_cast<size_t>(last)];
  return last;
}

// ---- Identification, fire arc and weapon use ----

bool Infantry::IsKnownToViewer() const {
  // A type 4 main weapon counts as known only past identification level 2 and once identified.
  if (WeaponClass(Data().MainWeapon()) == 4) return identificationLevel > 2 && IsIdentified();
  return Unit::IsKnownToViewer();
}

bool Infantry::IsPointInFireArc(float px, float py) const {
  // A stationary unit may fire any way; otherwise the point must lie in the 25 arc about its
  // facing.
  return IsStationary() || IsPointInArc(facing, 25.0f, px, py);
}

bool Infantry::IsMainWeaponUsable() const {
  // A type 4 main weapon is unusable while the unit stands on building terrain.
  return !(WeaponClass(Data().MainWeapon()) == 4 && IsBuildingTerrain(GetTerrainHere()));
}

bool Infantry::TestMainWeaponType(bool anyType) const {
  int32_t weapon = kNoWeapon;
  int32_t type = 0;
  // A nonzero grade passes at once; special antitank fire reports type 1 and so passes only with
  // anyType.
  if (QueryWeaponGrade(weapon, type, 0) != 0) return true;
  if (weapon == kNoWeapon) return false;
  if (anyType) return true;
  return type != 1 && type != 5 && type != 6 && type != 7;
}
