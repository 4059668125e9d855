// The vehicle across turns and battles: turn start and end, the seams between battles and
// machine-gun resupply in an operation, whether it can move and engage a point, its hatches,
// its engine sounds, and a wreck that rolls to a stop and burns.
#include <algorithm>
#include <cmath>

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitOrderHost.h"
#include "game/units/ports/UnitScreen.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/tables/Hack.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/vehicle/VehicleHeadings.h"

// CoastToStop clears this before calling TerrainMobility and reads it afterwards; a vehicle found
// there whose CollisionKind with this one is 1 is pushed aside.
Unit* Vehicle::gUnitInWay = nullptr;

namespace {

constexpr int32_t kIdleEngineSound = 133;
constexpr int32_t kHatchOpenSound = 701;
constexpr int32_t kHatchCloseSound = 702;
constexpr int16_t kEngineStartKind = 12;
constexpr int16_t kEngineStopKind = 3;
// BeginTurn starts closeDefenceCounter at Random of this value, so vehicles do not all start from
// the same count.
constexpr int32_t kCloseDefenceSpread = 1200;
// Speed lost per slice while coasting, scaled by 1.4 for tracked vehicles: a tracked vehicle loses
// 0.000525 a slice, a wheeled one 0.000375.
constexpr float kBrakePerSlice = 0.000375f;
// A coasting vehicle's turn rate is multiplied by this each slice, so it falls to about half in 57
// slices.
constexpr float kWreckTurnDecay = 0.988f;

// Cap and addition of the machine-gun groups for supply settings 0..5, as shares of the full
// load.
constexpr float kGroupCap[6] = {1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.33f};
constexpr float kGroupAddition[6] = {1.0f, 0.75f, 0.6f, 0.5f, 0.33f, 0.25f};

// The viewing side's index: the side a unit's step in the action runs as, so that the packets
// do not hang on which machine computes the turn; else the application's current side, side 2
// (none) counting as 0.
int32_t CurrentSideIndex() {
  // Only 0 and 1 count as an override; any other value falls through to the application's side.
  if (Unit::gViewerOverride == 0 || Unit::gViewerOverride == 1) return Unit::gViewerOverride;
  const MapAppServices* app = UnitApp();
  const int32_t side = app != nullptr ? app->GetCurrentSide() : 0;
  return side == 0 || side == 1 ? side : 0;
}

}  // namespace

// True only when alive and knockedOut are both zero.
bool Vehicle::IsDestroyedInPlace() const { return alive == 0 && knockedOut == 0; }

void Vehicle::CountLosses() {
  // A dead vehicle's loss is made final; a living one has its losses counter cleared instead.
  if (alive == 0) {
    lossesFinal = 1;
  } else {
    losses = 0;
  }
}

bool Vehicle::HasAnyAmmo() const {
  // Machine guns are checked first, so a vehicle with a destroyed main gun still has ammo while
  // any machine gun can fire; only with the main gun intact does the base class's count decide.
  if (CanFireAnyMG()) return true;
  if (gunDestroyed != 0) return false;
  return Unit::HasAnyAmmo();
}

void Vehicle::ResupplyAmmo() {
  Unit::ResupplyAmmo();
  const UnitOrderHost* host = GetUnitOrderHost();
  const int32_t setting = host != nullptr ? host->GetSupplySetting(GetSideIndex()) : 0;
  // Settings outside 0..5 would index past the six-entry tables, so they stop the program with
  // error 7026.
  if (setting < 0 || setting > 5) FatalError(7026, "Vehicle");
  const VehicleData record = TrueClass();
  for (int32_t i = kMachineGuns - 1; i >= 0; --i) {
    // Shares are truncated toward zero: a full load of 10 at setting 5 gives a cap of 3 and an
    // addition of 2.
    const auto full = static_cast<float>(record.Extra(i));
    const auto cap = static_cast<int32_t>(full * kGroupCap[setting]);
    const auto addition = static_cast<int32_t>(full * kGroupAddition[setting]);
    uint8_t& count = machineGunAmmo[static_cast<size_t>(i)];
    // The cap bounds the sum, and a group already above its cap is never lowered: at setting 3
    // with a full load of 100, cap 75 and addition 50 turn 40 into 75 and leave 80 at 80.
    const int32_t fresh = std::min(cap, count + addition);
    if (fresh > count) count = static_cast<uint8_t>(fresh);
  }
}

void Vehicle::ComputeDefaultAmmo(uint16_t* counts, uint16_t* second, int32_t row) {
  Unit::ComputeDefaultAmmo(counts, second, row);
  // The machine-gun loads are set to their full record values only when a second array is passed.
  if (second == nullptr) return;
  const VehicleData record = TrueClass();
  for (int32_t i = kMachineGuns - 1; i >= 0; --i) machineGunAmmo[static_cast<size_t>(i)] = record.Extra(i);
}

void Vehicle::ResetBetweenBattles() {
  Unit::ResetBetweenBattles();
  mainGunClearance = 0;
  turningOnTheMove = 0;
  gunCrewStunTimer = 0.0f;
  driverStunTimer = 0.0f;
  turretRate = 0.0f;
  // A vehicle whose first traverse limit is negative starts each battle with its turret turned to
  // the rear.
  turretOffset = TrueClass().TraverseLimit(0) < 0 ? 180.0f : 0.0f;
}

bool Vehicle::CanMove() const { return Unit::CanMove() && bogged == 0 && emplaced == 0; }

bool Vehicle::CanMoveNow() {
  // Bogged is cleared only around the CanMove call and then restored, so the answer ignores
  // bogging while emplacement and the base class's checks still count.
  const uint8_t kept = bogged;
  bogged = 0;
  const bool movable = CanMove();
  bogged = kept;
  return movable;
}

void Vehicle::BeginTurn() {
  Unit::BeginTurn();
  smallArmsInUse = kNoSmallArms;
  reRouted = 0;
  passengersMustLeave = 0;
  closeDefenceCounter = Random(kCloseDefenceSpread);
  if (alive == 0 && burning != 0) NewSoundPacket(5);
  // A vehicle still rolling from the last turn goes on along its facing before it turns to its
  // first point: a point one slice's travel ahead (behind when reversing) is put in front.
  if (speed == 0.0f || waypointCount <= 0 || turningOnTheMove != 0) return;
  const Waypoint first = waypoints[0];
  // The list grows by one up to kMaxWaypoints; with a full list the last point falls off the end.
  const int32_t count = std::min(waypointCount + 1, kMaxWaypoints);
  for (int32_t i = count - 1; i >= 1; --i) waypoints[static_cast<size_t>(i)] = waypoints[static_cast<size_t>(i - 1)];
  waypointCount = count;
  // At speed 0.5 and facing 90 the new point lies 0.5 along +y, or 0.5 along -y when the first
  // point reverses.
  const float reach = first.moveMode == Waypoint::kReverse ? -std::fabs(speed) : std::fabs(speed);
  Waypoint& inserted = waypoints[0];
  inserted = first;
  inserted.x = x + std::cos(facing * GMath::kRadiansPerDegree) * reach;
  inserted.y = y + std::sin(facing * GMath::kRadiansPerDegree) * reach;
  // The inserted point keeps the first point's other settings, such as its move mode, but its kind
  // and flags are cleared.
  inserted.pointKind = 0;
  inserted.flags = 0;
}

bool Vehicle::CanEngagePoint(float px, float py, int32_t mode) const {
  if (!TraceSightToPoint(px, py)) return false;
  const float distance = DistanceToPoint(px, py);
  // Within 50 units any point in sight can be engaged, with no weapon or range check.
  if (distance <= 50.0f) return true;
  if (!HasMainWeaponIn(mode)) return false;
  return distance <= gWeapons[GetClassData(mode).MainWeapon()].MaxRange();
}

void Vehicle::CancelMoveOrders() {
  Unit::CancelMoveOrders();
  // Clearing the flag also stops BeginTurn from inserting a carry-on point next turn.
  turningOnTheMove = 0;
}

void Vehicle::RefreshTarget(bool onlyIfChanged) {
  Unit::RefreshTarget(onlyIfChanged);
  // BeginTurn reads this flag; it is set only when both speed and turnRate are nonzero after the
  // refresh.
  turningOnTheMove = speed != 0.0f && turnRate != 0.0f ? 1 : 0;
}

void Vehicle::StepIdle() {
  if (speed != 0.0f || turnRate != 0.0f) CoastToStop();
  if (burning != 0) {
    // Only the sight-line cache changes: the smoke of the wreck hides what lay behind it.
    if (const Map* map = UnitBattleMap()) const_cast<Map*>(map)->InvalidateVisibilityNear(x, y, sizeFactor);
  }
}

void Vehicle::CoastToStop() {
  gUnitInWay = nullptr;
  // The terrain's mobility caps the speed after braking.
  const float limit = TerrainMobility(nullptr);
  const float braking = TrueClass().KindCode() == VehicleData::kKindTracked ? 1.4f : 1.0f;
  float magnitude = std::fabs(speed) - braking * kBrakePerSlice;
  // When braking would take the speed below zero, the vehicle stops and its turn stops with it;
  // otherwise the turn only decays.
  if (magnitude < 0.0f) {
    magnitude = 0.0f;
    turnRate = 0.0f;
  }
  magnitude = std::min(magnitude, limit);
  const float newSpeed = speed < 0.0f ? -magnitude : magnitude;
  // The state flag is raised only on a real change of speed or turn.
  if (newSpeed != speed) {
    speed = newSpeed;
    gUnitStateChanged = 1;
  }
  if (turnRate != 0.0f) {
    turnRate *= kWreckTurnDecay;
    gUnitStateChanged = 1;
  }
  if (gUnitInWay != nullptr && speed != 0.0f && gUnitInWay->IsVehicle() &&
      static_cast<Vehicle*>(gUnitInWay)->CollisionKind(*this) == 1) {
    PushUnitAside(*gUnitInWay);
  }
  // Position moves along the old facing before the turn is applied, so each step uses the heading
  // of the slice before.
  x += std::cos(facing * GMath::kRadiansPerDegree) * speed;
  y += std::sin(facing * GMath::kRadiansPerDegree) * speed;
  facing = Normalize360(facing + turnRate);
}

void Vehicle::PushUnitAside(Unit& other) {
  // The other unit is moved twice this vehicle's speed away.
  const float distance = 2.0f * std::fabs(speed);
  float a = RelativeBearingToUnit(other, false, false);
  // Going forward, a bearing inside the 70-degree cone ahead is moved to its edge (10 becomes 35,
  // 350 becomes 325); reversing, the cone from 145 to 215 behind is treated the same way.
  if (speed >= 0.0f) {
    a = std::clamp(a, 35.0f, 325.0f);
  } else if (a > 145.0f && a <= 180.0f) {
    a = 145.0f;
  } else if (a > 180.0f && a < 215.0f) {
    a = 215.0f;
  }
  // The bearing is relative, so facing is added to turn it into a map angle.
  const float radians = (a + facing) * GMath::kRadiansPerDegree;
  const float nx = other.x + distance * std::cos(radians);
  const float ny = other.y + distance * std::sin(radians);
  const Map* map = UnitBattleMap();
  // A push that would land off the map, or with no battle map, is dropped and the other unit stays
  // put.
  if (map == nullptr || !map->IsOnMap(nx, ny)) return;
  other.SetPosition(nx, ny);
  other.stateChanged = 1;
  if (other.alive != 0 && IsEnemy(other)) other.sliceCount = 1200;
}

bool Vehicle::CanToggleButtoned(bool& outButtoned) const {
  outButtoned = buttoned != 0;
  const VehicleData record = TrueClass();
  const int32_t exposed = gVehicleModels[record.ModelIndex()].HatchCount();
  const auto flexibleGuns = static_cast<int8_t>(record.ThirdCount());
  // A buttoned vehicle with losses may not open up once losses + 1 exceeds ThirdCount: with 2
  // flexible guns one loss still allows it, two do not.
  if (buttoned != 0 && losses >= 1 && losses + 1 > flexibleGuns) return false;
  // Otherwise toggling needs at least one hatch on the model.
  return exposed != 0;
}

void Vehicle::ToggleButtoned() {
  bool closed = false;
  // Callers must check CanToggleButtoned first; a refused toggle stops the program with error
  // 2717.
  if (!CanToggleButtoned(closed)) FatalError(2717, "Vehicle");
  const VehicleModelData model = gVehicleModels[TrueClass().ModelIndex()];
  const int32_t top = GetOpenTopState(2);
  const bool hatchTurret = HasTurret() && (model.CrewKind(0) == 2 || model.CrewKind(1) == 2);
  UnitServices* services = GetUnitServices();
  const bool computing = services != nullptr && services->IsComputingAction();
  // The hatch sound is made only for an armoured vehicle with open-top state 0, or state 1 with a
  // turret whose crew kind 2 sits in one of the first two crew places.
  if (IsArmored(false) && (top == 0 || (top == 1 && hatchTurret))) {
    // During the action the sound goes into a packet; outside it, it plays at once for the viewing
    // side only.
    if (computing) {
      NewSoundPacket(7);
    } else if (services != nullptr) {
      UnitSoundPacket packet;
      packet.slice = static_cast<int16_t>(UnitBattleSlice());
      // Chosen before buttoned flips below, so a buttoned vehicle plays the opening sound.
      packet.sound = static_cast<int16_t>(buttoned != 0 ? kHatchOpenSound : kHatchCloseSound);
      packet.soundKind = 7;
      packet.unit = this;
      const int32_t side = CurrentSideIndex();
      const Map* map = UnitBattleMap();
      // The height is taken only when a battle map exists; otherwise it is 0.
      packet.sidePosition[static_cast<size_t>(side)] = {x, y, map != nullptr ? GetBaseHeight() : 0.0f};
      packet.audible[static_cast<size_t>(side)] = 1;
      services->PlaySoundAtOnce(packet);
    }
  }
  buttoned = buttoned != 0 ? 0 : 1;
  // Within the action the slice's flag files the state packet; outside it the unit's own.
  if (computing) {
    gUnitStateChanged = 1;
  } else {
    stateChanged = 1;
  }
  GetUnitScreen().RefreshMap();
}

int32_t Vehicle::EngineSoundFor(int32_t sideIndex, int32_t mode, bool moving) const {
  // A vehicle that side has not identified makes no sound; a stopped one gives the idle sound and
  // a moving one its model's sound from the mode's class data.
  if (GetIdentificationLevelFor(sideIndex == 0, false) == 0) return 0;
  if (!moving) return kIdleEngineSound;
  return gVehicleModels[GetClassData(mode).ModelIndex()].Sound();
}

void Vehicle::PostMotionSound(bool moving) {
  if (alive == 0 || immobilized != 0 || IsBoat()) return;
  UnitServices* services = GetUnitServices();
  const int32_t current = CurrentSideIndex();
  // Each side gets its own packet, the viewing side with mode 2 first and the other with mode 1.
  const int32_t sides[2] = {current, 1 - current};
  const int32_t modes[2] = {2, 1};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t side = sides[i];
    const bool identified = GetIdentificationLevelFor(side == 0, false) >= 2;
    const int32_t sound = EngineSoundFor(side, modes[i], moving);
    // A side is skipped when its sound is 0, or when sliceCounter is at most 0 and that side has
    // not identified the vehicle to level 2.
    if ((sliceCounter <= 0 && !identified) || sound == 0) continue;
    // At sliceCounter 0 the start is spread by Random(40) slices: slice 100 with a draw of 12 and
    // gSoundDelay 5 files the sound at 117.
    const int32_t delay = sliceCounter == 0 ? Random(40) : 0;
    UnitSoundPacket packet;
    packet.slice = static_cast<int16_t>(UnitBattleSlice() + delay + gSoundDelay);
    packet.sound = static_cast<int16_t>(sound);
    packet.soundKind = moving ? kEngineStartKind : kEngineStopKind;
    packet.attached = 1;
    packet.unit = this;
    auto& at = packet.sidePosition[static_cast<size_t>(side)];
    GetShownPositionFor(side == 0, at[0], at[1], &at[2]);
    packet.audible[static_cast<size_t>(side)] = 1;
    // These packets are recorded, unlike PlayMotionSound's, which play at once.
    if (services != nullptr) services->RecordSoundPacket(packet);
  }
}

float Vehicle::GetModelDrop() const {
  // Emplacement sinks the model furthest and wins when bogged is also set.
  if (emplaced != 0) return 0.042f;
  return bogged != 0 ? 0.011f : 0.0f;
}

void Vehicle::PlayMotionSound() {
  if (alive == 0 || immobilized != 0 || IsBoat()) return;
  // Unlike PostMotionSound this serves the current side alone, with no delay and no identification
  // gate beyond EngineSoundFor's.
  const bool idle = !IsMoving();
  const int32_t side = CurrentSideIndex();
  const int32_t sound = EngineSoundFor(side, 2, !idle);
  if (sound == 0) return;
  UnitSoundPacket packet;
  packet.slice = static_cast<int16_t>(UnitBattleSlice());
  packet.sound = static_cast<int16_t>(sound);
  packet.soundKind = idle ? kEngineStopKind : kEngineStartKind;
  packet.attached = 1;
  packet.unit = this;
  auto& at = packet.sidePosition[static_cast<size_t>(side)];
  GetShownPositionFor(side == 0, at[0], at[1], &at[2]);
  packet.audible[static_cast<size_t>(side)] = 1;
  if (UnitServices* services = GetUnitServices()) services->PlaySoundAtOnce(packet);
}
