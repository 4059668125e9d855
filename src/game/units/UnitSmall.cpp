// The unit's small operations: kind group, morale band, strength, weapon, rating factors,
// aim re-priming, order clearing, activity, textures and designation.
#include <algorithm>
#include <cmath>

#include "framework/core/GString.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraphic.h"
#include "game/map/MapAppServices.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/ports/InanimateServices.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/Unit.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/ports/UnitServices.h"

// Returns -1 both for a unit that is not inanimate and for one whose inanimate services are
// absent; the const_cast lets this const query reach AsInanimate, which is not const.
int32_t Unit::GetInanimateKind() const {
  if (!IsInanimate()) return -1;
  const InanimateServices* inanimate = const_cast<Unit*>(this)->AsInanimate();
  return inanimate != nullptr ? inanimate->GetKind() : -1;
}

// While this is 0 or more, IsCurrentSide treats this side index as the current side; at -1 the
// application decides. ViewerScope sets it and puts back the value it found.
int32_t Unit::gViewerOverride = -1;

bool Unit::IsCurrentSide() const {
  // An override wins over the application's side; with neither an override nor an application, no
  // unit belongs to the current side.
  if (gViewerOverride >= 0) return GetSideIndex() == gViewerOverride;
  MapAppServices* app = UnitApp();
  return app != nullptr && GetSideIndex() == app->GetCurrentSide();
}

bool Unit::IsIdleFriendOf(const Unit& mover) const {
  // True only for a live unit that is not the mover's enemy and could move but stands still: not
  // moving, not turning, no move order, no unit target and no area fire.
  return alive != 0 && !mover.IsEnemy(*this) && CanMove() && !IsMoving() && turnRate == 0.0f && !HasMoveOrder() &&
         target == nullptr && areaFire == 0;
}

bool Unit::HasMoveOrder() const {
  // A lone rotate-to waypoint only turns the unit in place, so it is not a move order; two or more
  // waypoints always count, whatever their modes.
  if (waypointCount >= 2) return true;
  return waypointCount == 1 && waypoints[0].moveMode != Waypoint::kRotateTo;
}

bool Unit::FirstWaypointIsRoutePoint() const {
  return waypointCount > 0 && waypoints[0].moveMode == Waypoint::kReverse;
}

// Suppression is mapped onto eight bands by lower bounds. For example, 150 is at least 100 but
// below 200, which gives band 4; IsCommandable accepts bands 4 and below.
int32_t Unit::GetBand() const {
  // A suppression that is not a number fails every test: state 0.
  if (suppression >= 500.0f) return 7;
  if (suppression >= 330.0f) return 6;
  if (suppression >= 200.0f) return 5;
  if (suppression >= 100.0f) return 4;
  if (suppression >= 60.0f) return 3;
  if (suppression >= 30.0f) return 2;
  if (suppression >= 10.0f) return 1;
  return 0;
}

int32_t Unit::GetKindGroup() const { return KindGroup(nationalityCode); }

// Gives the men present as if there were no losses. Losses are zeroed only for the call to
// GetMenPresent and then restored, so each kind's own count is reused; an airplane, counting 1 -
// losses, gives 1.
int32_t Unit::GetFullStrength() const {
  Unit* self = const_cast<Unit*>(this);
  const int32_t kept = losses;
  self->losses = 0;
  const int32_t men = GetMenPresent();
  self->losses = kept;
  return men;
}

// Slot 0 is queried for the main weapon; this getter and GetMainWeaponType make the same call and
// each keeps one of its two outputs.
int32_t Unit::GetMainWeaponId() const {
  int32_t weapon = 0;
  int32_t type = 0;
  QueryWeapon(0, weapon, type);
  return weapon;
}

int32_t Unit::GetMainWeaponType() const {
  int32_t weapon = 0;
  int32_t type = 0;
  QueryWeapon(0, weapon, type);
  return type;
}

int32_t Unit::GetRating() const {
  MapAppServices* app = UnitApp();
  UnitServices* services = GetUnitServices();
  // The stored rating stands unless exactly one human plays. Then a positive computer bonus raises
  // the rating of every side but the human's, capped at 8; for example, 6 + 3 gives 8.
  if (app == nullptr || services == nullptr || app->GetHumanPlayers() != 1) return rating;
  const int32_t bonus = services->GetComputerBonus();
  if (bonus <= 0 || GetSideIndex() == app->GetHumanSide()) return rating;
  return std::min(rating + bonus, 8);
}

float Unit::ScaleByRating(float value, bool effective) const {
  const int32_t r = effective ? GetEffectiveRating(1) : GetRating();
  float factor;
  // When effective is set, effective rating 1 is asked for. Factors run from 0.9 to 1.2 for
  // ratings 1 to 4, 0.8 for 0 and below, and 1.3 plus 0.075 per step from 5; value 200 at rating 7
  // gives 200 x 1.45 = 290.
  switch (r) {
    case 1: factor = 0.9f; break;
    case 2: factor = 1.0f; break;
    case 3: factor = 1.1f; break;
    case 4: factor = 1.2f; break;
    default: factor = r >= 5 ? 1.3f + 0.075f * static_cast<float>(r - 5) : 0.8f; break;
  }
  return value * factor;
}

float Unit::RatingTimeFactor() const {
  const int32_t r = GetEffectiveRating(1);
  // The time multiplier falls as rating rises: 2.0 at 0 down to 0.65 at 4, then 0.5 less 0.05 per
  // step above 5; rating 7 gives 0.4.
  switch (r) {
    case 0: return 2.0f;
    case 1: return 1.4f;
    case 2: return 1.0f;
    case 3: return 0.83f;
    case 4: return 0.65f;
    default: return 0.5f - 0.05f * static_cast<float>(r - 5);
  }
}

void Unit::ResetAimTime() {
  // Without a type-5 main weapon, a held aim (kAimHold) is kept and an aircraft target gets 0.5.
  // Otherwise aimTime is refilled from the rate of fire only when reloadState is zero, so a reload
  // in progress leaves it alone.
  if (!HasMainWeaponOfType5()) {
    if (aimTime != kAimHold) {
      if (target != nullptr && target->IsAirplane()) {
        aimTime = 0.5f;
      } else if (reloadState == 0.0f) {
        aimTime = GetRateOfFireTime(1, 0);
      }
    }
  } else {
    // Indirect fire: a target reference point near the target point shortens the laying.
    MapUnitView* reference = nullptr;
    if (areaFire != 0) {
      // Only area fire searches for a unit near the target point, passing this unit's IsAxis; with
      // no area fire the reference stays null.
      if (const Map* map = UnitBattleMap()) map->FindUnitNear(targetX, targetY, IsAxis(), reference);
    }
    const bool found = reference != nullptr;
    // The first argument is 0 when a reference was found and 1 otherwise; the found case then
    // keeps a quarter of that time, so 40 becomes 10.
    const float t = GetRateOfFireTime(found ? 0 : 1, 0);
    if (found) {
      aimTime = 0.25f * t;
      InfantryServices* infantry = AsInfantry();
      // Pointing the aim at the reference needs infantry services; a type-5 unit without them
      // stops the program here.
      if (infantry == nullptr) FatalError(__LINE__, "Unit.cpp");
      infantry->SetAimPoint(reference->GetX(), reference->GetY());
    } else {
      // Without a reference the aim time is never shortened, only raised to the full rate-of-fire
      // time.
      aimTime = std::max(aimTime, t);
    }
  }
  firingBytes[kLaidWhileMoving] = 0;
}

void Unit::ClearOrderState(bool alsoOrdered) {
  target = nullptr;
  areaFire = 0;
  burst = 0;
  flagBytes[kOrderedSmokeFlag] = 0;
  flagBytes[kTargetAbsentFlag] = 0;
  if (alsoOrdered) orderedTarget = nullptr;
  // ResetAimTime runs after target and areaFire are cleared, so it takes neither the
  // aircraft-target branch nor the reference search.
  ResetAimTime();
}

void Unit::SetActivity(int32_t code) {
  for (size_t i = 0; i < activityCodes.size(); ++i) {
    // Every slot gets the code, except slot 0 when it holds 8 or 9 on a non-vehicle whose infantry
    // hold value is non-zero. stateChanged is raised only when a slot actually changes.
    if (i == 0 && (activityCodes[0] == 8 || activityCodes[0] == 9) && !IsVehicle()) {
      const InfantryServices* infantry = AsInfantry();
      if (infantry != nullptr && infantry->GetActivityHoldValue() != 0.0f) continue;
    }
    if (activityCodes[i] != code) {
      activityCodes[i] = code;
      stateChanged = 1;
    }
  }
}

void Unit::StopTurning() {
  // Only a real change in turning is reported through stateChanged.
  if (turnRate != 0.0f) stateChanged = 1;
  turnRate = 0.0f;
}

// With free set, each graphic is deleted through SafeDelete; without it, the pointers are only
// nulled and no graphic is deleted here.
void Unit::ReleaseTextures(bool free) {
  for (auto& set : textures) {
    for (GGraphic*& handle : set) {
      if (free) {
        SafeDelete(handle);
      } else {
        handle = nullptr;
      }
    }
  }
}

GGraphic* Unit::GetTexture(int32_t set, int32_t index) const {
  if (set < 0 || set >= kTextureSets || index < 0 || index >= kTexturesPerSet) FatalError(__LINE__, "Unit.cpp");
  return textures[static_cast<size_t>(set)][static_cast<size_t>(index)];
}

void Unit::SetTexture(int32_t set, int32_t index, GGraphic* graphic) {
  if (set < 0 || set >= kTextureSets || index < 0 || index >= kTexturesPerSet) FatalError(__LINE__, "Unit.cpp");
  GGraphic*& slot = textures[static_cast<size_t>(set)][static_cast<size_t>(index)];
  // The slot owns its graphic. A different graphic replaces and deletes the old one, while storing
  // the same pointer again keeps it alive.
  if (slot != graphic) SafeDelete(slot);
  slot = graphic;
}

int32_t Unit::GetLetterCode() const {
  // The bits above the low byte hold a character code; anything above 90 ('Z') is brought back in
  // steps of 26, so 92 becomes 66 ('B').
  int32_t letter = designation >> 8;
  while (letter > 90) letter -= 26;
  return letter;
}

void Unit::AppendDesignation(GString& text) const {
  const int32_t letter = GetLetterCode();
  // Letter code 0 means no designation, and nothing is appended. Otherwise letter B with number 3
  // gives B-3; a split infantry squad adds a for the part that stayed and b for the other.
  if (letter == 0) return;
  text.AppendChar(static_cast<char>(letter));
  text.AppendChar('-');
  text.AppendNumber(GetDesignationNumber());
  if (IsInfantry()) {
    const InfantryServices* infantry = AsInfantry();
    if (infantry != nullptr && infantry->GetSplitPartner() != nullptr) text.AppendChar(infantry->StayedAtSplit() ? 'a' : 'b');
  }
}

GString15& Unit::CustomName() {
  // Allocated on first use, so a unit without a custom name holds only a null pointer.
  if (customName == nullptr) customName = new GString15();
  return *customName;
}

Waypoint& Unit::WaypointAt(int32_t index) {
  // Both overloads stop the program on an index outside the kWaypointEntries slots instead of
  // returning a reference past the array.
  if (index < 0 || index >= kWaypointEntries) FatalError(__LINE__, "Unit.cpp");
  return waypoints[static_cast<size_t>(index)];
}

const Waypoint& Unit::WaypointAt(int32_t index) const {
  if (index < 0 || index >= kWaypointEntries) FatalError(__LINE__, "Unit.cpp");
  return waypoints[static_cast<size_t>(index)];
}
