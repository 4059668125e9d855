// The vehicle in one 25 ms slice of the action phase: its stun timers, abandoning a stranded
// wreck, the target review, the decision between driving, halting, turning the hull and
// traversing the turret, the main gun, the machine guns, the close-defence weapon and the
// turret's own movement.
#include <cmath>

#include "framework/core/Quorl.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/records/Shot.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/fire/WeaponFormulas.h"
#include "game/units/vehicle/VehicleHeadings.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/SliceTimer.h"

namespace {

// The close-defence weapon is fired as the general weapon entry, both for its blast value and for
// the filed shot.
constexpr int32_t kCloseDefenceWeapon = WeaponData::kCloseDefence;
// The counter must exceed 1199, so a check happens once every 1,200 slices.
constexpr int32_t kCloseDefenceInterval = 1199;
// This is how long a halted gun keeps facing a threatening target, counted down one per slice once
// the threat is gone.
constexpr uint16_t kTurretHoldSlices = 6800;

}  // namespace

// This ring of eight remembered purchase costs is shared by all vehicles. gCostMemoNext names the
// slot to overwrite next.
std::array<Vehicle::CostMemo, 8> Vehicle::gCostMemo{};
int32_t Vehicle::gCostMemoNext = 0;

// ---- The slice ----

void Vehicle::UpdateSlice(int32_t slice) {
  // 1. Timers. The gun crew recovers only while somebody besides the driver is aboard.
  const bool wasStunned = gunCrewStunTimer != 0.0f || driverStunTimer != 0.0f;
  // The stun test comes first so that CountDown is skipped for a timer already at zero.
  if (gunCrewStunTimer != 0.0f && GetMenPresent() >= 2) CountDown(gunCrewStunTimer);
  CountDown(driverStunTimer);
  // The shared state flag is raised only when the vehicle goes from stunned to unstunned or the
  // reverse, not on every tick of a timer.
  if (wasStunned != (gunCrewStunTimer != 0.0f || driverStunTimer != 0.0f)) gUnitStateChanged = 1;
  // Motion is recorded before the actions so that the motion sound is sent only on a change of
  // motion, or on slice 0.
  const bool wasMoving = speed != 0.0f || turnRate != 0.0f;
  bool fired = false;
  // The turn step is worked out before the decision, because driving and hull turning use it
  // during this slice.
  turnStep = ComputeTurnStep();

  // 2. A stranded vehicle with nothing left to fight with (no working gun and no machine gun
  // that can fire) is abandoned now and then.
  if (!CanMove() && (gunDestroyed != 0 || !HasMainWeapon()) && !CanFireAnyMG(false) && Random(1800) == 0) {
    // The crew bails out, and the vehicle then slows to a stop instead of acting.
    BailOutAndEnd(false);
    CoastToStop();
  } else {
    UpdateSliceActions(slice, fired);
  }

  // 13. The tail: turret, engine sound, activity.
  AdvanceTurret();
  const bool moving = speed != 0.0f || turnRate != 0.0f;
  // Slice 0 always sends a motion sound, so every vehicle begins the phase with the correct engine
  // state.
  if (slice == 0 || moving != wasMoving) {
    PostMotionSound(moving);
    // An armed vehicle also has sliceCount reset to 1200 whenever the motion sound is sent.
    if (HasMainWeapon()) sliceCount = 1200;
  }
  // Firing the main gun this slice sets the moving activity; otherwise activity 2 is set.
  if (fired) {
    SetMovingActivity();
  } else {
    SetActivity(2);
  }

  // 14. A halted gun keeps its turret on a target that threatens it.
  if (IsMoving()) {
    // A moving vehicle never keeps a turret hold.
    turretHold = 0;
    return;
  }
  // The threat test uses the target's own range to this vehicle, widened by 1.3, so a gun is held
  // on targets that could nearly reach it.
  if (target != nullptr && IsArmored(false) && HasHeavyWeapon(false) && target->HasMainWeaponOfType123() &&
      target->IsInRange(target->DistanceTo(*this), 0, 1.3f)) {
    turretHold = kTurretHoldSlices;
    turretToRest = 0;
    return;
  }
  // Once the hold has run out, a vehicle that can move sends its turret back to rest. An
  // immobilized vehicle leaves its turret where it is.
  if (turretHold > 0) {
    --turretHold;
  } else if (CanMove()) {
    turretToRest = 1;
  }
}

void Vehicle::UpdateSliceActions(int32_t slice, bool& fired) {
  // 3. Target review, while the gun crew is fit. A soft, gunless target that is moving (or
  // passed while this vehicle moves) is reconsidered with the forced choice; a different
  // answer leaves the vehicle without a target for now.
  if (gunCrewStunTimer == 0.0f) {
    // A normal target choice is made every slice while the gun crew is fit.
    ChooseTarget(false);
    // The forced review applies only while the aim time is in the narrow window from 0.2 up to
    // 0.225 and the gun is loaded. The target must be soft and gunless, and this vehicle must have
    // a type 2 or 3 main weapon.
    if (aimTime >= 0.2f && aimTime < 0.225f && reloadState == 0.0f && target != nullptr &&
        (IsMoving() || target->IsMoving()) && !target->IsArmored(true) && !target->HasMainWeaponOfType23(false) &&
        HasMainWeaponOfType23(true)) {
      // The review count, target, shot detail and aim are saved, because the forced choice may
      // overwrite them. The review count is always restored, while the shot detail and aim come
      // back only if the same target is chosen again.
      const int32_t keptReview = sliceCount;
      Unit* const keptTarget = target;
      const int16_t keptDetail = shotCounter;
      const float keptAim = aimTime;
      target = nullptr;
      ChooseTarget(true);
      if (target == keptTarget) {
        shotCounter = keptDetail;
        aimTime = keptAim;
      } else {
        target = nullptr;
      }
      sliceCount = keptReview;
    }
  }

  // 4. The hull follows the ground while the vehicle moves.
  if ((speed != 0.0f || turnRate != 0.0f) && slice % 10 == 0) OrientToGround();

  // 5. Decision.
  float tx = 0.0f;
  float ty = 0.0f;
  bool hasPosition = GetTargetPosition(tx, ty, nullptr);
  int32_t moveState = GetMoveState();
  if (gunDestroyed != 0 && moveState == 2) {
    waypointCount = 0;
    countdown = 0;
    moveState = 1;
  }
  int32_t fireState = GetFireState(moveState);
  int32_t action = ChooseAction(fireState, moveState);
  // A vehicle in move state 2 with action 2 gives up a target that lies more than 90 degrees off,
  // measured by RelativeBearingToUnit. The fire state, action and aim point are then worked out
  // again without it.
  if (moveState == 2 && action == 2 && target != nullptr && HasTurret() &&
      RelativeBearingToUnit(*target, true, true) > 90.0f) {
    target = nullptr;
    fireState = GetFireState(moveState);
    action = ChooseAction(fireState, moveState);
    gUnitStateChanged = 1;
    hasPosition = GetTargetPosition(tx, ty, nullptr);
  }

  // 6. Driving.
  if ((immobilized == 0 && bogged == 0 && driverStunTimer == 0.0f) || speed == 0.0f) {
    // Actions 1 and 4 are the driving actions. All other actions halt the vehicle and may turn the
    // hull.
    if (action == 1 || action == 4) {
      MoveAlongWaypoints();
    } else {
      if (speed != 0.0f) {
        speed = 0.0f;
        gUnitStateChanged = 1;
      }
      // The hull turns only when there is an aim point and NeedsHullTurn agrees. A rear-facing gun
      // turns its back toward the point.
      if (hasPosition && NeedsHullTurn(action)) {
        TurnToward(tx, ty, TrueClass().TraverseLimit(0) < 0);
      } else if (turnRate != 0.0f) {
        turnRate = 0.0f;
        gUnitStateChanged = 1;
      }
      // Bogging is only resolved while the vehicle is halted in this branch.
      UpdateBogging();
    }
  } else {
    CoastToStop();
  }

  // 7. Machine guns.
  UpdateMachineGuns();

  // 8. A stunned gun crew does nothing more.
  if (gunCrewStunTimer != 0.0f) return;

  // 9. Turret.
  if (firingTimer == 0.0f) {
    if (action == 0 || action == 1 || gunDestroyed != 0 || !hasPosition) {
      // A destroyed gun, or a vehicle driving or turning while able to move, always sends the
      // turret toward rest.
      if (gunDestroyed != 0 || ((speed != 0.0f || turnRate != 0.0f) && CanMove())) turretToRest = 1;
      if (turretToRest != 0) {
        ReturnTurretToRest();
      } else if (turretRate != 0.0f) {
        // A turret turning with no rest order is stopped here. Holding a target or area fire at
        // this point is treated as fatal.
        if (target != nullptr || areaFire != 0) FatalError(6874, "Vehicle");
        turretRate = 0.0f;
        gUnitStateChanged = 1;
      }
    } else {
      TrackTargetWithTurret(tx, ty);
    }
  }

  // 10. Reload.
  if (reloadState > 0.0f) {
    CountDown(reloadState);
    if (reloadState == 0.0f && HasMainWeapon()) gUnitStateChanged = 1;
  }

  // 11. Main gun: everything lined up.
  if ((target != nullptr || areaFire != 0) && turnRate == 0.0f && mainGunClearance != 0 && gunDestroyed == 0 &&
      reloadState == 0.0f && HasMainWeapon() && hasPosition && IsPointInArc(GunDirection(), 0.4f, tx, ty) &&
      (target == nullptr || !target->IsInanimate())) {
    UpdateGunElevation();
    // The laid-while-moving flag stays set until the next shot, which clears it after firing.
    if (IsMoving()) firingBytes[kLaidWhileMoving] = 1;
    // CanFireAtTarget picks the ammunition kind through this out-parameter. That kind is the one
    // fired and used up.
    int32_t kind = kNoAmmo;
    if (aimTime == 0.0f && CanFireAtTarget(kind) && IsMainWeaponUsable()) {
      FireAtTarget(kind);
      firingBytes[kLaidWhileMoving] = 0;
      UseAmmo(kind);
      fired = true;
      // The order is cleared once a target remains and the first four ammunition kinds are all
      // spent, or once smoke fire runs out of kind 4.
      const bool spent = ammo[0] == 0 && ammo[1] == 0 && ammo[2] == 0 && ammo[3] == 0;
      if ((target != nullptr && spent) || (flagBytes[kSmokeFireFlag] != 0 && ammo[4] == 0)) ClearOrderState(false);
    }
  }

  // 12. Close defence: a check every 1,200 slices.
  if (TrueClass().SmokeEquipment() == 3) {
    ++closeDefenceCounter;
    if (closeDefenceCounter > kCloseDefenceInterval) {
      closeDefenceCounter = 0;
      // The chance is 15 times the rating plus 15, in percent. For example, rating 2 needs
      // Random(100) below 45.
      if (Random(100) < 15 * GetRating() + 15) FireCloseDefenceWeapon();
    }
  }
}

// ---- The decision table ----

int32_t Vehicle::GetMoveState() {
  // State 0 means the vehicle cannot move now. State 1 means halted: no waypoints or a pending
  // command delay. States 2 and 3 mean moving, with 2 marking waypoint mode 2.
  if (!CanMove() || driverStunTimer != 0.0f) return 0;
  if (waypointCount <= 0 || commandDelay > 0.0f) return 1;
  const Waypoint& first = waypoints[0];
  // A single rotate-to waypoint counts as halted once the gun already lies within 5 of the target
  // and is nearly reloaded, so the vehicle does not turn needlessly.
  if (waypointCount == 1 && first.moveMode == Waypoint::kRotateTo && target != nullptr && reloadState < 0.1f &&
      IsPointInArc(GunDirection(), 5.0f, target->x, target->y)) {
    return 1;
  }
  if (first.moveMode == 2) {
    // A gunless vehicle may not keep mode 2, so its waypoints and countdown are cleared and it is
    // treated as halted.
    if (gunDestroyed != 0) {
      waypointCount = 0;
      countdown = 0;
      return 1;
    }
    return 2;
  }
  return 3;
}

// State 0 means nothing to fire at. State 1 means fire without changing plans. State 2 means the
// engagement is worth fighting for and can alter movement.
int32_t Vehicle::GetFireState(int32_t moveState) {
  if (gunDestroyed != 0) return 0;
  if (areaFire != 0) return 1;
  if (target == nullptr) return 0;
  // A target with a heavy weapon: a gun, or infantry with an anti-tank weapon.
  const bool heavyTarget = target->HasMainWeaponOfType123();
  // Only a fit crew with a heavy weapon, halted and facing a heavy target, or a vehicle in mode 2
  // facing a heavy or armoured target, weighs the engagement further.
  const bool considered = ((gunCrewStunTimer == 0.0f && HasHeavyWeapon(false) && moveState == 1 && heavyTarget) ||
                           (moveState == 2 && (heavyTarget || target->IsArmored(true))));
  if (!considered) return 1;
  const int32_t kind = ChooseAmmo(target);
  if (kind == kNoAmmo) return 1;
  // A turretless vehicle facing an armoured target worth more than 50 engages it without the
  // effect estimate.
  if (!HasTurret() && target->IsArmored(false)) {
    if (TargetCost(*target) > 50.0f) return 2;
  }
  // The chance is that of a halted gun: the speed is put back at once.
  const float keptSpeed = speed;
  speed = 0.0f;
  const float effect = AITargeting::WeaponEffect(*this, target, kind, false, true, false, 0, 1);
  speed = keptSpeed;
  // For example, an estimated effect of 0.15 or more gives state 2, and 0.1 gives state 1.
  return effect >= 0.15f ? 2 : 1;
}

float Vehicle::TargetCost(Unit& other) {
  // The price of a vehicle depends on its class, nationality code, rating and rate of fire
  // only; a turretless gun asks it every slice, so the last few answers are kept.
  const VehicleServices* services = other.AsVehicle();
  // Non-vehicles have their cost asked directly and are never remembered.
  if (services == nullptr) return other.GetPurchaseCost();
  const int32_t classKey = services->GetClassIndex();
  // A remembered cost is reused only if the class, nationality code, rating, current date and rate
  // of fire all match, so a date change makes old entries miss.
  for (const CostMemo& memo : gCostMemo) {
    if (memo.used && memo.classIndex == classKey && memo.nationalityCode == other.nationalityCode &&
        memo.rating == other.rating && memo.date == UnitGameDate() && memo.rateOfFire == other.GetRateOfFire()) {
      return memo.cost;
    }
  }
  // On a miss, the oldest slot in the ring of eight is overwritten. For example, after slot 7 the
  // next write goes to slot 0.
  CostMemo& slot = gCostMemo[gCostMemoNext];
  gCostMemoNext = (gCostMemoNext + 1) % static_cast<int32_t>(gCostMemo.size());
  slot.used = true;
  slot.classIndex = classKey;
  slot.nationalityCode = other.nationalityCode;
  slot.rating = other.rating;
  slot.date = UnitGameDate();
  slot.rateOfFire = other.GetRateOfFire();
  slot.cost = other.GetPurchaseCost();
  return slot.cost;
}

// This is the decision table. Its rows are fire states 0 to 2 and its columns move states 0 to 3.
// For example, fire state 2 while moving in state 3 gives action 4 (keep driving), and fire state
// 1 while halted in state 1 gives action 3.
int32_t Vehicle::ChooseAction(int32_t fireState, int32_t moveState) const {
  switch (fireState) {
    case 0:
      switch (moveState) {
        case 0:
        case 1: return 0;
        case 2:
        case 3: return 1;
        default: FatalError(6658, "Vehicle");
      }
    case 1:
      switch (moveState) {
        case 0: return 2;
        case 1: return 3;
        case 2:
        // A free-fire target normally lets the vehicle drive on (action 4). The machine-gun halt
        // case turns this into action 2.
        case 3: return MachineGunHaltTarget() ? 2 : 4;
        default: FatalError(6687, "Vehicle");
      }
    case 2:
      switch (moveState) {
        case 0: return 2;
        case 1:
        case 2: return 5;
        case 3: return 4;
        default: FatalError(6691, "Vehicle");
      }
    default: FatalError(6645, "Vehicle");
  }
}

bool Vehicle::MachineGunHaltTarget() const {
  // A gunless vehicle under move mode 1 halts to fight a squad its machine guns reach.
  if (waypointCount <= 0 || waypoints[0].moveMode != 1) return false;
  if (HasMainWeapon() || !CanFireAnyMG(false) || target == nullptr || !target->IsInfantry()) return false;
  const InfantryServices* infantry = target->AsInfantry();
  if (infantry == nullptr || !infantry->IsSquad() || !target->CanFight()) return false;
  const float d = DistanceTo(*target);
  // The squad must be more than 40 and no more than 125 away, and within the 30-degree arc test
  // around the hull's facing.
  return d > 40.0f && d <= 125.0f && IsPointInArc(facing, 30.0f, target->x, target->y);
}

bool Vehicle::CanFightFromHalt() const {
  const VehicleData record = TrueClass();
  // A bow machine gun or a turret always lets a halted vehicle fight.
  if (CanFireBowMG() > 0 || HasTurret()) return true;
  // A hull thick in front and thin behind fights facing the enemy.
  if (record.ArmourThickness(2, 0) > 14 && record.ArmourThickness(2, 2) < 11.5f) return true;
  if (HasMainWeapon() && mainGunClearance != 0) return true;
  if (CanFireCoaxialMG(true) > 0) return true;
  // As a last case, a halted vehicle with main armour over 20 fights back against a target
  // carrying a heavy weapon.
  return target != nullptr && target->HasMainWeaponOfType123() && record.MainArmour() > 20;
}

// The caller must have stopped the vehicle and must have an aim point; either missing is fatal.
bool Vehicle::NeedsHullTurn(int32_t action) {
  if (speed != 0.0f) FatalError(6495, "Vehicle");
  float tx = 0.0f;
  float ty = 0.0f;
  if (!GetTargetPosition(tx, ty, nullptr)) FatalError(6497, "Vehicle");
  // No hull turn is made while the firing timer runs, or while a waypoint order waits on its
  // command delay.
  if (!CanFightFromHalt() || !CanMove() || firingTimer > 0.0f || (waypointCount > 0 && commandDelay > 0.0f)) {
    return false;
  }
  const bool turning = turnRate != 0.0f;
  // For action 3, and for action 5 on a turretless vehicle, the hull turns whenever the point lies
  // outside the gun arc.
  if (action == 3 || (action == 5 && !HasTurret())) {
    if (!IsPointInGunArc(tx, ty, turning)) return true;
    // The facing arc grows with the turret step. For example, a step of 0.1 gives 0.1 * 3.25 * 40
    // = 13 when not turning, or 11 when already turning.
    float arc = GetTurretStep() * (turning ? 2.75f : 3.25f) * 40.0f;
    if (arc > 17.5f && (areaFire != 0 || (target != nullptr && target->IsInfantry())) &&
        DistanceToPoint(tx, ty) < 250.0f && CanFireBowMG() > 0) {
      // At short range against infantry or area targets, the arc is capped at 17.5 so that the bow
      // machine gun bears.
      arc = 17.5f;
    }
    if (!IsPointInArc(facing, arc, tx, ty)) return true;
    const int32_t bow = TrueClass().BowMachineGun();
    // Even inside the arc, a bow gun with a code above 28 keeps turning the hull toward a non-air
    // target nearer than 150.
    return bow != kNoSmallArms && bow > 28 && CanFireBowMG() > 0 && (target == nullptr || !target->IsAirplane()) &&
           DistanceToPoint(tx, ty) < 150.0f;
  }
  if (action == 5) {
    // Action 5 with a turret skips the hull turn when the gun is already within 5 of the point and
    // the reload is under 0.5.
    if (reloadState < 0.5f && IsPointInArc(GunDirection(), 5.0f, tx, ty)) return false;
    return !IsPointInArc(facing, turning ? 12.5f : 15.0f, tx, ty);
  }
  return false;
}

// ---- The turret ----

float Vehicle::GunDirection() const { return Normalize360(facing + turretOffset); }

void Vehicle::TrackTargetWithTurret(float px, float py) {
  const VehicleData record = TrueClass();
  const float left = static_cast<float>(record.TraverseLimit(0));
  const float right = static_cast<float>(record.TraverseLimit(1));
  // A turretless gun without traverse limits is fixed: only the hull aims it.
  if (!HasTurret() && left == 0.0f && right == 0.0f) {
    if (turretRate != 0.0f) {
      turretRate = 0.0f;
      gUnitStateChanged = 1;
    }
    return;
  }
  const float direction = GunDirection();
  const float step = GetTurretStep();
  float rate = 0.0f;
  // Within one step of the target, the turret is placed exactly on it instead of stepping past,
  // unless it is already within 0.03. Any motion then stops.
  if (IsPointInArc(direction, step, px, py)) {
    if (!IsPointInArc(direction, 0.03f, px, py)) AimTurretAt(px, py);
    if (turretRate != 0.0f) {
      turretRate = 0.0f;
      gUnitStateChanged = 1;
    }
    return;
  }
  // The sign of the difference picks the shorter way round. For example, a gun at 10 and a bearing
  // of 40 give d = -30 and a positive rate, while a gun at 50 gives d = 10 and a negative rate.
  const float d = direction - HeadingDegrees(px - x, py - y);
  rate = step;
  if ((d < -180.0f || d > 0.0f) && d <= 180.0f) rate = -rate;
  if (!HasTurret() && (std::fabs(left) >= 90.0f || std::fabs(right) >= 90.0f) && d != 0.0f) {
    // A wide turretless gun swings through the side where its arc lies.
    const float a = AngleToPoint(facing, px, py, false);
    // When the point lies on the side opposite the current offset, the direction may be reversed
    // so that the gun swings through its own arc and not through the blocked side.
    if ((a < 0.0f) != (turretOffset > 0.0f)) {
      const bool reverse = left < 0.0f ? (a < 0.0f) == (rate > 0.0f) : (a < 0.0f) != (rate > 0.0f);
      if (reverse) rate = -rate;
    }
  }
  const float next = turretOffset + rate;
  // A left limit of 0 means unlimited traverse. A positive left limit allows offsets from -right
  // to left. A negative one allows only around 180: for example, left and right of -30 need at
  // least 150 or at most -150.
  const bool allowed = left == 0.0f || (left > 0.0f && -right <= next && next <= left) ||
                       (left < 0.0f && (next >= right + 180.0f || next <= -180.0f - left));
  // A step that would leave the limits is not taken.
  if (!allowed) rate = 0.0f;
  if (rate != turretRate) {
    turretRate = rate;
    gUnitStateChanged = 1;
  }
}

// The offset is wrapped into the range above -180 and up to 180, the range AdvanceTurret keeps.
void Vehicle::AimTurretAt(float px, float py) {
  float offset = HeadingDegrees(px - x, py - y) - facing;
  if (offset > 180.0f) offset -= 360.0f;
  if (offset <= -180.0f) offset += 360.0f;
  turretOffset = offset;
  gUnitStateChanged = 1;
}

void Vehicle::ReturnTurretToRest() {
  // The rest position is 180 for a rear-facing gun, matching the offset SetClass gives.
  const float rest = TrueClass().TraverseLimit(0) < 0 ? 180.0f : 0.0f;
  if (turretOffset == rest && turretRate == 0.0f) return;
  const float step = GetTurretStep();
  if (std::fabs(turretOffset - rest) > step) {
    // The turret moves toward rest by the shorter way. For a rest of 180, a negative offset keeps
    // decreasing toward -180, which is the same direction as 180.
    const bool negative = rest == 0.0f ? turretOffset > 0.0f : turretOffset < 0.0f;
    turretRate = negative ? -step : step;
  } else {
    // Within one step of rest, the turret snaps to it and stops, so it never oscillates around the
    // rest position.
    turretOffset = rest;
    turretRate = 0.0f;
  }
  gUnitStateChanged = 1;
}

// This runs every slice after the decisions, applying the chosen rate and then enforcing the same
// limits that TrackTargetWithTurret checks.
void Vehicle::AdvanceTurret() {
  turretOffset += turretRate;
  if (turretOffset > 180.0f) turretOffset -= 360.0f;
  if (turretOffset < -180.0f) turretOffset += 360.0f;
  const VehicleData record = TrueClass();
  const float left = static_cast<float>(record.TraverseLimit(0));
  const float right = static_cast<float>(record.TraverseLimit(1));
  if (left == 0.0f) return;
  float clamp = 0.0f;
  if (left > 0.0f) {
    if (turretOffset > left) {
      clamp = left;
    } else if (turretOffset < -right) {
      clamp = -right;
    }
  } else {
    // For a rear-facing gun, an offset that lands in the blocked zone on either side is pushed
    // back to the nearer edge of the allowed zone around 180.
    if (turretOffset >= 0.0f && turretOffset < right + 180.0f) {
      clamp = right + 180.0f;
    } else if (turretOffset > -180.0f - left && turretOffset <= 0.0f) {
      clamp = -180.0f - left;
    }
  }
  // Only a real correction stops the turret and raises the shared state flag.
  if (clamp != 0.0f && clamp != turretOffset) {
    turretOffset = clamp;
    turretRate = 0.0f;
    gUnitStateChanged = 1;
  }
}

// ---- Bogging and close defence ----

void Vehicle::UpdateBogging() {
  if (bogged == 0 || immobilized != 0) return;
  // A bogged vehicle has a 0.00055 chance per slice of having its bogging resolved.
  if (!(RandomFloat() < 0.00055f)) return;
  // When Random(3) returns 0, the vehicle becomes immobilized for good and its move orders are
  // cancelled. Otherwise it comes free.
  if (Random(3) == 0) {
    immobilized = 1;
    NewSoundPacket(18);
    CancelMoveOrders();
  } else {
    bogged = 0;
  }
  gUnitStateChanged = 1;
}

bool Vehicle::IsCloseDefenceTarget(const Unit& candidate) const {
  // Targets must be living, identified, not surrendered, enemy infantry within 25 of the vehicle.
  return &candidate != this && candidate.alive != 0 && candidate.IsIdentified() && candidate.IsInfantry() &&
         !candidate.HasSurrendered() && IsEnemy(candidate) && DistanceTo(candidate) <= 25.0f;
}

void Vehicle::PostLauncherSound() { NewGunfireSoundPacket(4, 39, 0.0f); }

void Vehicle::FireCloseDefenceWeapon() {
  MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return;
  Unit* found = nullptr;
  const int32_t count = battle->GetUnitCount();
  // The first qualifying unit in the battle's order is taken, and the search stops there.
  for (int32_t i = 0; i < count && found == nullptr; ++i) {
    auto* unit = UnitOfView(battle->GetUnit(i));
    if (unit != nullptr && IsCloseDefenceTarget(*unit)) found = unit;
  }
  if (found == nullptr) return;
  // The launcher is worked from inside: the hatches close first, when they can.
  bool closed = false;
  // If the hatches are open and cannot be closed, the vehicle does not fire.
  if (buttoned == 0 && CanToggleButtoned(closed)) ToggleButtoned();
  if (buttoned == 0) return;
  PostLauncherSound();
  UnitFirePacket packet;
  packet.slice = static_cast<int16_t>(battle->GetCurrentSlice());
  packet.x = x;
  packet.y = y;
  packet.z = GetBaseHeight();
  packet.targetUnit = found;
  packet.shooter = this;
  packet.blastValue = WeaponBlastValue(kCloseDefenceWeapon, 0);
  packet.originShown = IsIdentified() ? 1 : 0;
  // The fire packet's count of 80 matches the shot being due 80 slices later and the explosion
  // packet's 80.
  packet.count = 80;
  packet.effectCode = 12;
  packet.speedFactor = 1.0f;
  // The bomb lands around the target but never on the vehicle itself.
  float ix = 0.0f;
  float iy = 0.0f;
  DrawCloseDefenceImpact(found->x, found->y, x, y, ix, iy);
  const Map* map = UnitBattleMap();
  // Without a map, the impact height is taken as 0.
  const float iz = map != nullptr ? map->ElevationAt(ix, iy) : 0.0f;
  packet.landed = 1;
  packet.impactX = ix;
  packet.impactY = iy;
  packet.impactZ = iz;
  Shot shot;
  shot.shooter = this;
  shot.targetUnit = found;
  shot.dueSlice = battle->GetCurrentSlice() + 80;
  shot.side = side;
  shot.fireType = 4;
  shot.weapon = kCloseDefenceWeapon;
  shot.ammoKind = 0;
  shot.shooterX = x;
  shot.shooterY = y;
  shot.shooterZ = packet.z;
  shot.targetX = found->x;
  shot.targetY = found->y;
  shot.impactX = ix;
  shot.impactY = iy;
  shot.impactZ = iz;
  // The shot first, so that the fire packet recorded next is the one its landing updates.
  if (UnitServices* services = GetUnitServices()) {
    services->FileShot(shot);
    services->RecordFirePacket(packet);
  }
  // The explosion is posted after the shot and the packet have been filed.
  NewExplosionPacket(80, kCloseDefenceWeapon, 0, ix, iy);
}

void Vehicle::DrawCloseDefenceImpact(float targetX, float targetY, float ownX, float ownY, float& outX, float& outY) {
  // This is a rejection loop. Points within 10 on each axis of the target are drawn again until
  // they are more than 4 from the vehicle on at least one axis.
  do {
    outX = targetX + RandomFloatTimes(20.0f) - 10.0f;
    outY = targetY + RandomFloatTimes(20.0f) - 10.0f;
  } while (std::fabs(outX - ownX) <= 4.0f && std::fabs(outY - ownY) <= 4.0f);
}
