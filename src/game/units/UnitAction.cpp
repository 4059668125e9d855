// The unit in the action phase: the slice step, suppression and its recovery, and spotting
// (how well the enemy knows the unit, from the observers' sight and hearing).
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/Unit.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/SliceTimer.h"

// Raised by the methods below whenever something the unit's state packet carries has changed.
// StepSlice seeds it from the unit's own stateChanged at the start of a slice and sends a packet
// at the end if it is set.
uint8_t gUnitStateChanged = 0;

namespace {

// Without app services this returns 0, which UpdateSpotting treats as fog off, so every unit
// counts as fully identified.
int32_t FogOfWarOption() {
  const MapAppServices* app = UnitApp();
  return app != nullptr ? app->GetOption(10) : 0;
}

// Burst flash range and hearing range of one weapon fire type.
void FireRanges(const Unit& s, int32_t light, float& h0, float& f) {
  int32_t weapon = WeaponData::kNone;
  int32_t type = 0;
  // The fire type of weapon slot 0 picks the case. h0 is the hearing range and f the flash range.
  s.QueryWeapon(0, weapon, type);
  // An unknown weapon still gets its type's ranges, except types 1 to 3, which read the weapon's
  // data. For type 1 it falls to the loud case. For types 2 and 3 it keeps a mass of 0, and both
  // ranges come out 0.
  const bool known = gWeapons.IsValid(weapon);
  switch (type) {
    case 0:
      h0 = 600.0f;
      // In light 0, an Axis unit's flash is halved to 125.
      f = s.IsAxis() && light == 0 ? 125.0f : 250.0f;
      break;
    case 1:
      if (known && (gWeapons[weapon].Flags() & 4) != 0) {
        h0 = 50.0f;
        f = 30.0f;
      } else {
        h0 = 600.0f;
        f = 300.0f;
      }
      break;
    case 2:
    case 3: {
      float v = 0.0f;
      if (known) {
        // kNoAmmo reads as kind 0, and any other kind is clamped to 0..4 before it indexes Mass.
        const int32_t kind = s.ammoKind == Unit::kNoAmmo ? 0 : std::clamp(s.ammoKind, 0, 4);
        v = gWeapons[weapon].Mass(kind);
        // A zero mass for the loaded kind falls back to kind 1's mass.
        if (v == 0.0f) v = gWeapons[weapon].Mass(1);
      }
      // The ranges grow more slowly than the mass. For v = 10, h0 = 1600 × 1.93 ≈ 3080 and f = 175
      // × 2.40 ≈ 420.
      h0 = std::pow(v, 0.28455f) * 1600.0f;
      f = std::pow(v, 0.38f) * 175.0f;
      break;
    }
    case 4: h0 = 200.0f; f = 200.0f; break;
    case 5: h0 = 30.0f; f = 0.0f; break;
    case 6: h0 = 200.0f; f = 400.0f; break;
    case 7: h0 = 400.0f; f = 100.0f; break;
    case 8: h0 = 50.0f; f = 30.0f; break;
    // Any type outside 0..8 ends in FatalError.
    default: FatalError(__LINE__, "Unit.cpp");
  }
}

}  // namespace

// With alive at 0, only spotting (until level 4), the timed action or the idle step run. Otherwise
// the timers, facing, morale, danger reaction, spotting, fatigue, map edge and gun elevation
// advance. Both paths then send a packet if gUnitStateChanged is set, and then advance
// sliceCounter.
void Unit::StepSlice(int32_t) {
  // Kept so that a change of floor during this slice counts as movement below.
  const float levelBefore = level;
  // Changes flagged on the unit outside the step go into this slice's packet. The unit's flag is
  // cleared so that they are sent once.
  gUnitStateChanged = stateChanged;
  stateChanged = 0;
  if (alive == 0) {
    if (identificationLevel < 4) UpdateSpotting();
    // This compares sliceCounter as it will stand after this slice's increment at the end.
    if (sliceCounter + 1 >= nextActionSlice) {
      OnTimedAction();
    } else {
      StepIdle();
    }
  } else {
    CountDown(commandDelay);
    CountDown(firingTimer);
    // The count is kept as 16 bits signed in a saved game; held at its top, a unit long without
    // a target search reloads with the count it had rather than a large negative one.
    if (sliceCount < INT16_MAX) sliceCount += 1;
    if (burst > 0) burst -= 1;
    UpdateSlice(sliceCounter);
    facing += turnRate;
    // Facing is wrapped into 0..360 by whole turns: −30 becomes −30 + 360 = 330, and 725 becomes
    // 725 − 720 = 5.
    if (facing < 0.0f) facing += 360.0f * std::ceil(-facing / 360.0f);
    if (facing >= 360.0f) facing -= 360.0f * std::floor(facing / 360.0f);
    // Recovery runs only while the unit is suppressed, and only on slices whose counter, taken
    // before this slice's increment, is a multiple of 160.
    if (suppression != 0.0f && sliceCounter % 160 == 0) UpdateMorale();
    countdown -= 1;
    // When the countdown runs out the unit reacts. Any overshoot is dropped, and (2 +
    // RandomFloatTimes(4)) × 40 slices are added. A random value of 1.5 gives 140.
    if (countdown <= 0) {
      ReactToDanger();
      if (countdown < 0) countdown = 0;
      countdown += static_cast<int32_t>((2.0f + RandomFloatTimes(4.0f)) * 40.0f);
    }
    UpdateSpotting();
    UpdateFatigue();
    // Incoming fire decays by 15 each slice and stops at 0.
    incomingFire = static_cast<int16_t>(std::max(incomingFire - 15, 0));
    const Map* map = UnitBattleMap();
    if (map != nullptr && !map->IsOnMap(x, y) && !IsAirplane()) {
      // The replay takes the unit off in the slice it crosses the edge.
      LeaveBattlefield(false);
      gUnitStateChanged = 1;
    }
    // With no target and no area fire, the goal returns to 0, so the gun comes back down.
    if (target == nullptr && areaFire == 0 && goalGunElevation != 0.0f) {
      goalGunElevation = 0.0f;
      gUnitStateChanged = 1;
    }
    // The gun moves 0.15 per slice toward its goal, or 0.45 against an aircraft. The last step
    // snaps onto the goal, and only that arrival marks a state change.
    const float step = target != nullptr && target->IsAirplane() ? 0.45f : 0.15f;
    if (gunElevation < goalGunElevation) {
      gunElevation += step;
      if (gunElevation >= goalGunElevation) {
        gunElevation = goalGunElevation;
        gUnitStateChanged = 1;
      }
    } else if (gunElevation > goalGunElevation) {
      gunElevation -= step;
      if (gunElevation <= goalGunElevation) {
        gunElevation = goalGunElevation;
        gUnitStateChanged = 1;
      }
    }
  }
  if (gUnitStateChanged != 0) MakeStatePacket();
  sliceCounter += 1;
  // Climbing or coming down a floor in place moves the unit's eye as surely as walking does.
  if (speed != 0.0f || level != levelBefore || x != lastStepX || y != lastStepY) lastMovingSlice = sliceCounter;
  // The end-of-slice position for the next slice's movement test.
  lastStepX = x;
  lastStepY = y;
}

// Stores the suppression clamped to 0..kMostSuppression. On an upward crossing of 200, a unit
// whose fanaticState is still 0 rolls it once. A fanatic unit (state 2) is then held at 199 unless
// noFanaticHold is set.
void Unit::SetSuppression(float value, bool noFanaticHold) {
  // Only a move from below 200 to 200 or more counts. Raising a value that is already at or above
  // 200 neither rolls nor holds.
  const bool crossing = suppression < 200.0f && value >= 200.0f;
  // Suppression runs from 0 up: a shock figured from a rating above the scale's top must not
  // leave men calmer than untouched ones (nor a value the stored form refuses).
  suppression = std::clamp(value, 0.0f, kMostSuppression);
  if (!crossing) return;
  if (fanaticState == 0) {
    // The base chance grows by 0.01 for each rating step, so rating 3 gives 0.05.
    float chance = 0.02f + 0.01f * static_cast<float>(GetRating());
    const UnitServices* services = GetUnitServices();
    const int32_t setting = services != nullptr ? services->GetFanaticism(GetSideIndex()) : 0;
    const bool seasoned = GetRating() > 1;
    // The side's fanaticism setting overrides the base chance. Settings 1 and 2 apply only to
    // ratings above 1, while 3 and 4 apply to any rating. For example, setting 2 with rating 3
    // gives 0.5.
    switch (setting) {
      case 1: if (seasoned) chance = 0.25f; break;
      case 2: if (seasoned) chance = 0.5f; break;
      case 3: chance = 0.25f; break;
      case 4: chance = 0.5f; break;
      default: break;
    }
    // Once rolled, 1 or 2 stays, and later crossings reuse it.
    fanaticState = RandomFloat() < chance ? 2 : 1;
  }
  // Every crossing by a fanatic unit is held just under 200, not only the first.
  if (fanaticState == 2 && !noFanaticHold) suppression = 199.0f;
}

// Lowers the suppression by an amount set by the rating, the remaining strength and the side's
// strength ratio. A random roll may then cut it to a fraction.
void Unit::UpdateMorale() {
  if (suppression == 0.0f) return;
  // The band is taken before any change, so a change of band marks the state and the voice test
  // uses the old band.
  const int32_t band0 = GetBand();
  const int32_t r = GetEffectiveRating(0);
  const float rf = static_cast<float>(r);
  // b starts at 0.8 + 0.1r and loses (1.5 − 0.15r)(1 − s) as the strength s falls. With r = 2 and
  // s = 0.5, b = 1.0 − 1.2 × 0.5 = 0.4.
  float b = 0.8f + 0.1f * rf;
  // The unit's strength against its class's; a class with no men left to count rates as full.
  float reference = 0.0f;
  if (IsVehicle()) {
    const VehicleServices* vehicle = AsVehicle();
    // For a vehicle, the reference is the class's crew less the losses already counted.
    reference = static_cast<float>(static_cast<int32_t>(vehicle->GetClassData(0).Crew()) - lossesCountedByMorale);
  } else if (IsInfantry()) {
    const InfantryServices* infantry = AsInfantry();
    const int32_t men = infantry->GetClassData().Men();
    int32_t lost = lossesCountedByMorale;
    // A half's starting count holds the men of the other half: its own share of the class is
    // taken off it.
    if (infantry->GetSplitPartner() != nullptr) {
      // With 9 men, the half that stayed takes 4 off the losses and the other half takes 5. The
      // losses never go below 0.
      lost = std::max(lost - (infantry->StayedAtSplit() ? men / 2 : (men + 1) / 2), 0);
    }
    reference = static_cast<float>(men - lost);
  } else {
    FatalError(__LINE__, "Unit.cpp");
  }
  const float s = reference > 0.0f ? static_cast<float>(GetMenPresent()) / reference : 1.0f;
  const float loss = (1.5f - 0.15f * rf) * (1.0f - s);
  b = b - loss;
  // However weak the unit is, recovery never falls below the 0.2 floor.
  if (b < 0.2f) b = 0.2f;
  const float k = 0.0666667f;
  // amount = b × 0.0666667 × 1.3 × 100, about 8.67b, so b = 0.4 gives about 3.47 points.
  float amount = b * k;
  amount = amount * 1.3f;
  amount = amount * 100.0f;
  const UnitServices* services = GetUnitServices();
  float q = services != nullptr ? services->GetSideStrengthRatio(GetSideIndex()) : 1.0f;
  // A fanatic unit counts its side as at least half as strong.
  if (fanaticState == 2) q = std::max(q, 0.5f);
  const float gap = 1.0f - q;
  // Recovery is scaled by exp(−2(1 − q)²). q = 1 gives 1, and q = 0.5 or q = 1.5 gives about 0.61.
  const float f = std::exp(-2.0f * (gap * gap));
  amount = amount * f;
  suppression = suppression - amount;
  if (suppression < 0.0f) {
    suppression = 0.0f;
  } else if (HasSurrendered() && suppression > 200.0f) {
    suppression = 200.0f;
  }
  float p;
  if (HasSurrendered()) {
    p = 0.07f;
  } else {
    // The chance of a sudden drop is about 0.00867 × (1 + 0.67r) × f. A surrendered unit uses 0.07
    // instead, and a fanatic unit doubles either value.
    p = k * 0.13f;
    p = p * (0.67f * rf + 1.0f);
    p = p * f;
  }
  if (fanaticState == 2) p = p * 2.0f;
  if (RandomFloat() < p) {
    // The drop multiplies the suppression by RandomFloatTimes(0.5).
    suppression = suppression * RandomFloatTimes(0.5f);
    // The voice plays only if the band before recovery was 4 or more.
    if (band0 >= 4 && !HasSurrendered()) MaybeVoiceSound(14, 100, 0.0f, 0.0f);
  }
  if (GetBand() != band0) gUnitStateChanged = 1;
}

// Refills the spotting countdown with (b + RandomFloatTimes(4)) × 40 slices. b is 4 with alive set
// and 10 otherwise, so a random 2 with alive set gives 240.
void Unit::ResetSpotTimer() {
  const float b = alive != 0 ? 4.0f : 10.0f;
  spottingValue = static_cast<int32_t>((RandomFloatTimes(4.0f) + b) * 40.0f);
}

int32_t Unit::BestEnemyIdentification(bool, int32_t) const { return 0; }

// Each time its countdown runs out, re-rates how well the enemy identifies this unit. It then
// moves identificationLevel, hidden and hiddenSecond to match, marking a state change when they
// move.
void Unit::UpdateSpotting() {
  const int32_t fog = FogOfWarOption();
  // With fog off, every unit counts as fully identified and nothing is hidden.
  if (fog == 0) {
    identificationLevel = 4;
    hidden = 0;
    hiddenSecond = 0;
    return;
  }
  // Passengers are skipped, and so are units with alive at 0 that are not regular units.
  if (!((alive != 0 || IsRegularUnit()) && !IsPassenger())) return;
  spottingValue -= 1;
  // Most slices stop here, so the rest runs once per ResetSpotTimer period.
  if (spottingValue >= 1) return;
  ResetSpotTimer();
  // The kSpottingPasses byte goes 0, 2, 1, 0, so every third pass is a full pass. Only a full pass
  // can raise the level.
  const bool full = firingBytes[kSpottingPasses] == 0;
  int32_t best;
  if (full) {
    firingBytes[kSpottingPasses] = 2;
    best = BestEnemyIdentification(false, 0);
    // With fog setting 1, any detection counts as full identification.
    if (fog == 1 && best > 0) best = 4;
  } else {
    firingBytes[kSpottingPasses] = static_cast<uint8_t>(firingBytes[kSpottingPasses] - 1);
    if (identificationLevel == 0) return;
    best = BestEnemyIdentification(false, 0);
    if (fog == 1 && best > 0) best = 4;
    // A partial pass can only keep or lower the level, and it skips a unit at level 0 entirely.
    best = std::min(best, identificationLevel);
  }
  if (best > 0) {
    // Being seen clears hidden. If the unit was not hidden, it clears hiddenSecond instead.
    if (hidden != 0) {
      hidden = 0;
      gUnitStateChanged = 1;
    } else {
      hiddenSecond = 0;
    }
  }
  if (best > identificationLevel) {
    // The shout happens only when an armored unit that is not an emplacement first reaches level 3
    // or more from below 3.
    if (best > 2 && identificationLevel < 3 && IsArmored(true) && !(IsVehicle() && AsVehicle()->IsEmplacement())) {
      // A warning shout from one of the enemy infantry that can see the tank; none, no shout.
      std::vector<Unit*> seers;
      const MapBattleServices* battle = UnitBattle();
      const int32_t count = battle != nullptr ? battle->GetUnitCount() : 0;
      for (int32_t i = 0; i < count; ++i) {
        Unit* other = UnitOfView(battle->GetUnit(i));
        if (other == nullptr || other == this || !other->IsInfantry() || !IsEnemy(*other)) continue;
        if (other->LineOfSightTo(*this)) seers.push_back(other);
      }
      if (!seers.empty()) {
        seers[static_cast<size_t>(Random(static_cast<int32_t>(seers.size())))]->MaybeVoiceSound(13, 75, 0.0f, 2.0f);
      }
    }
    if (best == 1 && identificationLevel == 0) {
      // The position error of Random(81) − 40 on each axis is set only on a rise from 0 to 1.
      positionErrorX = static_cast<int8_t>(Random(81) - 40);
      positionErrorY = static_cast<int8_t>(Random(81) - 40);
    }
    identificationLevel = best;
    gUnitStateChanged = 1;
  } else if (best > 0 && best < identificationLevel) {
    // Seen less well than before: the level follows down at once.
    identificationLevel = best;
    gUnitStateChanged = 1;
  } else if (best == 0 && alive != 0) {
    // When no enemy detects a live unit, it is dropped as a target before its level is settled.
    DropAsTargetOfAll(true, false, false);
    // Level 1 falls straight to 0. An identified unit that has not surrendered instead becomes
    // hidden at its last known position and keeps its level. A surrendered one falls to 0.
    if (identificationLevel == 1) {
      identificationLevel = 0;
      gUnitStateChanged = 1;
    } else if (IsIdentified()) {
      if (!HasSurrendered()) {
        hidden = 1;
        lastSeenX = x;
        lastSeenY = y;
      } else {
        identificationLevel = 0;
      }
      gUnitStateChanged = 1;
    }
  }
  // On a full pass, a hidden unit that BestEnemyIdentification(true, 0) still rates above 0 is
  // unhidden, with hiddenSecond set.
  if (full && hidden != 0 && BestEnemyIdentification(true, 0) > 0) {
    hidden = 0;
    hiddenSecond = 1;
    gUnitStateChanged = 1;
  }
}

// Called on the observer, with observed as the unit being spotted. Sight doubles on the observer's
// own target and halves while the observer fires a burst at something else over 50 away. Incoming
// fire cuts hearing, and suppression cuts both ranges.
void Unit::AdjustSpottingRanges(const Unit& observed, float& visual, float& hearing) const {
  if (target == &observed) {
    visual *= 2.0f;
  } else if (burst > 0) {
    float px = 0.0f;
    float py = 0.0f;
    if (GetTargetPosition(px, py, nullptr)) {
      const float dx = px - x;
      const float dy = py - y;
      if (dx * dx + dy * dy > 50.0f * 50.0f) visual *= 0.5f;
    }
  }
  // Each point of incoming fire takes 0.01% off hearing, so 1500 gives 0.85.
  if (incomingFire > 0) hearing *= std::max(0.0f, 1.0f - 0.0001f * static_cast<float>(incomingFire));
  if (suppression != 0.0f) {
    const float s = std::min(suppression, 200.0f);
    // The factor falls from 1 at 0 to about 0.41 at 100 and about 0.19 at the cap of 200.
    const float factor = 1.0f - 0.0077091f * s + 0.000018182f * s * s;
    visual *= factor;
    hearing *= factor;
  }
}

// Returns the highest level any enemy of this unit reaches, or single alone if given, from each
// one's sight and hearing of it. A surrendered unit is rated by the non-enemy units instead.
int32_t Unit::EnemyIdentificationLevel(float minHearing, float visibilityFactor, const Unit* single) const {
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return 0;
  const UnitServices* services = GetUnitServices();
  const float limit = services != nullptr ? services->GetVisibilityLimit() : 5000.0f;
  const int32_t light = battle->GetTimeOfDay();
  float flash = 0.0f;
  float hear = minHearing;
  // The count of recent fire is left as it stood when the unit fell; a dead unit fires no more.
  if (burst > 0 && alive != 0) {
    float h0 = 0.0f;
    FireRanges(*this, light, h0, flash);
    // Flash reach grows 2.5 times in light 2 and 1.5 times in light 1.
    if (light == 2) flash *= 2.5f;
    if (light == 1) flash *= 1.5f;
    // Hearing is the larger of the minimum requested and the fire's sound range.
    hear = std::max(minHearing, h0);
  }
  const bool surrendered = HasSurrendered();
  const bool snow = battle->IsSnowGround();
  const int32_t weather = battle->GetWeather();
  int32_t best = 0;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    const Unit* o = UnitOfView(battle->GetUnit(i));
    if (o == nullptr || o == this || (single != nullptr && o != single)) continue;
    if (o->IsInanimate() || o->IsAirplane() || !o->CanFight()) continue;
    if (IsEnemy(*o) == surrendered) continue;
    const float d = DistanceTo(*o);
    // Sight is capped at the visibility limit. With zero visibility there is no sight range, even
    // with a flash.
    float vis = std::min(VisibilityTo(o) * visibilityFactor, limit);
    float range = vis == 0.0f ? 0.0f : flash + vis;
    float hr = hear;
    o->AdjustSpottingRanges(*this, range, hr);
    // After the observer's adjustments, range is held to limit + flash, and vis is scaled down in
    // proportion.
    const float cap = limit + flash;
    if (range > cap) {
      if (vis != 0.0f) vis *= cap / range;
      range = cap;
    }
    const float q = static_cast<float>(o->GetRating());
    if (snow) hr *= 0.7f;
    if (weather == 5) hr *= 0.7f;
    if (weather == 2) hr *= 0.6f;
    if (weather == 4) hr *= 0.8f;
    // e weights visibility five times as heavily as range. With vis 300 and range 400, e = 1900/6
    // ≈ 317 and e7 ≈ 222.
    const float e = (vis * 5.0f + range) * 0.1666667f;
    const float e7 = e * 0.7f;
    int32_t v = 0;
    // The observer's rating q and type set k. For infantry with q = 2 and posture fixed, k ≈
    // 0.191, so level 4 needs d ≤ 42, level 3 needs d ≤ 2 × 400 × 0.191 ≈ 153, and anything
    // farther in range gives level 2.
    if (d <= range) {
      if (!o->IsVehicle()) {
        float k = 0.04182f * q + 0.1077f;
        if (o->CanChangePosture()) k *= 0.4f;
        v = e7 * k >= d ? 4 : (2.0f * range * k >= d ? 3 : 2);
      } else if (o->CanChangePosture() || o->HasMainWeaponOfType23(false)) {
        const float k = 0.217f * q - 0.0156f * q * q + 0.2f;
        v = e7 * k >= d ? 4 : 3;
      } else {
        const float k = 0.125f * q + 0.2f;
        v = e7 * k >= d ? 4 : (2.5f * range * k >= d ? 3 : 2);
      }
      // In light 2, the level tops out at 3 beyond 100, and at 2 beyond the visibility limit.
      if (light == 2 && v > 3 && d > 100.0f) v = 3;
      if (v > 2 && d > limit) v = 2;
    }
    int32_t a = 0;
    if (d <= hr) {
      // A unit heard but barely in sight range (range at most half the distance) gets 1. Otherwise
      // it gets 2, or 3 when this infantry unit is firing and the observer's rating is 2 or more.
      if (range <= 0.5f * d) {
        a = 1;
      } else {
        a = IsInfantry() && burst > 0 && q >= 2.0f ? 3 : 2;
      }
    }
    int32_t level = std::max(v, a);
    // An identified unit keeps its current level while within twice sight range, even when weakly
    // seen. A level-1 unit stays at 1 up to 1.2 times the hearing range.
    if (level <= 1 && IsIdentified() && d <= 2.0f * range) {
      level = identificationLevel;
    } else if (level == 0 && d <= 1.2f * hr && identificationLevel == 1) {
      level = 1;
    }
    best = std::max(best, level);
  }
  return best;
}
