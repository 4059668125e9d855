/*
 * Starts and places the map's positional sounds. Start turns the kind into a priority and class,
 * rejects a negative class, then initialises through the subclass's fine or plain path. Both
 * public starters set the owner only after Start succeeds, place the sound with UpdatePosition,
 * and only then play it, so it is heard from its first frame at the right spot.
 */
#include "game/draw/MapSound.h"

#include <cmath>

#include "game/map/MapUnitView.h"
#include "game/map/SoundKinds.h"
#include "game/units/Unit.h"

namespace {

constexpr float kAircraftSoundHeight = -500.0f;

}  // namespace

MapSound::MapSound() {
  minDistance_ = 1.0f;
  distance_ = 1.0f;
}

bool MapSound::Start(int32_t number, int32_t kind) {
  const int32_t priority = NormalizeSoundKind(kind);
  const int32_t soundClass = SoundKindClass(priority);
  if (soundClass < 0) return false;
  const float minDistance = SoundKindMinDistance(kind);
  if (StartsFine()) {
    InitFine(static_cast<int16_t>(number), priority, minDistance, soundClass);
  } else {
    Init(static_cast<int16_t>(number), priority, minDistance, soundClass);
  }
  return true;
}

bool MapSound::StartAt(int32_t number, int32_t kind, float x, float y, float z) {
  if (!Start(number, kind)) return false;
  // Clearing the owner makes UpdatePosition use the fixed point, even on a sound that followed a
  // unit before.
  owner_ = nullptr;
  fixed_[0] = x;
  fixed_[1] = y;
  fixed_[2] = z;
  UpdatePosition();
  Play();
  return true;
}

bool MapSound::StartOnUnit(int32_t number, int32_t kind, const MapUnitView* unit) {
  if (!Start(number, kind)) return false;
  owner_ = unit;
  UpdatePosition();
  Play();
  return true;
}

void MapSound::UpdatePosition() {
  if (owner_ == nullptr) {
    SetPosition(fixed_[0], fixed_[1], fixed_[2]);
    return;
  }
  float x = owner_->GetX();
  float y = owner_->GetY();
  float z = owner_->GetZ();
  // The view's coordinates are only a fallback; a view with a unit takes that unit's shown
  // position, including z.
  if (const auto* unit = UnitOfView(owner_)) unit->GetShownPosition(x, y, &z);
  if (LowersAircraft() && owner_->GetUnitKind() == MapUnitView::kAirplane) z = kAircraftSoundHeight;
  SetPosition(x, y, z);
}

bool MapSound::IsUnitLoopSound(GObject* sound, void* unit) {
  const auto* s = dynamic_cast<const MapSound*>(sound);
  if (s == nullptr || !s->BelongsTo(static_cast<const MapUnitView*>(unit))) return false;
  return s->GetPriority() == 3 || s->GetPriority() == 12;
}

bool MapSound::Repeats(int32_t number, int32_t kind, const MapUnitView* unit, float x, float y) const {
  // The stored priority is the normalised kind, so the incoming kind is normalised before
  // comparing.
  if (GetNumber() != number || GetPriority() != NormalizeSoundKind(kind) || owner_ != unit) return false;
  // A unit's sound matches on number, priority and owner alone; the passed point is ignored.
  if (unit != nullptr) return true;
  constexpr float kSamePoint = 0.5f;
  // Height is not compared: 10.0 against 10.4 on x and y is the same point.
  return std::fabs(fixed_[0] - x) <= kSamePoint && std::fabs(fixed_[1] - y) <= kSamePoint;
}
