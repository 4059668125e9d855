// The packet record's stored form.
#include "game/battle/Packet.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "game/units/tables/InfantryAnimation.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/ports/InfantryServices.h"
#include "game/units/Unit.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/records/UnitIds.h"
#include "platform/PMemory.h"

namespace {

// Set by the first held value that gets logged, so later out-of-range values are still written
// held but leave no further log lines.
bool gHeldLogged = false;

#if defined(__SANITIZE_ADDRESS__)
// With the address sanitizer on, the packet store is left out and Packet's operator new and delete
// fall through to the global heap, where the sanitizer tracks each packet on its own.
#define TARVANE_PACKETS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The same switch, as detected through __has_feature.
#define TARVANE_PACKETS_FROM_HEAP 1
#endif
#endif

#ifndef TARVANE_PACKETS_FROM_HEAP
// The packets' memory: blocks of packets never given back, and the packets free in them. Any
// thread may make or drop a packet, so both go under one lock.
class PacketStore {
 public:
  // Pops the head of the free list under the lock, growing by one whole block first when the list
  // is empty; the slot comes back uninitialised, and the packet is constructed in it by the new
  // expression.
  void* Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (free_ == nullptr) Grow();
    FreeSlot* slot = free_;
    free_ = slot->next;
    return slot;
  }
  // Pushes the slot back on the head of the list, so the slot freed last is the one handed out
  // next; blocks are never returned, so the store keeps as many slots as were ever live at once.
  void Give(void* memory) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = free_;
    free_ = slot;
  }

 private:
  // A free slot's own first bytes hold the link to the next free slot, so the list needs no memory
  // of its own; the static_assert checks that the link fits in a slot.
  struct FreeSlot {
    FreeSlot* next;
  };
  // Rounds the packet's size up to a multiple of its alignment, so every slot start stays a
  // multiple of that alignment from the block's start: a size of 100 with alignment 8 gives (100 +
  // 7) / 8 * 8 = 104.
  static constexpr size_t kSlot = (sizeof(Packet) + alignof(Packet) - 1) / alignof(Packet) * alignof(Packet);
  static_assert(sizeof(FreeSlot) <= kSlot && alignof(FreeSlot) <= alignof(Packet));
  // Blocks of 4 MB: a turn makes packets by the ten thousand, carved from a few blocks rather
  // than asked of the heap one by one.
  static constexpr size_t kBlockBytes = size_t{4} << 20;
  // Whole slots per block, with the remainder at the tail unused: with 104-byte slots, 4194304 /
  // 104 gives 40329 slots and 88 spare bytes.
  static constexpr size_t kPerBlock = kBlockBytes / kSlot;

  // Pushes the new block's slots last to first, so the head ends at slot 0 and Take hands them out
  // in ascending address order; it is only called with the list empty, so the last slot's link is
  // null.
  void Grow() {
    // Not zeroed: every packet is constructed whole in its slot.
    void* memory = PMemory::AllocateLarge(kBlockBytes);
    // Failing like the global operator new keeps the contract of the new expression that called
    // Take.
    if (memory == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<unsigned char*>(memory));
    unsigned char* block = blocks_.back().get();
    for (size_t i = kPerBlock; i-- > 0;) {
      auto* slot = reinterpret_cast<FreeSlot*>(block + i * kSlot);
      slot->next = free_;
      free_ = slot;
    }
  }

  // Hands each block back through the large-allocation release that pairs with AllocateLarge.
  struct FreeBlock {
    void operator()(unsigned char* block) const { PMemory::FreeLarge(block); }
  };
  std::mutex mutex_;
  std::vector<std::unique_ptr<unsigned char[], FreeBlock>> blocks_;
  // Head of the singly linked free list; null until the first Grow and whenever every slot is in
  // use.
  FreeSlot* free_ = nullptr;
};

// The function-local static is initialised once, even when several threads race to the first call,
// and as a leaked heap object it has no destructor to run at exit.
PacketStore& Store() {
  // Never destroyed: a packet may be dropped while the program's statics are torn down.
  static PacketStore* store = new PacketStore;
  return *store;
}
#endif

// One flag as a bit of a packed byte: Bit(true, 3) is 0x08, and Bit(false, 3) is 0.
uint8_t Bit(bool on, int32_t bit) { return static_cast<uint8_t>(on ? (1u << bit) : 0u); }
// Takes a field back out of a packed byte: Field(0xB0, 4, 7) shifts 1011 0000 down to 1011 and
// masks it to 3.
uint8_t Field(uint8_t byte, int32_t low, uint32_t mask) { return static_cast<uint8_t>((byte >> low) & mask); }

// A unit id of the battle the packets were written in: 0 is none (refused when a unit is
// required); an id without a unit is refused.
Unit* ReadUnit(GFile& file, bool required, MapBattleServices* battle) {
  const int16_t id = ReadObjectRef(file);
  if (id == 0) {
    if (required) file.SetError();
    return nullptr;
  }
  // An unknown id sets the file's error but still returns, so the fields after it are read as
  // usual.
  Unit* unit = UnitFromId(battle, id);
  if (unit == nullptr) file.SetError();
  return unit;
}

// The weapon-slot count of an infantry unit's class, -1 for a unit without infantry services.
int32_t WeaponSlots(const Unit& unit) {
  const InfantryServices* infantry = unit.AsInfantry();
  return infantry != nullptr ? infantry->GetClassData().WeaponSlotCount() : -1;
}

// A squad or a leader keeps all three activity entries; other infantry only the first.
bool KeepsAllEntries(const Unit& unit) {
  const InfantryServices* infantry = unit.AsInfantry();
  // The callers here reach this only for infantry units; any other unit counts as keeping all
  // three entries.
  if (infantry == nullptr) return true;
  return infantry->IsSquad() || infantry->GetClassData().LeaderLevel() != 0;
}

// The byte lands in an int8_t, so a negative code the writer cast to a byte (-3 written as 0xFD)
// comes back as -3.
int8_t PacketSignedByte(GFile& file) { return file.ReadByte(); }

// A place on the ground (metres) as the battle stores one: finite and within a bound far
// beyond any map, as for the units' own places, so that the replay's tiles, blocks and
// distances worked out from it stay in range.
bool IsStoredPlace(float x, float y) {
  constexpr float kLimit = 100000.0f;
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kLimit && std::fabs(y) <= kLimit;
}

}  // namespace

// Writes a value as a scaled 16-bit count. Not a number is written as 0; a value outside the
// 16-bit range is held at its nearer extreme, and only the first such hold is logged.
void Packet::WriteHeld(GFile& file, float value, float factor) {
  if (std::isnan(value)) {
    file.WriteU16(0);
    return;
  }
  const double rounded = GFile::RoundScaled(value, factor);
  // For whole rounded values the kept range is -32768 through 32767: a rounded 60000 is written as
  // 0x7FFF, and a rounded -40000 as 0x8000.
  if (rounded <= -32769.0 || rounded >= 32768.0) {
    if (!gHeldLogged) {
      GErrorLog::LogValue("Packet field out of range, held at", rounded < 0.0 ? -32768 : 32767);
      gHeldLogged = true;
    }
    // 0x8000 and 0x7FFF are the 16-bit two's-complement forms of -32768 and 32767.
    file.WriteU16(rounded < 0.0 ? 0x8000u : 0x7FFFu);
    return;
  }
  // In range, the value goes to GFile's scaled writer with the same factor that the reader later
  // passes to ReadScaled.
  file.WriteScaled(value, factor);
}

// Which member holds the owning unit depends on the kind; only these four kinds name one, and
// every other kind has none.
Unit* Packet::OwnerUnit() const {
  switch (kind) {
    case kUnitState:
      return state.unit;
    case kFire:
      return fire.shooter;
    case kSound:
      return sound.source;
    case kHitReport:
      return hit.vehicle;
    default:
      return nullptr;
  }
}

// The head is the kind byte, the slice as 16 bits, x and y as raw floats, and z held at a factor
// of 3, 13 bytes in all. The kind's body and its zero padding follow, and every field order and
// padding count here must match ReadFrom's.
void Packet::Write(GFile& file) const {
  if (kind < 0 || kind > kLastKind) {
    // A programmer's slip: nothing is written and the caller refuses the file.
    GErrorLog::LogValue("Packet of unknown kind not written:", kind);
    file.SetError();
    return;
  }
  file.WriteByte(static_cast<uint8_t>(kind));
  // The slice goes out as its 16-bit pattern, and the reader casts it back to int16_t, so a
  // negative slice returns unchanged.
  file.WriteU16(static_cast<uint16_t>(timeSlice));
  file.WriteFloat(x);
  file.WriteFloat(y);
  WriteHeld(file, z, 3.0f);
  switch (kind) {
    case kUnitState:
      WriteUnitState(file);
      break;
    case kFire:
      WriteUnitID(file, fire.shooter);
      WriteUnitID(file, fire.target);
      WriteHeld(file, fire.targetX, 3.0f);
      WriteHeld(file, fire.targetY, 3.0f);
      WriteHeld(file, fire.targetZ, 3.0f);
      WriteHeld(file, fire.blast, 50.0f);
      file.WriteU16(static_cast<uint16_t>(fire.count));
      file.WriteByte(static_cast<uint8_t>(fire.effectCode));
      WriteHeld(file, fire.speed, 1000.0f);
      // Bits 3 to 0 are firstFlag, noFlight, thirdFlag and alwaysVisible: noFlight with
      // alwaysVisible gives 0x05.
      file.WriteByte(Bit(fire.firstFlag != 0, 3) | Bit(fire.noFlight != 0, 2) | Bit(fire.thirdFlag != 0, 1) |
                     Bit(fire.alwaysVisible != 0, 0));
      // Eight zero bytes, which the reader skips.
      file.WriteZeros(8);
      break;
    case kSound:
      WriteUnitID(file, sound.source);
      file.WriteU16(sound.number);
      file.WriteByte(static_cast<uint8_t>(sound.soundKind));
      WriteHeld(file, sound.parameter, 1000.0f);
      // Each side's coordinates are held at a factor of 3, side after side, in the same nested
      // order the reader fills them.
      for (const auto& side : sound.position) {
        for (float v : side) WriteHeld(file, v, 3.0f);
      }
      // Bit 2 is looped, and bits 1 and 0 are the two audible flags.
      file.WriteByte(Bit(sound.looped != 0, 2) | Bit(sound.audible[0] != 0, 1) | Bit(sound.audible[1] != 0, 0));
      file.WriteZeros(8);
      break;
    case kSmokePlaced:
      file.WriteU16(static_cast<uint16_t>(smoke.startSlice));
      file.WriteU16(static_cast<uint16_t>(smoke.lifetime));
      WriteHeld(file, smoke.radius, 100.0f);
      file.WriteZeros(8);
      break;
    case kCrater:
      WriteHeld(file, crater.size, 50.0f);
      WriteHeld(file, crater.rotation, 50.0f);
      WriteHeld(file, crater.tilt, 200.0f);
      // Written as it stands; the reader turns any nonzero byte into 1.
      file.WriteByte(crater.lasting);
      file.WriteZeros(8);
      break;
    case kBuildingState:
      // The damage is a raw float, and the reader refuses one that is not finite.
      file.WriteFloat(building.damage);
      file.WriteByte(building.destroyed);
      // Seven bytes here, matching the reader's Skip(7).
      file.WriteZeros(7);
      break;
    case kHitReport:
      WriteUnitID(file, hit.vehicle);
      file.WriteByte(static_cast<uint8_t>(hit.part));
      file.WriteByte(static_cast<uint8_t>(hit.facing));
      file.WriteByte(static_cast<uint8_t>(hit.menLost));
      // Flags 0, 1, 2, 3 and 5 take a byte each, in that order; flags 4 and 6 share the next byte
      // as bits 1 and 0.
      for (size_t i : {0u, 1u, 2u, 3u, 5u}) file.WriteByte(hit.flags[i] != 0 ? 1 : 0);
      file.WriteByte(Bit(hit.flags[4] != 0, 1) | Bit(hit.flags[6] != 0, 0));
      file.WriteZeros(8);
      break;
    case kSmokeUpdate:
      file.WriteU16(static_cast<uint16_t>(smoke.lifetime));
      file.WriteZeros(8);
      break;
    // The reader's default case likewise reads only the head.
    default:  // kinds 3, 4, 6, 8 and 9: the head alone
      break;
  }
}

// Ids resolve in the battle the units report; ReadFrom lets the caller name that battle instead.
void Packet::Read(GFile& file) { ReadFrom(file, UnitBattle()); }

void Packet::ReadFrom(GFile& file, MapBattleServices* battle) {
  // The kind is read signed, so any byte of 0x80 or more is negative and refused along with kinds
  // past the last.
  const int8_t k = file.ReadByte();
  if (k < 0 || k > kLastKind) {
    file.SetError();
    return;
  }
  // A refused kind leaves the packet's kind as it was.
  kind = k;
  timeSlice = static_cast<int16_t>(file.ReadU16());
  x = file.ReadFloat();
  y = file.ReadFloat();
  z = file.ReadScaled(3.0f);
  // A refused place stops the read before the body, with the file's error set.
  if (!IsStoredPlace(x, y)) {
    GErrorLog::LogError("Packet refused: a place that is not on the ground");
    file.SetError();
    return;
  }
  switch (kind) {
    case kUnitState:
      ReadUnitState(file, battle);
      break;
    case kFire: {
      // Shooter and target may both be absent: an id of 0 gives null without an error.
      fire.shooter = ReadUnit(file, false, battle);
      fire.target = ReadUnit(file, false, battle);
      fire.targetX = file.ReadScaled(3.0f);
      fire.targetY = file.ReadScaled(3.0f);
      fire.targetZ = file.ReadScaled(3.0f);
      fire.blast = file.ReadScaled(50.0f);
      fire.count = static_cast<int16_t>(file.ReadU16());
      fire.effectCode = PacketSignedByte(file);
      fire.speed = file.ReadScaled(1000.0f);
      const uint8_t flags = static_cast<uint8_t>(file.ReadByte());
      fire.firstFlag = Field(flags, 3, 1);
      fire.noFlight = Field(flags, 2, 1);
      fire.thirdFlag = Field(flags, 1, 1);
      fire.alwaysVisible = Field(flags, 0, 1);
      file.Skip(8);
      break;
    }
    case kSound: {
      sound.source = ReadUnit(file, false, battle);
      sound.number = file.ReadU16();
      sound.soundKind = PacketSignedByte(file);
      sound.parameter = file.ReadScaled(1000.0f);
      for (auto& side : sound.position) {
        for (float& v : side) v = file.ReadScaled(3.0f);
      }
      const uint8_t flags = static_cast<uint8_t>(file.ReadByte());
      sound.looped = Field(flags, 2, 1);
      sound.audible[0] = Field(flags, 1, 1);
      sound.audible[1] = Field(flags, 0, 1);
      file.Skip(8);
      break;
    }
    case kSmokePlaced:
      smoke.startSlice = static_cast<int16_t>(file.ReadU16());
      smoke.lifetime = static_cast<int16_t>(file.ReadU16());
      smoke.radius = file.ReadScaled(100.0f);
      file.Skip(8);
      break;
    case kCrater:
      crater.size = file.ReadScaled(50.0f);
      crater.rotation = file.ReadScaled(50.0f);
      crater.tilt = file.ReadScaled(200.0f);
      // Any nonzero byte reads as 1.
      crater.lasting = file.ReadByte() != 0 ? 1 : 0;
      file.Skip(8);
      break;
    case kBuildingState:
      building.damage = file.ReadFloat();
      if (!std::isfinite(building.damage)) file.SetError();
      building.destroyed = file.ReadByte() != 0 ? 1 : 0;
      file.Skip(7);
      break;
    case kHitReport: {
      // A hit report requires a unit; a known unit that is not a vehicle is refused as well.
      hit.vehicle = ReadUnit(file, true, battle);
      if (hit.vehicle != nullptr && !hit.vehicle->IsVehicle()) file.SetError();
      hit.part = PacketSignedByte(file);
      hit.facing = PacketSignedByte(file);
      hit.menLost = PacketSignedByte(file);
      for (size_t i : {0u, 1u, 2u, 3u, 5u}) hit.flags[i] = file.ReadByte() != 0 ? 1 : 0;
      const uint8_t packed = static_cast<uint8_t>(file.ReadByte());
      hit.flags[4] = Field(packed, 1, 1);
      hit.flags[6] = Field(packed, 0, 1);
      file.Skip(8);
      break;
    }
    case kSmokeUpdate:
      // Only the lifetime travels with an update; the start slice and radius keep whatever the
      // packet held before.
      smoke.lifetime = static_cast<int16_t>(file.ReadU16());
      file.Skip(8);
      break;
    default:
      break;
  }
}

// The unit's own kind (infantry, vehicle, airplane, main weapon, weapon slots, squad or leader)
// decides which fields follow, so the reader resolves the unit first and branches on the same
// tests.
void Packet::WriteUnitState(GFile& file) const {
  const Unit* unit = state.unit;
  if (unit == nullptr) {
    GErrorLog::LogError("Unit state packet without a unit not written");
    file.SetError();
    return;
  }
  const bool infantry = unit->IsInfantry();
  const bool vehicle = unit->IsVehicle();
  WriteUnitID(file, unit);
  WriteUnitID(file, state.target);
  WriteHeld(file, state.facing, 90.0f);
  WriteHeld(file, state.speed, 10000.0f);
  WriteHeld(file, state.turnRate, 1000.0f);
  file.WriteU16(static_cast<uint16_t>(state.gunElevation));
  file.WriteU16(static_cast<uint16_t>(state.goalGunElevation));
  if (infantry || vehicle) {
    // A marker byte of 1 comes before the two linked ids, and 0 stands alone when neither is set.
    if (extras.linked[0] != nullptr || extras.linked[1] != nullptr) {
      file.WriteByte(1);
      WriteUnitID(file, extras.linked[0]);
      WriteUnitID(file, extras.linked[1]);
    } else {
      file.WriteByte(0);
    }
  }
  // Life code in bits 7 and 6, sight blocking in bit 5 for vehicles only, and losses in bits 4 to
  // 0, so losses of 0 to 31: alive (1) with 3 losses gives 0x43.
  file.WriteByte(static_cast<uint8_t>(((state.lifeCode & 3) << 6) | Bit(vehicle && extras.sightBlocking != 0, 5) |
                                      (state.losses & 31)));
  // Hidden, smoke fire, the second hidden flag and immobilized take bits 7 to 4, gun destroyed
  // takes bit 3 for vehicles, and the identification level bits 2 to 0.
  file.WriteByte(Bit(state.hidden != 0, 7) | Bit(state.smokeFire != 0, 6) | Bit(state.hiddenSecond != 0, 5) |
                 Bit(state.immobilized != 0, 4) | Bit(vehicle && extras.gunDestroyed != 0, 3) |
                 (state.identificationLevel & 7));
  // The last seen place is present only for a hidden unit.
  if (state.hidden != 0) {
    WriteHeld(file, state.lastSeenX, 3.0f);
    WriteHeld(file, state.lastSeenY, 3.0f);
  }
  // Only identification level 1 carries the position errors, one signed byte each.
  if (state.identificationLevel == 1) {
    file.WriteByte(static_cast<uint8_t>(state.positionErrorX));
    file.WriteByte(static_cast<uint8_t>(state.positionErrorY));
  }
  // An airplane's single byte stands in for the level, aim and per-kind block.
  if (unit->IsAirplane()) {
    file.WriteByte(extras.airplaneByte);
  } else {
    WriteHeld(file, state.level, 10000.0f);
    if (infantry || vehicle) file.WriteU16(static_cast<uint16_t>(state.aim));
    if (infantry) {
      WriteHeld(file, state.suppression, 10.0f);
      WriteUnitID(file, extras.leader);
      const int32_t slots = WeaponSlots(*unit);
      // A unit reporting infantry without infantry services (-1) or with more than four slots is
      // refused here, as it is on reading.
      if (slots < 0 || slots > 4) {
        GErrorLog::LogValue("Unit state packet: weapon-slot count out of range", slots);
        file.SetError();
        return;
      }
      for (int32_t i = 0; i < slots; ++i) file.WriteByte(extras.menPerSlot[static_cast<size_t>(i)]);
      // Routed in bit 7, fatigue in bits 6 to 4, and the move state in bits 3 to 0.
      file.WriteByte(
          static_cast<uint8_t>(Bit(extras.routed != 0, 7) | ((extras.fatigue & 7) << 4) | (extras.moveState & 15)));
      // Surrendered in bit 6, released in bit 5, the falling figure in bits 4 and 3, and special
      // shots in bits 2 to 0.
      file.WriteByte(static_cast<uint8_t>(Bit(extras.surrendered != 0, 6) | Bit(extras.released != 0, 5) |
                                          ((extras.fallingFigure & 3) << 3) | (extras.specialShots & 7)));
      // Entries go last to first, four bytes each (16-bit duration, code, variant): 12 bytes for a
      // squad or leader, and 4 for entry 0 alone.
      const int32_t entries = KeepsAllEntries(*unit) ? 3 : 1;
      for (int32_t e = entries - 1; e >= 0; --e) {
        const size_t i = static_cast<size_t>(e);
        file.WriteU16(static_cast<uint16_t>(state.durations[i]));
        file.WriteByte(static_cast<uint8_t>(state.codes[i]));
        file.WriteByte(static_cast<uint8_t>(state.variants[i]));
      }
    } else if (vehicle) {
      WriteHeld(file, extras.turretAngle, 90.0f);
      WriteHeld(file, extras.turretRate, 1000.0f);
      file.WriteByte(static_cast<uint8_t>(state.codes[0]));
      // Gun groups go 2, 1, 0, the order the reader fills them.
      for (int32_t g = 2; g >= 0; --g) file.WriteByte(extras.gunGroups[static_cast<size_t>(g)]);
    }
  }
  // A unit with a main weapon writes every ammo count; any other writes only the first.
  if (unit->HasMainWeapon()) {
    for (uint16_t count : state.ammo) file.WriteU16(count);
  } else {
    file.WriteU16(state.ammo[0]);
  }
  // Bailed out in bit 7, status in bits 6 and 5, hold, target absent and area fire in bits 2 to 0;
  // bits 4 and 3 carry demolition for infantry, and bogged and buttoned for vehicles.
  uint8_t byte3 = Bit(state.bailedOut != 0, 7) | static_cast<uint8_t>((state.status & 3) << 5) |
                  Bit(state.hold != 0, 2) | Bit(state.targetAbsent != 0, 1) | Bit(state.areaFire != 0, 0);
  if (infantry) byte3 |= static_cast<uint8_t>((extras.demolition & 3) << 3);
  if (vehicle) byte3 |= Bit(extras.bogged != 0, 4) | Bit(extras.buttoned != 0, 3);
  file.WriteByte(byte3);
  // Reloading in bit 0, and the timer in bit 1 for vehicles only.
  file.WriteByte(Bit(state.reloading != 0, 0) | Bit(vehicle && extras.timerRunning != 0, 1));
  // An area-fire target is written as raw floats, and only when area fire is set.
  if (state.areaFire != 0) {
    file.WriteFloat(state.targetX);
    file.WriteFloat(state.targetY);
  }
  // Sixteen zero bytes, which the reader skips.
  file.WriteZeros(16);
}

// Both records are reset first, so fields this unit's kind does not carry keep their defaults. A
// missing unit has already set the error through the required read.
void Packet::ReadUnitState(GFile& file, MapBattleServices* battle) {
  state = UnitStatePacket{};
  extras = StateExtras{};
  Unit* unit = ReadUnit(file, true, battle);
  if (unit == nullptr) return;
  state.unit = unit;
  // The head's slice and place become the state's own.
  state.slice = timeSlice;
  state.x = x;
  state.y = y;
  state.z = z;
  const bool infantry = unit->IsInfantry();
  const bool vehicle = unit->IsVehicle();
  state.target = ReadUnit(file, false, battle);
  state.facing = file.ReadScaled(90.0f);
  state.speed = file.ReadScaled(10000.0f);
  state.turnRate = file.ReadScaled(1000.0f);
  state.gunElevation = static_cast<int16_t>(file.ReadU16());
  state.goalGunElevation = static_cast<int16_t>(file.ReadU16());
  if (infantry || vehicle) {
    // Only a marker of exactly 1 brings the two linked ids.
    if (file.ReadByte() == 1) {
      extras.linked[0] = ReadUnit(file, false, battle);
      extras.linked[1] = ReadUnit(file, false, battle);
    }
  }
  const uint8_t byte1 = static_cast<uint8_t>(file.ReadByte());
  state.lifeCode = Field(byte1, 6, 3);
  // 0 is the unit's return to the field (every opening packet of a turn, a crew that bailed
  // out), 1 alive, 2 eliminated; the recorder writes no 3.
  if (state.lifeCode > UnitStatePacket::kDead) file.SetError();
  if (vehicle) extras.sightBlocking = Field(byte1, 5, 1);
  state.losses = Field(byte1, 0, 31);
  const uint8_t byte2 = static_cast<uint8_t>(file.ReadByte());
  state.hidden = Field(byte2, 7, 1);
  state.smokeFire = Field(byte2, 6, 1);
  state.hiddenSecond = Field(byte2, 5, 1);
  state.immobilized = Field(byte2, 4, 1);
  if (vehicle) extras.gunDestroyed = Field(byte2, 3, 1);
  // Three bits allow 0 to 7, but only levels 0 to 4 are accepted.
  state.identificationLevel = Field(byte2, 0, 7);
  if (state.identificationLevel > 4) file.SetError();
  if (state.hidden != 0) {
    state.lastSeenX = file.ReadScaled(3.0f);
    state.lastSeenY = file.ReadScaled(3.0f);
  }
  if (state.identificationLevel == 1) {
    state.positionErrorX = PacketSignedByte(file);
    state.positionErrorY = PacketSignedByte(file);
  }
  if (unit->IsAirplane()) {
    // The airplane byte is kept both raw, for rewriting, and as the state's airplane state.
    extras.airplaneByte = static_cast<uint8_t>(file.ReadByte());
    state.airplaneState = static_cast<int8_t>(extras.airplaneByte);
  } else {
    state.level = file.ReadScaled(10000.0f);
    if (infantry || vehicle) state.aim = static_cast<int16_t>(file.ReadU16());
    if (infantry) {
      state.suppression = file.ReadScaled(10.0f);
      extras.leader = ReadUnit(file, false, battle);
      const int32_t slots = WeaponSlots(*unit);
      // Refusing here leaves the rest of this packet unread.
      if (slots < 0 || slots > 4) {
        file.SetError();
        return;
      }
      // The men in the slots and the losses never pass the squad's full strength: the replay
      // gives them to the unit, which a saved game keeps.
      int32_t men = 0;
      for (int32_t i = 0; i < slots; ++i) {
        extras.menPerSlot[static_cast<size_t>(i)] = static_cast<uint8_t>(file.ReadByte());
        men += extras.menPerSlot[static_cast<size_t>(i)];
      }
      // With a full strength of 10, slots holding 4, 4 and 3 men sum to 11 and the file is
      // refused; losses above 10 are refused the same way.
      if (men > unit->GetFullStrength() || state.losses > unit->GetFullStrength()) file.SetError();
      const uint8_t i1 = static_cast<uint8_t>(file.ReadByte());
      extras.routed = Field(i1, 7, 1);
      extras.fatigue = Field(i1, 4, 7);
      extras.moveState = Field(i1, 0, 15);
      const uint8_t i2 = static_cast<uint8_t>(file.ReadByte());
      extras.surrendered = Field(i2, 6, 1);
      extras.released = Field(i2, 5, 1);
      extras.fallingFigure = Field(i2, 3, 3);
      extras.specialShots = Field(i2, 0, 7);
      // Entries the file does not carry (all but entry 0 for plain infantry) keep a duration of 1
      // and zero codes.
      for (size_t i = 0; i < 3; ++i) {
        state.durations[i] = 1;
        state.codes[i] = 0;
        state.variants[i] = 0;
      }
      const int32_t entries = KeepsAllEntries(*unit) ? 3 : 1;
      for (int32_t e = entries - 1; e >= 0; --e) {
        const size_t i = static_cast<size_t>(e);
        state.durations[i] = static_cast<int16_t>(file.ReadU16());
        state.codes[i] = PacketSignedByte(file);
        state.variants[i] = PacketSignedByte(file);
        // A squad's activity chooses the poses its figures are drawn in.
        if (state.codes[i] < 0 || state.codes[i] >= InfantryAnimation::kPostures) file.SetError();
      }
    } else if (vehicle) {
      extras.turretAngle = file.ReadScaled(90.0f);
      extras.turretRate = file.ReadScaled(1000.0f);
      state.codes[0] = PacketSignedByte(file);
      // Filled 2, 1, 0, matching the writer.
      for (int32_t g = 2; g >= 0; --g) extras.gunGroups[static_cast<size_t>(g)] = static_cast<uint8_t>(file.ReadByte());
    }
  }
  // The same main-weapon test as the writer decides how many ammo counts follow.
  if (unit->HasMainWeapon()) {
    for (uint16_t& count : state.ammo) count = file.ReadU16();
  } else {
    state.ammo[0] = file.ReadU16();
  }
  const uint8_t byte3 = static_cast<uint8_t>(file.ReadByte());
  state.bailedOut = Field(byte3, 7, 1);
  state.status = Field(byte3, 5, 3);
  state.hold = Field(byte3, 2, 1);
  state.targetAbsent = Field(byte3, 1, 1);
  state.areaFire = Field(byte3, 0, 1);
  if (infantry) extras.demolition = Field(byte3, 3, 3);
  if (vehicle) {
    extras.bogged = Field(byte3, 4, 1);
    extras.buttoned = Field(byte3, 3, 1);
  }
  const uint8_t byte4 = static_cast<uint8_t>(file.ReadByte());
  state.reloading = Field(byte4, 0, 1);
  if (vehicle) extras.timerRunning = Field(byte4, 1, 1);
  if (state.areaFire != 0) {
    state.targetX = file.ReadFloat();
    state.targetY = file.ReadFloat();
    // An area-fire target must be a place on the ground, just as the packet's own place must.
    if (!IsStoredPlace(state.targetX, state.targetY)) file.SetError();
  }
  file.Skip(16);
  // Bogged, buttoned and the timer fold into bits 1, 2 and 4 of vehicleFlags: bogged with the
  // timer running gives 5.
  if (vehicle) {
    // The vehicle puts back what the snapshot carries: its passengers, turret and flags.
    state.extraUnits = {extras.linked[0], extras.linked[1]};
    state.sightBlocking = extras.sightBlocking;
    state.gunDestroyed = extras.gunDestroyed;
    state.turretAngle = extras.turretAngle;
    state.turretRate = extras.turretRate;
    state.vehicleFlags = static_cast<uint8_t>((extras.bogged != 0 ? 1 : 0) | (extras.buttoned != 0 ? 2 : 0) |
                                              (extras.timerRunning != 0 ? 4 : 0));
    state.machineGunGroups = extras.gunGroups;
  }
  if (infantry) {
    // The unit puts back what the snapshot carries.
    state.extraUnits = {extras.linked[0], extras.linked[1]};
    state.leader = extras.leader;
    state.menPerSlot = extras.menPerSlot;
    state.moveState = extras.moveState;
    state.fatigueLevel = extras.fatigue;
    state.fallingFigure = extras.fallingFigure;
    state.specialShots = extras.specialShots;
    state.charges = extras.demolition;
    state.surrendered = extras.surrendered;
    state.released = extras.released;
    state.routed = extras.routed;
  }
}

// Reverses ReadUnitState's copy into the state: the head takes the state's slice and place, and
// extras take the state's fields, because WriteUnitState writes the per-kind fields from extras.
void Packet::SetUnitState(const UnitStatePacket& unitState) {
  kind = kUnitState;
  state = unitState;
  timeSlice = unitState.slice;
  x = unitState.x;
  y = unitState.y;
  z = unitState.z;
  extras.linked[0] = unitState.extraUnits[0];
  extras.linked[1] = unitState.extraUnits[1];
  extras.leader = unitState.leader;
  extras.menPerSlot = unitState.menPerSlot;
  extras.moveState = unitState.moveState;
  extras.fatigue = unitState.fatigueLevel;
  extras.fallingFigure = unitState.fallingFigure;
  extras.specialShots = unitState.specialShots;
  extras.demolition = unitState.charges;
  extras.surrendered = unitState.surrendered;
  extras.released = unitState.released;
  extras.routed = unitState.routed;
  extras.sightBlocking = unitState.sightBlocking;
  extras.gunDestroyed = unitState.gunDestroyed;
  extras.turretAngle = unitState.turretAngle;
  extras.turretRate = unitState.turretRate;
  // Unpacks vehicleFlags with the same bit values ReadUnitState packs.
  extras.bogged = (unitState.vehicleFlags & 1) != 0 ? 1 : 0;
  extras.buttoned = (unitState.vehicleFlags & 2) != 0 ? 1 : 0;
  extras.timerRunning = (unitState.vehicleFlags & 4) != 0 ? 1 : 0;
  extras.gunGroups = unitState.machineGunGroups;
  // An airplane's state rides in its one byte.
  extras.airplaneByte = static_cast<uint8_t>(unitState.airplaneState);
}

// Only an allocation of exactly a Packet's size comes from the store; any other size goes to the
// global heap.
void* Packet::operator new(std::size_t size) {
#ifndef TARVANE_PACKETS_FROM_HEAP
  if (size == sizeof(Packet)) return Store().Take();
#endif
  return ::operator new(size);
}

// The same size test sends each block back to the place it came from; null returns at once.
void Packet::operator delete(void* memory, [[maybe_unused]] std::size_t size) noexcept {
  if (memory == nullptr) return;
#ifndef TARVANE_PACKETS_FROM_HEAP
  if (size == sizeof(Packet)) {
    Store().Give(memory);
    return;
  }
#endif
  // The unsized form: not every compiler declares the sized one by default.
  ::operator delete(memory);
}
