// The air-support aircraft: construction, stored form, damage and the simple unit operations;
// the makers of kind 3.
#include "game/units/airplane/Airplane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "framework/core/GMath.h"
#include "framework/core/GString.h"
#include "framework/core/Quorl.h"
#include "framework/media/GBoundingBox.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/records/RefuseRecord.h"
#include "game/units/records/UnitIds.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/tables/WeaponData.h"


namespace {

// Resource number of the display name that GetDisplayName appends.
constexpr uint32_t kFighterBomber = 400;
// Two reserved 32-bit words, written as zeros by Write and skipped by Read.
constexpr int32_t kReservedBytes = 8;
// Damage at which the aircraft is brought down; from kCrippled up to this value it is damaged and
// thrown off course.
constexpr int32_t kShotDown = 1200;
constexpr int32_t kCrippled = 400;

// An aircraft has no class: the nationality code gives its group and the flag its rating.
Unit* MakeAirplane(int32_t classIndex, int32_t nationalityCode, int32_t rating) {
  (void)classIndex;
  auto* airplane = new Airplane();
  airplane->Initialize(KindGroup(nationalityCode), rating);
  return airplane;
}

}  // namespace

Airplane::Airplane() {
  kind = kAirplane;
  GBoundingBox::Set(0.0f, 0.0f, 0.0f, 20.0f, 20.0f, 5.0f);
}

void Airplane::Register() {
  // Two makers are registered: one builds an aircraft set up from nationality and rating, the
  // other a bare one to be filled by reading.
  RegisterUnitMaker(kAirplane, MakeAirplane);
  RegisterBlankUnitMaker(kAirplane, []() -> Unit* { return new Airplane(); });
}

void Airplane::Initialize(int32_t nationalityGroup, int32_t newRating) {
  // Placed at (-500, -500), off the map, with the nationality group's first code.
  Setup(-500.0f, -500.0f, 0.0f, KindGroupFirstCode(nationalityGroup), newRating);
  ordnance = 2;
  // Read accepts sortie limits from 2 to 7 only.
  sortieLimit = static_cast<int8_t>(2 + Random(5) + (nationalityGroup == 1 ? 1 : 0));
}

float Airplane::DamageFactor() const {
  // For example, rating 3 and 600 damage this turn give 1 + 8 x 600 / 1200 = 5; at rating 7 the
  // factor stays 1.
  return 1.0f + static_cast<float>(14 - 2 * GetRating()) * static_cast<float>(damage - damageAtTurnStart) / 1200.0f;
}

int32_t Airplane::PassWeapon() const {
  // Machine guns and not-chosen give kNone.
  switch (attackKind) {
    case kBombs: return 100;
    case kRockets: return 101;
    case kCannon: return 102;
    default: return WeaponData::kNone;
  }
}

// ---- Stored form ----

void Airplane::Write(GFile& file) const {
  // The field order must match Read: the base unit, two reserved words, five bytes, then damage.
  Unit::Write(file);
  file.WriteU32(0);
  file.WriteU32(0);
  file.WriteByte(static_cast<uint8_t>(state));
  file.WriteByte(static_cast<uint8_t>(sortiesFlown));
  file.WriteByte(static_cast<uint8_t>(sortieLimit));
  file.WriteByte(static_cast<uint8_t>(ordnance));
  file.WriteByte(static_cast<uint8_t>(attackKind));
  file.WriteU32(static_cast<uint32_t>(damage));
}

void Airplane::Read(GFile& file) {
  Unit::Read(file);
  if (file.HasError()) return;
  file.Skip(kReservedBytes);
  const int32_t newState = file.ReadByte();
  const int32_t flown = file.ReadByte();
  const int32_t limit = file.ReadByte();
  const int32_t loads = file.ReadByte();
  const int32_t newKind = file.ReadByte();
  const auto newDamage = static_cast<int32_t>(file.ReadU32());
  if (file.HasError()) return;
  // Every check runs before any field is set, so a refused or truncated record leaves the aircraft
  // as it was. sortiesFlown may be -1, its value before any sortie.
  if (newState < kWaiting || newState > kGone) return RefuseRecord(file, "Airplane", "state", newState);
  if (newKind < kBombs || newKind > kNotChosen) return RefuseRecord(file, "Airplane", "attack kind", newKind);
  if (limit < 2 || limit > 7) return RefuseRecord(file, "Airplane", "sortie limit", limit);
  if (flown < -1 || flown > limit) return RefuseRecord(file, "Airplane", "sorties flown", flown);
  if (loads < 0 || loads > 2) return RefuseRecord(file, "Airplane", "ordnance", loads);
  if (newDamage < 0) return RefuseRecord(file, "Airplane", "damage", newDamage);
  state = newState;
  sortiesFlown = static_cast<int8_t>(flown);
  sortieLimit = static_cast<int8_t>(limit);
  ordnance = static_cast<int8_t>(loads);
  attackKind = newKind;
  damage = newDamage;
}

// ---- Damage ----

void Airplane::TakeDamage(Unit* firer, int32_t, int32_t, float, float, float) {
  // A burst of fire is worth the firepower the shooter brings to bear at this range.
  TakeHitFrom(firer, firer != nullptr ? firer->FirepowerAt(firer->DistanceTo(*this), nullptr, false, false) : 0.0f);
}

void Airplane::TakeHitFrom(Unit* firer, float amount) {
  const bool wasAlive = alive != 0;
  TakeHit(amount);
  // Credit goes only on the hit that turns the aircraft from alive to dead, and only to an enemy
  // firer; the tally stops at 255.
  if (wasAlive && alive == 0 && firer != nullptr && firer->IsEnemy(*this) &&
      firer->killRecord.aircraftShotDown < 255) {
    ++firer->killRecord.aircraftShotDown;
  }
}

void Airplane::TakeHit(float amount) {
  // The roll r scales the hit: 0 by 300, 1-2 by 60, 3-6 by 18 plus RandomFloatTimes(15), 7-14 by
  // 10 and 15-24 by 4. Higher rolls leave it unchanged.
  const int32_t r = Random(100);
  if (r == 0) {
    amount *= 300.0f;
  } else if (r <= 2) {
    amount *= 60.0f;
  } else if (r <= 6) {
    amount *= 18.0f + RandomFloatTimes(15.0f);
  } else if (r <= 14) {
    amount *= 10.0f;
  } else if (r <= 24) {
    amount *= 4.0f;
  }
  // The sum is clamped to the int range as a double before truncation, and a NaN sum keeps the old
  // damage.
  const double total = std::clamp(static_cast<double>(damage) + static_cast<double>(amount), 0.0, 2147483647.0);
  damage = std::isnan(total) ? damage : TruncateToInt32(total);
  // Below 400 the hit has no further effect. From 400 to 1199, each such hit moves facing by
  // RandomFloatTimes(90) - 45 and marks the aircraft damaged.
  if (damage < kShotDown) {
    if (damage >= kCrippled) {
      facing += RandomFloatTimes(90.0f) - 45.0f;
      state = kDamaged;
      gUnitStateChanged = 1;
    }
  } else if (alive != 0) {
    // The explosion height is set just for this packet and then reset to NaN. The alive test keeps
    // a second hit from eliminating the aircraft again, and a downed aircraft is parked at
    // kParkedX and marked gone.
    gExplosionHeight = -200.0f;
    NewExplosionPacket(0, 104, 6, x, y);
    gExplosionHeight = std::numeric_limits<float>::quiet_NaN();
    Eliminate();
    x = kParkedX;
    state = kGone;
  }
  char line[64];
  std::snprintf(line, sizeof line, ">>> Airplane Damage =  %d", damage);
  // A line is logged on every hit, not only on a kill.
  GErrorLog::LogError(line);
}

// ---- Simple operations ----

void Airplane::GetDisplayName(GString& text) const { text.AppendResource(kFighterBomber); }

// The base cost is 300 for Axis and 225 otherwise, before the rating adjustment.
float Airplane::GetPurchaseCost() const { return AdjustCostForRating(IsAxis() ? 300.0f : 225.0f); }

float Airplane::FirepowerAt(float, int32_t* outType, bool, bool rated) const {
  // Only the machine-gun attack has a firepower value; any other attack kind stops the program.
  if (attackKind != kMachineGuns) FatalError(543, kAirplaneFile);
  if (outType != nullptr) *outType = 2;
  return rated ? ScaleByRating(200.0f, true) : 200.0f;
}

float Airplane::GetBaseHeight() const {
  float h = 200.0f;
  if (state == kAttacking) {
    // Height above the base is 200 outside an attack. In the dive it falls by 170 over kDiveSlices
    // from arrival; 132 slices in gives t about 0.5 and h about 115. Once t passes 1 it turns
    // negative, and the height is 200 again.
    float t = static_cast<float>(sliceCounter - arrivalSlice) / static_cast<float>(kDiveSlices);
    if (t > 1.0f) t = 1.0f - t;
    if (t > 0.0f) h = 200.0f - 170.0f * t;
  }
  return Unit::GetBaseHeight() + h;
}

void Airplane::MoveAlongWaypoints() {
  // Flies straight along facing by speed on each call; waypoints play no part.
  const float a = facing * GMath::kRadiansPerDegree;
  x += std::cos(a) * speed;
  y += std::sin(a) * speed;
}

// Only the aircraft state travels in the packet.
void Airplane::WriteStateExtras(UnitStatePacket& packet) const { packet.airplaneState = static_cast<int8_t>(state); }

void Airplane::ReadStateExtras(const UnitStatePacket& packet) { state = packet.airplaneState; }
