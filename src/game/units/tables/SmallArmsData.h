#pragma once
#include <cstdint>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One small-arms entry of the built-in tables (84 bytes): firepower at eleven ranges, the
// maximum range and the class of armour it can hurt.
class SmallArmsData : public RecordView {
 public:
  static constexpr uint32_t kSize = 84;
  static constexpr int32_t kNone = 33;
  static constexpr int32_t kRangePoints = 11;
  // The ranges in metres of the eleven firepower values.
  static constexpr int32_t kRangeOf[kRangePoints] = {40, 100, 175, 250, 375, 500, 650, 850, 1200, 1800, 2500};

  using T = TableField::Type;
  // The record, field by field.
  static constexpr TableField kFields[] = {
      {"name", 0, T::kText, 26, 0, 0, 0, "the name the unit balloon's firepower table shows"},
      {"per_man", 26, T::kI16, 1, 0, 100, 0, "one man's weight in a squad's fire"},
      {"firepower", 28, T::kF32, 11, 0, 1000, 0, "firepower at 40, 100, 175, 250, 375, 500, 650, 850, 1200, 1800 and 2500 m"},
      {"max_range", 72, T::kI16, 1, 0, 3000, 0, "maximum range in m"},
      {"anti_armour", 76, T::kI32, 1, 0, 2, 0,
       "0 none, 1 machine guns (they fire while the squad moves), 2 heavy rifles and guns that hurt "
       "light armour"},
      {"anti_aircraft", 80, T::kI8, 1, 0, 1, 0, "1: a machine gun whose flexible vehicle mount fires at airplanes"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  std::string_view Name() const { return Text(Field("name", T::kText)); }
  int16_t PerMan() const { return I16(At("per_man", T::kI16)); }
  float Firepower(int32_t point) const { return F32(At("firepower", T::kF32) + 4 * point); }  // point 0..10
  int16_t MaxRange() const { return I16(At("max_range", T::kI16)); }
  int32_t AntiArmourClass() const { return I32(At("anti_armour", T::kI32)); }
  int8_t AntiAircraftMount() const { return I8(At("anti_aircraft", T::kI8)); }
};
