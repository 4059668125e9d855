// The weapon-effect estimate: how much harm one unit's weapon with one ammunition kind does
// to another in one engagement. Small arms count expected casualties against the size of the
// target's class, explosive weapons the blast around the predicted impact, and direct fire
// against armour the share of hits that penetrate the struck locations. Nothing here draws
// from the game's generator except the penetration formula's own shatter roll and what the
// units' own operations draw.
#include <algorithm>
#include <cmath>

#include "framework/core/Quorl.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/Unit.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/tables/WeaponData.h"
#include "game/units/fire/WeaponFormulas.h"

namespace {

// Both the value w holds before QueryWeapon fills it and the mark that no weapon record is read:
// gWeapons is indexed only when w differs from this and type is not 0.
constexpr int32_t kNoEffectWeapon = 104;

bool IsTreeTerrain(int32_t type) { return (type >= 13 && type <= 15) || (type >= 21 && type <= 23); }

// The kind the weapon really fires when its record has no round of the kind asked.
int32_t FallBackKind(const WeaponData& w, int32_t k) {
  // Kinds outside 0 to 3, and kinds whose round has a mass, come back unchanged. For example,
  // asking for kind 2 when Mass(2) is 0 gives 3 if Mass(3) is nonzero, otherwise 0.
  if (k < 0 || k > 3 || w.Mass(k) != 0.0f) return k;
  if (k == 0) return w.Mass(3) != 0.0f ? 3 : 1;
  if (k == 1 || k == 2) return w.Mass(3) != 0.0f ? 3 : 0;
  return w.Mass(1) != 0.0f ? 1 : 0;
}

// EffectCase holds the two units by reference, so a copy shares the units and duplicates only the
// numbers. That is why IndirectAgainstArmour can let ExplosiveBlast overwrite d on a copy while
// the caller's d stays the shooter-to-target distance.
struct EffectCase {
  Unit& s;
  Unit& t;
  int32_t k;
  bool threat;
  bool exposure;
  int32_t selector;
  int32_t viewMode;
  int32_t w;
  int32_t type;
  // This starts as the shooter-to-target distance with the heights. ExplosiveBlast replaces it
  // with the expected miss.
  float d;
  // The small-arms penetration mode: the grade of the weapon query.
  int32_t mode = 0;
};

// Blast of an explosive round around the predicted impact; d becomes the expected miss.
float ExplosiveBlast(EffectCase& c, bool infantryTarget) {
  const WeaponData w = gWeapons[c.w];
  float range = 0.0f;
  // The flight time from ShotTiming feeds PredictImpact, which writes the impact's offset from the
  // target into dx and dy. The miss is that offset's length.
  const int32_t flight =
      c.s.ShotTiming(c.w, c.type, c.k, nullptr, c.t.x, c.t.y, c.t.GetBaseHeight(), range);
  float dx = 0.0f, dy = 0.0f;
  c.s.PredictImpact(&c.t, flight, c.type, (w.Flags() & 1) != 0, c.k, dx, dy);
  float miss = std::sqrt(dx * dx + dy * dy);
  // The blast grows with the rounds fired in the engagement: the rate of fire times the fragment
  // value of the weapon and kind.
  float f = c.s.GetRateOfFire() * WeaponFragmentValue(c.w, c.k);
  if (c.exposure && infantryTarget) {
    // Visibility is read from a point a tenth of the way toward the impact. Dividing the miss by
    // the root of v means v = 0.25 doubles it. With v = 0 the miss becomes near the float maximum,
    // and f drops to 0.
    const float px = c.t.x + dx * 0.1f;
    const float py = c.t.y + dy * 0.1f;
    // Mortar rounds bursting in the trees over a squad strike it from above.
    const bool trees = c.type == 4 && IsTreeTerrain(c.t.GetTerrainHere());
    const InfantryServices* squad = c.t.AsInfantry();
    const float v = squad != nullptr ? squad->VisibilityFromPoint(px, py, c.t.GetBaseHeight(), false, trees, false, c.type)
                                     : c.t.VisibilityFromPoint(px, py, c.t.GetBaseHeight(), trees);
    miss = v > 0.0f ? miss / std::sqrt(v) : 3.4e38f;
    f *= v;
  }
  // The result is never less than 15% of the unfallen blast. For example, f = 2 gives a base of
  // 0.3, so even if the falloff cuts f to 0.1, 0.3 is returned.
  const float base = f * 0.15f;
  ScaleByRangeFalloff(&f, miss, WeaponBlastValue(c.w, c.k));
  c.d = miss;
  return std::max(base, f);
}

float AgainstSoft(EffectCase& c) {
  float value = 0.0f;
  const bool infantry = c.t.IsInfantry();
  switch (c.type) {
    case 0: {
      // For small arms against a non-infantry soft target, the firepower is simply scaled by
      // 0.007.
      float f = c.s.FirepowerAt(c.d, nullptr, true, true);
      if (!infantry) {
        value = f * 0.007f;
        break;
      }
      if (c.exposure) f *= c.t.VisibilityFromPoint(c.s.x, c.s.y, c.s.GetBaseHeight(), true);
      const UnitServices* services = GetUnitServices();
      const int32_t condition = services != nullptr ? services->GetConditionValue() : 0;
      // The facing factor is averaged with 1, so a worst-facing factor of 0 still leaves half the
      // fire.
      f *= (AngleFactor(c.t.AngleToPoint(c.t.facing, c.s.x, c.s.y, true), condition) + 1.0f) * 0.5f;
      const float m = static_cast<float>(c.s.CloseRangeBonus(c.d));
      f = f * 0.2f / 725.0f;
      const float men = static_cast<float>(c.t.GetMenPresent());
      float a = 0.0f;
      // Each pass closes the fraction f of the gap to men + 1 + m, so a = (men + 1 + m)(1 − (1 −
      // f)^5). For example, f = 0.1, 4 men and m = 0 give 5 × 0.41 ≈ 2.05. A class of 9 men then
      // divides that by round(8), which is 8, giving 0.256.
      for (int32_t i = 0; i < 5; ++i) a = (men + 1.0f + m - a) * f + a;
      const InfantryServices* inf = c.t.AsInfantry();
      const float classMen = inf != nullptr ? static_cast<float>(inf->GetClassData().Men()) : men;
      value = a / std::round((classMen + 7.0f) * 0.5f);
      const InfantryServices* own = c.s.AsInfantry();
      if (c.d < 40.0f && own != nullptr && own->IsSquad()) {
        // A squad firing within 40 m adds to this. For example, 6 men at 20 m add (40 − 10) × 6 ×
        // 0.0025 = 0.45.
        value += (40.0f - 0.5f * c.d) * static_cast<float>(c.s.GetMenPresent()) * 0.1f * 0.025f;
      }
      break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
    case 8: {  // a ground launcher's rockets strike men by their blast as shells do
      if (c.k < 0 || c.k > 3) break;  // smoke harms nobody
      const float f = ExplosiveBlast(c, infantry);
      if (!infantry) {
        value = f * 0.007f;
        break;
      }
      // The blast is scaled as small-arms fire is, by 1/725, and then weighted: type 1 by 0.65,
      // type 4 by 1.35, and a target that HasMainWeaponOfType23 accepts by 2.75.
      value = f / 725.0f;
      if (c.type == 1) value *= 0.65f;
      if (c.type == 4) value *= 1.35f;
      if (c.t.HasMainWeaponOfType23(true)) value *= 2.75f;
      break;
    }
    case 7: {
      // A leader is worth the trouble at any range; anyone else only beyond 100 m.
      const InfantryServices* inf = c.t.AsInfantry();
      const bool leader = inf != nullptr && inf->GetClassData().LeaderLevel() >= 1;
      value = leader || c.d > 100.0f ? 0.44f : 0.0f;
      break;
    }
    // Within the weapon's maximum range the value is 1.5. Beyond it, only a threat estimate
    // scores: 1.0 up to twice the range, 0.5 past that.
    case 6: {
      const float maxRange = gWeapons[c.w].MaxRange();
      if (c.d <= maxRange) {
        value = 1.5f;
      } else if (c.threat) {
        value = c.d > 2.0f * maxRange ? 0.5f : 1.0f;
      }
      break;
    }
    default:
      break;
  }
  // This overrides the value by type. Under 100 m it gives the maximum effect. From 100 m the ramp
  // (350 − 3.4d) × 0.004 can only raise the value: at 101 m it gives about 0.026, and from about
  // 103 m it is negative, so max keeps the value.
  if (c.s.IsArmored(c.selector != 0) && infantry && c.t.GetSpeedClass() < 2 && c.t.HasMainWeaponOfType23(true)) {
    if (c.d < 100.0f) {
      value = AITargeting::kMaxEffect;
    } else if (c.d < 350.0f) {
      value = std::max(value, (350.0f - 3.4f * c.d) * 0.004f);
    }
  }
  return value;
}

// Only kinds 0 to 3 count. Each of parts 4 and 3 whose expected armour the round's penetration p
// matches scores the chance that at least one of 1 + round(rate − 1) rounds lands close enough.
// Part 4's tally is doubled before part 3 adds, so the two parts weigh 2/3 and 1/3.
float IndirectAgainstArmour(EffectCase& c) {
  if (c.k < 0 || c.k > 3) return 0.0f;
  VehicleServices* v = c.t.AsVehicle();
  if (v == nullptr) return 0.0f;
  const float p = WeaponPenetration(false, 0.0f, c.w, c.k, false, 260, 1.0f, nullptr);
  const float size = v->GetClassData(c.viewMode).Size();
  float value = 0.0f;
  for (int32_t part : {4, 3}) {
    ArmourRequest request;
    request.x = c.s.x;
    request.y = c.s.y;
    request.part = part;
    request.calibre = 75.0f;
    request.fireKind = c.type;
    request.ammoKind = c.k;
    request.classMode = c.viewMode;
    request.expectedValues = true;
    if (v->ComputePenetration(request, nullptr) <= p) {
      EffectCase copy = c;
      ExplosiveBlast(copy, false);
      // The floor keeps a dead-on prediction from dividing by zero; it then makes q 0 and the hit
      // certain. For example, size 3 and miss 7 give q = 0.7, and two rounds give 1 − 0.49 = 0.51.
      const float miss = std::max(copy.d, 1e-6f);
      const float q = std::max(0.0f, 1.0f - (1.75f * size) / (2.5f * miss));
      value += 1.0f - std::pow(q, 1.0f + std::round(c.s.GetRateOfFire() - 1.0f));
    }
    if (part == 4) value *= 2.0f;
  }
  return value * 0.333333f;
}

// Penetration and hit chance come from one of three sources: a squad's special anti-tank weapons
// in threat mode, small arms, or direct fire of types 1 to 3. For direct fire, pen −1 asks for a
// per-location penetration with each location's ratio.
float DirectAgainstArmour(EffectCase& c) {
  VehicleServices* v = c.t.AsVehicle();
  const bool emplacement = v != nullptr && v->IsEmplacement();
  const bool hasWeapon = c.w != kNoEffectWeapon && c.type != 0;
  const float calibre = hasWeapon ? gWeapons[c.w].Calibre() : 10.0f;
  float pen = 0.0f;
  float h = 0.5f;
  float floor = 0.0f;
  bool hullDown = false;
  // A squad's special anti-tank weapons, as the threat it poses within their reach.
  const InfantryServices* squad = c.s.AsInfantry();
  const bool special = c.threat && squad != nullptr && squad->GetAntitankCount() > 0 &&
                       c.d < squad->GetAntitankRange() + 40.0f;
  if (special) {
    pen = c.s.IsAxis() ? 500.0f : 95.0f;
    h = 0.35f;
  } else if (c.type == 0) {
    // A machine gun's grade stands for the charge or grenade its team may carry to a tank: it
    // counts only at close-assault distance. Beyond it bullets are scored as they strike, at
    // nothing against armour, so a far tank no longer draws every burst from the infantry.
    pen = SpecialWeaponPenetration(c.d < 40.0f ? c.mode : 0, c.d, true, 450, 1.25f, nullptr);
    // For small arms, an emplacement's hit chance is the range falloff alone. Any other target
    // takes the firepower scaled by 0.002.
    h = emplacement ? RangeFalloff(c.d) : c.s.FirepowerAt(c.d, nullptr, true, true) * 0.002f;
    const InfantryServices* own = c.s.AsInfantry();
    const bool led = own != nullptr && (own->IsSquad() || own->GetClassData().LeaderLevel() >= 1);
    if (c.d < 40.0f && led && v != nullptr) {
      const VehicleData record = v->GetClassData(c.viewMode);
      const bool closed = record.TopArmour(0) > 0 && record.TopArmour(1) > 0;
      // With both top plates closed, the floor is 1 within 25 m and 0 beyond. Over an open top it
      // is (40 − d) × 0.04: 1.0 at 15 m, 0.4 at 30 m. In threat mode a suppression of 60 keeps 40%
      // of it.
      floor = closed && c.d <= 25.0f ? 1.0f : (closed ? 0.0f : (40.0f - c.d) * 0.04f);
      if (c.threat) floor *= (100.0f - std::min(c.s.suppression, 100.0f)) * 0.01f;
    }
  } else if (c.type >= 1 && c.type <= 3) {
    if (c.k < 0 || c.k > 3) return 0.0f;  // smoke penetrates nothing
    pen = -1.0f;
    h = c.s.HitChanceAgainst(c.k, 0, &c.t, c.selector);
    hullDown = v != nullptr && v->IsHullDownFrom(c.s);
  }
  float armour[9] = {}, weight[9] = {}, ratio[9] = {};
  int32_t n = 0;
  // AssessHit fills at most nine locations. The count is checked before the arrays are indexed
  // with it.
  c.t.AssessHit(c.viewMode, &c.s, c.threat, h, hullDown, armour, weight, ratio, n, calibre);
  if (n < 0 || n > 9) FatalError(__LINE__, "AITargeting");
  const float shock = c.threat && hasWeapon && !emplacement && v != nullptr
                          ? AITargeting::ArmourShock(calibre, v->GetClassData(c.viewMode).Weight())
                          : 0.0f;
  // One penetration per struck location, last to first: the formula's shatter roll is drawn
  // once for each.
  AITargeting::Location locations[9];
  float pens[9] = {};
  for (int32_t i = n - 1; i >= 0; --i) {
    // Locations of zero weight keep penetration 0 and draw no roll.
    locations[i] = {armour[i], weight[i]};
    if (weight[i] == 0.0f) continue;
    pens[i] = pen >= 0.0f ? pen : WeaponPenetration(false, c.d, c.w, c.k, false, 260, ratio[i], nullptr);
  }
  float value = AITargeting::ScoreArmour(locations, n, [&pens](int32_t i) { return pens[i]; }, 0.0f);
  // The shock of a hit that does not penetrate counts only where the penetration reaches 25.
  if (shock > 0.0f) {
    for (int32_t i = n - 1; i >= 0; --i) {
      // Only a round that fails to penetrate, reaching at most 95% of the armour, yet with at
      // least 25 penetration, adds its location's weight times the shock.
      if (weight[i] != 0.0f && pens[i] <= 0.95f * armour[i] && pens[i] >= 25.0f) value += weight[i] * shock;
    }
  }
  if (c.threat) {
    // The threat estimate is halved, and it must have received all nine locations.
    if (n != 9) FatalError(__LINE__, "AITargeting");
    value *= 0.5f;
  }
  const bool mgMode = c.s.IsVehicle() && c.s.firingBytes[Unit::kMachineGunMode] != 0;
  // In machine-gun mode five rounds are counted. Otherwise 80% of the rate of fire is used. For
  // example, value 0.6, rate 5 and h 0.5 give 0.6 × 4 × 0.5 × 0.75 = 0.9.
  const float r = mgMode ? 5.0f : c.s.GetRateOfFire() * 0.8f;
  value = value * r * h * 0.75f;
  if (c.k == 2) {
    value = AITargeting::ConserveTungsten(value, h, c.s.ammo[2], c.s.shotCounter, c.s.target == &c.t);
  }
  // The close-assault floor is applied after the scaling by r and h, so neither lowers it.
  value = std::max(value, floor);
  if (!emplacement && c.type != 0) {
    // Direct fire at a non-emplacement keeps a small minimum, 0.04 for kind 1 and 0.02 otherwise.
    // It is raised when √r × h exceeds 1: r = 9 and h = 0.5 lift kind 1's minimum to 0.06.
    float g = c.k == 1 ? 0.04f : 0.02f;
    const float boost = std::sqrt(r) * h;
    if (boost > 1.0f) g *= boost;
    value = std::max(value, g);
  }
  const bool open = v != nullptr && !v->IsButtoned();
  if (c.type == 0 && open && c.t.GetIdentificationLevel(false) >= 3 && !emplacement) {
    value = std::max(value, c.s.FirepowerAt(c.d, nullptr, true, true) * 0.0003f);
  } else if (special || (c.type == 1 && c.threat)) {
    value *= 2.5f;
  }
  return value;
}

}  // namespace

// Every call is counted, early outs included. A null target, an inanimate shooter or kind 6 gives
// 0. Two airplanes give 0, and one airplane gives the maximum effect.
float AITargeting::WeaponEffect(Unit& shooter, Unit* target, int32_t k, bool threatMode, bool useExposure,
                                bool applyMorale, int32_t selector, int32_t viewMode) {
  ++gEffectCalls;
  if (target == nullptr || shooter.IsInanimate() || k == 6) return 0.0f;
  if (shooter.IsAirplane() && target->IsAirplane()) return 0.0f;
  if (shooter.IsAirplane() || target->IsAirplane()) return kMaxEffect;
  int32_t w = kNoEffectWeapon, type = 0;
  // QueryWeapon writes the weapon entry and its type. The returned grade becomes the small-arms
  // penetration mode.
  const int32_t grade = shooter.QueryWeapon(selector, w, type);
  if (type == 5) return threatMode ? 0.2f : 0.0f;
  EffectCase c{shooter, *target, k, threatMode, useExposure, selector, viewMode, w, type, shooter.DistanceTo(*target)};
  c.mode = grade;
  const bool record = w != kNoEffectWeapon && type != 0;
  if (record) {
    const WeaponData data = gWeapons[w];
    float minRange = data.MinRange();
    // Vehicles firing types 2 or 3 outside threat mode keep a minimum range of at least 8 m.
    // Threat mode widens the band by 50 m at each end: a record of 100 to 1000 m scores from 50 m
    // to under 1050 m.
    if (shooter.IsVehicle() && (type == 2 || type == 3) && !threatMode) minRange = std::max(minRange, 8.0f);
    if (threatMode) minRange -= 50.0f;
    if (c.d < minRange) return 0.0f;
    if (c.d >= data.MaxRange() + (threatMode ? 50.0f : 0.0f)) return 0.0f;
    // Substitution of the kind actually fired applies only with a nonzero selector and a shooter
    // identified below level 4.
    if (selector != 0 && shooter.identificationLevel < 4) c.k = FallBackKind(data, c.k);
  }
  float value = 0.0f;
  if (!target->IsArmored(viewMode != 0)) {
    value = AgainstSoft(c);
  } else if (type == 7) {
    const VehicleServices* v = target->AsVehicle();
    // Type 7 against armour scores nothing on a buttoned vehicle and 0.44 on any other armoured
    // target.
    value = v != nullptr && v->IsButtoned() ? 0.0f : 0.44f;
  } else if (type == 4) {
    value = IndirectAgainstArmour(c);
  } else if (type == 6) {
    // This follows the soft-target steps for type 6 at two thirds of their values: 1.0, then 0.5
    // or 0.25.
    const float maxRange = gWeapons[w].MaxRange();
    if (c.d <= maxRange) {
      value = 1.0f;
    } else if (threatMode) {
      value = c.d > 2.0f * maxRange ? 0.25f : 0.5f;
    }
  } else {
    value = DirectAgainstArmour(c);
  }
  // Morale scales the finished value before the clamp.
  if (applyMorale) value *= MoraleFactor(shooter.GetBand());
  return ClampEffect(value);
}

// One machine gun is scored by setting the mode byte and small-arms entry for the inner call and
// then restoring both. The main weapon's effect is added when there is one, and the sum is
// clamped.
float AITargeting::VehicleWeaponEffect(Unit& vehicle, Unit* target, int32_t k, bool threatMode, bool useExposure,
                                       bool applyMorale, int32_t selector, int32_t viewMode) {
  VehicleServices* v = vehicle.AsVehicle();
  if (v == nullptr) FatalError(__LINE__, "AITargeting");
  // Already scoring or firing one machine gun: that gun alone.
  if (InMachineGunMode(vehicle)) {
    return WeaponEffect(vehicle, target, k, threatMode, useExposure, applyMorale, selector, viewMode);
  }
  float mg = 0.0f;
  // The bow gun's check takes no flag; the coaxial and flexible checks are relaxed in threat mode.
  const bool check = !threatMode;
  if (target != nullptr && (v->CanFireBowMG() > 0 || v->CanFireCoaxialMG(check) > 0 || v->CanFireFlexibleMG(check) > 0)) {
    // 33 marks no mount: reaches refuses it, and gun keeps it when no mount qualifies.
    constexpr int32_t kNone = 33;
    const VehicleData record = v->GetClassData(0);
    const int32_t coaxial = record.CoaxialMachineGun();
    const int32_t bow = record.BowMachineGun();
    const int32_t flexible = record.ThirdMachineGun();
    const float d = vehicle.DistanceTo(*target);
    auto reaches = [&](int32_t entry) {
      return entry != kNone && gSmallArms.IsValid(entry) && static_cast<float>(gSmallArms[entry].MaxRange()) >= d;
    };
    auto coaxialOk = [&](int32_t floor) {
      return record.CoaxialCount() != 0 && coaxial >= floor && v->CanFireCoaxialMG(check) > 0 && reaches(coaxial);
    };
    auto bowOk = [&](int32_t floor) { return bow >= floor && v->CanFireBowMG() > 0 && reaches(bow); };
    auto flexibleOk = [&](int32_t floor) {
      return record.ThirdCount() != 0 && flexible >= floor && v->CanFireFlexibleMG(check) > 0 && reaches(flexible);
    };
    int32_t gun = kNone;
    // Mounts whose entry is at least 29 are tried first, in the order coaxial, bow, flexible.
    // Against armour, a flexible mount from 25 is tried next, then any entry in the same order.
    // For example, coaxial 27 and bow 30 choose the bow.
    if (coaxialOk(29)) {
      gun = coaxial;
    } else if (bowOk(29)) {
      gun = bow;
    } else if (flexibleOk(29)) {
      gun = flexible;
    } else if (target->IsArmored(viewMode != 0) && flexibleOk(25)) {
      gun = flexible;
    } else if (coaxialOk(0)) {
      gun = coaxial;
    } else if (bowOk(0)) {
      gun = bow;
    } else if (flexibleOk(0)) {
      gun = flexible;
    }
    if (gun != kNone) {
      // The inner call reads the mode byte, which fixes r at 5 in DirectAgainstArmour. Restoring
      // both values leaves the vehicle's firing state as the caller had it.
      const uint8_t keptMode = vehicle.firingBytes[Unit::kMachineGunMode];
      const int32_t keptGun = v->GetSmallArmsEntry();
      vehicle.firingBytes[Unit::kMachineGunMode] = 1;
      v->SetSmallArmsEntry(gun);
      mg = WeaponEffect(vehicle, target, k, threatMode, useExposure, applyMorale, selector, viewMode);
      vehicle.firingBytes[Unit::kMachineGunMode] = keptMode;
      v->SetSmallArmsEntry(keptGun);
    }
  }
  float value = mg;
  // A vehicle without a main weapon scores its machine gun alone, or 0 when none was chosen.
  if (vehicle.HasMainWeapon()) {
    value += WeaponEffect(vehicle, target, k, threatMode, useExposure, applyMorale, selector, viewMode);
  }
  return ClampEffect(value);
}

// This forwards to the estimate with this unit as the shooter.
float Unit::WeaponEffect(Unit* other, int32_t ammoKind, bool threatMode, bool useExposure, bool applyMorale,
                         int32_t selector, int32_t viewMode) {
  return AITargeting::WeaponEffect(*this, other, ammoKind, threatMode, useExposure, applyMorale, selector, viewMode);
}
