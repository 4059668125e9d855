#pragma once
#include <cstdint>
#include <string_view>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One formation of the built-in tables (152 bytes): its name, the nationalities that field
// it, up to eight entries (units or nested formations) and the dates it existed.
class FormationData : public RecordView {
 public:
  static constexpr uint32_t kSize = 152;
  static constexpr int32_t kCount = 203;
  static constexpr int32_t kMaxNations = 5;
  static constexpr int32_t kMaxEntries = 8;
  // Entry kind of a nested formation.
  static constexpr int32_t kNestedFormation = 4;

  using T = TableField::Type;
  // The record, field by field.
  static constexpr TableField kFields[] = {
      {"in_use", 0, T::kU8, 1, 0, 1, 0, "1: the formation may be bought"},
      {"name", 1, T::kText, 47, 0, 0, 0, "the formation's name"},
      {"nation_count", 48, T::kU8, 1, 0, 5, 0, "force codes that field it"},
      {"nations", 52, T::kI32, 5, 0, 18, 0, "the force codes"},
      {"entry_count", 72, T::kU8, 1, 0, 8, 0, "entries in use"},
      {"entry", 76, T::kEntry, 8, 0, 0, 0, "up to eight entries of 8 bytes, one a line: kind, count, class"},
      {"first_date", 140, T::kI16, 1, 4000, 4600, 0, "first month it may be bought (YYMM)"},
      {"last_date", 142, T::kI16, 1, 4000, 4600, 0, "last month it may be bought (YYMM)"},
      {"weights", 144, T::kI32, 2, 0, 100000, TableField::kRequired,
       "the computer purchase's choice weights as attacker and as defender"},
  };
  // The three values of an entry line, at these offsets within the entry.
  static constexpr int32_t kEntryBytes = 8;
  static constexpr TableField kEntryParts[] = {
      {"kind", 0, T::kI32, 1, 0, 8, 0, "0 an infantry class, 1 a vehicle class, 4 a nested formation"},
      {"count", 4, T::kI8, 1, 0, 100, 0, "how many"},
      {"class", 6, T::kI16, 1, 0, 999, 0, "the class or formation record"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }
  // Where entry i starts, and the offset of an entry's value within it.
  static int32_t Entry(int32_t i) { return At("entry", T::kEntry) + kEntryBytes * i; }
  static consteval int32_t Part(std::string_view name, T type) { return TableField::FindIn(kEntryParts, name, type).offset; }

  using RecordView::RecordView;

  uint8_t InUse() const { return U8(At("in_use", T::kU8)); }
  std::string_view Name() const { return Text(Field("name", T::kText)); }
  uint8_t NationCount() const { return U8(At("nation_count", T::kU8)); }
  int32_t Nation(int32_t i) const { return I32(At("nations", T::kI32) + 4 * i); }  // i 0..4
  uint8_t EntryCount() const { return U8(At("entry_count", T::kU8)); }
  int32_t EntryKind(int32_t i) const { return I32(Entry(i) + Part("kind", T::kI32)); }  // i 0..7
  int8_t EntryNumber(int32_t i) const { return I8(Entry(i) + Part("count", T::kI8)); }
  int16_t EntryClass(int32_t i) const { return I16(Entry(i) + Part("class", T::kI16)); }
  int16_t FirstDate() const { return I16(At("first_date", T::kI16)); }
  int16_t LastDate() const { return I16(At("last_date", T::kI16)); }
  int32_t ChoiceWeight(int32_t i) const { return I32(At("weights", T::kI32) + 4 * (i & 1)); }  // 0 attacker
};
