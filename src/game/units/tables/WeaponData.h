#pragma once
#include <cstdint>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One weapon of the built-in tables (116 bytes): ballistics per ammunition kind (0 high
// explosive, 1 armour-piercing, 2 tungsten, 3 hollow charge, 4 smoke), the ammunition mix
// rows, cost class fields, the flag word (DataFlags.h) and ranges.
class WeaponData : public RecordView {
 public:
  static constexpr uint32_t kSize = 116;
  static constexpr int32_t kNone = 104;
  // The weapons the rules name: a vehicle's close-defence launcher, the hand grenade and the
  // demolition charge (each pair: without closed armour, then against it).
  static constexpr int32_t kCloseDefence = 93;
  static constexpr int32_t kGrenade = 96;
  static constexpr int32_t kGrenadeOnArmour = 97;
  static constexpr int32_t kCharge = 98;
  static constexpr int32_t kChargeOnArmour = 99;
  static constexpr int32_t kNoDrawKind = 24;
  static constexpr int32_t kKinds = 5;
  static constexpr int32_t kMixRows = 3;
  // Shot type of hollow-charge weapons.
  static constexpr int32_t kShotHollowCharge = 5;
  // How the piece turns on its mount (MountStep).
  static constexpr uint8_t kMountTrail = 0;
  static constexpr uint8_t kMountSplitTrail = 1;
  static constexpr uint8_t kMountAllRound = 2;

  using T = TableField::Type;
  // The record, field by field.
  static constexpr TableField kFields[] = {
      {"type", 0, T::kI32, 1, 0, 8, 0,
       "1 anti-tank launchers and charges, 2 direct-fire guns and the howitzers, 3 quick pedestal cannon of "
       "turretless vehicles (thin-walled shells, fast laying), 4 mortars, 5 artillery on call, 6 flamethrowers, "
       "7 sniper rifles, 8 rockets and aircraft"},
      {"calibre", 4, T::kF32, 1, 0, 600, 0, "calibre in mm"},
      {"mass", 8, T::kF32, 5, 0, 1000, 0,
       "projectile mass in pounds per ammunition kind 0..4 (kind 4's is also its charge; a flamethrower's kind 0 is "
       "the fuel of one burst)"},
      {"velocity", 28, T::kF32, 5, 0, 2000, 0, "muzzle velocity in m/s per ammunition kind 0..4"},
      {"heat_penetration", 48, T::kF32, 1, 0, 600, 0, "hollow-charge penetration in mm"},
      {"explosive_fraction", 52, T::kF32, 1, 0, 0.301, 0, "filler over high-explosive shell mass"},
      {"shot_type", 56, T::kI32, 1, 0, 5, 0, "0 plain, 1 capped, 2 with filler, 3 ballistic cap, 4 capped ballistic cap, 5 hollow charge"},
      {"subcalibre", 60, T::kU8, 1, 0, 1, 0, "1: the armour-piercing round is sub-calibre"},
      {"count", 61, T::kI8, 1, 0, 100, 0,
       "0 a piece that cannot fire at aircraft; else the tubes or barrels fired together"},
      {"mount_step", 62, T::kU8, 1, 0, 2, 0,
       "how the piece turns: 0 a box or pole trail shifted by hand, 1 a split trail with a wide "
       "traverse, 2 an all-round mount (pedestal, cruciform or firing platform)"},
      {"mix0", 64, T::kI8, 2, 0, 100, 0, "mix row 0: the armour-piercing (or hollow-charge) and the smoke percentage"},
      {"mix0_count", 68, T::kI32, 1, 0, 4, 0, "mix row 0: tungsten rounds, adjusted by date"},
      {"mix1", 72, T::kI8, 2, 0, 100, 0, "mix row 1: armour-piercing and smoke percentage"},
      {"mix1_count", 76, T::kI32, 1, 0, 4, 0, "mix row 1: tungsten rounds"},
      {"mix2", 80, T::kI8, 2, 0, 100, 0, "mix row 2: armour-piercing and smoke percentage"},
      {"mix2_count", 84, T::kI32, 1, 0, 4, 0, "mix row 2: tungsten rounds"},
      {"cost_class", 88, T::kI16, 2, 0, 10, 0,
       "two classes the price and the aim read; a battery on call's first times its calls (0 240 s, "
       "1 180 s, 2 120 s), its second 2 halves them, 3 fires no ranging rounds (the naval guns)"},
      {"flags", 92, T::kU16, 1, 0, 0x6F, 0, "flag word (`WeaponFlag`)"},
      {"min_range", 96, T::kF32, 1, 0, 40000, 0, "shortest range in m"},
      {"max_range", 100, T::kF32, 1, 0, 40000, 0, "longest range in m"},
      {"sound", 104, T::kI16, 1, 0, 32767, 0, "the report played when it fires; 0 none"},
      {"draw_kind", 108, T::kI32, 1, 0, 24, 24, "how the crew's weapon is drawn (`WeaponDrawData` record; 24 none)"},
      {"model_scale", 112, T::kF32, 1, 0.05, 10, 1, "the size the crew weapon's model is drawn at (1 as built)"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  int32_t Type() const { return I32(At("type", T::kI32)); }
  float Calibre() const { return F32(At("calibre", T::kF32)); }
  float Mass(int32_t kind) const { return F32(At("mass", T::kF32) + 4 * kind); }  // kind 0..4
  float ChargeValue() const { return Mass(4); }
  float Velocity(int32_t kind) const { return F32(At("velocity", T::kF32) + 4 * kind); }  // kind 0..4
  float HollowChargePenetration() const { return F32(At("heat_penetration", T::kF32)); }
  float ExplosiveFraction() const { return F32(At("explosive_fraction", T::kF32)); }
  int32_t ShotType() const { return I32(At("shot_type", T::kI32)); }
  uint8_t SubCalibre() const { return U8(At("subcalibre", T::kU8)); }
  int8_t Count() const { return I8(At("count", T::kI8)); }
  // An all-round mount turns by its size class, the others by the carriage; the wider traverse
  // is also worth more in the price.
  uint8_t MountStep() const { return U8(At("mount_step", T::kU8)); }
  // Rows lie 8 bytes apart: two percentages, two spare bytes, the count.
  int8_t MixPercent(int32_t row, int32_t i) const { return I8(At("mix0", T::kI8) + 8 * row + i); }  // i 0..1
  int32_t MixCount(int32_t row) const { return I32(At("mix0_count", T::kI32) + 8 * row); }
  int16_t CostClass(int32_t i) const { return I16(At("cost_class", T::kI16) + 2 * i); }  // i 0..1
  uint16_t Flags() const { return U16(At("flags", T::kU16)); }
  float MinRange() const { return F32(At("min_range", T::kF32)); }
  float MaxRange() const { return F32(At("max_range", T::kF32)); }
  int16_t Sound() const { return I16(At("sound", T::kI16)); }
  int32_t DrawKind() const { return I32(At("draw_kind", T::kI32)); }
  float ModelScale() const { return F32(At("model_scale", T::kF32)); }
};
static_assert(WeaponData::At("mix2", WeaponData::T::kI8) == WeaponData::At("mix0", WeaponData::T::kI8) + 16 &&
              WeaponData::At("mix2_count", WeaponData::T::kI32) == WeaponData::At("mix0_count", WeaponData::T::kI32) + 16);
