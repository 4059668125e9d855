// The aircraft's turn: the per-slice state machine, the choice of attack kind and target, the
// attack passes and the readiness its arrival gives the units below.
#include <algorithm>
#include <cmath>

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/airplane/Airplane.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"
#include "game/units/tables/Hack.h"

namespace {

// Sound packets from the arrival are stamped this many slices after the battle slice current at
// the arrival.
constexpr int32_t kSoundDelay = 400;
constexpr int32_t kApproachSound = 800;
constexpr int32_t kAircraftSoundKind = 24;
constexpr float kRunSpeed = 2.8f;
constexpr float kLead = 265.0f;

// The sound of the attack kind; another kind is a programmer error.
int16_t AttackSound(int32_t attackKind) {
  switch (attackKind) {
    case Airplane::kBombs: return 803;
    case Airplane::kRockets: return 804;
    case Airplane::kCannon: return 802;
    case Airplane::kMachineGuns: return 801;
    default: FatalError(164, kAirplaneFile);
  }
}

}  // namespace

// Slice 0 starts the turn and slice 1 rolls the arrival slice. Later slices wait for that arrival,
// then fly the passes timed from it. Each step returns early, so at most one runs per slice.
void Airplane::UpdateSlice(int32_t) {
  const int32_t s = sliceCounter;
  if (s == 0) {
    StartTurn();
    return;
  }
  if (s == 1) {
    // A roll r gives slice (r + 1) * 40, so r = 2 arrives at slice 120. An aircraft that is not
    // inbound gets kNotThisTurn, so the arrival check below never fires for it.
    arrivalSlice = state == kInboundNoAttack || state == kInbound ? (Random(33) + 1) * 40 : kNotThisTurn;
    return;
  }
  if (state == kInboundNoAttack || state == kInbound) {
    // Arrive moves the state on to leaving or attacking, so this branch runs at most once a turn.
    if (s == arrivalSlice) Arrive();
    return;
  }
  if (state != kAttacking && state != kDamaged) return;
  MoveAlongWaypoints();
  // A damaged aircraft still counts the first pass as a sortie but delivers nothing. Only gun
  // kinds fire a second pass.
  if (s == arrivalSlice + kFirstPass) {
    // sortiesFlown is an int8_t, so the count stops at 127 instead of wrapping.
    sortiesFlown = static_cast<int8_t>(std::min(sortiesFlown + 1, 127));
    if (state == kAttacking) DeliverAttack();
  } else if (s == arrivalSlice + kSecondPass) {
    if (state == kAttacking && (attackKind == kCannon || attackKind == kMachineGuns)) DeliverAttack();
  } else if (s >= arrivalSlice + kDeparture) {
    const Map* map = UnitBattleMap();
    if (map == nullptr || !map->IsOnMap(x, y)) Leave();
  }
}

void Airplane::StartTurn() {
  // Damage at turn start is kept so the rest of the turn can compare against it.
  damageAtTurnStart = damage;
  const UnitServices* services = GetUnitServices();
  const MapBattleServices* battle = UnitBattle();
  // The no-show is rolled once, at the aircraft's first turn in the battle: turn 1 for one
  // bought with the force, a later turn for one that joins with a reinforcement group. No
  // aircraft flies in darkness or bad weather, whenever it joined.
  if ((services != nullptr && services->GetCurrentTurn() == 1) || IsBeforeFirstTurn()) {
    if (Random(100) < 10) state = kGone;
  }
  if (battle != nullptr && (battle->GetTimeOfDay() != 0 || battle->GetWeather() != 0)) state = kGone;
  // Parking at kParkedX on every turn start is what IsBeforeFirstTurn relies on.
  x = kParkedX;
  identificationLevel = 0;
  gUnitStateChanged = 1;
  switch (state) {
    case kWaiting: {
      // At least one turn, so that a battle of no turns cannot divide by zero.
      const int32_t last = services != nullptr ? services->GetLastTurn() : 30;
      // The last turn is clamped to 1..40 and the chance per turn is 3 / turns. With 30 turns that
      // is 0.1. With 3 or fewer the chance reaches at least 1, so the aircraft always comes. One
      // roll in four of Random(4) brings an attacking flight.
      const int32_t turns = std::max(1, std::min(last, 40));
      if (RandomFloat() < 3.0f / static_cast<float>(turns)) state = Random(4) == 0 ? kInbound : kInboundNoAttack;
      break;
    }
    // An aircraft that only flew over becomes an attacking flight on its next turn.
    case kInboundNoAttack: state = kInbound; break;
    case kInbound:
    case kAttacking:
    case kDamaged:
    case kLeaving:
      state = kInbound;
      // A sortie limit reached, or damage of 250 or more, ends its part in the battle.
      if (sortiesFlown >= sortieLimit || damage >= 250) state = kGone;
      break;
    default: break;
  }
}

bool Airplane::IsBeforeFirstTurn() const {
  // Every turn start parks the aircraft; only a run moves it again, and a run leaves it in
  // another state than waiting. So a waiting aircraft away from the park has not yet started
  // a turn in this battle (it still stands where it was made or joined), and a saved game
  // keeps that as it keeps the position.
  return state == kWaiting && x != kParkedX;
}

void Airplane::Arrive() {
  UnitSoundPacket packet;
  // The approach sound is placed above the map centre for both sides. An attack run changes the
  // height and ties the sound to this unit.
  packet.slice = static_cast<int16_t>(UnitBattleSlice() + kSoundDelay);
  packet.sound = kApproachSound;
  packet.soundKind = kAircraftSoundKind;
  const Map* map = UnitBattleMap();
  const float cx = map != nullptr ? map->size.worldWidth * 0.5f : 0.0f;
  const float cy = map != nullptr ? map->size.worldHeight * 0.5f : 0.0f;
  for (size_t i = 0; i < 2; ++i) {
    packet.sidePosition[i] = {cx, cy, -100.0f};
    packet.audible[i] = 1;
  }
  if (state == kInbound) {
    // With no target worth the run it leaves. Half the time the wasted trip still counts as a
    // sortie.
    if (!ChooseAttackTarget()) {
      state = kLeaving;
      if (Random(2) == 0) sortiesFlown = static_cast<int8_t>(std::min(sortiesFlown + 1, 127));
    } else {
      state = kAttacking;
      identificationLevel = 4;
      for (size_t i = 0; i < 2; ++i) packet.sidePosition[i][2] = -500.0f;
      packet.unit = this;
      packet.sound = AttackSound(attackKind);
      gUnitStateChanged = 1;
      const MapBattleServices* battle = UnitBattle();
      const int32_t count = battle != nullptr ? battle->GetUnitCount() : 0;
      // Every unit in the battle, of either side, gets the readiness raise.
      for (int32_t i = 0; i < count; ++i) {
        if (Unit* unit = UnitOfView(battle->GetUnit(i))) RaiseReadiness(*unit);
      }
    }
  }
  if (UnitServices* services = GetUnitServices()) services->RecordSoundPacket(packet);
}

void Airplane::Leave() {
  state = kLeaving;
  x = kParkedX;
  speed = 0.0f;
  identificationLevel = 0;
  // Clearing the target after dropping the aircraft from others' targets leaves no link either
  // way.
  DropAsTargetOfAll(false, true, false);
  target = nullptr;
  gUnitStateChanged = 1;
}

void Airplane::ChooseAttackKind() {
  const int32_t group = GetKindGroup();
  const bool loaded = ordnance > 0;
  switch (group) {
    case 0: attackKind = loaded ? kBombs : kCannon; break;
    case 1:
    case 5: attackKind = loaded ? (Random(100) < 45 ? kRockets : kBombs) : kMachineGuns; break;
    case 2:
    case 3:
    case 4: attackKind = loaded ? (Random(100) < 60 ? kRockets : kBombs) : kCannon; break;
    default: FatalError(412, kAirplaneFile);
  }
  // A bomb run carries at most one load. ChooseAttackTarget then spends it, so the next choice
  // falls back to a gun kind.
  if (attackKind == kBombs) ordnance = static_cast<int8_t>(std::min<int32_t>(ordnance, 1));
}

bool Airplane::ChooseAttackTarget() {
  // The kind is chosen again when none is set or the load is spent.
  if (attackKind == kNotChosen || ordnance <= 0) ChooseAttackKind();
  // A damaged aircraft is choosier.
  float best = static_cast<float>(damage) * 0.0008333333535119891f * 15.0f + RandomFloatTimes(20.0f) + 0.1f;
  // On about 15% of choices friends are scored too; a friendly vehicle scores only a quarter.
  const bool friendlyFire = RandomFloat() < 0.15f;
  Unit* chosen = nullptr;
  const MapBattleServices* battle = UnitBattle();
  const int32_t count = battle != nullptr ? battle->GetUnitCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    Unit* unit = UnitOfView(battle->GetUnit(i));
    if (unit == nullptr) continue;
    const bool enemy = IsEnemy(*unit);
    if (!enemy && !friendlyFire) continue;
    float score = unit->GetAirAttackValue(attackKind);
    if (!enemy && unit->IsVehicle()) score *= 0.25f;
    // An alive current target is favoured by half again, which keeps successive runs on one unit.
    if (unit == target && target->alive != 0) score *= 1.5f;
    if (score > best) {
      best = score;
      chosen = unit;
    }
  }
  if (chosen == nullptr) {
    target = nullptr;
    return false;
  }
  target = chosen;
  const float heading = chosen->facing * GMath::kRadiansPerDegree;
  // The aim leads a moving target by kLead times its speed along its heading.
  aimX = chosen->x + kLead * chosen->speed * std::cos(heading);
  aimY = chosen->y + kLead * chosen->speed * std::sin(heading);
  ordnance = static_cast<int8_t>(std::max(ordnance - 1, 0));
  const VehicleServices* vehicle = chosen->IsVehicle() ? chosen->AsVehicle() : nullptr;
  if (chosen->IsInfantry() || (vehicle != nullptr && !vehicle->IsButtoned())) chosen->MaybeVoiceSound(11, 75, 2.0f, 5.0f);
  facing = RandomFloatTimes(360.0f);
  speed = kRunSpeed;
  const float back = (facing + 180.0f) * GMath::kRadiansPerDegree;
  // The run starts 400 * 2.8 + 743 = 1863 units behind the aim point, opposite the random facing.
  // The aircraft therefore flies along its facing onto the aim.
  const float distance = 400.0f * speed + 743.0f;
  x = aimX + distance * std::cos(back);
  y = aimY + distance * std::sin(back);
  return true;
}

void Airplane::DeliverAttack() {
  if (target == nullptr) return;
  const bool gun = attackKind == kCannon || attackKind == kMachineGuns;
  // n serves as the shot's flight slices and, times 110, its reach: 1980 for guns and 17600
  // otherwise.
  const int32_t n = gun ? 18 : 160;
  int32_t fireType = 0;
  int32_t shots = 0;
  switch (attackKind) {
    case kBombs: fireType = 2; shots = 2; break;
    case kRockets: fireType = 1; shots = 4; break;
    case kCannon: fireType = 3; shots = 1; break;
    case kMachineGuns: fireType = 0; shots = 1; break;
    default: FatalError(484, kAirplaneFile);
  }
  const int32_t weapon = PassWeapon();
  UnitServices* services = GetUnitServices();
  const int32_t saved = UnitBattleSlice();
  for (int32_t shot = 0; shot < shots; ++shot) {
    UnitFirePacket packet = NewFirePacket(fireType, weapon, n, 0, static_cast<float>(n) * 110.0f);
    // Cannon against armour goes through FireShell; every other shot is resolved at the target's
    // position.
    if (attackKind == kCannon && target->IsArmored(false)) {
      FireShell(packet, fireType, weapon, 1, n, n);
    } else {
      int32_t flight = n;
      int32_t due = n;
      ResolveShot(&packet, fireType, weapon, 2, 0, flight, due, target->x, target->y, target->GetBaseHeight());
    }
    if (services != nullptr) {
      services->RecordFirePacket(packet);
      // Each packet after the first is stamped one slice later. The slice is restored once the
      // loop ends.
      services->SetCurrentSlice(saved + shot + 1);
    }
  }
  if (services != nullptr) services->SetCurrentSlice(saved);
}

void Airplane::RaiseReadiness(Unit& unit) {
  const int32_t weapon = unit.GetMainWeaponId();
  if (weapon == WeaponData::kNone || !gWeapons.IsValid(weapon) || gWeapons[weapon].Count() == 0) return;
  // With r from RandomFloatTimes(2.0f), r = 1 gives 240 slices. The count is only raised, never
  // lowered.
  const auto v = static_cast<int32_t>((RandomFloatTimes(2.0f) + 5.0f) * 40.0f);
  if (unit.sliceCount < v) unit.sliceCount = v;
}
