// The per-unit loss tallies of the results: men lost, units lost by kind, men captured and
// men still fit.
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/units/Unit.h"
#include "game/units/ports/VehicleServices.h"

namespace {

// Returns the side unchanged when it is 0 or 1; any other value stops the program through
// FatalError with the caller's number and the name "Battle".
int32_t CheckedSide(int32_t side, int32_t line) {
  if (side < 0 || side > 1) FatalError(line, "Battle");
  return side;
}

}  // namespace

void Battle::TallyUnitResult(const Unit& unit) {
  // Casualties are added for every unit. The unit then falls into exactly one of three tallies:
  // lost in battle (counted by kind), surrendered (its men counted as captured), or neither (its
  // men counted as still fit).
  const int32_t side = CheckedSide(unit.GetSideIndex(), 5031);
  int32_t* losses = results.losses[side];
  losses[BattleResults::kCasualties] += unit.GetBattleLosses();
  // Lost units return here, before the surrender check, so a lost unit is never also counted as
  // captured.
  if (IsLostInBattle(unit)) {
    if (const VehicleServices* vehicle = unit.AsVehicle()) {
      if (!vehicle->IsLeftOutOfTallies()) {
        // An emplacement counts as a pillbox and any other vehicle as a vehicle, unless the
        // vehicle is left out of the tallies.
        ++losses[vehicle->IsEmplacement() ? BattleResults::kPillboxes : BattleResults::kVehicles];
      }
    } else if (unit.IsAirplane()) {
      ++losses[BattleResults::kAirplanes];
    } else if (unit.IsInfantry()) {
      TallyGunOrMortar(unit, side);
    }
    return;
  }
  if (unit.HasSurrendered()) {
    losses[BattleResults::kCaptured] += unit.GetMenPresent();
    if (unit.IsInfantry()) TallyGunOrMortar(unit, side);
  } else {
    results.menOk[side] += unit.GetMenPresent();
  }
}

bool Battle::IsLostInBattle(const Unit& unit) {
  // A unit counts as lost only if it is dead, its status is 0 and its losses exceed those already
  // counted through morale.
  return !unit.IsAlive() && unit.status == 0 && unit.losses > unit.lossesCountedByMorale;
}

int32_t Battle::GunOrMortarCategory(const Unit& unit) {
  // The type-23 check with false comes first and yields guns; with true it yields mortars.
  // Otherwise -1 is returned, which TallyGunOrMortar skips.
  if (unit.HasMainWeaponOfType23(false)) return BattleResults::kGuns;
  if (unit.HasMainWeaponOfType23(true)) return BattleResults::kMortars;
  return -1;
}

void Battle::TallyGunOrMortar(const Unit& unit, int32_t side) {
  int32_t* losses = results.losses[CheckedSide(side, 4926)];
  const int32_t category = GunOrMortarCategory(unit);
  if (category >= 0) ++losses[category];
}
