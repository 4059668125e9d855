/*
 * VehicleData reads one 260-byte vehicle class record of the built-in tables through RecordView's
 * little-endian readers. kFields describes every field once, with its offset, type, value count,
 * accepted range and fallback. Each accessor gets its offset from At or Field, which run at
 * compile time through TableField::FindIn, so a misspelt name or a reader of the wrong type does
 * not build. An array field is read by adding the element width times the index to the field's
 * start, with no bounds check. Armour plates are addressed by part and facing through
 * ArmourOffset, which relies on the nine plate fields lying back to back from armour_turret_front.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One vehicle class of the built-in tables (260 bytes): names, crew, weapons, armour, the
// movement values and the drawing model.
class VehicleData : public RecordView {
 public:
  // The record stride: the last field, model, is a 4-byte word at 256, so the record ends exactly
  // at 260.
  static constexpr uint32_t kSize = 260;
  // Broad classes shown while a vehicle is not yet identified, and the class a weapon's
  // armour computation builds its test vehicle from.
  static constexpr int32_t kBroadFortification = 222;
  // The broad classes and the computation class are consecutive record numbers, 222 to 226.
  static constexpr int32_t kBroadTruck = 223;
  static constexpr int32_t kBroadLightArmour = 224;
  static constexpr int32_t kBroadTank = 225;
  static constexpr int32_t kComputationClass = 226;
  // Armour entries: part 0 turret, 1 upper hull, 2 lower hull; facing 0 front, 1 side, 2 rear.
  static constexpr int32_t kArmourParts = 3;
  // Three parts per facing times three facings give the nine plate fields; ArmourOffset's stride
  // of 3 per facing is this part count.
  static constexpr int32_t kArmourFacings = 3;
  // Kind codes (KindCode).
  static constexpr int32_t kKindHalfTrack = 3;
  // Codes 0..2 are the other wheeled kinds; the kind field accepts 0..6, the range these codes end
  // at.
  static constexpr int32_t kKindTracked = 4;
  static constexpr int32_t kKindBoat = 5;
  static constexpr int32_t kKindEmplacement = 6;
  // Matches the forces field's four bytes and force_count's upper bound of 4.
  static constexpr int32_t kMaxForces = 4;

  using T = TableField::Type;
  // The record, field by field (the tool's order: the first required field a record leaves out
  // is the one named).
  static constexpr TableField kFields[] = {
      {"name", 0, T::kText, 35, 0, 0, 0, "the class's name"},
      {"short_name", 35, T::kText, 19, 0, 0, 0, "the name in lists and the unit balloon"},
      {"weight", 54, T::kI16, 1, 0, 200, 0, "weight in tons (movement and price)"},
      {"crew", 56, T::kU8, 1, 0, 12, 0, "crew men"},
      {"category", 60, T::kI32, 1, 0, 39, 0, "category code: the skin and the apparent class"},
      {"type_code", 64, T::kI32, 1, 0, 23, TableField::kRequired,
       "the type the balloon and the purchase screen name (text 5200 + code)"},
      {"main_weapon", 68, T::kI32, 1, 0, 9999, 104, "the main gun (`WeaponData` record; 104 none)", "weapons.txt"},
      {"ammo_row", 72, T::kI8, 1, 0, 2, 0, "the row of the main gun's ammunition mix"},
      {"ammo_load", 74, T::kI16, 1, 0, 255, 0, "full main-gun ammunition load"},
      {"unread_76", 76, T::kI32, 1, -2147483648.0, 2147483647.0, 0, "read by no rule"},
      {"turret_speed", 80, T::kI32, 1, 0, 5, 0, "how fast the turret turns, 0..4; 5 no turret"},
      {"traverse_limits", 84, T::kI16, 2, -180, 180, 0,
       "a turretless gun's two traverse limits in degrees; a negative first limit: the gun points to "
       "the rear"},
      {"bow_mg", 88, T::kI32, 1, 0, 33, 33, "the bow machine gun (`SmallArmsData` record; 33 none)"},
      {"coax_mg", 92, T::kI32, 1, 0, 33, 33, "the coaxial or forward machine gun (33 none)"},
      {"coax_count", 96, T::kU8, 1, 0, 4, 0, "coaxial guns"},
      {"coax_independent", 97, T::kU8, 1, 0, 1, 0,
       "1: the coaxial gun picks its own targets while the main gun is laid on another"},
      {"third_mg", 100, T::kI32, 1, 0, 33, 33, "the third (flexible) machine gun (33 none)"},
      {"third_count", 104, T::kU8, 1, 0, 4, 0, "third guns; also the losses at which hatches may be toggled"},
      {"third_remote", 105, T::kU8, 1, 0, 1, 0, "1: the third gun is fired from inside"},
      {"mg_ammo", 106, T::kU8, 3, 0, 255, 0, "full machine-gun loads of groups 0, 1 and the heavy guns"},
      {"max_speed", 110, T::kI16, 1, 0, 70, 0, "road speed in miles per hour"},
      {"kind", 112, T::kI32, 1, 0, 6, 0,
       "kind code: 0..3 wheeled and half-tracked, 4 tracked, 5 boat, 6 emplacement (movement stops "
       "on any other)"},
      {"engine_power", 116, T::kI16, 1, 0, 2000, 0, "engine power in horsepower"},
      {"ground_pressure", 120, T::kF32, 1, 0, 30, 0, "a tracked class's ground pressure in psi; 0 other kinds"},
      {"turret", 124, T::kU8, 1, 0, 1, 0,
       "1: the class has turret plates, or without a turret a superstructure or gun shield (`armour_turret_*`)"},
      {"top_armour", 168, T::kI16, 2, 0, 200, 0,
       "the two roof plates in mm (both above 0 closed, both 0 open, else partly open)"},
      {"draw_variant", 192, T::kI32, 1, 0, 20, 0,
       "the model's variant part; the armour reads the same word as the skirts code (not 0: skirted)"},
      {"transport_class", 200, T::kI32, 1, 0, 10, 0, "the largest class code it carries; 0 nobody"},
      {"passengers", 204, T::kI8, 1, 0, 2, 0, "passenger places"},
      {"passengers_protected", 205, T::kU8, 1, 0, 1, 0, "1: riders are behind armour"},
      {"size", 208, T::kF32, 1, 0, 20, 0, "size (how easily it is seen and hit)"},
      {"flags", 212, T::kU16, 1, 0, 65535, 0, "flag word (`VehicleFlag`)"},
      {"smoke_equipment", 216, T::kI32, 1, 0, 3, 0,
       "0 none, 1 smoke candles, 2 dischargers, 3 dischargers and the close-defence weapon"},
      {"armour_page", 244, T::kU8, 1, 0, 1, 0, "1: the purchase screens list it as Armor, not Vehicle"},
      {"overhang", 248, T::kI32, 1, 0, 2, 0, "how far the gun reaches beyond the hull: 0 little, 1 long, 2 very long"},
      {"model", 256, T::kI32, 1, 0, 98, 0, "the drawing model (`VehicleModelData` record)"},
      {"first_date", 220, T::kI16, 1, 4406, 4505, TableField::kRequired, "first month it may be bought (YYMM)"},
      {"last_date", 222, T::kI16, 1, 4406, 4505, TableField::kRequired, "last month it may be bought (YYMM)"},
      {"weights", 224, T::kI32, 2, 0, 100000, TableField::kRequired,
       "the computer purchase's choice weights as attacker and as defender"},
      {"in_use", 232, T::kU8, 1, 0, 1, 1, "1: the class may be bought"},
      {"force_count", 233, T::kU8, 1, 0, 4, 0, "force codes that field it"},
      {"forces", 234, T::kU8, 4, 0, 18, 0, "the force codes"},
      // The nine plates, facing by facing (front, side, rear), each as turret, upper hull, lower
      // hull: the thickness in mm and the slope in degrees from the vertical.
      {"armour_turret_front", 132, T::kI16, 2, -90, 400, 0, "turret front plate: mm, slope"},
      {"armour_upper_front", 136, T::kI16, 2, -90, 400, 0, "upper hull front plate: mm, slope"},
      {"armour_lower_front", 140, T::kI16, 2, -90, 400, 0,
       "lower hull front plate: mm, slope; above 0 mm the class is armoured"},
      {"armour_turret_side", 144, T::kI16, 2, -90, 400, 0, "turret side plate: mm, slope"},
      {"armour_upper_side", 148, T::kI16, 2, -90, 400, 0, "upper hull side plate: mm, slope"},
      {"armour_lower_side", 152, T::kI16, 2, -90, 400, 0, "lower hull side plate: mm, slope"},
      {"armour_turret_rear", 156, T::kI16, 2, -90, 400, 0, "turret rear plate: mm, slope"},
      {"armour_upper_rear", 160, T::kI16, 2, -90, 400, 0, "upper hull rear plate: mm, slope"},
      {"armour_lower_rear", 164, T::kI16, 2, -90, 400, 0, "lower hull rear plate: mm, slope"},
      {"armour_quality", 128, T::kI32, 1, 0, 3, 0, "plates other than the turret front at 100, 95, 90 or 85 %"},
      {"hardness_given", 172, T::kU8, 1, 0, 1, 0, "1: the plates' hardness is the table's, not the class rule's"},
      {"hardness", 174, T::kI16, 9, -549, 549, 0,
       "with hardness_given, each plate's hardness number 81..549 in plate order, negative when "
       "face-hardened"},
      {"variable_front", 196, T::kU8, 1, 0, 1, 0, "1: the front plate's slope varies from shot to shot"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  // A constant offset for each accessor: the lookup runs at compile time and costs nothing when a
  // record is read.
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  // The width is the field's count, 35; a name that fills all 35 bytes with no NUL comes back 35
  // characters long.
  std::string_view Name() const { return Text(Field("name", T::kText)); }
  // Width 19, ending at the first NUL as Name does.
  std::string_view ShortName() const { return Text(Field("short_name", T::kText)); }
  int16_t Weight() const { return I16(At("weight", T::kI16)); }
  uint8_t Crew() const { return U8(At("crew", T::kU8)); }
  int32_t Category() const { return I32(At("category", T::kI32)); }
  // A required field, so the table tool rejects a record that leaves it out instead of giving it a
  // fallback.
  int32_t TypeCode() const { return I32(At("type_code", T::kI32)); }
  // A record that leaves this out reads 104, which is WeaponData::kNone.
  int32_t MainWeapon() const { return I32(At("main_weapon", T::kI32)); }
  int8_t AmmoRow() const { return I8(At("ammo_row", T::kI8)); }
  int16_t AmmoLoad() const { return I16(At("ammo_load", T::kI16)); }
  int32_t TurretSpeedClass() const { return I32(At("turret_speed", T::kI32)); }
  // Index 0 reads byte 84 and index 1 reads byte 86; a negative value at index 0 means the gun
  // points to the rear.
  int16_t TraverseLimit(int32_t i) const { return I16(At("traverse_limits", T::kI16) + 2 * i); }  // i 0..1
  // 33, the fallback, is SmallArmsData::kNone; the same holds for the coaxial and third guns.
  int32_t BowMachineGun() const { return I32(At("bow_mg", T::kI32)); }
  int32_t CoaxialMachineGun() const { return I32(At("coax_mg", T::kI32)); }
  uint8_t CoaxialCount() const { return U8(At("coax_count", T::kU8)); }
  uint8_t CoaxialIndependent() const { return U8(At("coax_independent", T::kU8)); }
  int32_t ThirdMachineGun() const { return I32(At("third_mg", T::kI32)); }
  uint8_t ThirdCount() const { return U8(At("third_count", T::kU8)); }
  uint8_t ThirdIsRemote() const { return U8(At("third_remote", T::kU8)); }
  // Three single bytes from 106: i 0 and 1 are machine-gun groups 0 and 1, i 2 the heavy guns.
  uint8_t Extra(int32_t i) const { return U8(At("mg_ammo", T::kU8) + i); }  // i 0..2
  int16_t MaxSpeed() const { return I16(At("max_speed", T::kI16)); }
  int32_t KindCode() const { return I32(At("kind", T::kI32)); }
  int16_t EnginePower() const { return I16(At("engine_power", T::kI16)); }
  float BaseGroundPressure() const { return F32(At("ground_pressure", T::kF32)); }
  // Besides a real turret, 1 can also stand for a superstructure or gun shield that uses the
  // turret plates.
  uint8_t TurretByte() const { return U8(At("turret", T::kU8)); }
  // The thickness in mm is the first of the plate's two 16-bit values.
  int16_t ArmourThickness(int32_t part, int32_t facing) const { return I16(ArmourOffset(part, facing)); }
  // The slope, in degrees from the vertical, sits 2 bytes after the thickness.
  int16_t ArmourSlope(int32_t part, int32_t facing) const { return I16(ArmourOffset(part, facing) + 2); }
  // The same value as ArmourThickness(2, 0): 132 + 4 × (0 × 3 + 2) = 140, the lower front plate.
  // Above 0, the class counts as armoured.
  int16_t MainArmour() const { return I16(At("armour_lower_front", T::kI16)); }
  // Index 0 reads byte 168 and index 1 reads byte 170; both above 0 is a closed roof, both 0 an
  // open one.
  int16_t TopArmour(int32_t i) const { return I16(At("top_armour", T::kI16) + 2 * i); }  // i 0..1
  // The armour rules read this same word as the skirts code, where any nonzero value means
  // skirted.
  int32_t DrawVariant() const { return I32(At("draw_variant", T::kI32)); }
  int32_t TransportClass() const { return I32(At("transport_class", T::kI32)); }
  int8_t PassengerPlaces() const { return I8(At("passengers", T::kI8)); }
  uint8_t RidersProtected() const { return U8(At("passengers_protected", T::kU8)); }
  float Size() const { return F32(At("size", T::kF32)); }
  // A 16-bit word, so the accepted range 0..65535 is the whole type.
  uint16_t Flags() const { return U16(At("flags", T::kU16)); }
  int32_t SmokeEquipment() const { return I32(At("smoke_equipment", T::kI32)); }
  uint8_t ArmourPage() const { return U8(At("armour_page", T::kU8)); }
  int32_t OverhangClass() const { return I32(At("overhang", T::kI32)); }
  int32_t ModelIndex() const { return I32(At("model", T::kI32)); }
  // YYMM as a plain number: 4406 to 4505, so an ordinary integer comparison orders the months.
  int16_t FirstDate() const { return I16(At("first_date", T::kI16)); }
  int16_t LastDate() const { return I16(At("last_date", T::kI16)); }
  // The mask keeps only the low bit, so any i picks one of the two words: i = 2 reads the attacker
  // weight at 224, i = 3 the defender weight at 228.
  int32_t ChoiceWeight(int32_t i) const { return I32(At("weights", T::kI32) + 4 * (i & 1)); }  // 0 attacker
  // Unlike most fields, this falls back to 1, so a record that leaves it out may be bought.
  uint8_t InUse() const { return U8(At("in_use", T::kU8)); }
  // Only the first ForceCount of the four forces bytes are meaningful.
  uint8_t ForceCount() const { return U8(At("force_count", T::kU8)); }
  // Bytes 234..237; i is not checked against ForceCount.
  uint8_t Force(int32_t i) const { return U8(At("forces", T::kU8) + i); }  // i 0..3

  // The nine plates are kept facing by facing, each facing as turret, upper hull, lower hull.
  static constexpr int32_t ArmourOffset(int32_t part, int32_t facing) {
    // Example: part 1 (upper hull), facing 2 (rear) gives 132 + 4 × (2 × 3 + 1) = 160, the
    // armour_upper_rear field. Reordering the nine plate fields in kFields would break this
    // arithmetic.
    return At("armour_turret_front", T::kI16) + 4 * (facing * 3 + part);
  }
};
