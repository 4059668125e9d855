/*
 * Reads one infantry class record of the built-in tables through named accessors. Each accessor
 * asks At or Field for the offset of a named, typed entry in kFields, and those are consteval, so
 * every offset is a constant fixed when the program is built. Indexed accessors add a fixed step
 * per index (4 bytes for 32-bit fields, 2 for 16-bit, 1 for bytes) to a field's first offset and
 * do not check the index. Callers keep indices within the counts given by the constants below.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One infantry class of the built-in tables (156 bytes): names, men, the main weapon, up to
// four small-arms slots and the figures that draw it.
class InfantryData : public RecordView {
 public:
  // The last listed field, unread_152, is 2 bytes at offset 152, ending at 154 within the 156-byte
  // record.
  static constexpr uint32_t kSize = 156;
  // Matches the 4 entries of slot_small_arms and slot_men, and bounds the slot argument of
  // SlotSmallArms and SlotMen.
  static constexpr int32_t kWeaponSlots = 4;
  // Matches the 3 entries of figure_kinds.
  static constexpr int32_t kFigureSlots = 3;
  // Matches the 5 entries of forces.
  static constexpr int32_t kMaxForces = 5;
  // The figure class of vehicle crews drawn beside their vehicle: no base marker.
  static constexpr int32_t kFigureClass = 242;
  // The aim time of a gun, mortar or launcher crew.
  static constexpr int16_t kCrewServed = 9999;

  using T = TableField::Type;
  // The record, field by field (the tool's order: the first required field a record leaves out
  // is the one named).
  static constexpr TableField kFields[] = {
      {"name", 0, T::kText, 32, 0, 0, 0, "the class's name"},
      {"short_name", 32, T::kText, 18, 0, 0, 0, "the name in lists and the unit balloon"},
      {"squad", 50, T::kU8, 1, 0, 1, 0, "1: a squad (it may split, ride and assault)"},
      {"demolition", 51, T::kU8, 1, 0, 1, 0,
       "1: engineers, who clear mines and assault fortifications better"},
      {"leader_level", 52, T::kI8, 1, -1, 4, 0, "the leader's level; below 1 no leader"},
      {"men", 54, T::kI16, 1, 0, 20, 0, "men at full strength"},
      {"main_weapon", 56, T::kI32, 1, 0, 9999, 104,
       "the crew-served or special weapon (`WeaponData` record; 104 none)", "weapons.txt"},
      {"ammo_row", 60, T::kI8, 1, 0, 2, 0, "the row of the main weapon's ammunition mix"},
      {"weapon_slots", 62, T::kI16, 1, 0, 4, 0, "small-arms slots in use"},
      {"men_check", 64, T::kU8, 1, 0, 1, 0,
       "1: losses are taken slot by slot, the heavy weapons' men spared"},
      {"slot_small_arms", 68, T::kI32, 4, 0, 33, 33,
       "each slot's small arms (`SmallArmsData` record; 33 none)"},
      {"slot_men", 84, T::kI16, 4, 0, 20, 0, "the men who carry each slot's arms"},
      {"figure_kinds", 92, T::kI32, 3, 0, 11, 0, "each figure slot's animation group"},
      {"aim_time", 104, T::kI16, 1, 0, 9999, TableField::kRequired,
       "seconds a shot takes to aim, before close range, losses and suppression; 9999 a gun, mortar "
       "or launcher crew, whose aim follows its weapon and who reload between rounds"},
      {"ammo_load", 106, T::kI16, 1, 0, 255, 0, "full ammunition load"},
      {"speed_class", 108, T::kI32, 1, 0, 4, 0, "how fast the men move: 4 they run and stalk down to 0 emplaced"},
      {"class_code", 112, T::kI32, 1, 0, 10, 0,
       "the size class a carrier must take (4 a team to 10 a heavy gun); 0-3 the smallest teams, "
       "harder to see and quicker to turn"},
      {"flags", 116, T::kI32, 1, 0, 3, 0,
       "bit value 1: running tires four times as fast; 2: the weapon is set up quickly"},
      {"firepower_scale", 120, T::kI16, 1, 0, 255, 60, "small-arms firepower times this / 60"},
      {"unread_152", 152, T::kI16, 1, -32768, 32767, 0, "read by no rule"},
      {"buy_kind", 124, T::kI32, 1, 0, 4, 2, "1 an emplaced piece only defenders buy, 2 any buyer"},
      {"first_date", 128, T::kI16, 1, 4000, 4600, 4406, "first month it may be bought (YYMM)"},
      {"last_date", 130, T::kI16, 1, 4000, 4600, 4505, "last month it may be bought (YYMM)"},
      {"weights", 132, T::kI32, 2, 0, 100000, 1,
       "the computer purchase's choice weights as attacker and as defender"},
      {"force_count", 140, T::kU8, 1, 0, 5, 0, "force codes that field it"},
      {"forces", 141, T::kU8, 5, 0, 18, 0, "the force codes"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  // Only the offset is returned; text readers take the whole field from Field so its width is
  // known.
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  // The whole field is passed so the text read is bounded by its 32-byte width, and 18 bytes for
  // the short name.
  std::string_view Name() const { return Text(Field("name", T::kText)); }
  std::string_view ShortName() const { return Text(Field("short_name", T::kText)); }
  uint8_t IsSquad() const { return U8(At("squad", T::kU8)); }
  uint8_t Demolition() const { return U8(At("demolition", T::kU8)); }
  // By the table's rule, a value below 1 means the class has no leader.
  int8_t LeaderLevel() const { return I8(At("leader_level", T::kI8)); }
  int16_t Men() const { return I16(At("men", T::kI16)); }
  // A value of 104 means no weapon, per the table's default.
  int32_t MainWeapon() const { return I32(At("main_weapon", T::kI32)); }
  int8_t AmmoRow() const { return I8(At("ammo_row", T::kI8)); }
  // The table allows 0..4, but nothing here checks it.
  int16_t WeaponSlotCount() const { return I16(At("weapon_slots", T::kI16)); }
  uint8_t MenCheck() const { return U8(At("men_check", T::kU8)); }
  // The offset is 68 + 4 × slot, so slot 3 reads bytes 80..83, just before slot_men at 84.
  int32_t SlotSmallArms(int32_t slot) const { return I32(At("slot_small_arms", T::kI32) + 4 * slot); }  // 0..3
  // The offset is 84 + 2 × slot, so slot 3 reads bytes 90..91, just before figure_kinds at 92.
  int16_t SlotMen(int32_t slot) const { return I16(At("slot_men", T::kI16) + 2 * slot); }
  // The offset is 92 + 4 × slot, so slot 2 reads bytes 100..103, just before aim_time at 104.
  int32_t FigureKind(int32_t slot) const { return I32(At("figure_kinds", T::kI32) + 4 * slot); }  // 0..2
  // A value of kCrewServed (9999) marks a gun, mortar or launcher crew rather than a time.
  int16_t AimTime() const { return I16(At("aim_time", T::kI16)); }
  int16_t AmmoLoad() const { return I16(At("ammo_load", T::kI16)); }
  int32_t SpeedClass() const { return I32(At("speed_class", T::kI32)); }
  int32_t ClassCode() const { return I32(At("class_code", T::kI32)); }
  int32_t Flags() const { return I32(At("flags", T::kI32)); }
  // Small-arms firepower is scaled by this value / 60, so 60 leaves it unchanged and 30 halves it.
  int16_t FirepowerScale() const { return I16(At("firepower_scale", T::kI16)); }
  int32_t BuyKind() const { return I32(At("buy_kind", T::kI32)); }
  int16_t FirstDate() const { return I16(At("first_date", T::kI16)); }
  int16_t LastDate() const { return I16(At("last_date", T::kI16)); }
  // Only the low bit of i counts: even values read the attacker weight at 132, and odd values the
  // defender weight at 136.
  int32_t ChoiceWeight(int32_t i) const { return I32(At("weights", T::kI32) + 4 * (i & 1)); }  // 0 attacker
  uint8_t ForceCount() const { return U8(At("force_count", T::kU8)); }
  // Force codes are one byte each from offset 141, so i = 4 reads byte 145.
  uint8_t Force(int32_t i) const { return U8(At("forces", T::kU8) + i); }  // i 0..4

};
