// What happens to a vehicle and its crew once something struck it: knock-out, fire and
// explosion, crew and passenger losses, bail-out, stunned gunner and driver, closing the
// hatches; blast, small arms, flame and close assault; mines; the vehicle's end and the
// replayed hit report.
#include <algorithm>
#include <cmath>

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/UnitOrderHost.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/records/VehicleStrike.h"
#include "game/units/fire/WeaponFormulas.h"

namespace {

// A class flag: small arms or sniper fire on the front of such a vehicle halves the crew shock.
constexpr uint16_t kForwardMount = 0x80;
// A class flag: halves the unarmoured knock-out chance and spares the crew from hits that do not
// knock out.
constexpr uint16_t kSoftVehicle = 0x400;

// Fire that bursts with high explosive: the shells of every gun (kinds 1-3), mortar bombs (4),
// artillery (5), and rockets, bombs, grenades and charges (8). Small arms (0), flame (6) and the
// sniper's round (7) do not.
bool IsExplosiveBurst(int32_t fireKind) { return (fireKind >= 1 && fireKind <= 5) || fireKind == 8; }

}  // namespace

// Clamped to at least 1, so the crew loops and square roots never see zero.
int32_t Vehicle::CrewCount() const { return std::max<int32_t>(TrueClass().Crew(), 1); }

// Never below zero, even when losses exceed the crew.
int32_t Vehicle::GetMenPresent() const { return std::max<int32_t>(TrueClass().Crew() - losses, 0); }

void Vehicle::CloseHatchesIfAble() {
  bool flag = false;
  if (alive != 0 && buttoned == 0 && CanToggleButtoned(flag)) ToggleButtoned();
}

void Vehicle::BailOutAndEnd(bool knockedOut) {
  // A vehicle out of play (a wreck, or one that left by the map's edge) stays a target for its
  // armour, but nobody in it is left to bail out, however often it is struck.
  if (alive == 0) return;
  Unit* crew = BailOutCrew(false);
  // Without a battle to hand it to, the crew is ours to delete.
  if (crew != nullptr && GetUnitOrderHost() == nullptr) delete crew;
  // A knocked-out vehicle with nobody left to bail out (or a boat) must not drive on.
  if (knockedOut && alive != 0) Eliminate();
}

// Scales with the square root of the crew and falls as the rating rises. A crew of 4 at casualty
// chance 0.2 and rating 1 gives 0.4. Growing losses add 0.3 to that, making 0.7. A destroyed gun
// adds 0.2, or else immobilisation adds 0.15. The result is not capped at 1.
float Vehicle::BailOutChance(float casualtyChance, bool lossesGrew) const {
  float chance = std::sqrt(static_cast<float>(CrewCount())) * casualtyChance *
                 (1.2f - 0.2f * static_cast<float>(GetRating()));
  if (lossesGrew) chance += 0.3f;
  if (gunDestroyed != 0) {
    chance += 0.2f;
  } else if (immobilized != 0) {
    chance += 0.15f;
  }
  return chance;
}

void Vehicle::ApplyDamage(bool knocksOut, bool burns, bool exploding, float casualtyChance, bool turretCrew,
                          bool single, float bailFactor) {
  // Burning always knocks the vehicle out, and boats never burn or explode.
  if (burns) knocksOut = true;
  if (IsBoat()) {
    burns = false;
    exploding = false;
  }
  if (burns) burning = 1;
  if (knocksOut) knockedOut = 1;
  const int32_t crew = CrewCount();
  const int32_t before = losses;
  if (GetMenPresent() > 0) {
    // A single hit rolls for one man only. Otherwise each man still present rolls once.
    const int32_t rolls = single ? 1 : crew - losses;
    for (int32_t i = 0; i < rolls; ++i) {
      if (RandomFloat() < casualtyChance) ++losses;
    }
    if (losses > before) {
      // The gun crew is stunned when the turret crew is hit or only one man remains. The driver is
      // stunned and the vehicle swerves when the hit is not on the turret crew.
      if (turretCrew || losses == crew - 1) {
        gunCrewStunTimer = 30.0f;
        ResetAimTime();
        ClearOrderState(false);
      }
      if (!turretCrew) {
        driverStunTimer = 30.0f;
        Swerve();
      }
      if (losses >= crew) {
        knocksOut = true;
        knockedOut = 1;
      }
      if (buttoned == 0) MaybeVoiceSound(3, 100, 0.0f, 0.5f);
      stateChanged = 1;
    }
    if (!single) {
      const bool protectedRiders = TrueClass().RidersProtected() != 0;
      // Riders go from index 1 down to 0. An explosion takes them all. Otherwise only protected
      // riders share the crew's casualty chance, and a single hit spares them.
      for (int32_t i = 1; i >= 0; --i) {
        Unit* rider = passengers[static_cast<size_t>(i)];
        if (rider == nullptr) continue;
        if (exploding) {
          rider->TakeQuietCasualties(1.0f);
        } else if (protectedRiders) {
          rider->TakeQuietCasualties(casualtyChance);
        }
      }
    }
  }
  const bool grew = losses > before;

  // The crew bails out without a roll when the vehicle is knocked out, when losses reach 2 (3 for
  // an emplacement), or when only one man is left with a main weapon.
  bool bail = knocksOut || losses >= (IsEmplacement() ? 3 : 2) || (losses >= crew - 1 && HasMainWeapon());
  if (!bail && !single && !IsEmplacement() && casualtyChance > 0.0f) {
    // An armoured vehicle takes the bail-out roll only when a first draw falls below bailFactor.
    // An unarmoured one always takes it.
    if (!(RandomFloat() >= bailFactor && IsArmored(false))) bail = RandomFloat() < BailOutChance(casualtyChance, grew);
  }
  // A boat's crew bails out only when it is knocked out.
  if (bail && (knocksOut || !IsBoat())) BailOutAndEnd(knocksOut);

  // Unless this is a burning knock-out, an open vehicle closes its hatches. It stays open only on
  // a graze with no losses, meaning a chance at or below 0.005–0.035 with a main weapon, or
  // 0.12–0.22 without.
  if (!(knocksOut && burns)) {
    bool flag = false;
    if (alive != 0 && buttoned == 0 && CanToggleButtoned(flag)) {
      bool grazed = false;
      if (losses == 0) {
        const float threshold = HasMainWeapon() ? 0.005f + RandomFloatTimes(0.03f) : 0.12f + RandomFloatTimes(0.1f);
        grazed = casualtyChance <= threshold;
      }
      if (!grazed) ToggleButtoned();
    }
  } else {
    NewSoundPacket(5);
    if (exploding) {
      NewExplosionPacket(0, kNoWeapon, 0, x, y);
      UnitFirePacket blast;
      const MapBattleServices* battle = UnitBattle();
      blast.slice = static_cast<int16_t>(battle != nullptr ? battle->GetCurrentSlice() : 0);
      blast.x = x;
      blast.y = y;
      blast.z = HullHeight();
      blast.targetX = x;
      blast.targetY = y;
      blast.targetZ = blast.z;
      blast.shooter = this;
      blast.targetUnit = this;
      blast.bodyHit = 0;
      // The vehicle's own explosion is filed as a blast of value 50 to 70 at hull height.
      blast.blastValue = 50.0f + RandomFloatTimes(20.0f);
      blast.originShown = emplaced != 0 ? 0 : 1;
      if (UnitServices* services = GetUnitServices()) {
        services->RecordFirePacket(blast);
        services->FileBlast(*this, x, y, blast.z, blast.blastValue);
      }
    }
  }
  // Set on every call, whatever the outcome.
  wasHit = 1;
}

void Vehicle::TakeDamage(Unit* firer, int32_t weapon, int32_t ammoKind, float px, float py, float pz) {
  VehicleStrike strike;
  // An unknown weapon strikes with fire kind 0 and zero strength. The start point is the firer's
  // position, or the impact point when there is no firer.
  const bool known = gWeapons.IsValid(weapon) && weapon != kNoWeapon;
  strike.weapon = weapon;
  strike.ammoKind = ammoKind;
  strike.fireKind = known ? gWeapons[weapon].Type() : 0;
  strike.startX = firer != nullptr ? firer->x : px;
  strike.startY = firer != nullptr ? firer->y : py;
  strike.startZ = pz;
  strike.currentX = px;
  strike.currentY = py;
  strike.target = this;
  strike.shooter = firer;
  const float strength = known ? WeaponFragmentValue(weapon, std::clamp(ammoKind, 0, 3)) : 0.0f;
  TakeStrikeDamage(strength, 0, strike);
}

float Vehicle::UnarmouredKnockOutChance(float s, int32_t fireKind) const {
  float p = 0.007f * s;
  if ((TrueClass().Flags() & kSoftVehicle) != 0) p *= 0.5f;
  if (IsBoat()) {
    p *= 0.2f;
    if (fireKind == 0 || fireKind == 7) p *= 0.25f;
  }
  return p;
}

void Vehicle::TakeStrikeDamage(float s, int32_t count, VehicleStrike& shot) {
  if (shot.shooter != nullptr) lastFirer = shot.shooter;
  // The special code counts only when the shot was aimed at this vehicle. Then, unless the shot
  // came from above, the attacker's hit chance scales the strength.
  const int32_t special = shot.aimedAt == this ? shot.specialCode : 0;
  if (special != 0 && !shot.fromAbove && shot.attacker != nullptr) {
    s *= shot.attacker->HitChance(1, 0, this, 0, special);
  }
  const VehicleData record = TrueClass();
  const uint16_t flags = record.Flags();
  const bool flame = shot.fireKind == 6;

  if (!IsArmored(false)) {
    const float p = UnarmouredKnockOutChance(s, shot.fireKind);
    if (RandomFloat() < p && shot.fireKind != 7) {
      bool burning = false;
      bool exploding = false;
      if (!IsBoat()) {
        // The chance of burning is the knock-out chance clamped to 0.2–0.75, raised to at least
        // 0.8 for flame. Half of the burning vehicles also explode.
        float q = std::clamp(p, 0.2f, 0.75f);
        if (flame) q = std::max(q, 0.8f);
        if (RandomFloat() < q) {
          burning = true;
          exploding = Random(2) == 0;
        }
        NewSoundPacket(18);
      }
      ApplyDamage(true, burning, exploding, 0.0f, false, false, 1.0f);
      return;
    }
    if ((flags & kSoftVehicle) != 0) return;
    const bool wasAlive = alive != 0;
    // Each man aboard rolls at s / 362.5, so a strength of 362.5 kills every man.
    ApplyDamage(false, false, false, s / 362.5f, false, false, 1.0f);
    if (wasAlive && alive == 0 && shot.fireKind != 7) NewSoundPacket(8);
    return;
  }

  // Which plate takes it.
  int32_t part = 1;
  int32_t facingStruck = 0;
  bool overhead = false;
  bool halveShock = false;
  // Top plate 3 takes a top hit, or fire arriving at 45° or more into an open-topped vehicle. Fire
  // from above of kinds 0 or 3 hits plate 3 one time in three and plate 4 otherwise, and halves
  // penetration. Everything else goes through ChooseHitLocation, with results 5 and 6 folded into
  // the hull.
  if (shot.topHit ||
      (GetOpenTopState(0) > 0 && GetElevationFromHull(shot.startX, shot.startY, shot.startZ) >= 45.0f)) {
    part = 3;
  } else if (shot.fromAbove && (shot.fireKind == 0 || shot.fireKind == 3)) {
    part = Random(3) == 0 ? 3 : 4;
    overhead = true;
  } else {
    float share = 0.0f;
    GetArmorFacingFrom(shot.startX, shot.startY, false, true, &share);
    const float killValue = IsEmplacement() ? RangeFalloff(DistanceToPoint(shot.startX, shot.startY)) : 0.5f;
    part = ChooseHitLocation(false, false, share, false, killValue);
    if (part == 5 || part == 6) part = IsEmplacement() ? 2 : 1;
    facingStruck = GetArmorFacingFrom(shot.startX, shot.startY, part == 0, true);
    const bool blastKind = shot.fireKind == 0 || shot.fireKind == 7;
    // On an emplacement, nine in ten frontal hull hits by fire other than kinds 0 or 7 are moved
    // to part 2.
    if (IsEmplacement() && part == 1 && facingStruck == 0 && !blastKind && Random(100) < 90) part = 2;
    if (blastKind && facingStruck == 0 && (flags & kForwardMount) != 0 && !shot.screened) halveShock = true;
  }

  ArmourRequest request;
  request.x = shot.startX;
  request.y = shot.startY;
  request.z = shot.startZ;
  request.useElevation = true;
  request.part = part;
  request.facing = facingStruck;
  request.useSlope = !flame;
  // The armour is measured for a small calibre (13 for special 2, 8 otherwise) with fire kind 0,
  // whatever actually struck.
  request.calibre = special == 2 ? 13.0f : 8.0f;
  request.fireKind = 0;
  request.ammoKind = 1;
  ArmourOutcome outcome;
  const float armour = ComputePenetration(request, &outcome);

  float pen = 0.0f;
  if (flame) {
    if (IsEmplacement()) {
      pen = Random(2) == 0 ? 2.0f * armour : 0.0f;
    } else {
      // With a draw of 0.5, the penetration is (1 − 0.933) × 500, or about 33.
      pen = (1.0f - std::pow(RandomFloat(), 0.1f)) * 500.0f;
    }
  } else if (special == 0) {
    // Ordinary fragments penetrate only the thinnest armour, below 0.1.
    pen = 0.1f;
  } else {
    bool shattered = false;
    pen = SpecialWeaponPenetration(special, DistanceToPoint(shot.startX, shot.startY), outcome.faceHardened,
                                   outcome.hardness, outcome.ratio, &shattered);
  }
  // Values above 0.2 are jittered by ±10%.
  if (pen > 0.2f) pen *= 0.9f + 0.2f * RandomFloat();
  if (overhead) pen *= 0.5f;

  if (pen < armour) {
    if (shot.fireKind == 0 && RandomFloatTimes(50.0f) < s) NewSoundPacket(8);
    BlastCrewShock(s, count, halveShock, flame, IsExplosiveBurst(shot.fireKind));
  } else {
    if (shot.fireKind == 0) NewSoundPacket(8);
    const float c = s / 362.5f;
    // For s = 100 and weight 40, the knock-out chance is 0.4 × 100 / 100 = 0.4, capped at 0.8. An
    // emplacement can be knocked out only by flame or a special weapon that is not of kinds 0 or
    // 7.
    float k = flame ? 0.5f : std::min(0.4f * s / (static_cast<float>(record.Weight()) + 60.0f), 0.8f);
    if (IsEmplacement() && !((flame || special != 0) && shot.fireKind != 0 && shot.fireKind != 7)) k = 0.0f;
    const bool knockedOut = RandomFloat() < k;
    bool burning = false;
    bool exploding = false;
    if (knockedOut) {
      burning = RandomFloat() < 0.1f || flame || IsEmplacement();
      exploding = burning && Random(2) == 0;
    }
    // A coin flip decides whether the turret crew or the driver takes the stun.
    const bool turretCrew = Random(2) == 0;
    ApplyDamage(knockedOut, burning, exploding, c, turretCrew, false, 1.0f);
    ResetAimTime();
  }
  // Passes penetrated as armour ≤ pen, which is the branch just taken.
  BlastEffects(s, shot, armour <= pen, special, 1, 1);
}

void Vehicle::BlastEffects(float s, VehicleStrike& shot, bool penetrated, int32_t special, int32_t gunCode,
                           int32_t hullCode) {
  // Dead vehicles, flame, sniper fire and weapons 97 and 99 cause no system damage or blast
  // knock-out. Weapon 93 and emplacements skip only the system rolls.
  if (alive == 0 || shot.fireKind == 6 || shot.fireKind == 7 || shot.weapon == 97 || shot.weapon == 99) return;
  const float weight = static_cast<float>(TrueClass().Weight());
  if (shot.weapon != 93 && !IsEmplacement()) {
    if (!penetrated && shot.fireKind == 0) {
      // A non-penetrating small-arms hit harms systems only through special 2 on a mobile vehicle:
      // system 6 one time in three, and system 5 otherwise.
      if (immobilized == 0 && special == 2) {
        const int32_t kind = Random(3) == 0 ? 6 : 5;
        RollSystemDamage(s, kind, shot.fromAbove ? 0.03f : 0.04f, shot.ammoKind == 0, &shot.flags);
      }
    } else {
      // For s = 100 and weight 30, base is 0.06. Gun code 1 gives a gun chance of 0.03 and hull
      // code 1 gives a hull chance of 0.06, before the caps of 0.9 for the hull and 0.3 for the
      // gun.
      const float base = 0.06f * s / (weight + 70.0f);
      float gun = gunCode == 1 ? 0.5f * base : (gunCode == 2 ? 2.5f * base : 0.0f);
      float hull = hullCode == 1 ? base : (hullCode == 2 ? 5.0f * base : 0.0f);
      hull = std::min(ImmobilizationFactor(hull, shot.fireKind == 0), 0.9f);
      // Kinds 4 and 5 aimed at this vehicle quarter the hull chance and multiply the gun chance by
      // 2.5.
      if (shot.target == this && (shot.fireKind == 4 || shot.fireKind == 5)) {
        hull *= 0.25f;
        gun *= 2.5f;
      }
      if (RandomFloat() < hull) ApplySystemDamage(5, &shot.flags);
      gun = std::min(gun, 0.3f);
      if (RandomFloat() < gun) ApplySystemDamage(6, &shot.flags);
    }
  }
  // Only classes under weight 110 can be knocked out by blast, and never by kind 0.
  if (alive != 0 && weight < 110.0f && shot.fireKind != 0 && BlastKnocksOut(shot)) KnockOutByBlast();
}

float Vehicle::BlastValueAt(const VehicleStrike& shot) const {
  const float f = WeaponFragmentValue(shot.weapon, std::clamp(shot.ammoKind, 0, 3));
  // Distance is clamped to at least 3, so the value peaks there. At d = 3, d^2.4 is about 13.97
  // and v is about 0.103 × f.
  const float d = std::max(DistanceToPoint(shot.currentX, shot.currentY), 3.0f);
  float v = 1.44f * f / std::pow(d, 2.4f);
  if (shot.target == this && (shot.fireKind == 2 || shot.fireKind == 3)) v *= 0.6667f;
  return v;
}

bool Vehicle::BlastKnocksOut(const VehicleStrike& shot) {
  const float v = BlastValueAt(shot);
  // The vehicle is knocked out when its weight is at most the blast value times a random 0.75 to
  // 1.25.
  return static_cast<float>(TrueClass().Weight()) <= (0.75f + RandomFloatTimes(0.5f)) * v;
}

void Vehicle::KnockOutByBlast() {
  // An emplacement burns. Any other vehicle not already burning is abandoned.
  if (IsEmplacement()) {
    burning = 1;
  } else if (burning == 0) {
    abandoned = 1;
  }
  const int32_t remaining = CrewCount() - losses;
  // Each man left dies with even chance, and each rider takes casualties at 0.5.
  for (int32_t i = 0; i < remaining; ++i) {
    if (RandomFloat() < 0.5f) ++losses;
  }
  for (int32_t i = 1; i >= 0; --i) {
    if (Unit* rider = passengers[static_cast<size_t>(i)]) rider->TakeQuietCasualties(0.5f);
  }
  knockedOut = 1;
  wasHit = 1;
  BailOutAndEnd(true);
}

bool Vehicle::IsCrewShielded(bool explosiveBurst) const {
  // A crew that has ducked inside an open-topped vehicle is shielded from fire at ground level,
  // not from the fragments of a burst beside it or above it, which come in over the top.
  return buttoned != 0 && !(explosiveBurst && GetOpenTopState(0) > 0);
}

float Vehicle::CrewShockChance(float s, int32_t count, bool halve, bool flame, bool explosiveBurst) const {
  // Returns 0.6 for flame. Otherwise it grows by 5% per count. For example, a count of 2 and s =
  // 362.5 give 1.1 × 0.5 = 0.55, capped at 0.8.
  if (IsEmplacement() || IsCrewShielded(explosiveBurst)) return 0.0f;
  if (flame) return 0.6f;
  float c = (0.05f * static_cast<float>(count) + 1.0f) * s / 362.5f * 0.5f;
  if (halve) c *= 0.5f;
  return std::min(c, 0.8f);
}

void Vehicle::BlastCrewShock(float s, int32_t count, bool halve, bool flame, bool explosiveBurst) {
  if (IsEmplacement() || IsCrewShielded(explosiveBurst)) return;
  // Treated as a single-man roll on the turret crew with bailFactor 0, so no bail-out roll is
  // taken.
  ApplyDamage(false, false, false, CrewShockChance(s, count, halve, flame, explosiveBurst), true, true, 0.0f);
}

void Vehicle::SetOffMine() {
  // A mine is nobody's kill: not that of whoever last struck the vehicle, maybe turns ago.
  lastFirer = nullptr;
  // An unarmoured vehicle is knocked out at casualty chance 0.4, and burns and explodes together
  // half the time.
  if (!IsArmored(false)) {
    const bool b = Random(2) == 0;
    ApplyDamage(true, b, b, 0.4f, false, false, 1.0f);
    return;
  }
  ApplySystemDamage(5, nullptr);
  // An armoured vehicle takes system damage 5 and a casualty chance of 0.18 − 0.0012 × weight.
  // Weight 50 gives 0.12, and weight 150 gives 0.
  ApplyDamage(false, false, false, 0.18f - 0.0012f * static_cast<float>(TrueClass().Weight()), false, false, 1.0f);
}

void Vehicle::Swerve() {
  if (speed == 0.0f) return;
  // The swerve is a random turn within ±GetTurnStep. Below speed 0.125 it shrinks in proportion,
  // so at 0.0625 it is halved.
  float r = (RandomFloatTimes(2.0f) - 1.0f) * GetTurnStep();
  if (std::fabs(speed) < 0.125f) r *= 8.0f * std::fabs(speed);
  turnRate += r;
}

void Vehicle::Eliminate() {
  MapBattleServices* battle = UnitBattle();
  Map* map = battle != nullptr ? const_cast<Map*>(battle->GetMap()) : nullptr;
  // A burning wreck invalidates visibility near it, whether or not it was alive.
  if (burning != 0 && map != nullptr) map->InvalidateVisibilityNear(x, y, sizeFactor);
  if (alive != 0) {
    activityCodes = {2, 2, 2};
    ResetAimTime();
    if (speed == 0.0f) StopTurning();
    Swerve();
    // A boat lost on terrain 25 takes its riders with it.
    if (IsBoat() && GetTerrainHere() == 25) {
      for (Unit* rider : passengers) {
        if (rider != nullptr) rider->Eliminate();
      }
    }
    // Only a vehicle lost on the battlefield (status 0) is a kill: one that drove off the map
    // (status 1 or 2) is neither counted by whoever struck it last nor mourned over the radio.
    // The firer's kill record counts the vehicle, by class once the enemy knows it fully; a
    // vehicle lost to its own side's fire is no kill.
    if (status == 0) {
      if (lastFirer != nullptr && lastFirer->IsEnemy(*this)) {
        lastFirer->killRecord.AddVehicleKill(GetIdentificationLevelFor(!IsAxis(), true) >= 4 ? classIndex : -1);
      }
      if (IsIdentified() && (buttoned == 0 || GetOpenTopState(0) > 0)) MaybeVoiceSound(8, 75, 0.5f, 1.5f);
    }
    lastFirer = nullptr;
  }
  Unit::Eliminate();
}

bool Vehicle::SetHitReport(const HitReport& report, int32_t facingStruck, int32_t slice) {
  // Accepts parts 0–6 and facings 0–2 only. Anything else is logged and leaves the last report
  // unchanged.
  if (report.part < 0 || report.part > 6 || facingStruck < 0 || facingStruck > 2) {
    GErrorLog::LogValue("Vehicle: a replayed hit report out of range is ignored, part", report.part);
    return false;
  }
  lastHit = report;
  hitFacing = facingStruck;
  hitReportValue = slice;
  return true;
}
