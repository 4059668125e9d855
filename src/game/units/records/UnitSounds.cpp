// The sounds a unit leaves in the action's record: gunfire, explosions, its own noises and
// the shouts of its men. Each side hears a sound from where it believes the unit to be, and
// only when it could know of it.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/records/SmallArmsSounds.h"
#include "game/units/tables/Hack.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/Unit.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/ports/VehicleServices.h"

namespace {

using SoundRange = SmallArmsSoundRange;

// Indexed by explosion class 0..4, like the two arrays below. DrawSound picks uniformly within a
// range, so class 1 gives one of 209..213 and class 4 always gives 231.
constexpr std::array<SoundRange, 5> kExplosionSounds = {{{200, 202}, {209, 213}, {219, 221}, {228, 230}, {231, 231}}};
// Used only when the class came out of ExplosionClass as 0 or above. The unsized cases (weapons 97
// and 99, or a blast value below 1.8) record size 0 instead.
constexpr std::array<float, 5> kExplosionSizes = {0.1f, 0.38f, 0.84f, 1.21f, 1.58f};
constexpr std::array<int16_t, 5> kExplosionKinds = {9, 13, 13, 13, 15};

// Indexed by kind group, but MaybeVoiceSound reads group 3 through entry 1, so entry 3 is never
// used as a base.
constexpr std::array<int32_t, 6> kVoiceBase = {2000, 1000, 6000, 0, 3000, 4000};
// Rows are kind groups 0..5 and columns are situations 0..14. Each value n is how many consecutive
// sounds a situation offers, starting at base + 10 × situation. A zero means no voice, so a
// group-3 unit is heard only through the situation-3 draw of sounds 500..510.
constexpr int8_t kVoiceRanges[6][15] = {
    {8, 8, 6, 8, 4, 3, 3, 2, 4, 2, 4, 2, 4, 2, 3},
    {10, 10, 7, 10, 4, 6, 6, 3, 6, 2, 4, 2, 9, 4, 8},
    {9, 8, 4, 5, 4, 4, 6, 3, 4, 2, 5, 2, 9, 3, 4},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {8, 5, 5, 8, 5, 4, 4, 2, 3, 2, 4, 2, 6, 1, 3},
    {10, 8, 3, 5, 4, 5, 4, 3, 4, 1, 4, 1, 7, 1, 5},
};

// Both ends are included: {219, 221} spans 221 - 219 + 1 = 3 draws, giving 219, 220 or 221.
int16_t DrawSound(const SoundRange& range) { return static_cast<int16_t>(range.low + Random(range.high - range.low + 1)); }

// A packet heard at the current slice plus the delay.
UnitSoundPacket NewPacket(int32_t delay) {
  UnitSoundPacket packet;
  const MapBattleServices* battle = UnitBattle();
  // Without a battle the packet is stamped from slice 0. The int16 cast wraps a stamp above 32767.
  const int32_t slice = battle != nullptr ? battle->GetCurrentSlice() : 0;
  packet.slice = static_cast<int16_t>(slice + delay + Unit::gSoundDelay);
  return packet;
}

void File(const UnitSoundPacket& packet) {
  // With no unit services the packet is dropped without notice.
  if (UnitServices* services = GetUnitServices()) services->RecordSoundPacket(packet);
}

// Per side (entry 0 the side passed as true): where it hears the unit from.
void SidePositions(const Unit& unit, UnitSoundPacket& packet) {
  for (int32_t i = 0; i < 2; ++i) {
    float px = 0.0f;
    float py = 0.0f;
    float pz = 0.0f;
    // Each side can believe the unit is somewhere different, so each gets its own shown position,
    // height included.
    unit.GetShownPositionFor(i == 0, px, py, &pz);
    packet.sidePosition[static_cast<size_t>(i)] = {px, py, pz};
  }
}

// The explosion class 0..4 of a blast value; -1 is class 0 without size.
int32_t ExplosionClass(float v) {
  // Thresholds rise with the blast value, and values between two classes are split by a random
  // draw. For example, 7.0 gives class 1 or 0 at even odds, and 20.0 gives class 2 or 1 at even
  // odds.
  if (v < 1.8f) return -1;
  if (v < 4.0f) return 0;
  if (v < 5.5f) return Random(3) == 0 ? 1 : 0;
  if (v < 10.0f) return Random(2) == 0 ? 1 : 0;
  if (v < 18.0f) return 1;
  if (v < 26.0f) return Random(2) == 0 ? 2 : 1;
  if (v < 45.0f) return 2;
  if (v < 75.0f) return Random(2) == 0 ? 3 : 2;
  if (v < 125.0f) return 3;
  return 4;
}

}  // namespace

void Unit::NewGunfireSoundPacket(int32_t fireType, int32_t weapon, float distance) {
  int32_t delay = 0;
  int16_t soundKind = 16;
  int16_t sound = 0;
  float size = 0.0f;
  // Small-arms fire: kind 10, heard 24 slices late. Entry 1 stays in use for a unit that is
  // neither vehicle nor infantry, and for infantry whose slots all weigh 0.
  if (fireType == 0) {
    soundKind = 10;
    delay = 24;
    int32_t entry = 1;
    if (IsVehicle()) {
      entry = AsVehicle()->GetSmallArmsEntry();
    } else if (IsInfantry()) {
      const InfantryData data = AsInfantry()->GetClassData();
      const int32_t slots = data.WeaponSlotCount();
      // weights holds kWeaponSlots entries, so a larger slot count is fatal.
      if (slots < 0 || slots > InfantryData::kWeaponSlots) FatalError(__LINE__, "Unit.cpp");
      std::array<int32_t, InfantryData::kWeaponSlots> weights{};
      int32_t total = 0;
      const bool moving = IsMoving();
      for (int32_t i = 0; i < slots; ++i) {
        const int32_t index = data.SlotSmallArms(i);
        if (!gSmallArms.IsValid(index)) continue;
        const SmallArmsData arms = gSmallArms[index];
        int32_t w = 0;
        const int32_t armourClass = arms.AntiArmourClass();
        // A slot weighs 0 when the distance exceeds its arms' range, or when the unit is moving
        // and the arms' anti-armour class is 0. Otherwise the weight is men × PerMan, halved
        // (rounding up) when moving unless the class is 3. For example, 5 men × 2 per man = 10,
        // which becomes 5 when moving.
        if (!(static_cast<float>(arms.MaxRange()) < distance) && !(moving && armourClass == 0)) {
          w = data.SlotMen(i) * arms.PerMan();
          if (moving && armourClass != 3) w = (w + 1) / 2;
        }
        weights[static_cast<size_t>(i)] = w;
        total += w;
      }
      // The scan runs from the last slot down. With weights {6, 0, 4} and total 10, a pick of 0..3
      // lands on slot 2 and 4..9 on slot 0.
      if (total > 0) {
        int32_t pick = Random(total);
        for (int32_t i = slots - 1; i >= 0; --i) {
          pick -= weights[static_cast<size_t>(i)];
          if (pick < 0) {
            entry = data.SlotSmallArms(i);
            break;
          }
        }
      }
    }
    // An entry outside the sound table is fatal. Entries from 25 upward are recorded as kind 11.
    if (entry < 0 || entry >= static_cast<int32_t>(kSmallArmsSounds.size())) FatalError(__LINE__, "Unit.cpp");
    if (entry >= 25) soundKind = 11;
    sound = DrawSound(kSmallArmsSounds[static_cast<size_t>(entry)]);
  } else {
    // Fire types 6 and 7 are delayed 30 and 24 slices, and all others are not delayed. An invalid
    // weapon leaves sound 0, so no packet is made.
    if (fireType == 6) delay = 30;
    if (fireType == 7) delay = 24;
    if (gWeapons.IsValid(weapon)) {
      const WeaponData w = gWeapons[weapon];
      sound = w.Sound();
      // Only for fire types 2 and 3 when the weapon's flag bit 1 is clear. A calibre of 75 gives
      // size 0.165.
      if ((fireType == 2 || fireType == 3) && (w.Flags() & 1) == 0) size = w.Calibre() * 0.0022f;
    }
    if (fireType == 4) soundKind = 4;
  }
  if (sound == 0) return;
  UnitSoundPacket packet = NewPacket(delay);
  packet.sound = sound;
  packet.soundKind = soundKind;
  packet.size = size;
  SidePositions(*this, packet);
  for (int32_t i = 0; i < 2; ++i) {
    // Fire type 4 is audible only to a side at identification level 3 or more; every other fire
    // type is always audible. At level 0 the position is moved by up to ±100 in x and y and
    // lowered by 200.
    const int32_t known = GetIdentificationLevelFor(i == 0, false);
    packet.audible[static_cast<size_t>(i)] = fireType == 4 && known < 3 ? 0 : 1;
    if (known == 0) {
      // Gunfire from an unseen firer is placed only roughly.
      auto& at = packet.sidePosition[static_cast<size_t>(i)];
      at[0] += static_cast<float>(Random(201) - 100);
      at[1] += static_cast<float>(Random(201) - 100);
      at[2] -= 200.0f;
    }
  }
  File(packet);
}

// Weapon 97 and weapon 99 are unsized classes 0 and 2, kNone is sized class 2, and ammo kinds 1, 2
// and 4 are sized class 0. Anything else takes the weapon's mass for the clamped kind, with kind 3
// counting three quarters. A mass of 40 at kind 3 gives 30, which is class 2. An invalid weapon
// gives 0, which is unsized class 0.
UnitSoundPacket Unit::NewExplosionPacket(int32_t delay, int32_t weapon, int32_t ammoKind, float px, float py) {
  int32_t explosionClass;
  if (weapon == 97) {
    explosionClass = -1;
  } else if (weapon == 99) {
    explosionClass = -2;
  } else if (weapon == WeaponData::kNone) {
    explosionClass = 2;
  } else if (ammoKind == 1 || ammoKind == 2 || ammoKind == 4) {
    explosionClass = 0;
  } else {
    const int32_t kind = std::clamp(ammoKind, 0, WeaponData::kKinds - 1);
    float v = gWeapons.IsValid(weapon) ? gWeapons[weapon].Mass(kind) : 0.0f;
    if (kind == 3) v *= 0.75f;
    explosionClass = ExplosionClass(v);
  }
  // -1 is class 0 and -2 class 2, both without size.
  const bool sized = explosionClass >= 0;
  const int32_t c = explosionClass == -1 ? 0 : (explosionClass == -2 ? 2 : explosionClass);
  UnitSoundPacket packet = NewPacket(delay);
  packet.sound = DrawSound(kExplosionSounds[static_cast<size_t>(c)]);
  packet.soundKind = kExplosionKinds[static_cast<size_t>(c)];
  packet.size = sized ? kExplosionSizes[static_cast<size_t>(c)] : 0.0f;
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  // The height is the ground at the point (0 without a map), unless gExplosionHeight holds a
  // number. Unlike gunfire, both sides hear the true point and always hear it.
  float pz = map != nullptr ? map->ElevationAt(px, py) : 0.0f;
  if (!std::isnan(gExplosionHeight)) pz = gExplosionHeight;
  for (size_t i = 0; i < 2; ++i) {
    packet.sidePosition[i] = {px, py, pz};
    packet.audible[i] = 1;
  }
  File(packet);
  return packet;
}

// The kind selects a fixed or drawn sound, and any other kind is fatal. Kind 5 stays attached to
// this unit and, while sliceCounter is 0, is spread over up to 39 extra slices. Kind 18 sounds 20
// slices late. Kind 20 is recorded as kind 19.
UnitSoundPacket Unit::NewSoundPacket(int32_t soundKind) {
  UnitSoundPacket packet = NewPacket(0);
  packet.soundKind = static_cast<int16_t>(soundKind);
  switch (soundKind) {
    case 5:
      packet.sound = 300;
      packet.attached = 1;
      packet.unit = this;
      if (sliceCounter == 0) packet.slice = static_cast<int16_t>(packet.slice + Random(40));
      break;
    case 7: {
      const VehicleServices* vehicle = IsVehicle() ? AsVehicle() : nullptr;
      if (vehicle == nullptr) FatalError(__LINE__, "Unit.cpp");
      packet.sound = vehicle->IsButtoned() ? 701 : 702;
      break;
    }
    case 8: packet.sound = static_cast<int16_t>(710 + Random(2)); break;
    case 14: packet.sound = static_cast<int16_t>(900 + Random(5)); break;
    case 17: packet.sound = 700; break;
    case 18:
      packet.sound = static_cast<int16_t>(310 + RandomOneTo(2));
      packet.slice = static_cast<int16_t>(packet.slice + 20);
      break;
    case 19: packet.sound = static_cast<int16_t>(320 + Random(3)); break;
    case 20:
      packet.sound = 323;
      packet.soundKind = 19;
      break;
    case 21: packet.sound = 330; break;
    default: FatalError(__LINE__, "Unit.cpp");
  }
  SidePositions(*this, packet);
  for (int32_t i = 0; i < 2; ++i) {
    // Kind 5 reaches both sides. Other kinds reach only a side whose identification level is not
    // 0.
    packet.audible[static_cast<size_t>(i)] = soundKind == 5 || GetIdentificationLevelFor(i == 0, false) != 0 ? 1 : 0;
  }
  File(packet);
  return packet;
}

void Unit::MaybeVoiceSound(int32_t situation, int32_t chance, float earliest, float latest) {
  if (IsAirplane() || IsInanimate()) return;
  // The chance is a percentage, so 25 passes on draws 0..24. The situation is only checked after
  // this draw.
  if (!(Random(100) < chance)) return;
  if (situation < 0 || situation > 14) FatalError(__LINE__, "Unit.cpp");
  int32_t group = std::clamp(GetKindGroup(), 0, 5);
  const int32_t base = kVoiceBase[static_cast<size_t>(group == 3 ? 1 : group)];
  int32_t sound = 0;
  // In situation 3 there is a 40% chance of a sound from 500..510. Otherwise the sound is base +
  // 10 × situation plus a draw below n. For example, group 0 in situation 2 gives 2020..2025.
  if (situation == 3 && Random(100) < 40) {
    sound = 500 + Random(11);
  } else {
    const int32_t n = kVoiceRanges[group][situation];
    if (n < 1) return;
    sound = base + Random(n) + 10 * situation;
  }
  // Bounds are scaled by 40 into slices: earliest 0.5 and latest 1.0 give a delay of 20..40. A
  // latest value before the earliest leaves the delay at a.
  const auto a = static_cast<int32_t>(std::lround(40.0f * earliest));
  const auto b = static_cast<int32_t>(std::lround(40.0f * latest));
  const int32_t delay = a + Random(std::max(b - a + 1, 1));
  UnitSoundPacket packet = NewPacket(delay);
  packet.sound = static_cast<int16_t>(sound);
  packet.soundKind = 6;
  SidePositions(*this, packet);
  // A situation-3 shout needs identification level 4, while every other shout needs only level 1.
  const int32_t needed = situation == 3 ? 4 : 1;
  for (int32_t i = 0; i < 2; ++i) {
    packet.audible[static_cast<size_t>(i)] = GetIdentificationLevelFor(i == 0, false) >= needed ? 1 : 0;
  }
  File(packet);
}
