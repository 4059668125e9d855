/*
 * Answers the questions units put to the battle by forwarding each one to the Battle set through
 * SetBattle, and falls back to fixed values when no battle is set. Record packets reach the battle
 * only while it computes its action. Questions about a mover's neighbours go through two NearUnits
 * caches, one holding vehicles and one holding all animate units. Each cache gathers its list
 * again when the units list's stamp changes and, during an action slice, buckets that list into a
 * grid once per slice serial. Kill tallies credit the battle's current shooter only when it is an
 * enemy of the victim.
 */
#include "game/battle/BattleUnitServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/battle/Battle.h"
#include "game/battle/ReplayScreen.h"
#include "game/battle/ShotObserver.h"
#include "game/map/BattlefieldScreen.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapPacket.h"
#include "game/map/OrderState.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/records/KillRecord.h"
#include "game/units/Unit.h"
#include "game/units/records/UnitSoundPacket.h"
#include "game/units/vehicle/Vehicle.h"

namespace {


// Yields the battle only while computingAction is nonzero; otherwise null, so the record calls
// drop the packet.
Battle* Recording(Battle* battle) { return battle != nullptr && battle->computingAction != 0 ? battle : nullptr; }

}  // namespace

void BattleUnitServices::RecordStatePacket(const UnitStatePacket& packet) {
  if (Battle* battle = Recording(BattleForUnits())) battle->RecordUnitState(packet);
}

void BattleUnitServices::RecordSoundPacket(const UnitSoundPacket& packet) {
  if (Battle* battle = Recording(BattleForUnits())) battle->RecordUnitSound(packet);
}

void BattleUnitServices::RecordFirePacket(const UnitFirePacket& packet) {
  if (Battle* battle = Recording(BattleForUnits())) battle->RecordUnitFire(packet);
}

void BattleUnitServices::StopLoopSounds(const Unit& unit) {
  Battle* battle = BattleForUnits();
  // Without a replay screen nothing happens. Otherwise the battle's queued sound events are
  // flushed before the screen stops the unit's looped sounds.
  if (battle == nullptr || battle->replayScreen == nullptr) return;
  battle->FlushSoundEvents();
  battle->replayScreen->StopUnitLoopSounds(unit);
}

void BattleUnitServices::PlaySoundAtOnce(const UnitSoundPacket& packet) {
  Battle* battle = BattleForUnits();
  if (battle == nullptr || battle->map == nullptr) return;
  // The same event the replay would hand the screen, started now and kept nowhere.
  MapPacket event;
  event.kind = MapPacket::kSound;
  // A packet with no unit leaves the event's x and y at MapPacket's defaults.
  if (packet.unit != nullptr) {
    event.x = packet.unit->x;
    event.y = packet.unit->y;
  }
  event.sound.source = packet.unit;
  // The sound number is narrowed to 16 bits to fit the event.
  event.sound.number = static_cast<uint16_t>(packet.sound);
  event.sound.kind = packet.soundKind;
  event.sound.parameter = packet.size;
  event.sound.looped = packet.attached;
  for (size_t side = 0; side < 2; ++side) {
    for (size_t i = 0; i < 3; ++i) event.sound.position[side][i] = packet.sidePosition[side][i];
    event.sound.audible[side] = packet.audible[side];
  }
  battle->App().Battlefield().StartMapSound(*battle->map, event);
}

void BattleUnitServices::FileShot(const Shot& shot) {
  Battle* battle = BattleForUnits();
  if (battle == nullptr) return;
  // The observer learns of the shot before the battle files it.
  if (shotObserver_ != nullptr) shotObserver_->ShotFiled(shot);
  battle->FileUnitShot(shot);
}

void BattleUnitServices::FileBlast(Unit& source, float x, float y, float z, float strength) {
  if (Battle* battle = BattleForUnits()) battle->FileBlast(source, x, y, z, strength);
}

void BattleUnitServices::AddFireCounter(int32_t sideIndex, int32_t amount) {
  Battle* battle = BattleForUnits();
  // A side outside 0..1 is ignored here, whereas the getters below fold the index with & 1.
  if (battle != nullptr && sideIndex >= 0 && sideIndex < 2) battle->activityCount[sideIndex] += amount;
}

void BattleUnitServices::CreateSmoke(float x, float y, float size) {
  if (Battle* battle = BattleForUnits()) battle->PlaceSmokeAt(x, y, size);
}

void BattleUnitServices::SpreadIntensityNearPoint(int32_t intensity, float x, float y) {
  if (Battle* battle = BattleForUnits()) battle->SpreadIntensityNearPoint(intensity, x, y);
}

bool BattleUnitServices::IsBattleOver() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr && battle->IsOver();
}

float BattleUnitServices::GetSideStrengthRatio(int32_t sideIndex) const {
  const Battle* battle = BattleForUnits();
  // The & 1 folds any index into 0 or 1, so index 2 reads side 0 and index 3 reads side 1. With no
  // battle every side reports a ratio of 1.0.
  return battle != nullptr ? battle->strengthRatio[sideIndex & 1] : 1.0f;
}

int32_t BattleUnitServices::GetFanaticism(int32_t sideIndex) const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->fanaticism[sideIndex & 1] : 0;
}

float BattleUnitServices::GetVisibilityLimit() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->visibilityRange : 5000.0f;
}

bool BattleUnitServices::IsReplaying() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr && battle->App().GetInputMode() == InputModes::kReplay;
}

int32_t BattleUnitServices::GetConditionValue() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->timeOfDay : 0;
}

bool BattleUnitServices::IsBarrage() const {
  // The barrage flag is raised while an observer's battery fires a ranging round: the rounds
  // that find the range spread wider than the fire for effect laid on them.
  return Infantry::gRangingRound;
}

int32_t BattleUnitServices::GetHomeEdge(int32_t sideIndex) const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->FindEdgeOfSide(sideIndex & 1) : 0;
}

int32_t BattleUnitServices::GetEdgeSide(int32_t edge) const {
  const Battle* battle = BattleForUnits();
  // Only edges 0 to 3 are asked of the battle; any other edge, or no battle, yields 2.
  return battle != nullptr && edge >= 0 && edge <= 3 ? battle->GetEdgeSide(edge) : 2;
}

int32_t BattleUnitServices::GetAttackerSideIndex() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->attacker : 2;
}

bool BattleUnitServices::IsComputingAction() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr && battle->computingAction != 0;
}

float BattleUnitServices::GetBattleShareToCome() const {
  const Battle* battle = BattleForUnits();
  if (battle == nullptr || battle->lastTurn <= 0) return 1.0f;
  // The share counts the current turn as still to come. With lastTurn 30: turn 1 gives 30/30 =
  // 1.0, turn 30 gives 1/30 ≈ 0.033, and turn 31, as set by EndBattleForSide, gives 0, which the
  // floor raises to 0.01.
  const float share = static_cast<float>(battle->lastTurn - battle->currentTurn + 1) / static_cast<float>(battle->lastTurn);
  return std::max(share, 0.01f);
}

int32_t BattleUnitServices::GetCurrentTurn() const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->currentTurn : 1;
}

int32_t BattleUnitServices::GetLastTurn() const {
  const Battle* battle = BattleForUnits();
  // With no battle a unit sees turn 1 of 30.
  return battle != nullptr ? battle->lastTurn : 30;
}

void BattleUnitServices::SetCurrentSlice(int32_t slice) {
  if (Battle* battle = BattleForUnits()) battle->currentSlice = slice;
}

void BattleUnitServices::CountMovingSlice(int32_t sideIndex) {
  // Unlike AddFireCounter, the side here is folded with & 1 rather than rejected.
  if (Battle* battle = BattleForUnits()) ++battle->activityCount[sideIndex & 1];
}

void BattleUnitServices::SetCoverSearch(bool on) {
  // The cover search is stored as the battle's vehicleWorking flag, 1 or 0.
  if (Battle* battle = BattleForUnits()) battle->vehicleWorking = on ? 1 : 0;
}

float BattleUnitServices::GroundWeight(float pressure, int32_t softness) const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr ? battle->GroundWeight(pressure, softness) : 1.0f;
}

bool BattleUnitServices::IsRevealedAntitankMinefieldAt(float x, float y) const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr && battle->IsMinefieldAt(x, y, true);
}

bool BattleUnitServices::IsRevealedAntipersonnelMinefieldAt(float x, float y) const {
  const Battle* battle = BattleForUnits();
  return battle != nullptr && battle->IsMinefieldAt(x, y, false);
}

void BattleUnitServices::NearUnits::Gather(const Battle& battle, const Unit& mover, float reach,
                                          std::vector<Unit*>& out) const {
  // The list is gathered again only when the units list's stamp differs from the one last seen.
  if (stamp != battle.units.Stamp()) {
    stamp = battle.units.Stamp();
    units.clear();
    for (int32_t i = 0; i < battle.UnitCount(); ++i) {
      Unit* unit = battle.UnitAt(i);
      if (allAnimate ? !unit->IsInanimate() : unit->IsVehicle()) units.push_back(unit);
    }
  }
  out.clear();
  // A nonzero sliceSerial means an action slice is in progress. The grid is made again when either
  // the slice serial or the list's stamp has changed since it was last built.
  if (battle.sliceSerial != 0) {
    // In the action's slices the units are read from the grid made at the slice's start.
    if (gridSerial != battle.sliceSerial || gridStamp != stamp) {
      gridSerial = battle.sliceSerial;
      gridStamp = stamp;
      grid.Make(units);
    }
    // The grid holds positions from the slice's start, so a unit that has moved since then is
    // found by where it stood.
    grid.Gather(&mover, mover.x, mover.y, reach, allAnimate, out);
  } else {
    for (Unit* unit : units) {
      if (unit == &mover) continue;
      const float ax = std::fabs(unit->x - mover.x);
      const float ay = std::fabs(unit->y - mover.y);
      // Both tests match for ordinary numbers: with reach 3, ax 2 and ay 3 the unit is taken, and
      // with ax 3.5 it is not. They differ only when a distance is not a number: every comparison
      // is then false, so the animate test takes the unit and the vehicle test drops it.
      if (allAnimate ? !(ax > reach || ay > reach) : ax <= reach && ay <= reach) out.push_back(unit);
    }
  }
}

int32_t BattleUnitServices::FindBestVehicleNear(const Vehicle& mover, const Unit** found) const {
  *found = nullptr;
  const Battle* battle = BattleForUnits();
  if (battle == nullptr) return 0;
  // Only the vehicles within reach are handed on, in the group's order.
  vehicles_.Gather(*battle, mover, 3.0f, nearVehicles_);
  const Vehicle* other = nullptr;
  const int32_t grade =
      Vehicle::BestObstruction(mover, nearVehicles_.data(), static_cast<int32_t>(nearVehicles_.size()), &other);
  *found = other;
  return grade;
}

bool BattleUnitServices::GatherUnitsNear(const Unit& asker, float reach, std::vector<Unit*>& out) const {
  const Battle* battle = BattleForUnits();
  if (battle == nullptr) return false;
  // This returns false only when there is no battle, and then out is left as it was.
  animate_.Gather(*battle, asker, reach, out);
  return true;
}

const std::vector<Unit*>* BattleUnitServices::UnitsNotOfSide(const Unit& asker, const MapBattleServices* battle) const {
  const Battle* own = BattleForUnits();
  // The lists stand while the slice they were sorted at goes on with the units list as it was.
  if (own == nullptr || battle != static_cast<const MapBattleServices*>(own) || own->sliceSerial == 0 ||
      own->notOfSideStamp != own->units.Stamp() || asker.side > 1) {
    return nullptr;
  }
  // The pointer is to the battle's own list for the asker's side.
  return &own->notOfSide[asker.side];
}

bool BattleUnitServices::AddNewUnit(Unit* unit) {
  Battle* battle = BattleForUnits();
  if (battle == nullptr || unit == nullptr) return false;
  // Units made in play are numbered from 10000 on, apart from the scenario's own.
  if (Unit::gDesignationCounter < 10000) Unit::gDesignationCounter = 10000;
  // No predecessor is passed here; InsertUnitAfter passes the unit it was given.
  battle->JoinNewUnit(unit, nullptr);
  return true;
}

bool BattleUnitServices::InsertUnitAfter(Unit* unit, const Unit* after) {
  Battle* battle = BattleForUnits();
  if (battle == nullptr || unit == nullptr) return false;
  battle->JoinNewUnit(unit, after);
  return true;
}

void BattleUnitServices::ReplaceInAIGroups(int32_t sideIndex, const Unit* from, Unit* to) {
  if (Battle* battle = BattleForUnits()) battle->ReplaceInAIGroups(sideIndex, from, to);
}

void BattleUnitServices::TallyMenLost(const Unit& victim, int32_t men) {
  Battle* battle = BattleForUnits();
  Unit* shooter = battle != nullptr ? battle->currentShooter : nullptr;
  // Losses taken outside a shot, or from a shooter on the victim's own side, are credited to
  // nobody.
  if (shooter == nullptr || !shooter->IsEnemy(victim)) return;
  KillRecord& record = shooter->killRecord;
  // The int sum is stored back into the record's 16-bit field.
  record.infantryCasualties = static_cast<int16_t>(record.infantryCasualties + men);
}

void BattleUnitServices::TallyWeaponLost(const Unit& victim, bool gun) {
  Battle* battle = BattleForUnits();
  Unit* shooter = battle != nullptr ? battle->currentShooter : nullptr;
  if (shooter == nullptr || !shooter->IsEnemy(victim)) return;
  uint8_t& count = gun ? shooter->killRecord.gunsDestroyed : shooter->killRecord.mortarsDestroyed;
  // The count stops at 255, the top of its 8-bit field.
  if (count < 255) ++count;
}
